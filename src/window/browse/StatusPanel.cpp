// The status panel: the current record's fields and thumbnail, the record counter and the
// database size message.
#include "frmDataBase.h"

#include "ImageError.h"
#include "StatusTexts.h"
#include "browse/TextForms.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace lumidex {
namespace {

// Every value the panel shows, read before anything is written so that a failing read leaves the
// panel as it was rather than half of one record beside half of another.
struct PanelRecord {
    QVariant thumbnailImage;
    QString imageName;
    QString imageHeight;
    QString imageWidth;
    QString imageDate;
    QString thumbnailDate;
    QString thumbnailSize;
};

PanelRecord ReadPanelRecord(const Recordset& records)
{
    return {
        records.FieldValue(QStringLiteral("ThumbnailImage")),
        StandardText(records.FieldValue(QStringLiteral("ImageName"))),
        StandardText(records.FieldValue(QStringLiteral("ImageHeight"))),
        StandardText(records.FieldValue(QStringLiteral("ImageWidth"))),
        LongDateText(records.FieldValue(QStringLiteral("ImageDate"))),
        StandardText(records.FieldValue(QStringLiteral("ThumbnailDate"))),
        StandardText(records.FieldValue(QStringLiteral("ThumbnailSize"))),
    };
}

} // namespace

void frmDataBase::ShowDatabaseInfo()
{
    if (lTotalRecords >= 1 && rsImages) {
        const PanelRecord record = ReadPanelRecord(*rsImages);
        // A thumbnail that is null or cannot be decoded shows as no picture: the panel must
        // never pair this record's fields with the previous record's picture.
        try {
            if (record.thumbnailImage.isNull())
                ImageBox1->SetDisplayedPicture({});
            else
                ImageBox1->LoadBytes(record.thumbnailImage.toByteArray(), 0);
        } catch (const ImageError&) {
            ImageBox1->SetDisplayedPicture({});
        }
        txtImageName->setPlainText(record.imageName);
        txtImageHeight->setText(record.imageHeight);
        txtImageWidth->setText(record.imageWidth);
        txtImageDate->setText(record.imageDate);
        txtThumbnailDate->setText(record.thumbnailDate);
        txtThumbnailSize->setText(record.thumbnailSize);
    }
    lblCurrentTotalRecords->setText(RecordCounterText(lCurrentRecord, lTotalRecords));
    lblMessage->setText(DatabaseSizeText());
    emit recordShown();
}

void frmDataBase::ClearDatabaseInfo()
{
    if (lTotalRecords == 0) {
        ImageBox1->LoadFile(QString(), 0);
        txtImageName->clear();
        for (QLineEdit* box : {txtImageHeight, txtImageWidth, txtImageDate, txtThumbnailDate, txtThumbnailSize})
            box->clear();
    }
    lblCurrentTotalRecords->setText(RecordCounterText(lCurrentRecord, lTotalRecords));
    lblMessage->setText(DatabaseSizeText());
    emit recordShown();
}

} // namespace lumidex
