// bench-compact: Compact Database of a large catalogue with half its records deleted, from the
// click to the compacted catalogue reopened, beside the bare sqlite3 shell running VACUUM in place
// on a copy of the same file (goal: within 1.2 times the shell), and beside the shell making a
// compacted copy with VACUUM INTO, checking and syncing it: the copy-and-rename way, whose
// rename is the part other programs could not survive.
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

// In place on `catalogue`; with `check`, the integrity check first, as Compact Database does.
double ShellVacuum(const QString& catalogue, bool check)
{
    QElapsedTimer timer;
    timer.start();
    if (check)
        Shell({catalogue, QStringLiteral("PRAGMA integrity_check")});
    Shell({catalogue, QStringLiteral("VACUUM")});
    return Milliseconds(timer);
}

// VACUUM INTO and a sync of the copy; with `check`, also an integrity check of the copy, as a
// copy must pass before it may replace the catalogue.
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
    std::vector<double> copyAndCheck;
    std::vector<double> ours;
    qint64 sizeAfter = 0;
    const QString copy = QDir(folder).filePath(QStringLiteral("compact-shell.mdb"));
    for (int attempt = 0; attempt < Runs; ++attempt) {
        FreshCopy(half, run);
        copyAndCheck.push_back(ShellVacuumInto(run, copy, true));
        shell.push_back(ShellVacuum(run, false));
        FreshCopy(half, run);
        shellChecked.push_back(ShellVacuum(run, true));
        FreshCopy(half, run);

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

    const auto best = [](const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); };
    const double bestOurs = best(ours);
    std::printf("Compact Database of %d records, half deleted: %.0f MB -> %.0f MB (best of %d):\n", records,
                static_cast<double>(sizeBefore) / 1e6, static_cast<double>(sizeAfter) / 1e6, Runs);
    std::printf("  Compact Database in place, click to reopened  %8.0f ms\n", bestOurs);
    for (const QString& line : bestSteps)
        std::printf("    %s\n", qPrintable(line));
    std::printf("  sqlite3 shell VACUUM in place                 %8.0f ms   ours/shell %.2f   goal 1.20\n", best(shell),
                bestOurs / best(shell));
    std::printf("  the same after an integrity check             %8.0f ms   ours/shell %.2f\n", best(shellChecked),
                bestOurs / best(shellChecked));
    std::printf("  copy and rename: VACUUM INTO, check, fsync    %8.0f ms   ours/copy  %.2f\n", best(copyAndCheck),
                bestOurs / best(copyAndCheck));
    return 0;
}
