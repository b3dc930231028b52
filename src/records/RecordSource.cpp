// The record source's query, built from its optional conditions.
#include "RecordSource.h"

#include "CatalogueRecords.h"

#include <QStringList>

namespace lumidex {

namespace {

// An engaged optional narrows the query even when it holds an empty name or a size of 0; only
// nullopt leaves its condition out.
QString Narrowed(QString query, const std::optional<QString>& imageName, std::optional<qint64> thumbnailSize)
{
    QStringList conditions;
    // The name filter has always quoted with double quotes; the engine reads both kinds alike.
    if (imageName)
        conditions.append(QStringLiteral("[ImageName]=") + CriteriaLiteral(*imageName, u'"'));
    if (thumbnailSize)
        conditions.append(QStringLiteral("[ThumbnailSize]=") + QString::number(*thumbnailSize));
    // With no condition the query goes back as it came, without a dangling WHERE; AND appears only
    // between two conditions.
    if (!conditions.isEmpty())
        query += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return query;
}

} // namespace

QString RecordSourceQuery(std::optional<QString> imageName, std::optional<qint64> thumbnailSize)
{
    return Narrowed(QStringLiteral("Select * from tblImages"), imageName, thumbnailSize);
}

QString RecordListQuery(std::optional<QString> imageName, std::optional<qint64> thumbnailSize)
{
    return Narrowed(QStringLiteral("Select ImageName, ImageHeight, ImageWidth, ImageDate, ThumbnailDate, ThumbnailSize "
                                   "from tblImages"),
                    imageName, thumbnailSize);
}

QString NameContainsCriteria(const QString& part)
{
    QString pattern;
    for (const QChar c : part) {
        // A closing bracket needs no wrapping, since every opening one is wrapped itself: a[1]*
        // becomes a[[]1][*].
        if (QStringView(u"*?#[").contains(c))
            pattern += u'[' + QString(c) + u']';
        else
            pattern += c;
    }
    // Quoting comes last, over the finished pattern, so a single quote in the part is doubled and
    // cannot end the literal: it's gives '*it''s*'.
    return QStringLiteral("[ImageName] LIKE ") + CriteriaLiteral(u'*' + pattern + u'*', u'\'');
}

} // namespace lumidex
