// The file catalogues of bench-million and plain SQLite doing the window's steps on them, with
// the program's own setting where it changes the cost (secure_delete off).
#include "BenchSupport.h"
#include "DBEngine.h"
#include "Peers.h"

#include <QImage>
#include <QProcess>

#include <unistd.h>

#include <vector>

namespace lumidex::bench {

namespace {

// Ends a statement when its Statement goes out of scope, also when StepDone throws. Declare a
// Statement after its Db, so that it is finalized before the connection goes.
struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// Compiles only the first statement in `sql` and ignores what follows it; scripts of several
// statements go through Exec instead.
Statement Prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db));
    return Statement(statement);
}

// For statements that give no rows: a row counts as an error here, like a failed step. The reset
// readies the statement for the next bindings, and the old ones stay until they are replaced.
void StepDone(sqlite3* db, sqlite3_stmt* statement)
{
    if (sqlite3_step(statement) != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_reset(statement);
}

// Made by the engine, filled in one transaction with one shared thumbnail, streamed so that no
// record list is held in memory.
void MakeCatalogue(const QString& path, int records)
{
    QElapsedTimer timer;
    timer.start();
    // Built under another name and renamed when complete, because Kept tests only whether the file
    // exists and would take a half-filled one for finished. What a broken run left is removed
    // first.
    const QString partial = path + QStringLiteral(".making");
    QFile::remove(partial);
    DBEngine().CreateCatalogue(partial);
    const QByteArray thumbnail = test::ThumbnailBytes({32, 24});
    {
        const Db db = OpenRaw(partial);
        // No journal and no waiting for the disk: a failed build costs only the .making file. Both
        // settings must come before BEGIN, as SQLite does not change them inside a transaction.
        Exec(db.get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN");
        const Statement row = Prepare(db.get(), "INSERT INTO tblImages (ID, ImageName, ImageHeight, ImageWidth, ImageDate, "
                                                "ThumbnailDate, ThumbnailSize) VALUES (?, ?, 480, 640, "
                                                "'2024-01-01T00:00:00', '2024-06-01T00:00:00', ?)");
        const Statement picture = Prepare(db.get(), "INSERT INTO tblThumbnails (ID, ThumbnailImage) VALUES (?, ?)");
        // Record 7, for example, gets name 7 / 5 = 1, size Sizes[7 % 5] = 140 and ID 8. IDs are
        // given outright, so the two tables agree without asking for the last row added.
        for (int record = 0; record < records; ++record) {
            const QByteArray name = MillionName(record / SizeCount).toUtf8();
            sqlite3_bind_int(row.get(), 1, record + 1);
            // SQLite takes its own copy, since `name` ends with this pass while the binding lasts
            // until the next one.
            sqlite3_bind_text(row.get(), 2, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(row.get(), 3, Sizes[record % SizeCount]);
            StepDone(db.get(), row.get());
            sqlite3_bind_int(picture.get(), 1, record + 1);
            // Not copied: the one thumbnail is declared outside the block and outlives the
            // statement.
            sqlite3_bind_blob(picture.get(), 2, thumbnail.constData(), static_cast<int>(thumbnail.size()), SQLITE_STATIC);
            StepDone(db.get(), picture.get());
        }
        Exec(db.get(), "COMMIT; PRAGMA journal_mode=DELETE");
    }
    if (!QFile::rename(partial, path))
        throw std::runtime_error("cannot rename " + partial.toStdString());
    std::printf("made %s: %d records, %d names, thumbnails of %lld bytes, %.0f MB, in %.1f s\n", qPrintable(path), records,
                records / SizeCount, static_cast<long long>(thumbnail.size()), QFileInfo(path).size() / 1e6,
                Milliseconds(timer) / 1e3);
}

// Row reads the thumbnail as column 6, counted from 0, so the order of the columns matters. The
// LEFT JOIN still gives a row for a record that has no thumbnail.
constexpr const char* RowSql = "SELECT i.ImageName, i.ImageHeight, i.ImageWidth, i.ImageDate, i.ThumbnailDate, "
                               "i.ThumbnailSize, t.ThumbnailImage FROM tblImages i LEFT JOIN tblThumbnails t "
                               "ON t.ID = i.ID WHERE i.ID = ?";

// Decodes the thumbnail and drops the image, as only the time matters. An ID that is not there
// decodes nothing and raises no error. The reset lets Rows use the same statement for the next ID.
void Row(sqlite3_stmt* statement, qint64 id)
{
    sqlite3_bind_int64(statement, 1, id);
    if (sqlite3_step(statement) == SQLITE_ROW) {
        QImage image;
        image.loadFromData(static_cast<const uchar*>(sqlite3_column_blob(statement, 6)), sqlite3_column_bytes(statement, 6));
    }
    sqlite3_reset(statement);
}

// Waits without a limit, because a check and VACUUM of a large file can outlast Qt's default of 30
// seconds. A shell that does not start or exits with an error ends the benchmark.
void Shell(const QStringList& arguments)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), arguments);
    if (!shell.waitForFinished(-1) || shell.exitCode() != 0)
        qFatal("sqlite3 failed: %s", shell.readAllStandardError().constData());
}

// Catalogues are passed around as file paths, and each timed method opens a connection of its own.
// Read and FirstRow count the opening in their time; Rows, Store and Deletes start the clock after
// it.
class File final : public Peer {
public:
    explicit File(const QString& folder) : m_folder(folder) {}

    QString Kept(int records) override
    {
        const QString path = m_folder.filePath(QStringLiteral("million-%1.mdb").arg(records));
        if (!QFileInfo::exists(path))
            MakeCatalogue(path, records);
        return path;
    }
    QString Describe(const QString& kept) override
    {
        return QStringLiteral("a file of %1 MB").arg(QFileInfo(kept).size() / 1e6, 0, 'f', 0);
    }
    QString Copy(const QString& from, const QString& name) override
    {
        // Shares the file name pattern of Kept, so `name` must not be a bare record count: "1000"
        // would name the kept catalogue of 1000 records.
        return FreshCopy(from, m_folder.filePath(QStringLiteral("million-%1.mdb").arg(name)));
    }
    void Remove(const QString& catalogue) override { QFile::remove(catalogue); }

    double Read(const QString& catalogue, const char* sql, const QByteArray& text) override
    {
        QElapsedTimer timer;
        timer.start();
        const Db db = OpenRaw(catalogue);
        const Statement statement = Prepare(db.get(), sql);
        // A null text means that `sql` has no parameter; an empty text that is not null is still
        // bound.
        if (!text.isNull())
            sqlite3_bind_text(statement.get(), 1, text.constData(), static_cast<int>(text.size()), SQLITE_STATIC);
        std::vector<qint64> numbers;
        QStringList texts;
        while (sqlite3_step(statement.get()) == SQLITE_ROW) {
            // Decided for each value, since SQLite types values and not columns. Anything but text
            // is read as a number, a NULL as 0.
            if (sqlite3_column_type(statement.get(), 0) == SQLITE_TEXT)
                texts.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0))));
            else
                numbers.push_back(sqlite3_column_int64(statement.get(), 0));
        }
        return Milliseconds(timer);
    }

    double FirstRow(const QString& catalogue) override
    {
        QElapsedTimer timer;
        timer.start();
        const Db db = OpenRaw(catalogue);
        const Statement statement = Prepare(db.get(), RowSql);
        Row(statement.get(), 1);
        return Milliseconds(timer);
    }

    double Rows(const QString& catalogue, int count) override
    {
        // Opened and prepared before the clock starts, so the result is the cost of a record
        // alone: 50 ms for 100 records gives 0.5. IDs run from 1, as MakeCatalogue numbers them,
        // and `count` must be above 0.
        const Db db = OpenRaw(catalogue);
        const Statement statement = Prepare(db.get(), RowSql);
        QElapsedTimer timer;
        timer.start();
        for (int id = 1; id <= count; ++id)
            Row(statement.get(), id);
        return Milliseconds(timer) / count;
    }

    double Store(const QString& catalogue, const QByteArray& thumbnail, int run) override
    {
        const Db db = OpenRaw(catalogue);
        Exec(db.get(), "PRAGMA secure_delete=OFF");
        QElapsedTimer timer;
        timer.start();
        // Takes the write lock before the lookup, so no other writer can add the same picture
        // between the lookup and the insert.
        Exec(db.get(), "BEGIN IMMEDIATE");
        const Statement find = Prepare(db.get(), "SELECT ID FROM tblImages WHERE ImageName = ?1 AND ThumbnailSize = ?2 LIMIT 1");
        const QByteArray name = QStringLiteral("/pictures/bare/%1.jpg").arg(run).toUtf8();
        sqlite3_bind_text(find.get(), 1, name.constData(), static_cast<int>(name.size()), SQLITE_STATIC);
        sqlite3_bind_int(find.get(), 2, 100);
        // The answer is not used: the lookup is there for its cost, and the picture is added
        // whatever it finds.
        sqlite3_step(find.get());
        const Statement row = Prepare(db.get(), "INSERT INTO tblImages (ImageName, ImageHeight, ImageWidth, ImageDate, "
                                                "ThumbnailDate, ThumbnailSize) VALUES (?1, 300, 400, '2024-01-01T00:00:00', "
                                                "'2024-01-01T00:00:00', 100)");
        sqlite3_bind_text(row.get(), 1, name.constData(), static_cast<int>(name.size()), SQLITE_STATIC);
        StepDone(db.get(), row.get());
        // last_insert_rowid() is the tblImages row just added on this connection, so no other
        // insert may come between the two.
        const Statement picture = Prepare(db.get(), "INSERT INTO tblThumbnails (ID, ThumbnailImage) VALUES (last_insert_rowid(), ?1)");
        sqlite3_bind_blob(picture.get(), 1, thumbnail.constData(), static_cast<int>(thumbnail.size()), SQLITE_STATIC);
        StepDone(db.get(), picture.get());
        Exec(db.get(), "COMMIT");
        return Milliseconds(timer);
    }

    double Deletes(const QString& catalogue, bool bySet) override
    {
        const Db db = OpenRaw(catalogue);
        // With secure_delete on, SQLite also overwrites deleted content with zeros, which would
        // add to the time.
        Exec(db.get(), "PRAGMA secure_delete=OFF");
        QElapsedTimer timer;
        timer.start();
        Exec(db.get(), "BEGIN IMMEDIATE");
        if (bySet) {
            // Without a WHERE, SQLite can empty a table as a whole instead of visiting each row.
            Exec(db.get(), "DELETE FROM tblThumbnails; DELETE FROM tblImages");
        } else {
            const Statement ids = Prepare(db.get(), "SELECT ID FROM tblImages ORDER BY ID");
            const Statement picture = Prepare(db.get(), "DELETE FROM tblThumbnails WHERE ID = ?1");
            const Statement row = Prepare(db.get(), "DELETE FROM tblImages WHERE ID = ?1");
            // All keys are read before the first delete, so the SELECT does not walk a table that
            // is changing under it. Reading them is part of the measured time.
            std::vector<qint64> keys;
            while (sqlite3_step(ids.get()) == SQLITE_ROW)
                keys.push_back(sqlite3_column_int64(ids.get(), 0));
            for (const qint64 key : keys) {
                for (sqlite3_stmt* statement : {picture.get(), row.get()}) {
                    sqlite3_bind_int64(statement, 1, key);
                    StepDone(db.get(), statement);
                }
            }
        }
        Exec(db.get(), "COMMIT");
        return Milliseconds(timer);
    }

    // On a copy in the same state, in one sqlite3 process: the work Compact Database does,
    // without the window.
    double Compact(const QString& catalogue) override
    {
        // VACUUM rewrites the file it runs on, so it gets a copy and `catalogue` stays as it was.
        const QString copy = Copy(catalogue, QStringLiteral("shell"));
        ::sync();  // the copy's dirty pages are written before the clock starts, not during
        QElapsedTimer timer;
        timer.start();
        Shell({copy, QStringLiteral("PRAGMA integrity_check; VACUUM;")});
        const double elapsed = Milliseconds(timer);
        // Removed after the clock is read; the sync that follows keeps this disk work out of the
        // next measurement.
        Remove(copy);
        ::sync();
        return elapsed;
    }
    const char* CompactPeer() const override { return "the sqlite3 shell's integrity check and VACUUM, 1.2x"; }

    qint64 RoundTrips(const std::function<void()>& action) override
    {
        action();
        return -1;
    }

private:
    QDir m_folder;
};

} // namespace

// Padded to seven digits, so name 42 is /pictures/million/0000042.jpg and names sort in number
// order up to 9,999,999.
QString MillionName(int nameIndex)
{
    return QStringLiteral("/pictures/million/%1.jpg").arg(nameIndex, 7, 10, QChar(u'0'));
}

std::unique_ptr<Peer> FilePeer(const QString& folder)
{
    return std::make_unique<File>(folder);
}

} // namespace lumidex::bench
