// bench-million: the window's commands on a catalogue of many records (names x 5 size classes,
// small thumbnails), on a file or on a PostgreSQL server over its Unix socket, each beside the
// bare queries of the same steps (plain SQLite, plain libpq) in the same run, so that the figures
// at 10,000, 100,000 and 1,000,000 records show how each cost grows with the catalogue: File,
// Open until painted; paging the name list to its end; Next and Previous; a size and a name
// filter; Store; the peak memory of the window; Compact Database; Delete All.
// Usage: bench-million [--server SOCKET_FOLDER] [records] [folder]. The file catalogue is made in
// the folder on first use and kept; with --server (a server started by
// tests/pgserver/pg-test-server start SOCKET_FOLDER) it is copied into a database of that server,
// kept there as long as the server lives.
#include "BenchSupport.h"
#include "Peers.h"
#include "WindowHarness.h"

#include <QApplication>
#include <QScrollBar>

#include <algorithm>
#include <map>

using namespace lumidex;
using namespace lumidex::bench;
using namespace lumidex::test;

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double Max(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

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

// Every window step runs on `catalogue`; its peer does the same steps bare on the same catalogue.
struct Run {
    WindowHarness& ui;
    Peer& peer;
    QString catalogue;
    int records;
};

void BenchOpen(const Run& run)
{
    const int runs = run.records >= 1000000 ? 3 : 5;
    std::vector<double> ours;
    std::vector<double> floor;
    std::vector<double> everything;
    for (int attempt = 0; attempt < runs; ++attempt) {
        QElapsedTimer timer;
        timer.start();
        run.ui.open(run.catalogue);
        ours.push_back(Painted(run.ui.window(), timer));
        if (run.ui.window().TotalRecords() != run.records || !run.ui.messages().isEmpty())
            qFatal("the catalogue did not open: %d records", run.ui.window().TotalRecords());
        // What painting needs: the sizes, the names on screen, the count and keys of the
        // records, the first record.
        const double common = run.peer.Read(run.catalogue, "SELECT DISTINCT ThumbnailSize FROM tblImages ORDER BY 1")
                              + run.peer.Read(run.catalogue, "SELECT ID FROM tblImages ORDER BY ID")
                              + run.peer.FirstRow(run.catalogue);
        floor.push_back(common + run.peer.Read(run.catalogue, "SELECT DISTINCT ImageName FROM tblImages ORDER BY 1 LIMIT 64"));
        everything.push_back(common + run.peer.Read(run.catalogue, "SELECT DISTINCT ImageName FROM tblImages ORDER BY 1"));
    }
    Report("File, Open until painted", Median(ours), Median(floor), "1000 ms file, 2000 ms server, 1.5x");
    Report("  the same beside every name read", Median(ours), Median(everything), "-");
}

// Pages the name list down to its end, painting each page: every page while there are few,
// then pages spread evenly to the end, and the last one. The list reads its entries as it is
// scrolled, so a step that reaches the end of what it holds makes it read the next ones.
void BenchScroll(const Run& run)
{
    auto* list = run.ui.control<QListView>("lstImageName");
    QScrollBar* bar = list->verticalScrollBar();
    list->scrollToTop();
    list->viewport()->repaint();
    const int step = std::max(1, bar->pageStep());
    const int entries = run.records / SizeCount + 1;
    const int pages = entries / step + 1;
    constexpr int EveryPage = 3000;
    constexpr int Spread = 1000;
    const int stride = pages <= EveryPage + Spread ? 1 : std::max(1, (pages - EveryPage) / Spread);
    std::vector<double> times;
    for (int page = 1; bar->value() < bar->maximum() || list->model()->canFetchMore({}); ++page) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(std::min(bar->maximum(), bar->value() + step * (page <= EveryPage ? 1 : stride)));
        QCoreApplication::processEvents();
        list->viewport()->repaint();
        times.push_back(Milliseconds(timer));
    }
    if (list->model()->rowCount() != entries)
        qFatal("the name list ends after %d entries", list->model()->rowCount());
    // The bare floor of one page: the next screenful of names after the last one shown.
    const double page = run.peer.Read(run.catalogue, "SELECT DISTINCT ImageName FROM tblImages WHERE ImageName > ?1 ORDER BY 1 LIMIT 16",
                                      MillionName(0).toUtf8());
    std::printf("  name list paged to its end: %d pages of %d entries, %zu painted\n", pages, step, times.size());
    Report("  a page, median", Median(times), page, "-");
    Report("  a page, slowest", Max(times), page, "50 ms");
}

void BenchNavigation(const Run& run)
{
    constexpr int Steps = 2000;
    auto* next = run.ui.control<QPushButton>("cmdMoveNext");
    auto* previous = run.ui.control<QPushButton>("cmdMovePrevious");
    QElapsedTimer timer;
    timer.start();
    for (int step = 0; step < Steps; ++step)
        next->click();
    const double forward = Milliseconds(timer) / Steps;
    timer.restart();
    for (int step = 0; step < Steps; ++step)
        previous->click();
    const double back = Milliseconds(timer) / Steps;
    const double row = run.peer.Rows(run.catalogue, Steps);
    Report("Next", forward, row, "1 ms file, one round trip server");
    Report("Previous", back, row, "1 ms file, one round trip server");
    constexpr int Counted = 100;
    const qint64 statements = run.peer.RoundTrips([&] {
        for (int step = 0; step < Counted; ++step)
            next->click();
    });
    if (statements >= 0)
        std::printf("    statements the server saw per Next     %10.2f\n", static_cast<double>(statements) / Counted);
}

void BenchFilters(const Run& run)
{
    if (!run.ui.choose("lstThumbnailSize", QStringLiteral("100")))
        qFatal("no size 100 in the list");
    QElapsedTimer timer;
    timer.start();
    run.ui.click("cmdSizeFilter");
    const double size = Painted(run.ui.window(), timer);
    if (run.ui.window().TotalRecords() != run.records / SizeCount)
        qFatal("the size filter selected %d records", run.ui.window().TotalRecords());
    Report("size filter, click to painted", size,
           run.peer.Read(run.catalogue, "SELECT ID FROM tblImages WHERE ThumbnailSize = 100 ORDER BY ID")
               + run.peer.FirstRow(run.catalogue),
           "200 ms");

    const QString name = MillionName(run.records / SizeCount / 2);
    if (!run.ui.choose("lstImageName", name))
        qFatal("no %s in the list", qPrintable(name));
    timer.restart();
    run.ui.click("cmdSelectImage");
    const double named = Painted(run.ui.window(), timer);
    if (run.ui.window().TotalRecords() != SizeCount)
        qFatal("the name filter selected %d records", run.ui.window().TotalRecords());
    Report("name filter, click to painted", named,
           run.peer.Read(run.catalogue, "SELECT ID FROM tblImages WHERE ImageName = ?1 ORDER BY ID", name.toUtf8())
               + run.peer.FirstRow(run.catalogue),
           "200 ms");
}

void BenchStore(const Run& run, const QString& folder, const QString& bareCopy)
{
    constexpr int Runs = 3;
    run.ui.open(run.catalogue);
    const int before = run.ui.window().TotalRecords();
    StepLog stepLog("lumidex.store");
    std::vector<double> totals;
    std::map<QString, std::vector<double>> steps;
    for (int attempt = 0; attempt < Runs; ++attempt) {
        run.ui.choosePicture(WritePicture(QDir(folder).filePath(QStringLiteral("million-store-%1.jpg").arg(attempt)), {1600, 1200}));
        stepLog.Take();
        QElapsedTimer timer;
        timer.start();
        run.ui.click("cmdStore");
        totals.push_back(Painted(run.ui.window(), timer));
        for (const QString& line : stepLog.Take()) {
            const QStringList parts = line.split(u' ');
            steps[parts.mid(0, parts.size() - 2).join(u' ')].push_back(parts[parts.size() - 2].toDouble());
        }
        if (run.ui.counter() != QStringLiteral("%1/%1").arg(before + attempt + 1))
            qFatal("store %d did not show the stored record: %s", attempt, qPrintable(run.ui.counter()));
    }
    // The first Store in a window of its own, at once after the opening: on a file this program
    // wrote last it trusts the verdict remembered then; on one another program wrote to since,
    // it waits for the check of the file's integrity that the opening started, unless a person
    // choosing the picture meanwhile gives that check the seconds it takes.
    const auto firstStore = [&](int attempt, int pauseMs) {
        WindowHarness fresh;
        fresh.open(run.catalogue);
        const int shownBefore = fresh.window().TotalRecords();
        fresh.choosePicture(WritePicture(QDir(folder).filePath(QStringLiteral("million-first-%1.jpg").arg(attempt)), {1600, 1200}));
        QTest::qWait(pauseMs);
        QElapsedTimer timer;
        timer.start();
        fresh.click("cmdStore");
        const double shown = Painted(fresh.window(), timer);
        if (fresh.counter() != QStringLiteral("%1/%1").arg(shownBefore + 1))
            qFatal("the first store of a new window did not show the stored record: %s", qPrintable(fresh.counter()));
        return shown;
    };
    const double atOnce = firstStore(0, 0);
    run.peer.Store(run.catalogue, ThumbnailBytes({100, 75}), Runs);
    const double changed = firstStore(1, 0);
    run.peer.Store(run.catalogue, ThumbnailBytes({100, 75}), Runs + 1);
    const double later = firstStore(2, 5000);
    std::vector<double> bare;
    for (int attempt = 0; attempt < Runs; ++attempt)
        bare.push_back(run.peer.Store(bareCopy, ThumbnailBytes({100, 75}), attempt));
    double write = 0;
    for (const char* step : {"write: find", "write: store", "write: commit"})
        write += Median(steps[QString::fromLatin1(step)]);
    Report("Store, click to stored record painted", Median(totals), Median(bare), "300 ms");
    Report("  a new window's first at once, file ours", atOnce, Median(bare), "300 ms");
    Report("  the same, file written by another since", changed, Median(bare), "-");
    Report("  the same, 5 s after opening", later, Median(bare), "-");
    for (const auto& [name, values] : steps)
        std::printf("      %-36s %10.3f ms\n", qPrintable(name), Median(values));
    Report("Store, the write (lookup + add)", write, Median(bare), "5 ms file, 10 ms server");
}

void BenchCompact(const Run& run)
{
    const double bare = run.peer.Compact(run.catalogue);
    run.ui.open(run.catalogue);
    StepLog stepLog("lumidex.compact");
    QElapsedTimer timer;
    timer.start();
    run.ui.click("cmdCompactDatabase");
    const double ours = Painted(run.ui.window(), timer);
    if (!run.ui.messages().isEmpty())
        qFatal("compaction did not run through");
    Report("Compact Database, click to reopened", ours, bare, run.peer.CompactPeer());
    for (const QString& line : stepLog.Take())
        std::printf("      %s\n", qPrintable(line));
}

void BenchDeleteAll(const Run& run, const QString& kept)
{
    const double oneByOne = run.peer.Deletes(run.peer.Copy(kept, QStringLiteral("run")), false);
    const double bySet = run.peer.Deletes(run.peer.Copy(kept, QStringLiteral("run")), true);
    run.peer.Copy(kept, QStringLiteral("run"));
    run.ui.open(run.catalogue);
    // The copy is a file this window has not checked: the check its first write needs starts
    // with the opening, and a person looking before deleting gives it the seconds it takes.
    QTest::qWait(5000);
    QElapsedTimer timer;
    timer.start();
    run.ui.click("cmdDeleteAll");
    const double ours = Painted(run.ui.window(), timer);
    if (run.ui.counter() != QStringLiteral("0/0"))
        qFatal("Delete All left records: %s", qPrintable(run.ui.counter()));
    const char* label = "Delete All 5 s after opening, click to reopened";
    if (oneByOne >= 0)
        Report(label, ours, oneByOne, "1.3x, 10 s");
    Report(oneByOne >= 0 ? "  beside bare deletes by set" : label, ours, bySet, oneByOne >= 0 ? "-" : "1.3x, 10 s");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QString server;
    if (arguments.size() >= 2 && arguments.front() == QStringLiteral("--server")) {
        server = arguments[1];
        arguments.remove(0, 2);
    }
    const int records = arguments.isEmpty() ? 1000000 : arguments.front().toInt();
    if (records < SizeCount * 2 || records % SizeCount != 0)
        qFatal("records: a multiple of %d, at least %d", SizeCount, SizeCount * 2);
    const QString folder = arguments.size() > 1 ? arguments[1] : QDir::temp().filePath(QStringLiteral("lumidex-bench"));
    QDir().mkpath(folder);
    const std::unique_ptr<Peer> peer = server.isEmpty() ? FilePeer(folder) : ServerPeer(server, folder);
    const QString kept = peer->Kept(records);
    const QString catalogue = peer->Copy(kept, QStringLiteral("run"));
    const QString bareCopy = peer->Copy(kept, QStringLiteral("bare"));

    std::printf("%d records (%d names x %d sizes), %s; ratios against the bare queries of the same steps\n", records,
                records / SizeCount, SizeCount, qPrintable(peer->Describe(kept)));
    {
        WindowHarness ui;
        const Run run{ui, *peer, catalogue, records};
        BenchOpen(run);
        BenchScroll(run);
        BenchNavigation(run);
        BenchFilters(run);
        BenchStore(run, folder, bareCopy);
        std::printf("  peak memory of the window (VmHWM)        %10.1f MB   goal 300 MB\n", PeakMemoryMB());
        BenchCompact(run);
        BenchDeleteAll(run, kept);
    }
    peer->Remove(catalogue);
    peer->Remove(bareCopy);
    return 0;
}
