// bench-grid: the thumbnail grid on a catalogue of 1,000,000 records, on a file and on a
// PostgreSQL server in one run, each store measured in a process of its own (so that each peak
// memory is its own): the grid window shown with its first visible tiles painted; End painted;
// paging down through 2,000 tiles as a held Page Down key does, with the UI thread's stalls
// (99th percentile and maximum) and the time from a tile coming into view to its being painted;
// the peak memory with the grid beside the window's peak without it; statements per tile page
// on the server; and File, Open on the server beside the same Open on the file, at 100,000 and
// 1,000,000 records. The server figures are given as ratios to the file's.
// Usage: bench-grid [records] [folder]; catalogues are made in the folder (default: the temporary
// folder's lumidex-bench, shared with bench-million) on first use and kept; a server is started
// for the run with tests/pgserver/pg-test-server and removed at its end.
#include "BenchSupport.h"
#include "Peers.h"
#include "WindowHarness.h"
#include "grid/GridWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <map>

using namespace lumidex;
using namespace lumidex::bench;
using namespace lumidex::test;

namespace {

constexpr int PagedTiles = 2000;
constexpr int KeyRepeatMs = 33;  // a held key repeats about 30 times a second

double Percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())))];
}

std::vector<QModelIndex> VisibleTiles(GridWindow& grid)
{
    QListView& view = grid.View();
    std::vector<QModelIndex> visible;
    const QModelIndex first = view.indexAt(QPoint(8, 8));
    for (int row = std::max(0, first.isValid() ? first.row() - 32 : 0); row < grid.Model().rowCount(); ++row) {
        const QModelIndex index = grid.Model().index(row);
        if (view.viewport()->rect().intersects(view.visualRect(index)))
            visible.push_back(index);
        else if (!visible.empty())
            break;
    }
    return visible;
}

bool AllRead(GridWindow& grid)
{
    const std::vector<QModelIndex> visible = VisibleTiles(grid);
    return !visible.empty() && std::all_of(visible.begin(), visible.end(), [](const QModelIndex& index) {
        return GridModel::TileState(index.data(GridModel::StateRole).toInt()) != GridModel::TileState::Loading;
    });
}

// Runs the event loop until the tiles in view are read, then paints the grid.
double UntilPainted(GridWindow& grid, const QElapsedTimer& timer)
{
    const QDeadlineTimer deadline(30000);
    QCoreApplication::processEvents();
    while (!AllRead(grid) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    grid.View().viewport()->repaint();
    return Milliseconds(timer);
}

double OpenPainted(WindowHarness& ui, const QString& catalogue, int records)
{
    QElapsedTimer timer;
    timer.start();
    ui.open(catalogue);
    QCoreApplication::processEvents();
    ui.window().grab();
    const double ms = Milliseconds(timer);
    if (ui.window().TotalRecords() != records || !ui.messages().isEmpty())
        qFatal("the catalogue did not open: %d records", ui.window().TotalRecords());
    return ms;
}

// The time each paint of the grid's tiles takes, the larger part of any stall while paging.
class PaintTimer : public QObject {
public:
    explicit PaintTimer(QWidget& viewport) : m_viewport(viewport) { viewport.installEventFilter(this); }
    ~PaintTimer() override { m_viewport.removeEventFilter(this); }
    std::vector<double> paints;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &m_viewport || event->type() != QEvent::Paint || m_inside)
            return false;
        m_inside = true;
        QElapsedTimer timer;
        timer.start();
        QApplication::sendEvent(watched, event);
        paints.push_back(Milliseconds(timer));
        m_inside = false;
        return true;
    }

private:
    QWidget& m_viewport;
    bool m_inside = false;
};

// Page Down held from the top until `tiles` tiles have gone by: a 2 ms watch timer measures the
// UI thread's stalls (any gap between its runs beyond its period), and every key press notes
// when its tiles came into view and when they were all read and painted.
void PageDown(GridWindow& grid, int tiles, std::map<QString, double>& figures)
{
    QListView& view = grid.View();
    view.setFocus();
    PaintTimer painting(*view.viewport());
    std::vector<double> stalls, toPainted;
    QElapsedTimer clock;
    clock.start();
    double lastWatch = 0;
    double shownAt = -1;
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const double now = Milliseconds(clock);
        stalls.push_back(std::max(0.0, now - lastWatch - 2.0));
        lastWatch = now;
        if (shownAt >= 0 && AllRead(grid)) {
            view.viewport()->repaint();
            toPainted.push_back(Milliseconds(clock) - shownAt);
            shownAt = -1;
        }
    });
    QEventLoop loop;
    QTimer key;
    QObject::connect(&key, &QTimer::timeout, [&] {
        if (view.currentIndex().row() >= tiles) {
            loop.quit();
            return;
        }
        if (shownAt >= 0)  // still not painted: counts from the first press that showed them
            toPainted.push_back(Milliseconds(clock) - shownAt);
        QTest::keyClick(&view, Qt::Key_PageDown);
        shownAt = Milliseconds(clock);
    });
    lastWatch = Milliseconds(clock);
    watch.start(2);
    key.start(KeyRepeatMs);
    loop.exec();
    figures["stall_p99"] = Percentile(stalls, 0.99);
    figures["stall_max"] = Percentile(stalls, 1.0);
    figures["painted_p99"] = Percentile(toPainted, 0.99);
    figures["painted_max"] = Percentile(toPainted, 1.0);
    figures["presses"] = static_cast<double>(toPainted.size());
    figures["paint_max"] = Percentile(painting.paints, 1.0);
}

// One store's figures, printed as name=value lines for the parent.
int MeasureOne(bool server, const QString& socket, int records, const QString& folder)
{
    const std::unique_ptr<Peer> peer = server ? ServerPeer(socket, folder) : FilePeer(folder);
    std::map<QString, double> figures;
    {
        const QString small = peer->Kept(100000);
        WindowHarness ui;
        figures["open_100k"] = OpenPainted(ui, small, 100000);
        figures["open_100k"] = std::min(figures["open_100k"], OpenPainted(ui, small, 100000));
    }
    const QString catalogue = peer->Kept(records);
    WindowHarness ui;
    figures["open_1m"] = OpenPainted(ui, catalogue, records);
    figures["open_1m"] = std::min(figures["open_1m"], OpenPainted(ui, catalogue, records));
    ui.click("cmdMoveNext");
    ui.click("cmdMoveLast");
    ui.click("cmdMoveFirst");
    QCoreApplication::processEvents();
    const double before = PeakMemoryMB();

    QElapsedTimer timer;
    timer.start();
    ui.control<QAction>("mnuViewGrid")->trigger();
    GridWindow* grid = ui.window().ThumbnailGrid();
    grid->resize(1024, 768);
    figures["shown"] = UntilPainted(*grid, timer);

    timer.restart();
    QTest::keyClick(&grid->View(), Qt::Key_End);
    figures["end"] = UntilPainted(*grid, timer);
    QTest::keyClick(&grid->View(), Qt::Key_Home);
    UntilPainted(*grid, timer);

    PageDown(*grid, PagedTiles, figures);
    figures["memory_without"] = before;
    figures["memory_with"] = PeakMemoryMB();
    figures["cache_mb"] = GridModel::CacheBytes / 1048576.0;

    // Statements for pages not read before: the middle of the catalogue, twice.
    const int pagesBefore = grid->Model().PagesRead();
    const qint64 statements = peer->RoundTrips([&] {
        for (const int row : {records / 2, records / 3}) {
            grid->SelectRow(row);
            QElapsedTimer settle;
            settle.start();
            UntilPainted(*grid, settle);
        }
    });
    const int pages = grid->Model().PagesRead() - pagesBefore;
    figures["statements_per_page"] = statements < 0 || pages == 0 ? -1 : static_cast<double>(statements) / pages;
    for (const auto& [name, value] : figures)
        std::printf("%s=%.3f\n", qPrintable(name), value);
    return 0;
}

std::map<QString, double> RunChild(const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        qFatal("the measuring process failed: %s", qPrintable(arguments.join(u' ')));
    std::map<QString, double> figures;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            figures[QString::fromUtf8(line.left(equals))] = line.mid(equals + 1).toDouble();
        else if (!line.isEmpty())
            std::printf("  %s\n", line.constData());
    }
    return figures;
}

void Line(const char* what, double file, double server, const char* unit, const char* goal)
{
    std::printf("  %-44s file %9.1f %s   server %9.1f %s   server/file %5.2f   goal %s\n", what, file, unit, server, unit,
                file > 0 ? server / file : 0.0, goal);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The grid's default size and tiles, whatever a person's settings say.
    const QTemporaryDir settings;
    if (qEnvironmentVariableIsEmpty("LUMIDEX_BENCH_SETTINGS"))
        qputenv("LUMIDEX_BENCH_SETTINGS", settings.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", qgetenv("LUMIDEX_BENCH_SETTINGS"));
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.size() == 5 && arguments[0] == QLatin1String("--one"))
        return MeasureOne(arguments[1] == QLatin1String("server"), arguments[2], arguments[3].toInt(), arguments[4]);

    const int records = arguments.isEmpty() ? 1000000 : arguments[0].toInt();
    if (records < 100000 || records % SizeCount != 0)
        qFatal("records: a multiple of %d, at least 100000", SizeCount);
    const QString folder = arguments.size() > 1 ? arguments[1] : QDir::temp().filePath(QStringLiteral("lumidex-bench"));
    QDir().mkpath(folder);
    QTemporaryDir serverHome;
    const QString socket = serverHome.filePath(QStringLiteral("server"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PG_TEST_REPLICA"), QStringLiteral("no"));
    QProcess start;
    start.setProcessEnvironment(environment);
    start.setProcessChannelMode(QProcess::ForwardedChannels);
    start.start(QStringLiteral(LUMIDEX_PGSERVER_SCRIPT), {QStringLiteral("start"), socket});
    if (!start.waitForFinished(120000) || start.exitCode() != 0)
        qFatal("cannot start the benchmark's server");

    std::printf("thumbnail grid at %d records, a grid window of 1024 x 768, tiles of 128 pixels\n", records);
    const auto file = RunChild({QStringLiteral("--one"), QStringLiteral("file"), socket, QString::number(records), folder});
    const auto server = RunChild({QStringLiteral("--one"), QStringLiteral("server"), socket, QString::number(records), folder});
    QProcess::execute(QStringLiteral(LUMIDEX_PGSERVER_SCRIPT), {QStringLiteral("stop"), socket});

    const auto at = [](const std::map<QString, double>& figures, const char* name) { return figures.at(QString::fromLatin1(name)); };
    Line("grid shown, first visible tiles painted", at(file, "shown"), at(server, "shown"), "ms", "150 ms file, 300 ms server");
    Line("End painted", at(file, "end"), at(server, "end"), "ms", "150 ms file, 300 ms server");
    Line("paging 2,000 tiles: UI stall, 99th percentile", at(file, "stall_p99"), at(server, "stall_p99"), "ms", "none over 16 ms");
    Line("paging 2,000 tiles: UI stall, maximum", at(file, "stall_max"), at(server, "stall_max"), "ms", "none over 16 ms");
    Line("tile in view to painted, 99th percentile", at(file, "painted_p99"), at(server, "painted_p99"), "ms", "100 ms file");
    Line("tile in view to painted, maximum", at(file, "painted_max"), at(server, "painted_max"), "ms", "100 ms file");
    Line("  of which the longest paint of the tiles", at(file, "paint_max"), at(server, "paint_max"), "ms", "-");
    Line("Page Down presses measured", at(file, "presses"), at(server, "presses"), "  ", "-");
    Line("peak memory without the grid (VmHWM)", at(file, "memory_without"), at(server, "memory_without"), "MB", "-");
    Line("peak memory with the grid (VmHWM)", at(file, "memory_with"), at(server, "memory_with"), "MB", "within 100 MB");
    Line("  the grid's part", at(file, "memory_with") - at(file, "memory_without"),
         at(server, "memory_with") - at(server, "memory_without"), "MB", "under 100 MB");
    std::printf("  statements per tile page on the server      %.2f   goal 1\n", at(server, "statements_per_page"));
    Line("File, Open until painted, 100,000 records", at(file, "open_100k"), at(server, "open_100k"), "ms", "server within 2x");
    Line("File, Open until painted, 1,000,000 records", at(file, "open_1m"), at(server, "open_1m"), "ms", "server within 2x");
    return 0;
}
