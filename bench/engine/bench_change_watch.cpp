// Times one ask of the engine's change watch, as the window makes about once a second while it
// shows a catalogue: on a file (SQLite's data version, read on the open connection) beside bare
// SQLite reading the same pragma and beside one stat() of the file, the cheapest look a file
// watcher could take; and, given a server catalogue's address, on that server (reading what has
// arrived on the listening connection). Best of several runs of many asks.
// Usage: bench-change-watch [postgresql://... of an existing catalogue]
#include "ChangeWatch.h"
#include "DBEngine.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

using namespace lumidex;

namespace {

constexpr int Asks = 20000;
constexpr int Runs = 5;

// Microseconds per call of `ask`, best of the runs.
double PerAsk(const std::function<void()>& ask)
{
    double best = 1e30;
    for (int run = 0; run < Runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < Asks; ++i)
            ask();
        const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
        best = std::min(best, spent.count() / Asks);
    }
    return best;
}

void Print(const char* what, double micros, double peer)
{
    std::printf("%-44s %9.2f us   x%.2f\n", what, micros, micros / peer);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("watched.mdb"));
    DBEngine engine;
    engine.CreateCatalogue(path);
    Database catalogue = engine.OpenDatabase(path);
    ChangeWatch watch(catalogue);

    sqlite3* bare = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr);
    const double pragma = PerAsk([bare] { sqlite3_exec(bare, "PRAGMA data_version", nullptr, nullptr, nullptr); });
    const QByteArray file = path.toLocal8Bit();
    const double look = PerAsk([&file] {
        struct stat status {};
        ::stat(file.constData(), &status);
    });
    const double poll = PerAsk([&watch] { watch.Poll(); });
    sqlite3_close(bare);

    std::printf("one ask of the change watch (peers: bare SQLite, stat)\n");
    Print("stat() of the file", look, look);
    Print("bare SQLite: PRAGMA data_version", pragma, look);
    Print("ChangeWatch::Poll on a file", poll, pragma);
    if (argc > 1) {
        Database server = engine.OpenDatabase(QString::fromLocal8Bit(argv[1]));
        ChangeWatch listening(server);
        Print("ChangeWatch::Poll on a server", PerAsk([&listening] { listening.Poll(); }), pragma);
    }
    return 0;
}
