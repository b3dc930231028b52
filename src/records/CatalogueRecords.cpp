// Finding and storing thumbnail records by their key, for the window, the companion, the tests
// and the benchmarks alike.
#include "CatalogueRecords.h"

#include "Database.h"
#include "RecordSource.h"
#include "Recordset.h"

#include <optional>

namespace lumidex {

QString CriteriaLiteral(const QString& text, QChar quote)
{
    QString literal = text;
    literal.replace(quote, QString(2, quote));
    return quote + literal + quote;
}

QString RecordKeyCriteria(const QString& imageName, qint16 thumbnailSize)
{
    // Joined, never arg()-chained: a name holding "%1" or "%2" must stay exactly as it is.
    return QStringLiteral("[ImageName]=") + CriteriaLiteral(imageName) + QStringLiteral(" AND [ThumbnailSize]=")
           + QString::number(thumbnailSize);
}

bool FindRecord(Recordset& images, const QString& imageName, qint16 thumbnailSize)
{
    if (images.RecordCount() == 0)
        return false;
    images.FindFirst(RecordKeyCriteria(imageName, thumbnailSize));
    return !images.NoMatch();
}

Recordset OpenRecordMatches(Database& catalogue, const QString& imageName, qint16 thumbnailSize)
{
    return catalogue.OpenRecordset(RecordSourceQuery(imageName, thumbnailSize));
}

void WriteRecord(Recordset& images, bool newRecord, const ThumbnailRecord& record)
{
    if (newRecord)
        images.AddNew();
    else
        images.Edit();
    images.SetFieldValue(QStringLiteral("ThumbnailImage"), record.thumbnailImage);
    images.SetFieldValue(QStringLiteral("ImageName"), record.imageName);
    images.SetFieldValue(QStringLiteral("ImageHeight"), record.imageHeight);
    images.SetFieldValue(QStringLiteral("ImageWidth"), record.imageWidth);
    images.SetFieldValue(QStringLiteral("ImageDate"), record.imageDate);
    images.SetFieldValue(QStringLiteral("ThumbnailDate"), record.thumbnailDate);
    images.SetFieldValue(QStringLiteral("ThumbnailSize"), record.thumbnailSize);
    images.Update();
}

StoreResult StoreRecord(Database& catalogue, const ThumbnailRecord& record)
{
    // The search and the write share one write transaction, so no other program can add the
    // key in between.
    std::optional<Transaction> own;
    if (!catalogue.InTransaction())
        own.emplace(catalogue);
    Recordset matches = OpenRecordMatches(catalogue, record.imageName, record.thumbnailSize);
    const bool found = matches.RecordCount() > 0;
    WriteRecord(matches, !found, record);
    if (own)
        own->Commit();
    return found ? StoreResult::Rewritten : StoreResult::Added;
}

} // namespace lumidex
