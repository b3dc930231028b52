// Real catalogue files for tests: made with the engine's CreateCatalogue and filled in bulk
// through SQLite, read back raw so that a test sees exactly what is on disk; and the raw bytes
// of any file, for files that are not catalogues and for showing that a file is unchanged.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace lumidex::test {

struct FixtureRecord {
    QString imageName;
    qint16 imageHeight = 0;
    qint16 imageWidth = 0;
    QDateTime imageDate;
    QDateTime thumbnailDate;
    qint16 thumbnailSize = 100;
    QByteArray thumbnailImage;  // empty: a small real JPEG is made for the record
    qint64 id = 0;              // filled in by ReadRecords
};

// True for a catalogue on a server (a postgresql:// address), which the fixtures below also take.
bool IsServer(const QString& locator);
// Creates `path` as a catalogue holding `records` in order (IDs 1..n). Returns `path`.
QString MakeCatalogue(const QString& path, const std::vector<FixtureRecord>& records = {});
// "/pictures/picNNNNN.jpg", the name of record `number` of NumberedRecords.
QString PictureName(int number);
// `count` records named "/pictures/picNNNNN.jpg" with size classes cycling through `sizes`.
std::vector<FixtureRecord> NumberedRecords(int count, const std::vector<qint16>& sizes = {100});
// Every record in ID order, thumbnails included.
std::vector<FixtureRecord> ReadRecords(const QString& path);
// SQLite's integrity check reports "ok".
bool IntegrityOk(const QString& path);
// The image names of `records`, in their order.
QStringList ImageNames(const std::vector<FixtureRecord>& records);
// Every byte of the file at `path` (none when it cannot be read), to show that a file is unchanged.
QByteArray FileBytes(const QString& path);
// Writes the file at `path`, making its folder first; false when not every byte was written.
[[nodiscard]] bool WriteBytes(const QString& path, const QByteArray& bytes);

} // namespace lumidex::test
