// Store: writes the thumbnail of the picture chosen with Select Image into the open catalogue,
// rewriting the record of the same picture and size class when there is one, then shows the
// stored record within the whole table, with its name and size in the selection lists.
//
// The record is made from the chosen picture itself (its own path, scaled from its source to the
// size class read now), never from whatever the picture control shows since, and it is written
// in one transaction, together with the search for the record to rewrite: a failure leaves the
// catalogue with exactly the records it had. The search goes by the record's key; the whole table
// is opened once, after the commit, to show the record within it.
#include "frmDataBase.h"

#include "CatalogueRecords.h"
#include "EngineError.h"
#include "RecordSource.h"
#include "ThumbnailRules.h"
#include "WaitCursor.h"
#include "browse/LiveChanges.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QLoggingCategory>
#include <QPushButton>

namespace lumidex {

namespace {

// Off by default; the store benchmark turns it on to see where the time of a store goes.
Q_LOGGING_CATEGORY(lcStore, "lumidex.store", QtWarningMsg)

constexpr int SizeNotANumber = 13;

// Logs the time since the previous step under the step's name.
class StepTimer {
public:
    StepTimer() { m_timer.start(); }
    void Step(const char* name)
    {
        qCDebug(lcStore, "%s %.3f ms", name, static_cast<double>(m_timer.nsecsElapsed()) / 1e6);
        m_timer.restart();
    }

private:
    QElapsedTimer m_timer;
};

ThumbnailRecord PrepareThumbnail(const PictureSource& picture, const QString& sizeText)
{
    const std::optional<qint16> sizeClass = SizeClassFromText(sizeText, QLocale());
    if (!sizeClass)
        throw Error(SizeNotANumber,
                    QCoreApplication::translate("lumidex::frmDataBase", "The thumbnail size \"%1\" is not a whole number from -32768 to 32767.").arg(sizeText));
    return MakeThumbnailRecord(picture, *sizeClass);
}

QString NotStoredMessage(const QString& cause)
{
    return QCoreApplication::translate("lumidex::frmDataBase", "The thumbnail was not stored.\n\n%1").arg(cause);
}

} // namespace

void frmDataBase::cmdStore_Click()
{
    if (!m_chosenPicture) {
        MsgBox(tr("Choose a picture with Select Image before storing its thumbnail."));
        return;
    }
    StepTimer timer;
    std::optional<ThumbnailRecord> record;
    try {
        record = PrepareThumbnail(*m_chosenPicture, lstThumbnailStoreSize->currentText());
    } catch (const Error& error) {
        // Nothing was touched yet: the window stays as it is.
        MsgBox(NotStoredMessage(error.Description()));
        return;
    }
    timer.Step("scale and encode");

    bool stored = false;
    try {
        // The write runs on a connection of its own and searches by the record's key alone:
        // until it commits, the window keeps the record source it shows, whatever stops the
        // write (another program holding the catalogue, a damaged catalogue, a failing disk),
        // and the whole table is read once, after the commit, however large it is.
        Database catalogue = Engine().OpenDatabase(CatalogueLocator());
        m_liveChanges->WriteThrough(catalogue);
        timer.Step("connect");
        {
            // The first write to a catalogue checks it whole, which takes seconds at a million records.
            const WaitCursor hourglass;
            Transaction transaction(catalogue);
            // Opened under the write lock, so that the search sees every record another program
            // committed before it; a failed search ends Store instead of adding a second record
            // of the same picture.
            Recordset matches = OpenRecordMatches(catalogue, record->imageName, record->thumbnailSize);
            timer.Step("write: find");
            WriteRecord(matches, matches.RecordCount() == 0, *record);
            timer.Step("write: store");
            transaction.Commit();
        }
        stored = true;
        timer.Step("write: commit");

        Recordset whole = catalogue.OpenRecordset(RecordSourceQuery(std::nullopt, std::nullopt));
        wsImages = Engine().Workspaces(0);
        dbImages = std::move(catalogue);
        rsImages = std::move(whole);
        emit recordSourceReplaced();
        lblMessage->setText(DatabaseSizeText());
        timer.Step("open whole table");
        ShowStoredRecord();
        cmdMoveLast_Click();
        timer.Step("move last");
        if (!InsertStoredValues(record->imageName, record->thumbnailSize))
            RefillSelectionLists();
        timer.Step("lists");
        FindImage(record->imageName, record->thumbnailSize);
        lCurrentRecord = rsImages->AbsolutePosition() + 1;
        ShowDatabaseInfo();
        timer.Step("find and show");
    } catch (const Error& error) {
        // A server gone while it committed may have kept the record: shown afresh, as stored.
        const bool maybeStored = error.Number() == EngineErrorNumber::CommitUnknown;
        if (maybeStored)
            MsgBox(tr("The thumbnail may have been stored.\n\n%1").arg(error.Description()));
        else
            MsgBox(stored ? tr("The thumbnail was stored, but the catalogue could not be shown again.\n\n%1")
                                .arg(error.Description())
                          : NotStoredMessage(error.Description()));
        if (stored || maybeStored) {
            // Open the catalogue afresh. Quietly: the message above gave the one cause, which a
            // failed reopening would repeat.
            RecoverAfterFailure(true);
            return;
        }
        ShowWholeTableAfterFailedStore();
    }
}

// Both lists read afresh after a store, through one connection of their own. A list that cannot be
// read is told and stays as it was, and the stored record is still shown; a table another program
// has emptied since is a failure of the store's showing, which opens the catalogue afresh.
void frmDataBase::RefillSelectionLists()
{
    ListOutcome filled;
    try {
        filled = LoadSelectionLists(OpenListsConnection());
    } catch (const Error& error) {
        filled = ListOutcome::Refused(error);
    }
    m_listsCurrent = filled.kind == ListOutcome::Kind::Filled;
    if (filled.kind == ListOutcome::Kind::Empty)
        throw EngineError(EngineErrorNumber::NoCurrentRecord, tr("There is no current record."));
    if (filled.failure)
        MsgBox(filled.failure->Description());
}

void frmDataBase::ShowWholeTableAfterFailedStore()
{
    // Nothing was written. A Store leaves the whole table on show, from its first record, as
    // far as it can be read; quietly, for the message given was the one cause.
    if (OpenImagesRecordset(RecordSourceQuery(std::nullopt, std::nullopt)) || lTotalRecords == 0)
        return;
    try {
        cmdMoveFirst_Click();
    } catch (const Error&) {
        // Not even that record reads: the panel keeps what it showed.
    }
}

} // namespace lumidex
