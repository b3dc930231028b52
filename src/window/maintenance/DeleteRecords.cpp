// Delete and Delete All: remove the record on show, or every record of the record source on
// show (only the selection when a filter is in force), at once and without a question. When the
// record source is emptied the catalogue is opened again, showing whatever the table still holds.
//
// Delete All runs its deletes in one transaction: it removes every record or, on a failure or a
// crash, none. When the record source is the whole table the engine deletes by set. A server
// that goes away while it commits leaves the outcome unknown: the message says so, and the
// catalogue opened again shows it.
#include "frmDataBase.h"

#include "EngineError.h"
#include "WaitCursor.h"

#include <QImage>
#include <QPushButton>

namespace lumidex {

void frmDataBase::cmdDelete_Click()
{
    if (lTotalRecords < 1 || !rsImages)
        return;
    KeptRecords kept;  // made first: a delete that could not be undone does not start
    try {
        rsImages->Delete(kept);
    } catch (const Error& error) {
        if (error.Number() == EngineErrorNumber::CommitUnknown) {
            // The server went away as it committed: the catalogue, opened again, shows whether
            // the record is gone.
            MsgBox(tr("The record may have been deleted.\n\n%1").arg(error.Description()));
            RecoverAfterFailure(true);
            return;
        }
        // The delete is its own transaction: the record and the window are as they were.
        MsgBox(tr("The record was not deleted.\n\n%1").arg(error.Description()));
        return;
    }
    KeepForUndo(std::move(kept));
    --lTotalRecords;
    m_listsCurrent = false;
    ImageBox1->SetDisplayedPicture(QImage());
    if (lTotalRecords > 0) {
        cmdMoveFirst_Click();
        return;
    }
    cmdDelete->setEnabled(false);
    lCurrentRecord = 0;
    ClearDatabaseInfo();
    ClearSelectionLists();
    bReopenDatabase = true;
    mnuFileOpen_Click();
}

void frmDataBase::cmdDeleteAll_Click()
{
    if (!rsImages)
        return;
    bool begun = false;
    try {
        const WaitCursor hourglass;  // a million records take a moment
        KeptRecords kept;  // made first: a delete that could not be undone does not start
        Transaction transaction(*rsImages);
        begun = true;
        rsImages->DeleteAll(kept);
        lTotalRecords = 0;
        lCurrentRecord = 0;
        transaction.Commit();
        KeepForUndo(std::move(kept));
        m_deleteAllDeleted = true;
    } catch (const Error& error) {
        MsgBox((error.Number() == EngineErrorNumber::CommitUnknown
                    ? tr("Delete All may have deleted the records.\n\n%1")
                    : tr("Delete All failed, and nothing was deleted.\n\n%1"))
                   .arg(error.Description()));
        // Once deletes began, the record source lost keys the rollback took back: show what the
        // catalogue holds. Quietly: the message above gave the one cause, which a failed
        // reopening would repeat. Refused at the start (the catalogue busy or damaged), the
        // window still shows what it holds.
        RecoverAfterFailure(begun);
        return;
    }
    ClearDatabaseInfo();
    ClearSelectionLists();
    YieldToWindowSystem();
    bReopenDatabase = true;
    mnuFileOpen_Click();
}

} // namespace lumidex
