// One pass over a record source that keeps what the maintenance commands need of each selected
// record (never its thumbnail), and a cursor that returns to those records by position later
// for their thumbnails or to delete them.
#pragma once

#include "RecordSelection.h"

#include "Recordset.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <vector>

namespace lumidex::tool {

struct ScannedRecord {
    qint64 key = 0;
    qint32 position = 0;     // in the record source scanned
    QString imageName;
    QVariant imageHeight;    // as the engine types them: qint16, or the stored value when it does not fit
    QVariant imageWidth;
    QVariant imageDate;      // QDateTime, or the stored value
    QVariant thumbnailDate;
    QVariant thumbnailSize;
};

// The records of `records` whose name `selection` matches, in record order.
std::vector<ScannedRecord> ScanRecords(Recordset& records, const RecordSelection& selection);

// Moves a record source to positions given in rising order, one MoveNext at a time (starting over
// when asked for an earlier one), and deletes records on the way; positions stay those of the
// record source as it was opened.
class RecordWalker {
public:
    explicit RecordWalker(Recordset& records) : m_records(records) {}

    // The record source on the record scanned at `record.position`; throws lumidex::Error when
    // another record stands there.
    Recordset& At(const ScannedRecord& record);
    void Delete(const ScannedRecord& record);

private:
    Recordset& m_records;
    qint32 m_at = -1;          // current position, as the record source numbers it now
    qint32 m_deleted = 0;      // records deleted so far, all before m_at
    bool m_onDeleted = false;  // the record at m_at was just deleted
};

// "640 x 480", or "?" for a side that is not stored.
QString PixelSizeText(const QVariant& width, const QVariant& height);
// "2026-12-16", or "-" when no date is stored.
QString DayText(const QVariant& date);

} // namespace lumidex::tool
