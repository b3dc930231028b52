// The record source's query, built from its optional conditions.
#include "RecordSource.h"

#include "CatalogueRecords.h"

#include <QStringList>

namespace lumidex {

QString RecordSourceQuery(std::optional<QString> imageName, std::optional<qint16> thumbnailSize)
{
    QStringList conditions;
    // The name filter has always quoted with double quotes; the engine reads both kinds alike.
    if (imageName)
        conditions.append(QStringLiteral("[ImageName]=") + CriteriaLiteral(*imageName, u'"'));
    if (thumbnailSize)
        conditions.append(QStringLiteral("[ThumbnailSize]=") + QString::number(*thumbnailSize));
    QString query = QStringLiteral("Select * from tblImages");
    if (!conditions.isEmpty())
        query += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return query;
}

} // namespace lumidex
