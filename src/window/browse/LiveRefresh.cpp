// Other programs' work on the catalogue on show. Between commands the window hears of their
// commits (browse/LiveChanges) and refreshes only the two selection lists, in place, so that the
// entry a person selected stays selected; the record on show, the counter and every other
// control change only when the person asks, with File, Refresh (F5), which reopens the record
// source in place, same filter, and stays on the record shown when it still exists.
#include "frmDataBase.h"

#include "LumidexError.h"
#include "RecordSource.h"
#include "browse/LiveChanges.h"
#include "browse/SelectionListModel.h"
#include "grid/GridWindow.h"

#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QItemSelectionModel>
#include <QScopeGuard>

#include <optional>
#include <tuple>

#include <utility>

namespace lumidex {
namespace {

std::optional<QString> SelectedEntry(const QListView& list)
{
    const QModelIndexList selected = list.selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return std::nullopt;
    return selected.first().data().toString();
}

void KeepChoice(QListView& list, QPushButton& button, const std::optional<QString>& chosen)
{
    if (SelectedEntry(list) == chosen)
        return;
    QItemSelectionModel& selection = *list.selectionModel();
    const QModelIndexList rows = chosen ? list.model()->match(list.model()->index(0, 0), Qt::DisplayRole, *chosen, 1,
                                                              Qt::MatchExactly | Qt::MatchCaseSensitive)
                                        : QModelIndexList();
    if (rows.isEmpty()) {
        selection.clear();
        button.setEnabled(false);
        return;
    }
    selection.setCurrentIndex(rows.first(), QItemSelectionModel::ClearAndSelect);
}

} // namespace

void frmDataBase::WatchForChanges()
{
    m_liveChanges = new LiveChanges([this] { return vDatabaseName; },
                                    [this]() -> const Database* { return dbImages ? &*dbImages : nullptr; },
                                    [this] { return Engine().OpenDatabase(CatalogueLocator()); },
                                    [this] { return m_commandsRunning == 0 && !m_serverWait && !QApplication::activeModalWidget(); },
                                    this);
    connect(m_liveChanges, &LiveChanges::ChangedElsewhere, this, &frmDataBase::CatalogueChangedElsewhere);
}

void frmDataBase::CatalogueChangedElsewhere()
{
    // Runs as a command of its own, so that no other news is acted on in the middle of it. A
    // failure here shows nothing: the next command the person gives meets it and says so once.
    ++m_commandsRunning;
    const auto done = qScopeGuard([this] { --m_commandsRunning; });
    try {
        RefreshSelectionLists(false);
        if (m_grid && m_grid->isVisible())
            ShowChangesElsewhereInGrid();
    } catch (...) {
        m_listsCurrent = false;
    }
    emit ChangedElsewhere();
}

// The keys of the record source's query now, read through the lists' connection, against those
// the record source holds: both in ID order, counted in one pass.
void frmDataBase::ShowChangesElsewhereInGrid()
{
    if (!rsImages || !dbImages || dbImages->Name() != vDatabaseName)
        return;
    std::shared_ptr<Database> catalogue = m_listsCatalogue.lock();
    if (!catalogue || catalogue->Name() != vDatabaseName)
        catalogue = OpenListsConnection();
    const Recordset now = catalogue->OpenRecordset(rsImages->Name());
    qint64 added = 0;
    qint64 deleted = 0;
    qint32 shown = 0;
    qint32 current = 0;
    const qint32 shownCount = rsImages->RecordCount();
    const qint32 currentCount = now.RecordCount();
    while (shown < shownCount || current < currentCount) {
        const std::optional<qint64> before = rsImages->KeyAt(shown);
        const std::optional<qint64> after = now.KeyAt(current);
        if (before && (!after || *before < *after)) {
            ++deleted;
            ++shown;
        } else if (after && (!before || *after < *before)) {
            ++added;
            ++current;
        } else {
            ++shown;
            ++current;
        }
    }
    m_grid->ShowChangesElsewhere(added, deleted);
}

bool frmDataBase::RefreshSelectionLists(bool reconnect)
{
    std::shared_ptr<Database> fresh;
    bool refreshed = true;
    const std::tuple<QListView*, QPushButton*, QString> lists[] = {
        {lstThumbnailSize, cmdSizeFilter, QStringLiteral("ThumbnailSize")},
        {lstImageName, cmdSelectImage, QStringLiteral("ImageName")}};
    for (const auto& [list, button, column] : lists) {
        SelectionListModel& model = Model(*list);
        const std::optional<QString> chosen = SelectedEntry(*list);
        SelectionListModel::PageReader reader = reconnect ? nullptr : model.Reader();
        try {
            if (!reader) {
                if (!fresh) {
                    fresh = OpenListsConnection();
                    m_listsCatalogue = fresh;
                }
                reader = [fresh, column](const std::optional<QVariant>& after, int limit) {
                    return fresh->ReadDistinctPage(column, after, limit);
                };
            }
            model.Refresh(std::move(reader));
        } catch (const Error&) {
            refreshed = false;
        }
        // A row taken out under the view's current one makes the view choose a neighbour: the
        // person's choice is put back, and when its entry is gone, nothing is chosen and its
        // button goes off, as with a list just filled.
        KeepChoice(*list, *button, chosen);
    }
    // Lists read from the table as it is now take the next Store's values in place.
    m_listsCurrent = refreshed;
    return refreshed;
}

void frmDataBase::mnuFileRefresh_Click()
{
    if (vDatabaseName.isEmpty())
        return;
    // The record source on show, when it is this catalogue's; an empty catalogue was opened
    // without one, and its whole table is what others may have filled since.
    const bool ownSource = rsImages && dbImages && dbImages->Name() == vDatabaseName;
    std::optional<qint64> shownKey;
    if (ownSource && lCurrentRecord > 0) {
        try {
            shownKey = rsImages->Key();
        } catch (const Error&) {
            // The record on show was deleted through this window: none to stay on.
        }
    }
    const QString query = ownSource ? rsImages->Name() : RecordSourceQuery(std::nullopt, std::nullopt);
    const WaitCursor hourglass;
    if (const Refusal refusal = OpenImagesRecordset(query)) {
        MsgBox(refusal->Description());  // the record source before stays
        return;
    }
    m_liveChanges->Retry();
    RefreshSelectionLists(true);
    if (lTotalRecords == 0) {
        ClearDatabaseInfo();
        return;
    }
    if (shownKey && !rsImages->MoveToKey(*shownKey))
        rsImages->MoveLast();
    lCurrentRecord = rsImages->AbsolutePosition() + 1;
    for (QPushButton* button : {cmdMoveFirst, cmdMovePrevious})
        button->setEnabled(lCurrentRecord > 1);
    for (QPushButton* button : {cmdMoveNext, cmdMoveLast})
        button->setEnabled(lCurrentRecord < lTotalRecords);
    for (QPushButton* button : {cmdDelete, cmdDeleteAll})
        button->setEnabled(true);
    ShowDatabaseInfo();
}

} // namespace lumidex
