// The scan reads the six plain columns of each record (one row read, cached by the engine) and
// skips the thumbnails, so that it runs at the engine's reading speed.
#include "RecordScan.h"

#include "LumidexError.h"

#include <QCoreApplication>

namespace lumidex::tool {

std::vector<ScannedRecord> ScanRecords(Recordset& records, const RecordSelection& selection)
{
    std::vector<ScannedRecord> scanned;
    if (records.RecordCount() <= 0)
        return scanned;
    qint32 position = 0;
    for (records.MoveFirst(); !records.AtEOF(); records.MoveNext(), ++position) {
        QString name = records.FieldValue(QStringLiteral("ImageName")).toString();
        if (!selection.NameMatches(name))
            continue;
        scanned.push_back({records.Key(), position, std::move(name), records.FieldValue(QStringLiteral("ImageHeight")),
                           records.FieldValue(QStringLiteral("ImageWidth")),
                           records.FieldValue(QStringLiteral("ImageDate")),
                           records.FieldValue(QStringLiteral("ThumbnailDate")),
                           records.FieldValue(QStringLiteral("ThumbnailSize"))});
    }
    return scanned;
}

Recordset& RecordWalker::At(const ScannedRecord& record)
{
    const qint32 target = record.position - m_deleted;
    if (m_at < 0 || target < m_at) {
        // Deletions renumber the records after them, so only a walk without them starts over.
        if (m_deleted > 0)
            throw Error(0, QCoreApplication::translate("Companion", "Records to delete must be visited in record order."));
        m_records.MoveFirst();
        m_at = 0;
    }
    if (m_onDeleted) {
        // The record that followed the deleted one has taken its place.
        m_records.MoveNext();
        m_onDeleted = false;
    }
    for (; m_at < target; ++m_at)
        m_records.MoveNext();
    if (m_records.Key() != record.key)
        throw Error(0, QCoreApplication::translate("Companion", "The records of the catalogue moved while it was read; nothing more is changed."));
    return m_records;
}

void RecordWalker::Delete(const ScannedRecord& record)
{
    At(record).Delete();
    ++m_deleted;
    m_onDeleted = true;
}

QString PixelSizeText(const QVariant& width, const QVariant& height)
{
    const auto side = [](const QVariant& value) { return value.isValid() ? value.toString() : QStringLiteral("?"); };
    return side(width) + QStringLiteral(" x ") + side(height);
}

QString DayText(const QVariant& date)
{
    const QDateTime day = date.toDateTime();
    return day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("-");
}

} // namespace lumidex::tool
