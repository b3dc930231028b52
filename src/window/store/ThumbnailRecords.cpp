// Finding a thumbnail record by image name and size class, and showing one just written. Store
// finds before it writes: a picture stored again at the same size class rewrites its record
// instead of adding a second one.
#include "frmDataBase.h"
#include "StatusTexts.h"
#include "CatalogueRecords.h"

#include <QLabel>
#include <QPushButton>

namespace lumidex {

bool frmDataBase::FindImage(const QString& imageName, qint16 thumbnailSize)
{
    if (lTotalRecords <= 0 || !rsImages)
        return false;
    bool found = false;
    try {
        rsImages->MoveFirst();
        if (!FindRecord(*rsImages, imageName, thumbnailSize))
            return false;
        found = true;
        ShowDatabaseInfo();
    } catch (const Error&) {
        // A failed search is reported as "not found" and a failed display keeps the match: the
        // caller decides from the result alone, and nothing here is worth a message of its own.
    }
    return found;
}

void frmDataBase::ShowStoredRecord()
{
    rsImages->MoveLast();
    lTotalRecords = rsImages->RecordCount();
    lCurrentRecord = lTotalRecords;
    lblCurrentTotalRecords->setText(RecordCounterText(lCurrentRecord, lTotalRecords));

    cmdMoveNext->setEnabled(false);
    cmdMoveLast->setEnabled(false);
    const bool severalRecords = lTotalRecords >= 2;
    cmdMovePrevious->setEnabled(severalRecords);
    cmdMoveFirst->setEnabled(severalRecords);
    cmdDelete->setEnabled(true);
    cmdDeleteAll->setEnabled(true);
}

} // namespace lumidex
