// The window's Store, minus the window: look the key up with FindFirst, then AddNew or Edit,
// the fields in the window's order, Update.
#include "CatalogueStore.h"

namespace lumidex::tool {

// Stores one record under its key of name and size class: the criteria text built here drives the
// search in StoreRecord, and its outcome picks Edit or AddNew, whose field writes end with Update.
QString RecordKeyCriteria(const QString& imageName, qint16 sizeClass)
{
    QString quotedName = imageName;
    quotedName.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("[ImageName]='%1' AND [ThumbnailSize]=%2").arg(quotedName).arg(sizeClass);
}

StoreResult StoreRecord(Recordset& images, const ThumbnailRecord& record)
{
    bool found = false;
    // An empty record source is not searched; found stays false and the record is added.
    if (images.RecordCount() > 0) {
        images.FindFirst(RecordKeyCriteria(record.imageName, record.thumbnailSize));
        found = !images.NoMatch();
    }
    if (found)
        images.Edit();
    else
        images.AddNew();
    images.SetFieldValue(QStringLiteral("ThumbnailImage"), record.thumbnailImage);
    images.SetFieldValue(QStringLiteral("ImageName"), record.imageName);
    images.SetFieldValue(QStringLiteral("ImageHeight"), record.imageHeight);
    images.SetFieldValue(QStringLiteral("ImageWidth"), record.imageWidth);
    images.SetFieldValue(QStringLiteral("ImageDate"), record.imageDate);
    images.SetFieldValue(QStringLiteral("ThumbnailDate"), record.thumbnailDate);
    images.SetFieldValue(QStringLiteral("ThumbnailSize"), record.thumbnailSize);
    images.Update();
    // Found was settled before the write, so the result tells what the store did, not what a
    // search would find now.
    return found ? StoreResult::Rewritten : StoreResult::Added;
}

} // namespace lumidex::tool
