// Finding a thumbnail record by image name and size class, and writing one. Store runs the two
// back to back: a picture stored again at the same size class rewrites its record instead of
// adding a second one.
#include "frmDataBase.h"
#include "StatusTexts.h"
#include "ThumbnailRules.h"

#include <QLabel>
#include <QPushButton>

namespace lumidex {

namespace {

// [ImageName]='O''Hara.jpg' AND [ThumbnailSize]=100: the name as a quoted literal with its own
// quotes doubled, so that no name can end the literal early.
QString FindCriteria(const QString& imageName, qint16 thumbnailSize)
{
    QString literal = imageName;
    literal.replace(u'\'', QStringLiteral("''"));
    // One multi-argument arg(): a name holding "%2" must not be substituted a second time.
    return QStringLiteral("[ImageName]='%1' AND [ThumbnailSize]=%2").arg(literal, QString::number(thumbnailSize));
}

} // namespace

bool frmDataBase::FindImage(const QString& imageName, qint16 thumbnailSize)
{
    if (lTotalRecords <= 0 || !rsImages)
        return false;
    bool found = false;
    try {
        rsImages->MoveFirst();
        rsImages->FindFirst(FindCriteria(imageName, thumbnailSize));
        if (rsImages->NoMatch())
            return false;
        found = true;
        ShowDatabaseInfo();
    } catch (const Error&) {
        // A failed search is reported as "not found" and a failed display keeps the match: the
        // caller decides from the result alone, and nothing here is worth a message of its own.
    }
    return found;
}

void frmDataBase::StoreThumbnail(bool newRecord, const ThumbnailRecord& record)
{
    if (newRecord)
        rsImages->AddNew();
    else
        rsImages->Edit();
    rsImages->Fields(QStringLiteral("ThumbnailImage")).SetValue(record.thumbnailImage);
    rsImages->Fields(QStringLiteral("ImageName")).SetValue(record.imageName);
    rsImages->Fields(QStringLiteral("ImageHeight")).SetValue(record.imageHeight);
    rsImages->Fields(QStringLiteral("ImageWidth")).SetValue(record.imageWidth);
    rsImages->Fields(QStringLiteral("ImageDate")).SetValue(record.imageDate);
    rsImages->Fields(QStringLiteral("ThumbnailDate")).SetValue(record.thumbnailDate);
    rsImages->Fields(QStringLiteral("ThumbnailSize")).SetValue(record.thumbnailSize);
    rsImages->Update();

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
