// Times the engine's record sources on a catalogue of 100,000 records (20,000 names at five size
// classes, thumbnails of about 6 KB) and prints each figure beside bare SQLite doing the same
// work in the same run, with the ratio. Best of several runs; the catalogue is built once in a
// temporary folder. Usage: bench-engine [runs]
#include "DBEngine.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <vector>

using namespace lumidex;

namespace {

// Every name is stored once at each of the size classes below, so 20,000 names give 100,000
// records.
constexpr int Names = 20000;
// Code further down writes the number of classes as a plain 5 (Names * 5, i % 5), so changing the
// length of this list means changing those places too.
constexpr qint16 Sizes[] = {60, 100, 140, 180, 200};

// Distinct for every i, with 500 pictures to a folder: Name(740) is
// /home/user/Pictures/001/IMG_000740.jpg.
QString Name(int i)
{
    return QStringLiteral("/home/user/Pictures/%1/IMG_%2.jpg").arg(i / 500, 3, 10, QLatin1Char('0')).arg(i, 6, 10, QLatin1Char('0'));
}

// A noisy picture compresses to about 6 KB at quality 85.
QByteArray Thumbnail(int seed)
{
    QImage image(176, 132, QImage::Format_RGB32);
    // Seeding with the argument makes the noise repeatable, so a given seed draws the same pixels
    // in every run of the benchmark.
    QRandomGenerator random(static_cast<quint32>(seed));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 3 + seed) % 256, (y * 3) % 256, static_cast<int>(random.bounded(96))));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

// Accepts the codes of a successful step (row or done) as well as OK, so one check serves opening,
// preparing and stepping. Anything else ends the process with SQLite's message.
void Check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

void Build(const QString& path)
{
    // Creates the file and its tables first, because the raw connection below is opened without
    // the create flag and would fail on a missing file.
    DBEngine().CreateCatalogue(path);
    sqlite3* db = nullptr;
    Check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db);
    std::vector<QByteArray> pictures;
    // 64 encoded pictures are shared by all the records, which spares encoding a JPEG for each of
    // the 100,000 rows.
    for (int i = 0; i < 64; ++i)
        pictures.push_back(Thumbnail(i));
    // One transaction around all the inserts; otherwise each insert would be its own commit and
    // building would take far longer.
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* image = nullptr;
    sqlite3_stmt* thumb = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO tblImages (ImageName, ImageHeight, ImageWidth, ImageDate, ThumbnailDate, "
                           "ThumbnailSize) VALUES (?, 3000, 4000, '2023-07-01T10:11:12', '2024-06-01T00:00:00', ?)",
                       -1, &image, nullptr);
    // last_insert_rowid() is evaluated when this statement is stepped, so it must run right after
    // the image insert on the same connection to give the thumbnail its image's key.
    sqlite3_prepare_v2(db, "INSERT INTO tblThumbnails (ID, ThumbnailImage) VALUES (last_insert_rowid(), ?)", -1, &thumb, nullptr);
    for (int n = 0; n < Names; ++n) {
        const QByteArray name = Name(n).toUtf8();
        for (qint16 size : Sizes) {
            // SQLITE_STATIC makes SQLite keep the pointer instead of copying, which holds here
            // because name outlives the five inserts that use it.
            sqlite3_bind_text(image, 1, name.constData(), static_cast<int>(name.size()), SQLITE_STATIC);
            sqlite3_bind_int(image, 2, size);
            Check(sqlite3_step(image), db);
            // A stepped statement must be reset before it takes new bindings in the next round.
            sqlite3_reset(image);
            // Spreads the pictures over the records: name 0 takes pictures 60, 36, 12, 52 and 8
            // for its five sizes.
            const QByteArray& picture = pictures[static_cast<std::size_t>(n + size) % pictures.size()];
            sqlite3_bind_blob(thumb, 1, picture.constData(), static_cast<int>(picture.size()), SQLITE_STATIC);
            Check(sqlite3_step(thumb), db);
            sqlite3_reset(thumb);
        }
    }
    // Both statements go before sqlite3_close, which refuses to close a connection that still has
    // unfinalized ones.
    sqlite3_finalize(image);
    sqlite3_finalize(thumb);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

// Starts far above any real time, so the first run always replaces both values.
struct Figures {
    double engine = 1e300;
    double bare = 1e300;
};

// Best of `runs` for each side, in milliseconds per call divided by `per`; the two sides take
// turns so that a busy moment of the machine weighs on both alike.
Figures Compare(int runs, int per, const std::function<void()>& engine, const std::function<void()>& bare)
{
    // Divides one timed call by the operations inside it: 100 ms for 2,000 moves is reported as
    // 0.05 ms.
    const auto time = [per](const std::function<void()>& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        return took.count() / per;
    };
    Figures best;
    for (int run = 0; run < runs; ++run) {
        best.engine = std::min(best.engine, time(engine));
        best.bare = std::min(best.bare, time(bare));
    }
    return best;
}

void Report(const char* what, Figures figures, const char* goal)
{
    std::printf("%-58s engine %9.4f ms   bare SQLite %9.4f ms   ratio %5.2fx   (goal %s)\n", what, figures.engine,
                figures.bare, figures.engine / figures.bare, goal);
}

// The second number in statm is resident memory in pages; with 4,096-byte pages, 2,560 pages come
// to 10,240 KiB.
long ResidentKiB()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Bare {
    sqlite3* db = nullptr;
    explicit Bare(const QString& path) { sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr); }
    ~Bare() { sqlite3_close_v2(db); }
    // The caller owns the statement and finalizes it, as main does at its end.
    sqlite3_stmt* Prepare(const char* sql)
    {
        sqlite3_stmt* stmt = nullptr;
        Check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db);
        return stmt;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Text that is not a number reads as 0 and is raised to 1, so at least one run is always
    // timed.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    // Declared before the connections, so it is destroyed after them and the folder is removed
    // only once they are closed.
    QTemporaryDir folder;
    const QString path = folder.filePath("bench.mdb");
    std::printf("Building a catalogue of %d records...\n", Names * 5);
    Build(path);
    std::printf("%s: %lld bytes; best of %d runs\n\n", qPrintable(path), static_cast<long long>(QFileInfo(path).size()), runs);

    Database db = DBEngine().OpenDatabase(path);
    Bare bare(path);

    // Memory held by an open record source of the whole table (its keys and SQLite's page
    // cache), measured first, before other work has grown the heap.
    const long before = ResidentKiB();
    Recordset held = db.OpenRecordset("Select * from tblImages");
    // Going to the last record and reading a field makes the figure cover a source in use, not one
    // merely opened.
    held.MoveLast();
    held.FieldValue("ImageName");
    const long after = ResidentKiB();
    std::printf("%-58s %ld KiB resident (goal < 10 MB; the keys alone are %zu KiB)\n",
                "memory of an open \"Select * from tblImages\"", after - before, sizeof(qint64) * Names * 5 / 1024);

    // Opening the whole table and going to both ends: keys only.
    sqlite3_stmt* keys = bare.Prepare("SELECT ID FROM tblImages ORDER BY ID");
    const Figures open = Compare(runs, 1, [&] {
        Recordset rs = db.OpenRecordset("Select * from tblImages");
        rs.MoveLast();
        rs.MoveFirst();
    }, [&] {
        std::vector<qint64> ids;
        while (sqlite3_step(keys) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(keys, 0));
        // Rewinds the statement so that the next run steps through all the keys again.
        sqlite3_reset(keys);
    });
    Report("open \"Select * from tblImages\" + MoveLast + MoveFirst", open, "<= 1.3x");

    // A move and all seven fields, averaged over 2,000 moves.
    constexpr int Moves = 2000;
    Recordset rs = db.OpenRecordset("Select * from tblImages");
    const QStringList columns = rs.ColumnNames();
    sqlite3_stmt* row = bare.Prepare("SELECT i.ImageName, t.ThumbnailImage, i.ImageHeight, i.ImageWidth, i.ImageDate, "
                                     "i.ThumbnailDate, i.ThumbnailSize FROM tblImages i LEFT JOIN tblThumbnails t "
                                     "ON t.ID = i.ID WHERE i.ID = ?");
    const Figures move = Compare(runs, Moves, [&] {
        // Each run starts over, so it reads records 2 to 2001; the bare side binds i + 2 to fetch
        // the same rows.
        rs.MoveFirst();
        for (int i = 0; i < Moves; ++i) {
            rs.MoveNext();
            for (const QString& column : columns)
                rs.FieldValue(column);
        }
    }, [&] {
        for (int i = 0; i < Moves; ++i) {
            sqlite3_bind_int64(row, 1, i + 2);
            if (sqlite3_step(row) == SQLITE_ROW) {
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)));
                QByteArray(static_cast<const char*>(sqlite3_column_blob(row, 1)), sqlite3_column_bytes(row, 1));
                for (int c = 2; c < 7; ++c)
                    sqlite3_column_text(row, c);
            }
            sqlite3_reset(row);
        }
    });
    Report("MoveNext + read all seven fields", move, "< 0.2 ms");

    // FindFirst of a name and size class, as storing a thumbnail does, over 500 names.
    constexpr int Finds = 500;
    sqlite3_stmt* find = bare.Prepare("SELECT ID FROM tblImages WHERE ImageName = ? AND ThumbnailSize = ? ORDER BY ID");
    const Figures found = Compare(runs, Finds, [&] {
        for (int i = 0; i < Finds; ++i) {
            // The stride of 37 scatters the searches over the table; the last is 499 * 37 = 18463,
            // still below Names, so no name repeats.
            rs.FindFirst(QStringLiteral("[ImageName]='%1' AND [ThumbnailSize]=%2").arg(Name(i * 37 % Names)).arg(Sizes[i % 5]));
            // A search that finds nothing would make the timing meaningless, so the benchmark
            // stops with its own exit code.
            if (rs.NoMatch())
                std::exit(2);
        }
    }, [&] {
        for (int i = 0; i < Finds; ++i) {
            const QByteArray name = Name(i * 37 % Names).toUtf8();
            sqlite3_bind_text(find, 1, name.constData(), static_cast<int>(name.size()), SQLITE_STATIC);
            sqlite3_bind_int(find, 2, Sizes[i % 5]);
            // One step is enough, since FindFirst also wants only the first match.
            sqlite3_step(find);
            sqlite3_reset(find);
        }
    });
    Report("FindFirst of a name and size class", found, "< 1 ms");

    // The name list: DISTINCT open and a walk over every value.
    sqlite3_stmt* distinct = bare.Prepare("SELECT DISTINCT ImageName FROM tblImages");
    // The column named once, as the window's list loader names it.
    const QString imageName = QStringLiteral("ImageName");
    const Figures listed = Compare(runs, 1, [&] {
        Recordset names = db.OpenRecordset(QStringLiteral("Select DISTINCT tblImages.ImageName FROM tblImages"));
        for (names.MoveFirst(); !names.AtEOF(); names.MoveNext())
            names.FieldValue(imageName);
    }, [&] {
        std::vector<QString> names;
        while (sqlite3_step(distinct) == SQLITE_ROW)
            names.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(distinct, 0))));
        sqlite3_reset(distinct);
    });
    Report("open + walk \"Select DISTINCT tblImages.ImageName ...\"", listed, "<= 1.3x");

    // Finalized here, before bare's destructor closes the connection they belong to.
    sqlite3_finalize(keys);
    sqlite3_finalize(row);
    sqlite3_finalize(find);
    sqlite3_finalize(distinct);
    return 0;
}
