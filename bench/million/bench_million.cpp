// bench-million: the window's commands on a catalogue of many records (names x 5 size classes,
// small thumbnails), each beside the bare SQLite queries of the same steps in the same run, so
// that the figures at 10,000, 100,000 and 1,000,000 records show how each cost grows with the
// catalogue: File, Open until painted; paging the name list to its end; Next and Previous; a size
// and a name filter; Store; the peak memory of the window; Compact Database beside the sqlite3
// shell's integrity check and VACUUM in place; Delete All beside bare deletes with the program's
// own settings (secure_delete off).
// Usage: bench-million [records] [folder]; the catalogue is made there on first use and kept.
#include "BenchSupport.h"
#include "DBEngine.h"
#include "WindowHarness.h"

#include <QApplication>
#include <QProcess>
#include <QScrollBar>

#include <unistd.h>

#include <algorithm>
#include <map>

using namespace lumidex;
using namespace lumidex::bench;
using namespace lumidex::test;

namespace {

constexpr qint16 Sizes[] = {60, 100, 140, 180, 200};
constexpr int SizeCount = 5;

QString NameOf(int nameIndex)
{
    return QStringLiteral("/pictures/million/%1.jpg").arg(nameIndex, 7, 10, QChar(u'0'));
}

struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

Statement Prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db));
    return Statement(statement);
}

void StepDone(sqlite3* db, sqlite3_stmt* statement)
{
    if (sqlite3_step(statement) != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_reset(statement);
}

// Record i (from 0) is name i / 5 at size class i % 5; made by the engine, filled in one
// transaction with one shared thumbnail, streamed so that no record list is held in memory.
QString KeptMillionCatalogue(const QString& path, int records)
{
    if (QFileInfo::exists(path))
        return path;
    QElapsedTimer timer;
    timer.start();
    const QString partial = path + QStringLiteral(".making");
    QFile::remove(partial);
    DBEngine().CreateCatalogue(partial);
    const QByteArray thumbnail = ThumbnailBytes({32, 24});
    {
        const Db db = OpenRaw(partial);
        Exec(db.get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN");
        const Statement row = Prepare(db.get(), "INSERT INTO tblImages (ID, ImageName, ImageHeight, ImageWidth, ImageDate, "
                                                "ThumbnailDate, ThumbnailSize) VALUES (?, ?, 480, 640, "
                                                "'2024-01-01T00:00:00', '2024-06-01T00:00:00', ?)");
        const Statement picture = Prepare(db.get(), "INSERT INTO tblThumbnails (ID, ThumbnailImage) VALUES (?, ?)");
        for (int record = 0; record < records; ++record) {
            const QByteArray name = NameOf(record / SizeCount).toUtf8();
            sqlite3_bind_int(row.get(), 1, record + 1);
            sqlite3_bind_text(row.get(), 2, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(row.get(), 3, Sizes[record % SizeCount]);
            StepDone(db.get(), row.get());
            sqlite3_bind_int(picture.get(), 1, record + 1);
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
    return path;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double Max(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

double PeakMemoryMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return -1;
}

// The bare queries, on a connection opened for each step as the window opens one.
class Bare {
public:
    explicit Bare(const QString& path) : m_path(path) {}

    // Steps every row of `sql`, keeping what a caller would keep (texts as QStrings); with a
    // text bound to ?1 when given.
    double Read(const char* sql, const QByteArray& text = {}) const
    {
        QElapsedTimer timer;
        timer.start();
        const Db db = OpenRaw(m_path);
        const Statement statement = Prepare(db.get(), sql);
        if (!text.isNull())
            sqlite3_bind_text(statement.get(), 1, text.constData(), static_cast<int>(text.size()), SQLITE_STATIC);
        std::vector<qint64> numbers;
        QStringList texts;
        while (sqlite3_step(statement.get()) == SQLITE_ROW) {
            if (sqlite3_column_type(statement.get(), 0) == SQLITE_TEXT)
                texts.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0))));
            else
                numbers.push_back(sqlite3_column_int64(statement.get(), 0));
        }
        return Milliseconds(timer);
    }

    // One record's columns by key and its thumbnail decoded, on an open connection.
    static void Row(sqlite3_stmt* statement, qint64 id)
    {
        sqlite3_bind_int64(statement, 1, id);
        if (sqlite3_step(statement) == SQLITE_ROW) {
            QImage image;
            image.loadFromData(static_cast<const uchar*>(sqlite3_column_blob(statement, 6)), sqlite3_column_bytes(statement, 6));
        }
        sqlite3_reset(statement);
    }

    static constexpr const char* RowSql = "SELECT i.ImageName, i.ImageHeight, i.ImageWidth, i.ImageDate, i.ThumbnailDate, "
                                          "i.ThumbnailSize, t.ThumbnailImage FROM tblImages i LEFT JOIN tblThumbnails t "
                                          "ON t.ID = i.ID WHERE i.ID = ?";

    double Rows(int count) const
    {
        const Db db = OpenRaw(m_path);
        const Statement statement = Prepare(db.get(), RowSql);
        QElapsedTimer timer;
        timer.start();
        for (int id = 1; id <= count; ++id)
            Row(statement.get(), id);
        return Milliseconds(timer) / count;
    }

    double FirstRow() const
    {
        QElapsedTimer timer;
        timer.start();
        const Db db = OpenRaw(m_path);
        const Statement statement = Prepare(db.get(), RowSql);
        Row(statement.get(), 1);
        return Milliseconds(timer);
    }

private:
    QString m_path;
};

void Report(const char* what, double ours, double bare, const char* goal)
{
    std::printf("  %-40s %10.3f ms   bare %10.3f ms   ratio %6.2f   goal %s\n", what, ours, bare, bare > 0 ? ours / bare : 0.0, goal);
}

double Painted(frmDataBase& window, QElapsedTimer& timer)
{
    QCoreApplication::processEvents();
    window.grab();
    return Milliseconds(timer);
}

void BenchOpen(WindowHarness& ui, const Bare& bare, const QString& catalogue, int records)
{
    const int runs = records >= 1000000 ? 3 : 5;
    std::vector<double> ours;
    std::vector<double> floor;
    std::vector<double> everything;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        ui.open(catalogue);
        ours.push_back(Painted(ui.window(), timer));
        if (ui.window().TotalRecords() != records || !ui.messages().isEmpty())
            qFatal("the catalogue did not open: %d records", ui.window().TotalRecords());
        // What painting needs: the sizes, the names on screen, the count and keys of the
        // records, the first record.
        floor.push_back(bare.Read("SELECT DISTINCT ThumbnailSize FROM tblImages ORDER BY 1") +
                        bare.Read("SELECT DISTINCT ImageName FROM tblImages ORDER BY 1 LIMIT 64") +
                        bare.Read("SELECT ID FROM tblImages ORDER BY ID") + bare.FirstRow());
        everything.push_back(bare.Read("SELECT DISTINCT ThumbnailSize FROM tblImages ORDER BY 1") +
                             bare.Read("SELECT DISTINCT ImageName FROM tblImages ORDER BY 1") +
                             bare.Read("SELECT ID FROM tblImages ORDER BY ID") + bare.FirstRow());
    }
    Report("File, Open until painted", Median(ours), Median(floor), "1000 ms, 1.5x");
    Report("  the same beside every name read", Median(ours), Median(everything), "-");
}

// Pages the name list down to its end, painting each page: every page while there are few,
// then pages spread evenly to the end, and the last one.
void BenchScroll(WindowHarness& ui, const Bare& bare)
{
    auto* list = ui.control<QListWidget>("lstImageName");
    QScrollBar* bar = list->verticalScrollBar();
    list->scrollToTop();
    list->viewport()->repaint();
    const int step = std::max(1, bar->pageStep());
    const int pages = bar->maximum() / step + 1;
    constexpr int EveryPage = 3000;
    constexpr int Spread = 1000;
    const int stride = pages <= EveryPage + Spread ? 1 : std::max(1, (pages - EveryPage) / Spread);
    std::vector<double> times;
    for (int page = 1; bar->value() < bar->maximum(); ++page) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(std::min(bar->maximum(), bar->value() + step * (page <= EveryPage ? 1 : stride)));
        QCoreApplication::processEvents();
        list->viewport()->repaint();
        times.push_back(Milliseconds(timer));
    }
    // The bare floor of one page: the next screenful of names after the last one shown.
    const QByteArray after = NameOf(0).toUtf8();
    const double page = bare.Read("SELECT DISTINCT ImageName FROM tblImages WHERE ImageName > ?1 ORDER BY 1 LIMIT 16", after);
    std::printf("  name list paged to its end: %d pages of %d entries, %zu painted\n", pages, step, times.size());
    Report("  a page, median", Median(times), page, "-");
    Report("  a page, slowest", Max(times), page, "50 ms");
}

void BenchNavigation(WindowHarness& ui, const Bare& bare)
{
    constexpr int Steps = 2000;
    auto* next = ui.control<QPushButton>("cmdMoveNext");
    auto* previous = ui.control<QPushButton>("cmdMovePrevious");
    QElapsedTimer timer;
    timer.start();
    for (int step = 0; step < Steps; ++step)
        next->click();
    const double forward = Milliseconds(timer) / Steps;
    timer.restart();
    for (int step = 0; step < Steps; ++step)
        previous->click();
    const double back = Milliseconds(timer) / Steps;
    const double row = bare.Rows(Steps);
    Report("Next", forward, row, "1 ms");
    Report("Previous", back, row, "1 ms");
}

void BenchFilters(WindowHarness& ui, const Bare& bare, int records)
{
    if (!ui.choose("lstThumbnailSize", QStringLiteral("100")))
        qFatal("no size 100 in the list");
    QElapsedTimer timer;
    timer.start();
    ui.click("cmdSizeFilter");
    const double size = Painted(ui.window(), timer);
    if (ui.window().TotalRecords() != records / SizeCount)
        qFatal("the size filter selected %d records", ui.window().TotalRecords());
    Report("size filter, click to painted", size,
           bare.Read("SELECT ID FROM tblImages WHERE ThumbnailSize = 100 ORDER BY ID") + bare.FirstRow(), "200 ms");

    const QString name = NameOf(records / SizeCount / 2);
    if (!ui.choose("lstImageName", name))
        qFatal("no %s in the list", qPrintable(name));
    timer.restart();
    ui.click("cmdSelectImage");
    const double named = Painted(ui.window(), timer);
    if (ui.window().TotalRecords() != SizeCount)
        qFatal("the name filter selected %d records", ui.window().TotalRecords());
    Report("name filter, click to painted", named,
           bare.Read("SELECT ID FROM tblImages WHERE ImageName = ?1 ORDER BY ID", name.toUtf8()) + bare.FirstRow(), "200 ms");
}

double BareStore(const QString& catalogue, const QByteArray& thumbnail, int run)
{
    const Db db = OpenRaw(catalogue);
    Exec(db.get(), "PRAGMA secure_delete=OFF");
    QElapsedTimer timer;
    timer.start();
    Exec(db.get(), "BEGIN IMMEDIATE");
    const Statement find = Prepare(db.get(), "SELECT ID FROM tblImages WHERE ImageName = ?1 AND ThumbnailSize = ?2 LIMIT 1");
    const QByteArray name = QStringLiteral("/pictures/bare/%1.jpg").arg(run).toUtf8();
    sqlite3_bind_text(find.get(), 1, name.constData(), static_cast<int>(name.size()), SQLITE_STATIC);
    sqlite3_bind_int(find.get(), 2, 100);
    sqlite3_step(find.get());
    const Statement row = Prepare(db.get(), "INSERT INTO tblImages (ImageName, ImageHeight, ImageWidth, ImageDate, ThumbnailDate, "
                                            "ThumbnailSize) VALUES (?1, 300, 400, '2024-01-01T00:00:00', '2024-01-01T00:00:00', 100)");
    sqlite3_bind_text(row.get(), 1, name.constData(), static_cast<int>(name.size()), SQLITE_STATIC);
    sqlite3_step(row.get());
    const Statement picture = Prepare(db.get(), "INSERT INTO tblThumbnails (ID, ThumbnailImage) VALUES (last_insert_rowid(), ?1)");
    sqlite3_bind_blob(picture.get(), 1, thumbnail.constData(), static_cast<int>(thumbnail.size()), SQLITE_STATIC);
    sqlite3_step(picture.get());
    Exec(db.get(), "COMMIT");
    return Milliseconds(timer);
}

void BenchStore(WindowHarness& ui, const QString& folder, const QString& catalogue, const QString& bareCopy)
{
    constexpr int Runs = 3;
    ui.open(catalogue);
    const int before = ui.window().TotalRecords();
    StepLog stepLog("lumidex.store");
    std::vector<double> totals;
    std::map<QString, std::vector<double>> steps;
    for (int run = 0; run < Runs; ++run) {
        ui.choosePicture(WritePicture(QDir(folder).filePath(QStringLiteral("million-store-%1.jpg").arg(run)), {1600, 1200}));
        stepLog.Take();
        QElapsedTimer timer;
        timer.start();
        ui.click("cmdStore");
        totals.push_back(Painted(ui.window(), timer));
        for (const QString& line : stepLog.Take()) {
            const QStringList parts = line.split(u' ');
            steps[parts.mid(0, parts.size() - 2).join(u' ')].push_back(parts[parts.size() - 2].toDouble());
        }
        if (ui.counter() != QStringLiteral("%1/%1").arg(before + run + 1))
            qFatal("store %d did not show the stored record: %s", run, qPrintable(ui.counter()));
    }
    std::vector<double> bare;
    for (int run = 0; run < Runs; ++run)
        bare.push_back(BareStore(bareCopy, ThumbnailBytes({100, 75}), run));
    double write = 0;
    for (const char* step : {"write: find", "write: store", "write: commit"})
        write += Median(steps[QString::fromLatin1(step)]);
    Report("Store, click to stored record painted", Median(totals), Median(bare), "300 ms");
    for (const auto& [name, values] : steps)
        std::printf("      %-36s %10.3f ms\n", qPrintable(name), Median(values));
    Report("Store, the write (lookup + add)", write, Median(bare), "5 ms");
}

void Shell(const QStringList& arguments)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), arguments);
    if (!shell.waitForFinished(-1) || shell.exitCode() != 0)
        qFatal("sqlite3 failed: %s", shell.readAllStandardError().constData());
}

// The shell's integrity check and VACUUM in place, on a copy of the catalogue in the same
// state, in one sqlite3 process: the same work Compact Database does, without the window.
double ShellCompact(const QString& catalogue, const QString& copy)
{
    FreshCopy(catalogue, copy);
    ::sync();  // the copy's dirty pages are written before the clock starts, not during
    QElapsedTimer timer;
    timer.start();
    Shell({copy, QStringLiteral("PRAGMA integrity_check; VACUUM;")});
    const double elapsed = Milliseconds(timer);
    QFile::remove(copy);
    return elapsed;
}

void BenchCompact(WindowHarness& ui, const QString& folder, const QString& run)
{
    const double shell = ShellCompact(run, QDir(folder).filePath(QStringLiteral("million-shell-copy.mdb")));
    ui.open(run);
    ::sync();
    StepLog stepLog("lumidex.compact");
    QElapsedTimer timer;
    timer.start();
    ui.click("cmdCompactDatabase");
    const double ours = Painted(ui.window(), timer);
    if (!ui.messages().isEmpty())
        qFatal("compaction did not run through");
    Report("Compact Database, click to reopened", ours, shell, "1.2x the shell");
    for (const QString& line : stepLog.Take())
        std::printf("      %s\n", qPrintable(line));
}

double BareDeletes(const QString& catalogue, bool bySet)
{
    const Db db = OpenRaw(catalogue);
    Exec(db.get(), "PRAGMA secure_delete=OFF");
    QElapsedTimer timer;
    timer.start();
    Exec(db.get(), "BEGIN IMMEDIATE");
    if (bySet) {
        Exec(db.get(), "DELETE FROM tblThumbnails; DELETE FROM tblImages");
    } else {
        const Statement ids = Prepare(db.get(), "SELECT ID FROM tblImages ORDER BY ID");
        const Statement picture = Prepare(db.get(), "DELETE FROM tblThumbnails WHERE ID = ?1");
        const Statement row = Prepare(db.get(), "DELETE FROM tblImages WHERE ID = ?1");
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

void BenchDeleteAll(WindowHarness& ui, const QString& kept, const QString& run)
{
    const double oneByOne = BareDeletes(FreshCopy(kept, run), false);
    const double bySet = BareDeletes(FreshCopy(kept, run), true);
    FreshCopy(kept, run);
    ui.open(run);
    QElapsedTimer timer;
    timer.start();
    ui.click("cmdDeleteAll");
    const double ours = Painted(ui.window(), timer);
    if (ui.counter() != QStringLiteral("0/0"))
        qFatal("Delete All left records: %s", qPrintable(ui.counter()));
    Report("Delete All, click to reopened", ours, oneByOne, "1.3x, 10 s");
    Report("  beside bare deletes by set", ours, bySet, "-");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    if (records < SizeCount * 2 || records % SizeCount != 0)
        qFatal("records: a multiple of %d, at least %d", SizeCount, SizeCount * 2);
    const QString folder = BenchFolder(argc - 1, argv + 1);
    const QString kept = KeptMillionCatalogue(QDir(folder).filePath(QStringLiteral("million-%1.mdb").arg(records)), records);
    const QString run = FreshCopy(kept, QDir(folder).filePath(QStringLiteral("million-run.mdb")));
    const QString bareCopy = FreshCopy(kept, QDir(folder).filePath(QStringLiteral("million-bare.mdb")));
    const Bare bare(run);

    std::printf("%d records (%d names x %d sizes), %.0f MB; ratios against the bare SQLite queries of the same steps\n",
                records, records / SizeCount, SizeCount, QFileInfo(kept).size() / 1e6);
    {
        WindowHarness ui;
        BenchOpen(ui, bare, run, records);
        BenchScroll(ui, bare);
        BenchNavigation(ui, bare);
        BenchFilters(ui, bare, records);
        BenchStore(ui, folder, run, bareCopy);
        std::printf("  peak memory of the window (VmHWM)        %10.1f MB   goal 300 MB\n", PeakMemoryMB());
        BenchCompact(ui, folder, run);
        BenchDeleteAll(ui, kept, run);
    }
    QFile::remove(run);
    QFile::remove(bareCopy);
    return 0;
}
