// Store: writes the thumbnail of the picture chosen with Select Image into the open catalogue,
// rewriting the record of the same picture and size class when there is one, then shows the
// stored record within the whole table, with its name and size in the selection lists.
//
// The record is made from the chosen picture itself (its own path, scaled from its source to the
// size class read now), never from whatever the picture control shows since, and it is written
// in one transaction, together with the search for the record to rewrite: a failure leaves the
// catalogue with exactly the records it had.
#include "frmDataBase.h"

#include "CatalogueRecords.h"
#include "ThumbnailRules.h"
#include "WaitCursor.h"

#include <QComboBox>
#include <QElapsedTimer>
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
                    QStringLiteral("The thumbnail size \"%1\" is not a whole number from -32768 to 32767.").arg(sizeText));
    return MakeThumbnailRecord(picture, *sizeClass);
}

QString NotStoredMessage(const QString& cause)
{
    return QStringLiteral("The thumbnail was not stored.\n\n%1").arg(cause);
}

} // namespace

void frmDataBase::cmdStore_Click()
{
    if (!m_chosenPicture) {
        MsgBox(QStringLiteral("Choose a picture with Select Image before storing its thumbnail."));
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

    OpenImagesRecordset(QString::fromLatin1(QueryAllImages));
    if (m_openFailed || !rsImages || !dbImages)
        return;  // the opening has said why
    timer.Step("open whole table");

    bool stored = false;
    try {
        // The write runs on a connection and a record source of its own, so that until it
        // commits the window keeps the whole table it shows, whatever stops the write (another
        // program holding the catalogue, a damaged catalogue, a failing disk).
        Database catalogue = Engine().OpenDatabase(CatalogueLocator());
        std::optional<Recordset> whole;
        {
            // The first write to a catalogue checks it whole, which takes seconds at a million records.
            const WaitCursor hourglass;
            Transaction transaction(catalogue);
            // Opened under the write lock, so that the search sees every record another program
            // committed before it; a failed search ends Store instead of adding a second record
            // of the same picture.
            whole = catalogue.OpenRecordset(QString::fromLatin1(QueryAllImages));
            const bool found = FindRecord(*whole, record->imageName, record->thumbnailSize);
            timer.Step("write: find");
            WriteRecord(*whole, !found, *record);
            timer.Step("write: store");
            transaction.Commit();
        }
        stored = true;
        timer.Step("write: commit");

        wsImages = Engine().Workspaces(0);
        dbImages = std::move(catalogue);
        rsImages = std::move(whole);
        ShowStoredRecord();
        cmdMoveLast_Click();
        cmdDelete->setEnabled(true);
        cmdDeleteAll->setEnabled(true);
        timer.Step("move last");
        if (!InsertStoredValues(record->imageName, record->thumbnailSize)) {
            LoadThumbnailSizes();
            LoadImageNames();
            m_listsCurrent = !m_openFailed;
        }
        timer.Step("lists");
        OpenImagesRecordset(QString::fromLatin1(QueryAllImages));
        if (m_openFailed)
            return;  // the opening has said why; the window stays on the stored record
        timer.Step("reopen whole table");
        FindImage(record->imageName, record->thumbnailSize);
        lCurrentRecord = rsImages->AbsolutePosition() + 1;
        ShowDatabaseInfo();
        timer.Step("find and show");
    } catch (const Error& error) {
        MsgBox(stored ? QStringLiteral("The thumbnail was stored, but the catalogue could not be shown again.\n\n%1")
                            .arg(error.Description())
                      : NotStoredMessage(error.Description()));
        if (stored) {
            // The window's record source is the one written through: open the catalogue
            // afresh. Quietly: the message above gave the one cause, which a failed reopening
            // would repeat.
            RecoverAfterFailure(true);
            return;
        }
        // Nothing was written, and the whole table opened for the write is as it was: show its
        // first record, quietly for the same reason.
        try {
            cmdMoveFirst_Click();
        } catch (const Error&) {
            // Not even that record reads: the panel keeps what it showed.
        }
    }
}

} // namespace lumidex
