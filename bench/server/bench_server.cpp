// bench-server: a catalogue of 100,000 records on a PostgreSQL server on this machine, beside the
// same catalogue in a file, in one run. File, Open until both lists are painted (server against
// file, and against the bare libpq queries of the same steps), showing the next record, Store's
// write, and Delete All; with the round trips each costs, counted in the server's own statement
// log, and the connections one File, Open makes. Then File, Open at 100,000 and 1,000,000 records
// on the server beside the file (the kept catalogues of bench-million), with the statements of
// one server Open and the time the server spent on each. The server is a throwaway one, started
// and removed by tests/pgserver/pg-test-server.
// Usage: bench-server [catalogue file [benchmark folder]]; the file is made on first use, and the
// catalogues of many records in the folder (default: the temporary folder's lumidex-bench).
#include "BareConnection.h"
#include "CatalogueFixture.h"
#include "CatalogueRecords.h"
#include "DBEngine.h"
#include "Peers.h"
#include "PictureFactory.h"
#include "ScriptedPrompts.h"
#include "WindowHarness.h"
#include "frmDataBase.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace lumidex;
using namespace lumidex::test;
using lumidex::bench::BareConnection;
using lumidex::bench::PgResult;

namespace {

// A catalogue file passed on the command line has to hold exactly RecordCount records, because
// main compares the opened server catalogue, which is filled from that file, with this number and
// aborts on a difference.
constexpr int RecordCount = 100000;
constexpr int OpenRuns = 5;
constexpr int ShowRuns = 1000;
constexpr int StoreRuns = 50;

// Sorts its own copy, so the caller's order stays as it was. With an odd count this is the middle
// value, index 2 of the 5 opens; with an even count it is the upper of the two middle ones, index
// 25 of the 50 stores. The list must not be empty.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Reads every row as the engine would have to keep it: keys as numbers, names as texts.
std::size_t ReadAll(BareConnection& connection, const QByteArray& sql)
{
    const PgResult result = connection.Exec(sql);
    std::vector<qint64> numbers;
    QStringList texts;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        // The first column's type decides for the whole row. Numbers are decoded from big-endian
        // bytes, so the results have to arrive in PostgreSQL's binary format, not as text.
        if (PQftype(result.get(), 0) == 25)
            texts.append(QString::fromUtf8(PQgetvalue(result.get(), row, 0), PQgetlength(result.get(), row, 0)));
        else
            numbers.push_back(qFromBigEndian<qint64>(PQgetvalue(result.get(), row, 0)));
    }
    return numbers.size() + std::size_t(texts.size());
}

// The throwaway server, stopped and removed when the benchmark ends.
class Server {
public:
    explicit Server(const QString& link) : m_link(link)
    {
        if (QProcess::execute(QStringLiteral(LUMIDEX_PG_TEST_SERVER), {QStringLiteral("start"), m_link}) != 0)
            qFatal("the test server did not start");
    }
    ~Server() { QProcess::execute(QStringLiteral(LUMIDEX_PG_TEST_SERVER), {QStringLiteral("stop"), m_link}); }
    QString Uri(const QString& database) const
    {
        return QStringLiteral("postgresql:///%1?host=%2&user=postgres").arg(database, m_link);
    }
    QString Link() const { return m_link; }
    // Statements and connections the server has logged so far: one line per round trip.
    qint64 LoggedRoundTrips() const { return LoggedLines({"LOG:  statement:", "LOG:  execute", "connection authorized"}); }
    qint64 LoggedConnections() const { return LoggedLines({"connection authorized"}); }

private:
    qint64 LoggedLines(std::initializer_list<const char*> marks) const
    {
        QFile log(QDir(m_link).filePath(QStringLiteral("primary.log")));
        if (!log.open(QIODevice::ReadOnly))
            return -1;
        qint64 count = 0;
        for (const QByteArray& line : log.readAll().split('\n'))
            count += std::any_of(marks.begin(), marks.end(), [&line](const char* mark) { return line.contains(mark); });
        return count;
    }

    QString m_link;
};

// Escapes a text for one field of COPY's text format, where a tab ends a field and a newline ends
// a row.
QByteArray CopyText(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // The backslash has to go first. Were it replaced after the tab, the \t just written would
    // become \\t and be read back as a backslash and the letter t.
    bytes.replace('\\', "\\\\").replace('\t', "\\t").replace('\n', "\\n").replace('\r', "\\r");
    return bytes;
}

// Fills the server catalogue from the file in two COPYs, keeping IDs: setup, not measured.
void FillServer(BareConnection& server, const QString& file)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* rows = nullptr;
    // The first seven columns stand in the order of the COPY column list below; the eighth, the
    // picture, goes into the second COPY. The join leaves out an image that has no thumbnail row.
    sqlite3_prepare_v2(db, "SELECT i.ID, ImageName, ImageHeight, ImageWidth, ImageDate, ThumbnailDate, ThumbnailSize, "
                           "ThumbnailImage FROM tblImages i JOIN tblThumbnails t ON t.ID = i.ID ORDER BY i.ID", -1, &rows, nullptr);
    QByteArray images, thumbnails;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        QByteArray line;
        for (int column = 0; column < 7; ++column) {
            // SQLite returns a null pointer for NULL, which becomes the unescaped \N that COPY
            // reads as NULL. An empty text is not null and stays an empty field.
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, column));
            line += (column ? "\t" : "") + (text ? CopyText(QString::fromUtf8(text)) : QByteArray("\\N"));
        }
        images += line + '\n';
        const QByteArray bytes(static_cast<const char*>(sqlite3_column_blob(rows, 7)), sqlite3_column_bytes(rows, 7));
        // The line holds two backslashes before the x: COPY turns them into one, and the bytea
        // input then sees its hex form. The bytes FF D8 are sent as \\xffd8 and stored as two
        // bytes.
        thumbnails += QByteArray::number(sqlite3_column_int64(rows, 0)) + "\t\\\\x" + bytes.toHex() + '\n';
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    server.Copy("COPY \"tblImages\" (\"ID\", \"ImageName\", \"ImageHeight\", \"ImageWidth\", \"ImageDate\", "
                "\"ThumbnailDate\", \"ThumbnailSize\") FROM STDIN",
                images);
    server.Copy("COPY \"tblThumbnails\" FROM STDIN", thumbnails);
    // COPY with explicit IDs does not advance the sequence behind the column. Without this, the
    // first record added later would be given an ID that is already taken.
    server.Exec("SELECT setval(pg_get_serial_sequence('\"tblImages\"', 'ID'), (SELECT max(\"ID\") FROM \"tblImages\"))");
    // Gives the planner statistics on the freshly loaded tables, so that the measured queries do
    // not run on plans made for tables it knows nothing about.
    server.Exec("VACUUM ANALYZE");
}

// Replaces the names with numbered ones, index 7 giving /pictures/bench/000007.jpg, so each record
// has a name of its own and the name list is as long as the catalogue. BenchRecord builds its
// names by the same pattern. The thumbnail bytes are shared between the records by QByteArray, not
// copied for each.
void MakeFileCatalogue(const QString& path)
{
    std::vector<FixtureRecord> records = NumberedRecords(RecordCount, {60, 100, 140, 180, 200});
    const QByteArray thumbnail = ThumbnailBytes({200, 150});
    for (std::size_t index = 0; index < records.size(); ++index) {
        records[index].imageName = QStringLiteral("/pictures/bench/%1.jpg").arg(index, 6, 10, QChar(u'0'));
        records[index].thumbnailImage = thumbnail;
    }
    MakeCatalogue(path, records);
}

// File, Open (or File, Open Server Catalogue) until the first record and both lists are painted.
double WindowOpenSeconds(frmDataBase& window, ScriptedPrompts& prompts, const QString& locator)
{
    // The locator's scheme picks both the menu command and the kind of answer queued. The answer
    // has to be queued before the trigger, since the command asks for it while it runs.
    const bool server = locator.startsWith(QLatin1StringView("postgresql:"));
    QAction* open = window.findChild<QAction*>(server ? QStringLiteral("mnuFileOpenServer") : QStringLiteral("mnuFileOpen"));
    QElapsedTimer timer;
    timer.start();
    if (server)
        prompts.QueuePrompt(locator);
    else
        prompts.QueueOpen(locator);
    open->trigger();
    QCoreApplication::processEvents();
    // Rendering into a pixmap forces the painting to happen inside the timed span, even on the
    // offscreen platform.
    window.grab();
    return timer.nsecsElapsed() / 1e9;
}

// The queries the Open command's openings need, as bare libpq runs them on one connection each.
constexpr const char* BareQueries[] = {
    "SELECT \"ID\" FROM \"tblImages\" ORDER BY \"ID\"",
    "SELECT DISTINCT \"ThumbnailSize\" FROM \"tblImages\" ORDER BY 1", "SELECT \"ID\" FROM \"tblImages\" ORDER BY \"ID\"",
    "SELECT DISTINCT \"ImageName\" FROM \"tblImages\" ORDER BY 1",     "SELECT \"ID\" FROM \"tblImages\" ORDER BY \"ID\"",
    "SELECT \"ID\" FROM \"tblImages\" ORDER BY \"ID\""};

// Connecting is part of the time: each of the six queries pays for a new connection, and its rows
// are decoded as well as fetched.
double BareOpenSeconds(const QString& uri)
{
    QElapsedTimer timer;
    timer.start();
    for (const char* sql : BareQueries) {
        BareConnection connection(uri);
        ReadAll(connection, sql);
    }
    return timer.nsecsElapsed() / 1e9;
}

// Takes both times in seconds, prints them in milliseconds and divides the first by the second:
// 0.3 against 0.2 gives 300 ms, 200 ms and a ratio of 1.50. The goal is only printed, not checked.
void Line(const char* what, double seconds, const char* peerName, double peer, const char* goal)
{
    std::printf("%-34s %9.3f ms   %-12s %9.3f ms   ratio %5.2f   (goal: %s)\n", what, seconds * 1e3, peerName, peer * 1e3,
                seconds / peer, goal);
}

struct Measured {
    double seconds = 0;
    qint64 roundTrips = 0;
    qint64 connections = 0;
};

template <class Action> Measured Measure(const Server& server, Action&& action)
{
    const qint64 before = server.LoggedRoundTrips();
    const qint64 connectionsBefore = server.LoggedConnections();
    QElapsedTimer timer;
    timer.start();
    action();
    Measured measured{timer.nsecsElapsed() / 1e9, 0, 0};
    measured.roundTrips = server.LoggedRoundTrips() - before;
    measured.connections = server.LoggedConnections() - connectionsBefore;
    return measured;
}

// Numbers below RecordCount give names the catalogue already has, and higher ones give new names.
// The thumbnail is 9000 filler bytes, not a picture, which is enough for timing a write.
ThumbnailRecord BenchRecord(int number)
{
    ThumbnailRecord record;
    record.imageName = QStringLiteral("/pictures/bench/%1.jpg").arg(number, 6, 10, QChar(u'0'));
    record.imageHeight = 3000;
    record.imageWidth = 4000;
    record.imageDate = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    record.thumbnailDate = QDate::currentDate().startOfDay();
    record.thumbnailSize = 100;
    record.thumbnailImage = QByteArray(9000, 'j');
    return record;
}

// The catalogue is opened before the first timer, so only the writes are measured. Each run stores
// a different name, numbers 0, 7, 14 up to 343.
std::vector<double> StoreWriteSeconds(const QString& locator)
{
    Database catalogue = DBEngine().OpenDatabase(locator);
    std::vector<double> seconds;
    for (int run = 0; run < StoreRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        StoreRecord(catalogue, BenchRecord(run * 7));
        seconds.push_back(timer.nsecsElapsed() / 1e9);
    }
    return seconds;
}

// The log's lines from `offset` on.
QList<QByteArray> LogFrom(const Server& server, qint64 offset)
{
    QFile log(QDir(server.Link()).filePath(QStringLiteral("primary.log")));
    if (!log.open(QIODevice::ReadOnly) || !log.seek(offset))
        return {};
    return log.readAll().split('\n');
}

qint64 LogSize(const Server& server)
{
    return QFileInfo(QDir(server.Link()).filePath(QStringLiteral("primary.log"))).size();
}

// One File, Open of `uri` with every statement's duration logged: the statements, each with the
// time the server spent on it, and the connections.
void ShowOpenStatements(BareConnection& admin, const Server& server, WindowHarness& ui, const QString& uri)
{
    admin.Exec("ALTER SYSTEM SET log_min_duration_statement = 0");
    admin.Exec("ALTER SYSTEM SET log_connections = on");
    admin.Exec("SELECT pg_reload_conf()");
    QThread::msleep(300);
    const qint64 offset = LogSize(server);
    QElapsedTimer timer;
    timer.start();
    ui.open(uri);
    QCoreApplication::processEvents();
    ui.window().grab();
    const double total = timer.nsecsElapsed() / 1e6;
    admin.Exec("ALTER SYSTEM RESET ALL");
    admin.Exec("SELECT pg_reload_conf()");
    static const QRegularExpression duration(QStringLiteral("\\[(\\d+)\\].*duration: ([0-9.]+) ms  (.*)"));
    double server_ms = 0;
    int statements = 0, connections = 0;
    for (const QByteArray& line : LogFrom(server, offset)) {
        connections += line.contains("connection authorized");
        const QRegularExpressionMatch match = duration.match(QString::fromUtf8(line));
        if (!match.hasMatch() || match.captured(3).contains(u"ALTER SYSTEM") || match.captured(3).contains(u"pg_reload_conf"))
            continue;
        ++statements;
        server_ms += match.captured(2).toDouble();
        std::printf("    [%s] %8.3f ms  %s\n", qPrintable(match.captured(1)), match.captured(2).toDouble(),
                    qPrintable(match.captured(3).left(150)));
    }
    std::printf("  one server Open: %.1f ms in all, %d logged steps taking %.1f ms on the server, %d connections\n", total,
                statements, server_ms, connections);
}

// File, Open of the same catalogue on the file and on the server, the runs alternating so that a
// change of the machine's load falls on both; the server's statements of one more Open.
void OpenAtSizes(BareConnection& admin, const Server& server, const QString& folder)
{
    const std::unique_ptr<bench::Peer> files = bench::FilePeer(folder);
    const std::unique_ptr<bench::Peer> servers = bench::ServerPeer(server.Link(), folder);
    std::vector<std::pair<int, std::pair<double, double>>> figures;
    for (const int records : {100000, 1000000}) {
        const QString file = files->Kept(records);
        const QString uri = servers->Kept(records);
        WindowHarness ui;
        std::vector<double> fileOpens, serverOpens;
        for (int run = 0; run < OpenRuns; ++run) {
            for (const auto& [locator, times] : {std::pair{file, &fileOpens}, std::pair{uri, &serverOpens}}) {
                QElapsedTimer timer;
                timer.start();
                ui.open(locator);
                QCoreApplication::processEvents();
                ui.window().grab();
                times->push_back(timer.nsecsElapsed() / 1e9);
                if (ui.window().TotalRecords() != records || !ui.messages().isEmpty())
                    qFatal("the catalogue did not open: %d records", ui.window().TotalRecords());
            }
        }
        std::printf("File, Open of %d records until painted, median of %d runs:\n", records, OpenRuns);
        ShowOpenStatements(admin, server, ui, uri);
        figures.push_back({records, {Median(serverOpens), Median(fileOpens)}});
    }
    for (const auto& [records, times] : figures) {
        const QByteArray what = "open until painted, " + QByteArray::number(records) + ", server";
        Line(what.constData(), times.first, "file", times.second, "ratio under 2");
    }
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QDir::temp().filePath(QStringLiteral("lumidex-bench-server-100000.mdb"));
    if (!QFile::exists(file)) {
        MakeFileCatalogue(file);
        std::printf("made %s: %d records\n", qPrintable(file), RecordCount);
    }
    const QString benchFolder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::temp().filePath(QStringLiteral("lumidex-bench"));
    QDir().mkpath(benchFolder);
    qputenv("PG_TEST_REPLICA", "no");
    const QTemporaryDir folder;
    const Server server(folder.filePath(QStringLiteral("server")));
    BareConnection admin(server.Uri(QStringLiteral("postgres")));
    admin.Exec("CREATE DATABASE bench");
    const QString uri = server.Uri(QStringLiteral("bench"));
    DBEngine().CreateCatalogue(uri);
    {
        BareConnection bench(uri);
        FillServer(bench, file);
    }
    std::printf("File, Open of %d records (median of %d runs), server and file on this machine\n", RecordCount, OpenRuns);

    ScriptedPrompts prompts;
    frmDataBase window(prompts);
    window.show();
    QCoreApplication::processEvents();
    std::vector<double> fileOpens, serverOpens, bareOpens;
    for (int run = 0; run < OpenRuns; ++run) {
        fileOpens.push_back(WindowOpenSeconds(window, prompts, file));
        serverOpens.push_back(WindowOpenSeconds(window, prompts, uri));
        bareOpens.push_back(BareOpenSeconds(uri));
    }
    if (window.TotalRecords() != RecordCount || !prompts.TakeMessages().empty())
        qFatal("the server catalogue did not open: %d records", window.TotalRecords());
    Line("open until painted, server", Median(serverOpens), "file", Median(fileOpens), "ratio under 2");
    Line("open until painted, server", Median(serverOpens), "bare libpq", Median(bareOpens), "ratio under 1.5");

    // Round trips, counted in the server's statement log while it is switched on.
    admin.Exec("ALTER SYSTEM SET log_statement = 'all'");
    admin.Exec("ALTER SYSTEM SET log_connections = on");
    admin.Exec("SELECT pg_reload_conf()");
    QThread::msleep(200);
    const Measured open = Measure(server, [&] { WindowOpenSeconds(window, prompts, uri); });
    QPushButton* next = window.findChild<QPushButton*>(QStringLiteral("cmdMoveNext"));
    const Measured moves = Measure(server, [&] {
        for (int step = 0; step < 100; ++step)
            next->click();
    });
    Database catalogue = DBEngine().OpenDatabase(uri);
    const Measured write = Measure(server, [&] { StoreRecord(catalogue, BenchRecord(99)); });
    const Measured add = Measure(server, [&] { StoreRecord(catalogue, BenchRecord(RecordCount + 5)); });
    admin.Exec("ALTER SYSTEM RESET ALL");
    admin.Exec("SELECT pg_reload_conf()");
    std::printf("round trips: File, Open %lld (with its connections); Next %.2f per record; Store's write %lld "
                "(rewrite), %lld (add)\n",
                static_cast<long long>(open.roundTrips), moves.roundTrips / 100.0, static_cast<long long>(write.roundTrips),
                static_cast<long long>(add.roundTrips));
    std::printf("connections of one File, Open Server Catalogue: %lld (goal: at most 2)\n",
                static_cast<long long>(open.connections));

    QElapsedTimer timer;
    timer.start();
    for (int step = 0; step < ShowRuns; ++step)
        next->click();
    const double serverShow = timer.nsecsElapsed() / 1e9 / ShowRuns;
    WindowOpenSeconds(window, prompts, file);
    timer.restart();
    for (int step = 0; step < ShowRuns; ++step)
        next->click();
    const double fileShow = timer.nsecsElapsed() / 1e9 / ShowRuns;
    Line("showing a record (Next), server", serverShow, "file", fileShow, "one round trip");

    const double serverStore = Median(StoreWriteSeconds(uri));
    // On a copy, so that the catalogue file still holds its records for the next run.
    const QString copy = folder.filePath(QStringLiteral("store.mdb"));
    QFile::copy(file, copy);
    const double fileStore = Median(StoreWriteSeconds(copy));
    Line("Store's write, server", serverStore, "file", fileStore, "under 10 ms");

    WindowOpenSeconds(window, prompts, uri);
    QPushButton* deleteAll = window.findChild<QPushButton*>(QStringLiteral("cmdDeleteAll"));
    const qint32 records = window.TotalRecords();
    const Measured removal = Measure(server, [&] { deleteAll->click(); });
    std::printf("Delete All of %d records, server: %.3f s   (goal: under 3 s)\n", records, removal.seconds);

    OpenAtSizes(admin, server, benchFolder);
    return 0;
}
