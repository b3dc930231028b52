// bench-open: File, Open of a catalogue of 100,000 records with 100,000 distinct names, timed
// until the first record and both lists are painted, beside the bare SQLite queries the same
// steps need (distinct sizes, distinct names, and the keys of the whole table once per opening of
// "Select * from tblImages"). Also showing one record (Next: read the fields, decode a 200-pixel
// thumbnail, write the panel) beside reading the same row and decoding its bytes directly, the
// connections one File, Open makes (counted as SQLite opens the catalogue file), and the process's
// peak memory. Usage: bench-open [catalogue path]; the catalogue is made on first use.
#include "CatalogueFixture.h"
#include "CatalogueOpens.h"
#include "PictureFactory.h"
#include "ScriptedPrompts.h"
#include "frmDataBase.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace lumidex;
using namespace lumidex::test;

namespace {

constexpr int RecordCount = 100000;
constexpr int OpenRuns = 5;
constexpr int ShowRuns = 3000;

// Made in a child process, so that building the records does not count in the peak memory.
void MakeBenchCatalogue(const QString& path)
{
    const pid_t child = fork();
    if (child == 0) {
        int argc = 1;
        char name[] = "bench-open";
        char* argv[] = {name, nullptr};
        QGuiApplication app(argc, argv);
        std::vector<FixtureRecord> records = NumberedRecords(RecordCount, {60, 100, 140, 180, 200});
        const QByteArray thumbnail = ThumbnailBytes({200, 150});
        for (std::size_t index = 0; index < records.size(); ++index) {
            records[index].imageName = QStringLiteral("/pictures/bench/%1.jpg").arg(index, 6, 10, QChar(u'0'));
            records[index].thumbnailImage = thumbnail;
        }
        MakeCatalogue(path, records);
        std::printf("made %s: %d records, thumbnails of %lld bytes\n", qPrintable(path), RecordCount,
                    static_cast<long long>(thumbnail.size()));
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

long PeakMemoryKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

class BareCatalogue {
public:
    explicit BareCatalogue(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~BareCatalogue() { sqlite3_close(m_db); }

    // Steps every row; keeps integers and texts as the engine would have to.
    std::size_t Read(const char* sql) const
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
        std::vector<qint64> numbers;
        QStringList texts;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            if (sqlite3_column_type(statement, 0) == SQLITE_TEXT)
                texts.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
            else
                numbers.push_back(sqlite3_column_int64(statement, 0));
        }
        sqlite3_finalize(statement);
        return numbers.size() + std::size_t(texts.size());
    }

    // One record's seven columns by key, and its thumbnail decoded.
    QImage Row(qint64 id) const
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(m_db,
                           "SELECT i.ImageName, i.ImageHeight, i.ImageWidth, i.ImageDate, i.ThumbnailDate, "
                           "i.ThumbnailSize, t.ThumbnailImage FROM tblImages i LEFT JOIN tblThumbnails t "
                           "ON t.ID = i.ID WHERE i.ID = ?",
                           -1, &statement, nullptr);
        sqlite3_bind_int64(statement, 1, id);
        QImage image;
        if (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* bytes = static_cast<const uchar*>(sqlite3_column_blob(statement, 6));
            image.loadFromData(bytes, sqlite3_column_bytes(statement, 6));
        }
        sqlite3_finalize(statement);
        return image;
    }

private:
    sqlite3* m_db = nullptr;
};

// The queries the Open command's openings need: sizes and names once each, the keys of the whole
// table three times (after each list and for the record source itself).
constexpr const char* BareQueries[] = {
    "SELECT DISTINCT ThumbnailSize FROM tblImages ORDER BY ThumbnailSize", "SELECT ID FROM tblImages ORDER BY ID",
    "SELECT DISTINCT ImageName FROM tblImages ORDER BY ImageName",         "SELECT ID FROM tblImages ORDER BY ID",
    "SELECT ID FROM tblImages ORDER BY ID"};

// Each query's time, on a connection of its own as each opening has.
std::vector<double> BareOpenSeconds(const QString& path)
{
    std::vector<double> seconds;
    for (const char* sql : BareQueries) {
        QElapsedTimer timer;
        timer.start();
        const BareCatalogue catalogue(path);
        catalogue.Read(sql);
        seconds.push_back(timer.nsecsElapsed() / 1e9);
    }
    return seconds;
}

double Sum(const std::vector<double>& values)
{
    double sum = 0;
    for (const double value : values)
        sum += value;
    return sum;
}

double WindowOpenSeconds(frmDataBase& window, ScriptedPrompts& prompts, const QString& path)
{
    QAction* open = window.findChild<QAction*>(QStringLiteral("mnuFileOpen"));
    QElapsedTimer timer;
    timer.start();
    prompts.QueueOpen(path);
    open->trigger();
    QCoreApplication::processEvents();
    window.grab();
    return timer.nsecsElapsed() / 1e9;
}

void Report(const char* what, double seconds, double bare, const char* goal)
{
    std::printf("%-26s %9.3f ms   bare SQLite %9.3f ms   ratio %5.2f   (goal: %s)\n", what, seconds * 1e3,
                bare * 1e3, seconds / bare, goal);
}

} // namespace

int main(int argc, char* argv[])
{
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QDir::temp().filePath(QStringLiteral("lumidex-bench-open-100000.mdb"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QFile::exists(path))
        MakeBenchCatalogue(path);
    QApplication app(argc, argv);

    ScriptedPrompts prompts;
    frmDataBase window(prompts);
    window.show();
    QCoreApplication::processEvents();

    std::vector<double> opens;
    std::vector<double> bares;
    std::vector<double> lastBare;
    for (int run = 0; run < OpenRuns; ++run) {
        opens.push_back(WindowOpenSeconds(window, prompts, path));
        lastBare = BareOpenSeconds(path);
        bares.push_back(Sum(lastBare));
    }
    if (window.TotalRecords() != RecordCount || !prompts.TakeMessages().empty()) {
        std::fprintf(stderr, "the catalogue did not open: %d records\n", window.TotalRecords());
        return 1;
    }
    std::printf("File, Open of %d records, %d distinct names, median of %d runs\n", RecordCount, RecordCount,
                OpenRuns);
    {
        const CatalogueOpens opens;
        WindowOpenSeconds(window, prompts, path);
        // The background check of the file opens it after the opening has ended.
        QThread::msleep(500);
        std::printf("connections of one File, Open: %d (goal: at most 2), and %d of the background check of the file\n",
                    opens.OnThisThread(), opens.OnOtherThreads());
    }
    Report("open until painted", Median(opens), Median(bares), "under 600 ms and ratio 3");
    Report("first open in the process", opens.front(), bares.front(), "under 600 ms and ratio 3");
    for (std::size_t query = 0; query < lastBare.size(); ++query)
        std::printf("    bare: %-66s %7.3f ms\n", BareQueries[query], lastBare[query] * 1e3);

    QPushButton* next = window.findChild<QPushButton*>(QStringLiteral("cmdMoveNext"));
    QElapsedTimer timer;
    timer.start();
    for (int step = 0; step < ShowRuns; ++step)
        next->click();
    const double show = timer.nsecsElapsed() / 1e9 / ShowRuns;
    const BareCatalogue catalogue(path);
    timer.restart();
    for (int step = 0; step < ShowRuns; ++step)
        catalogue.Row(step + 2);
    const double bareShow = timer.nsecsElapsed() / 1e9 / ShowRuns;
    Report("showing a record (Next)", show, bareShow, "under 1 ms");

    std::printf("peak memory (VmHWM) %.1f MB   (goal: under 200 MB)\n", PeakMemoryKiB() / 1024.0);
    return 0;
}
