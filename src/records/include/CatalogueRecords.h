// The catalogue's records as the window and the companion know them: a thumbnail record, its key
// (image name and size class), finding it and storing it. The one place that knows the key's
// search condition, how a text becomes a literal in it and the order the fields are written in.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace lumidex {

class Database;
class Recordset;

struct ThumbnailRecord {
    QString imageName;
    qint16 imageHeight = 0;
    qint16 imageWidth = 0;
    QDateTime imageDate;
    QDateTime thumbnailDate;
    qint16 thumbnailSize = 0;
    QByteArray thumbnailImage;
};

// `text` as a literal of a search condition or query: between `quote`s (single ones unless told),
// that quote character written twice inside, every other character (%, brackets, the other quote,
// control characters) taken as it is. The one quoting rule of every text put into a query.
QString CriteriaLiteral(const QString& text, QChar quote = u'\'');

// [ImageName]='<name>' AND [ThumbnailSize]=<size>: the condition that finds a record's key.
QString RecordKeyCriteria(const QString& imageName, qint16 thumbnailSize);

// Makes the first record of `images` with that key current and returns true; false, with the
// position unchanged, when there is none. Engine failures pass through.
bool FindRecord(Recordset& images, const QString& imageName, qint16 thumbnailSize);

// The records with that key, in ID order: the search a write of one record makes, by the key's index.
Recordset OpenRecordMatches(Database& catalogue, const QString& imageName, qint16 thumbnailSize);

// Adds a record (`newRecord`) or rewrites the current one: the seven fields in the window's
// order, then Update. On failure the edit stays pending for CancelUpdate.
void WriteRecord(Recordset& images, bool newRecord, const ThumbnailRecord& record);

enum class StoreResult { Added, Rewritten };

// Records per transaction of the commands that write many (add, refresh, the window's Add
// Folder): large enough that committing costs little, small enough that an interruption loses
// only a few seconds of work.
inline constexpr std::size_t BatchSize = 50;

// Rewrites the first record (in ID order) with `record`'s key, or adds one when there is none.
// Runs inside the Transaction open on `catalogue`, or in one of its own; the search sees every
// record committed before that transaction began, so no second record of a key is ever added.
// Engine failures pass through and nothing of this record is written.
StoreResult StoreRecord(Database& catalogue, const ThumbnailRecord& record);

} // namespace lumidex
