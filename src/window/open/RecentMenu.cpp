// File, New Catalogue..., File, Recent Catalogues and the reopening at start. A catalogue that
// opens is put first in the recent list (a server's address without its password); one chosen
// from the list that no longer opens is taken off it, with the one message its opening gave. At
// start without a catalogue named, the last one is opened again while the setting in the same
// menu says so and it is still there. New Catalogue makes an empty catalogue file with the
// engine's own making, as the companion's `new` does, and opens it.
#include "frmDataBase.h"

#include "Locator.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace lumidex {

void frmDataBase::RememberIn(std::unique_ptr<QSettings> settings)
{
    m_recent = RecentCatalogues(std::move(settings));
    mnuFileRecentReopen->setChecked(m_recent.ReopenAtStart());
    ShowRecentEntries();
}

void frmDataBase::AfterMenuCommand()
{
    ForgetUndoOfAnotherCatalogue();
    m_deleteAllEnded.invalidate();  // a click after this is no double click's second
    NoteCatalogueOnShow();
}

void frmDataBase::CreateFileExtras(QMenu* mnuFile)
{
    mnuFileNew = mnuFile->addAction(tr("&New Catalogue..."));
    mnuFileNew->setObjectName(QStringLiteral("mnuFileNew"));
    mnuFileAddFolder = mnuFile->addAction(tr("&Add Folder..."));
    mnuFileAddFolder->setObjectName(QStringLiteral("mnuFileAddFolder"));
    m_recentMenu = mnuFile->addMenu(tr("&Recent Catalogues"));
    QMenu* recent = m_recentMenu;
    recent->setObjectName(QStringLiteral("mnuFileRecent"));
    recent->menuAction()->setObjectName(QStringLiteral("mnuFileRecent"));
    mnuFileRecentSep = recent->addSeparator();
    mnuFileRecentSep->setObjectName(QStringLiteral("mnuFileRecentSep"));
    mnuFileRecentReopen = recent->addAction(tr("Reopen the &Last Catalogue at Start"));
    mnuFileRecentReopen->setObjectName(QStringLiteral("mnuFileRecentReopen"));
    mnuFileRecentReopen->setCheckable(true);
    mnuFileRecentReopen->setChecked(m_recent.ReopenAtStart());
    connect(mnuFileRecentReopen, &QAction::toggled, this, [this](bool on) { m_recent.SetReopenAtStart(on); });
}

// One item per entry, mnuFileRecent1 to mnuFileRecent8, made anew whenever the list changes.
void frmDataBase::ShowRecentEntries()
{
    for (QAction* old : m_recentMenu->actions()) {
        if (old != mnuFileRecentSep && old != mnuFileRecentReopen)
            delete old;
    }
    const QStringList& entries = m_recent.Entries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // && keeps an ampersand in a name from becoming an access key.
        QString caption = entries.at(i);
        auto* entry = new QAction(QStringLiteral("&%1 ").arg(i + 1) + caption.replace(u'&', QStringLiteral("&&")), m_recentMenu);
        entry->setObjectName(QStringLiteral("mnuFileRecent%1").arg(i + 1));
        m_recentMenu->insertAction(mnuFileRecentSep, entry);
        connect(entry, &QAction::triggered, this, [this, shown = entries.at(i)] {
            GuardedCall([this, &shown] { OpenRecent(shown); });
            AfterMenuCommand();
        });
    }
}

void frmDataBase::NoteCatalogueOnShow()
{
    if (vDatabaseName.isEmpty() || vDatabaseName == m_noted)
        return;
    m_noted = vDatabaseName;
    m_recent.Opened(vDatabaseName);
    ShowRecentEntries();
}

void frmDataBase::OpenRecent(const QString& shown)
{
    if (Locator(shown).GetKind() == Locator::Kind::File)
        cdlOpenFile.FileName = shown;
    OpenNamedCatalogue(shown);
    if (vDatabaseName != shown) {
        m_recent.Remove(shown);
        ShowRecentEntries();
    }
}

void frmDataBase::ReopenLastCatalogue()
{
    if (!m_recent.ReopenAtStart() || m_recent.Entries().isEmpty())
        return;
    const QString last = m_recent.Entries().front();
    // A file that has gone since is no failure to report at start.
    if (Locator(last).GetKind() == Locator::Kind::File && !QFileInfo(last).isFile())
        return;
    GuardedCall([this, &last] { OpenRecent(last); });
    AfterMenuCommand();
}

void frmDataBase::mnuFileNew_Click()
{
    const std::optional<QString> chosen =
        m_prompts.ShowSave(this, tr(CatalogueFilter), QFileInfo(cdlOpenFile.FileName).absolutePath());
    if (!chosen)
        return;
    QString path = QFileInfo(*chosen).absoluteFilePath();
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".mdb");
    // Refuses whatever is already there, as the companion does: a new catalogue replaces nothing.
    Engine().CreateCatalogue(path);
    cdlOpenFile.FileName = path;
    OpenNamedCatalogue(path);
}

} // namespace lumidex
