// Compact Database: checks the open catalogue's integrity, then compacts it in place through
// the engine, under the store's own locking and journal, and opens it again. Nothing copies,
// renames or replaces the catalogue, so other programs that have it open simply wait for the
// lock (or are told it is busy) and keep every record they were told is stored; a crash part-way
// is rolled back by the journal when the catalogue is next opened.
#include "frmDataBase.h"

#include "StatusTexts.h"
#include "WaitCursor.h"
#include "browse/LiveChanges.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>

namespace lumidex {

namespace {

// Off by default; the compaction benchmark turns it on to see where the time goes.
Q_LOGGING_CATEGORY(lcCompact, "lumidex.compact", QtWarningMsg)

void LogStep(QElapsedTimer& timer, const char* name)
{
    qCDebug(lcCompact, "%s %.3f ms", name, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    timer.restart();
}

// Earlier versions compacted into this hidden copy beside the catalogue; a run of theirs that
// was killed may have left one behind.
void RemoveOldCopy(const QString& catalogue)
{
    const QFileInfo file(catalogue);
    if (file.isFile())
        QFile::remove(file.dir().filePath(QLatin1Char('.') + file.fileName() + QStringLiteral(".lumidex-compact")));
}

} // namespace

void frmDataBase::cmdCompactDatabase_Click()
{
    const WaitCursor hourglass;
    lblMessage->setText(tr("Compacting Thumbnail Database\r\nthis may take several minutes."));
    YieldToWindowSystem();
    const bool compacted = CompactDatabase();
    lblMessage->setText(compacted ? tr("Compact Complete") : tr("Compact Failed"));
    try {
        lblMessage->setText(DatabaseSizeText());
    } catch (const Error&) {
        // The catalogue is gone: the outcome text stays.
    }
}

bool frmDataBase::CompactDatabase()
{
    // The window's own record sources stay open: between commands they hold no lock, so the
    // compaction does not wait for them, and when it cannot run the window keeps showing the
    // record it showed.
    if (!Engine().Exists(CatalogueLocator())) {
        rsImages.reset();
        dbImages.reset();
        wsImages.reset();
        // Nothing left to show or act on: only the commands that do not need records stay on.
        lTotalRecords = 0;
        lCurrentRecord = 0;
        try {
            ClearDatabaseInfo();
        } catch (const Error&) {
            // Its last step, the size of the missing catalogue, cannot be read; the panel is blank.
        }
        ClearSelectionLists();
        for (QPushButton* button : {cmdMoveFirst, cmdMovePrevious, cmdMoveNext, cmdMoveLast, cmdDelete, cmdDeleteAll})
            button->setEnabled(false);
        return false;
    }

    QElapsedTimer timer;
    timer.start();
    try {
        Database catalogue = Engine().OpenDatabase(CatalogueLocator());
        m_liveChanges->WriteThrough(catalogue);
        RemoveOldCopy(catalogue.Name());
        YieldToWindowSystem();
        catalogue.Compact();
        LogStep(timer, "check and compact in place");
    } catch (const Error& error) {
        MsgBox(tr("The catalogue was not compacted; it is as it was.\n\n%1").arg(error.Description()));
        return false;
    }
    YieldToWindowSystem();
    bReopenDatabase = true;
    mnuFileOpen_Click();
    YieldToWindowSystem();
    LogStep(timer, "reopen");
    return true;
}

} // namespace lumidex
