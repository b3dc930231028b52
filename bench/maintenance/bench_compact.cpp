// bench-compact: Compact Database of a large catalogue with half its records deleted, from the
// click to the compacted catalogue reopened, beside the bare sqlite3 shell running VACUUM INTO on
// the same file plus a sync of the copy, in the same run (goal: within 1.2 times the shell).
// Usage: bench-compact [folder] [records]; 100,000 records of 8,000 bytes (about 800 MB) unless
// told otherwise. The catalogue is made there on first use.
#include "BenchSupport.h"
#include "WindowHarness.h"

#include <QApplication>
#include <QProcess>
#include <QRandomGenerator>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

using namespace lumidex;
using namespace lumidex::bench;
using namespace lumidex::test;

namespace {

constexpr int Runs = 2;

// Thumbnail bytes that do not compress, so that the file is as large as its records say.
QByteArray NoiseBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

QString HalfDeleted(const QString& folder, int records)
{
    const QString half = QDir(folder).filePath(QStringLiteral("compact-%1-half.mdb").arg(records));
    if (QFileInfo::exists(half))
        return half;
    const QString full = KeptCatalogue(QDir(folder).filePath(QStringLiteral("compact-%1.mdb").arg(records)), records, NoiseBytes(8000));
    FreshCopy(full, half);
    const Db db = OpenRaw(half);
    Exec(db.get(), "PRAGMA secure_delete=OFF");
    Exec(db.get(), "BEGIN; DELETE FROM tblThumbnails WHERE ID % 2 = 0; DELETE FROM tblImages WHERE ID % 2 = 0; COMMIT");
    QFile::remove(full);
    return half;
}

void Shell(const QStringList& arguments)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), arguments);
    if (!shell.waitForFinished(-1) || shell.exitCode() != 0)
        qFatal("sqlite3 failed: %s", shell.readAllStandardError().constData());
}

// VACUUM INTO and a sync of the copy; with `check`, also the integrity check Compact Database
// runs on its copy before putting it in place.
double ShellVacuumInto(const QString& catalogue, const QString& copy, bool check)
{
    QFile::remove(copy);
    QElapsedTimer timer;
    timer.start();
    Shell({catalogue, QStringLiteral("VACUUM INTO '%1'").arg(copy)});
    if (check)
        Shell({copy, QStringLiteral("PRAGMA integrity_check")});
    const int descriptor = ::open(QFile::encodeName(copy).constData(), O_RDONLY);
    ::fsync(descriptor);
    ::close(descriptor);
    const double elapsed = Milliseconds(timer);
    QFile::remove(copy);
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = BenchFolder(argc, argv);
    const int records = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;
    const QString half = HalfDeleted(folder, records);
    const QString run = QDir(folder).filePath(QStringLiteral("compact-run.mdb"));
    const qint64 sizeBefore = QFileInfo(half).size();

    StepLog stepLog("lumidex.compact");
    QStringList bestSteps;
    std::vector<double> shell;
    std::vector<double> shellChecked;
    std::vector<double> ours;
    qint64 sizeAfter = 0;
    for (int attempt = 0; attempt < Runs; ++attempt) {
        FreshCopy(half, run);
        shell.push_back(ShellVacuumInto(run, QDir(folder).filePath(QStringLiteral("compact-shell.mdb")), false));
        shellChecked.push_back(ShellVacuumInto(run, QDir(folder).filePath(QStringLiteral("compact-shell.mdb")), true));

        WindowHarness ui;
        ui.open(run);
        stepLog.Take();  // only this run's steps
        QElapsedTimer timer;
        timer.start();
        ui.click("cmdCompactDatabase");
        QApplication::processEvents();
        const QStringList lines = stepLog.Take();
        if (ours.empty() || Milliseconds(timer) < *std::min_element(ours.begin(), ours.end()))
            bestSteps = lines;
        ours.push_back(Milliseconds(timer));
        sizeAfter = QFileInfo(run).size();
        if (!ui.messages().isEmpty() || ui.counter() != QStringLiteral("1/%1").arg(records / 2 + records % 2))
            qFatal("compaction did not run through: %s", qPrintable(ui.counter()));
    }
    QFile::remove(run);

    const double bestShell = *std::min_element(shell.begin(), shell.end());
    const double bestOurs = *std::min_element(ours.begin(), ours.end());
    std::printf("Compact Database of %d records, half deleted: %.0f MB -> %.0f MB (best of %d):\n", records,
                static_cast<double>(sizeBefore) / 1e6, static_cast<double>(sizeAfter) / 1e6, Runs);
    std::printf("  Compact Database, click to reopened  %8.0f ms\n", bestOurs);
    for (const QString& line : bestSteps)
        std::printf("    %s\n", qPrintable(line));
    std::printf("  sqlite3 shell VACUUM INTO + fsync    %8.0f ms   ours/shell %.2f   goal 1.20\n", bestShell, bestOurs / bestShell);
    const double bestChecked = *std::min_element(shellChecked.begin(), shellChecked.end());
    std::printf("  the same + integrity check of copy   %8.0f ms   ours/shell %.2f\n", bestChecked, bestOurs / bestChecked);
    return 0;
}
