// Catalogue files for tests: created by the engine itself, then filled in one SQLite transaction
// so that even large fixtures are quick, and read back raw, without the engine.
#include "CatalogueFixture.h"

#include "DBEngine.h"
#include "PictureFactory.h"
#include "TestServer.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace lumidex::test {

namespace {

// Builds catalogues from a list of records and reads them back, with IsServer choosing between the
// server helpers and a direct SQLite connection. For a file, MakeCatalogue lets the engine create
// the tables, then inserts images and thumbnails under matching IDs over a connection of its own;
// ReadRecords joins the two tables on that ID. BindDate and ColumnDate share this format, so a
// date survives the round trip to the second, without its milliseconds. A failed open, prepare or
// exec throws through Fail, and the Db and Stmt owners release what was open.
constexpr const char* DateFormat = "yyyy-MM-dd'T'HH:mm:ss";

// sqlite3_close_v2 puts off the real close until the last statement is finalized, so a Db may go
// before its Stmts.
struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct Finalize {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;
using Stmt = std::unique_ptr<sqlite3_stmt, Finalize>;

// Needs the connection still open, since the message is read from it. The exception holds its own
// copy of the text, so it outlives the close that unwinding brings.
[[noreturn]] void Fail(sqlite3* db, const QString& path)
{
    throw std::runtime_error(QStringLiteral("fixture %1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db))).toStdString());
}

Db OpenRaw(const QString& path, int flags)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    // SQLite usually hands back a handle even when the open fails, so it is owned before rc is
    // looked at: Fail can still read the error from it, and unwinding then closes it.
    Db db(raw);
    if (rc != SQLITE_OK)
        Fail(raw, path);
    return db;
}

Stmt Prepare(sqlite3* db, const char* sql, const QString& path)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        Fail(db, path);
    return Stmt(stmt);
}

void Exec(sqlite3* db, const char* sql, const QString& path)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(db, path);
}

// `index` counts from 1, as SQLite's parameters do. An invalid date is stored as NULL, which
// ColumnDate turns back into an invalid date.
void BindDate(sqlite3_stmt* stmt, int index, const QDateTime& date)
{
    if (!date.isValid()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    const QByteArray text = date.toString(QLatin1StringView(DateFormat)).toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy; `text` is gone by the time the caller steps
    // the statement.
    sqlite3_bind_text(stmt, index, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// A real JPEG that differs per record, so that a wrong thumbnail shows.
QByteArray SmallJpeg(int seed)
{
    QImage image(40, 30, QImage::Format_RGB32);
    // 37 and 360 share no factor, so seeds 1 to 360 each get a hue of their own: seed 1 gives 37,
    // seed 10 gives 370 % 360 = 10. Seed 361 is back at 37.
    image.fill(QColor::fromHsv((seed * 37) % 360, 200, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

// Text that does not match DateFormat also parses to an invalid date, so a caller cannot tell it
// from NULL.
QDateTime ColumnDate(sqlite3_stmt* stmt, int column)
{
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
        return {};
    return QDateTime::fromString(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column))),
                                 QLatin1StringView(DateFormat));
}

} // namespace

bool IsServer(const QString& locator)
{
    return locator.startsWith(QLatin1StringView("postgresql://")) || locator.startsWith(QLatin1StringView("postgres://"));
}

QString MakeCatalogue(const QString& path, const std::vector<FixtureRecord>& records)
{
    // Has to come first: the raw open below passes no create flag, and the inserts need the
    // tables.
    DBEngine().CreateCatalogue(path);
    if (IsServer(path)) {
        std::vector<FixtureRecord> filled = records;
        for (std::size_t i = 0; i < filled.size(); ++i) {
            // The seed i + 1 equals the ID the SQLite branch would use, so a record without a
            // thumbnail gets the same picture in either kind of catalogue.
            if (filled[i].thumbnailImage.isEmpty())
                filled[i].thumbnailImage = SmallJpeg(static_cast<int>(i + 1));
        }
        FillServerCatalogue(path, filled);
        return path;
    }
    const Db db = OpenRaw(path, SQLITE_OPEN_READWRITE);
    // Without a transaction each insert would commit by itself, which is slow. If one throws
    // before COMMIT, closing the connection rolls all of them back and the tables stay as the
    // engine made them.
    Exec(db.get(), "BEGIN", path);
    const Stmt image = Prepare(db.get(),
        "INSERT INTO tblImages (ID, ImageName, ImageHeight, ImageWidth, ImageDate, ThumbnailDate, ThumbnailSize) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)", path);
    const Stmt thumbnail = Prepare(db.get(), "INSERT INTO tblThumbnails (ID, ThumbnailImage) VALUES (?, ?)", path);
    qint64 id = 0;
    for (const FixtureRecord& record : records) {
        // IDs follow the list order from 1; the `id` a record carries is ignored. The same value
        // goes into both tables, which is what ReadRecords joins on.
        ++id;
        const QByteArray name = record.imageName.toUtf8();
        sqlite3_bind_int64(image.get(), 1, id);
        sqlite3_bind_text(image.get(), 2, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(image.get(), 3, record.imageHeight);
        sqlite3_bind_int(image.get(), 4, record.imageWidth);
        BindDate(image.get(), 5, record.imageDate);
        BindDate(image.get(), 6, record.thumbnailDate);
        sqlite3_bind_int(image.get(), 7, record.thumbnailSize);
        if (sqlite3_step(image.get()) != SQLITE_DONE)
            Fail(db.get(), path);
        // A statement must be reset before it is bound again. Old bindings survive the reset, but
        // every parameter is bound anew on each pass, so no value carries over from the record
        // before.
        sqlite3_reset(image.get());
        const QByteArray bytes = record.thumbnailImage.isEmpty() ? SmallJpeg(static_cast<int>(id)) : record.thumbnailImage;
        sqlite3_bind_int64(thumbnail.get(), 1, id);
        sqlite3_bind_blob(thumbnail.get(), 2, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(thumbnail.get()) != SQLITE_DONE)
            Fail(db.get(), path);
        sqlite3_reset(thumbnail.get());
    }
    Exec(db.get(), "COMMIT", path);
    return path;
}

// Pads to five digits: 7 gives "/pictures/pic00007.jpg". A longer number keeps all its digits.
QString PictureName(int number)
{
    return QStringLiteral("/pictures/pic%1.jpg").arg(number, 5, 10, QLatin1Char('0'));
}

// `sizes` needs at least one entry, because its length is the divisor that picks the size class.
std::vector<FixtureRecord> NumberedRecords(int count, const std::vector<qint16>& sizes)
{
    std::vector<FixtureRecord> records;
    records.reserve(static_cast<std::size_t>(count));
    const QDateTime firstDay(QDate(2024, 1, 1), QTime(0, 0));
    for (int i = 1; i <= count; ++i) {
        FixtureRecord record;
        record.imageName = PictureName(i);
        // Height and width move together and repeat every 100 records: record 250 is 530 high and
        // 690 wide.
        record.imageHeight = static_cast<qint16>(480 + i % 100);
        record.imageWidth = static_cast<qint16>(640 + i % 100);
        // The seconds keep records apart when the day repeats: record 1 falls on 2 January at
        // 00:00:01, record 366 on the same day at 00:06:06.
        record.imageDate = firstDay.addDays(i % 365).addSecs(i % 86400);
        record.thumbnailDate = QDateTime(QDate(2024, 6, 1), QTime(0, 0));
        // Counts from zero so that record 1 takes the first size: with {100, 200, 300}, records 1
        // and 4 both get 100.
        record.thumbnailSize = sizes[static_cast<std::size_t>(i - 1) % sizes.size()];
        records.push_back(record);
    }
    return records;
}

std::vector<FixtureRecord> ReadRecords(const QString& path)
{
    if (IsServer(path))
        return ReadServerRecords(path);
    const Db db = OpenRaw(path, SQLITE_OPEN_READONLY);
    // The left join keeps an image that has no thumbnail row; its thumbnail then reads as empty
    // instead of the record vanishing.
    const Stmt stmt = Prepare(db.get(),
        "SELECT i.ID, i.ImageName, i.ImageHeight, i.ImageWidth, i.ImageDate, i.ThumbnailDate, i.ThumbnailSize, "
        "t.ThumbnailImage FROM tblImages i LEFT JOIN tblThumbnails t ON t.ID = i.ID ORDER BY i.ID", path);
    std::vector<FixtureRecord> records;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        FixtureRecord record;
        sqlite3_stmt* s = stmt.get();
        record.id = sqlite3_column_int64(s, 0);
        record.imageName = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), sqlite3_column_bytes(s, 1));
        record.imageHeight = static_cast<qint16>(sqlite3_column_int(s, 2));
        record.imageWidth = static_cast<qint16>(sqlite3_column_int(s, 3));
        record.imageDate = ColumnDate(s, 4);
        record.thumbnailDate = ColumnDate(s, 5);
        record.thumbnailSize = static_cast<qint16>(sqlite3_column_int(s, 6));
        // QByteArray copies the blob, which it must, as SQLite's pointer holds only until the next
        // step.
        record.thumbnailImage = QByteArray(static_cast<const char*>(sqlite3_column_blob(s, 7)), sqlite3_column_bytes(s, 7));
        records.push_back(record);
    }
    // The loop also ends on an error, such as an unreadable page. Throwing here keeps a partial
    // list from passing for the whole catalogue.
    if (rc != SQLITE_DONE)
        Fail(db.get(), path);
    return records;
}

bool IntegrityOk(const QString& path)
{
    if (IsServer(path)) {
        // The records alone, as the file's integrity check reads its pages alone: a trigger
        // another program added makes a catalogue refused, not damaged.
        const CheckReport report = DBEngine().Check(path);
        // Other failed items do not count, and a report with no "integrity" item gives false.
        return std::any_of(report.items.begin(), report.items.end(),
                           [](const CheckItem& item) { return item.name == u"integrity" && item.passed; });
    }
    const Db db = OpenRaw(path, SQLITE_OPEN_READONLY);
    const Stmt stmt = Prepare(db.get(), "PRAGMA integrity_check", path);
    // A sound file yields the single row "ok", otherwise the first row already names a problem, so
    // one step is enough. A failing step gives false, while a failing open or prepare throws.
    return sqlite3_step(stmt.get()) == SQLITE_ROW
        && qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)), "ok") == 0;
}

QStringList ImageNames(const std::vector<FixtureRecord>& records)
{
    QStringList names;
    for (const FixtureRecord& record : records)
        names.append(record.imageName);
    return names;
}

// An empty result can mean an empty file as well as one that would not open.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    // The result is not looked at, since a folder that could not be made shows as a failed open
    // below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace lumidex::test
