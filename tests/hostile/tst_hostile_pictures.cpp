// Hostile pictures through the real window (Select Image, then Store) and through
// `lumidex-catalogue add`: no crash, no hang, at most 300 MB resident per file, one
// message for each picture the window refuses and one "skipped" line for each one `add` skips,
// counted by its summary. Each path runs in a child process, so that a crash or a hang is caught
// and named rather than taking the test down. LUMIDEX_HOSTILE_FILES sets how many files are made
// (150 by default; scripts/hostile-pictures runs 1,000) and LUMIDEX_HOSTILE_MS_PER_FILE the time a
// file may take: CTest's runs share a busy machine and only catch a hang; scripts/hostile-pictures
// holds each file to 2 s.
#include "CatalogueConditions.h"
#include "HostileCorpus.h"
#include "WindowHarness.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

extern char** environ;

using namespace lumidex;
using namespace lumidex::test;

namespace {

constexpr qint64 kMaxMegabytesPerFile = 300;

qint64 MaxMillisecondsPerFile()
{
    const int given = qEnvironmentVariableIntValue("LUMIDEX_HOSTILE_MS_PER_FILE");
    return given > 0 ? given : 15'000;
}

int CorpusSize()
{
    const int given = qEnvironmentVariableIntValue("LUMIDEX_HOSTILE_FILES");
    return given > 0 ? given : 150;
}

// The process's peak resident memory since the last reset, in megabytes.
qint64 PeakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    }
    return -1;
}

// Starts the peak over from what the process holds now (Linux: clear_refs 5).
void ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct Finished {
    bool normalExit = false;
    bool timedOut = false;
    int exitCode = -1;
    int signal = 0;
    qint64 peakMegabytes = 0;
    qint64 milliseconds = 0;
    QString out;
};

// Runs `program` with its output in `outputFile` (its errors beside it, in ".err"), killing it
// after `limitMs`; the peak memory
// comes from the kernel's account of the child.
Finished RunMeasured(const QString& program, const QStringList& arguments, const QString& outputFile, qint64 limitMs)
{
    std::vector<QByteArray> owned{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        owned.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : owned)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray output = QFile::encodeName(outputFile);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Apart from stdout: a decoder's warning written meanwhile must not split a line we count.
    const QByteArray errors = QFile::encodeName(outputFile + QStringLiteral(".err"));
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    Finished finished;
    QElapsedTimer clock;
    clock.start();
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return finished;
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, WNOHANG, &usage) == 0) {
        if (clock.elapsed() > limitMs) {
            finished.timedOut = true;
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    finished.milliseconds = clock.elapsed();
    finished.normalExit = WIFEXITED(status);
    finished.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    finished.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    finished.peakMegabytes = usage.ru_maxrss / 1024;
    QFile file(outputFile);
    if (file.open(QIODevice::ReadOnly))
        finished.out = QString::fromUtf8(file.readAll());
    return finished;
}

// The child's side of the window case: every picture chosen in turn, stored when it loads; one
// line per picture: "done <ms> <MB> <outcome> <messages> <named> <name>".
void ChooseAndStoreEach(const QString& folder, const QString& catalogue)
{
    QStringList pictures = QDir(folder).entryList({QStringLiteral("*-*.*")}, QDir::Files, QDir::Name);
    WindowHarness ui;
    ui.open(catalogue);
    for (const QString& name : pictures) {
        std::printf("start %s\n", qPrintable(name));
        std::fflush(stdout);
        ResetPeak();
        QElapsedTimer clock;
        clock.start();
        ui.choosePicture(QDir(folder).filePath(name));
        QStringList shown = ui.messages();
        QString outcome = QStringLiteral("refused");
        if (shown.isEmpty()) {
            ui.click("cmdStore");
            shown = ui.messages();
            outcome = shown.isEmpty() ? QStringLiteral("stored") : QStringLiteral("refused-at-store");
        }
        const bool named = !shown.isEmpty() && shown.constFirst().contains(name);
        std::printf("done %lld %lld %s %lld %d %s\n", clock.elapsed(), PeakMegabytes(), qPrintable(outcome),
                    qint64(shown.size()), int(named), qPrintable(name));
        std::fflush(stdout);
    }
}

} // namespace

class tst_hostile_pictures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowRefusesOrStoresEachPicture();
    void addSkipsOrStoresEachPicture();

private:
    QTemporaryDir m_dir;
    QString m_corpus;
    int m_files = 0;
};

void tst_hostile_pictures::initTestCase()
{
    if (!qEnvironmentVariableIsEmpty("LUMIDEX_HOSTILE_CHILD"))
        return;
    QVERIFY(m_dir.isValid());
    m_corpus = m_dir.filePath(QStringLiteral("corpus"));
    QVERIFY(QDir().mkpath(m_corpus));
    m_files = int(MakeHostileCorpus(m_corpus, CorpusSize()).size());
    QCOMPARE(m_files, CorpusSize());
}

void tst_hostile_pictures::windowRefusesOrStoresEachPicture()
{
    if (qEnvironmentVariableIsSet("LUMIDEX_HOSTILE_CHILD")) {
        ChooseAndStoreEach(qEnvironmentVariable("LUMIDEX_HOSTILE_CHILD"), qEnvironmentVariable("LUMIDEX_HOSTILE_CATALOGUE"));
        return;
    }
    const QString catalogue = MakeCatalogue(m_dir.filePath(QStringLiteral("window.mdb")));
    qputenv("LUMIDEX_HOSTILE_CHILD", QFile::encodeName(m_corpus));
    qputenv("LUMIDEX_HOSTILE_CATALOGUE", QFile::encodeName(catalogue));
    const Finished run = RunMeasured(QCoreApplication::applicationFilePath(), {QStringLiteral("windowRefusesOrStoresEachPicture")},
                                     m_dir.filePath(QStringLiteral("window.out")),
                                     30'000 + qint64(m_files) * MaxMillisecondsPerFile());
    qunsetenv("LUMIDEX_HOSTILE_CHILD");
    qunsetenv("LUMIDEX_HOSTILE_CATALOGUE");

    const QStringList lines = run.out.split(QLatin1Char('\n'));
    const QStringList started = lines.filter(QRegularExpression(QStringLiteral("^start ")));
    const QStringList done = lines.filter(QRegularExpression(QStringLiteral("^done ")));
    QVERIFY2(!run.timedOut && run.normalExit && run.exitCode == 0 && done.size() == m_files,
             qPrintable(QStringLiteral("the window stopped (signal %1) at %2\n%3")
                            .arg(run.signal).arg(started.isEmpty() ? QString() : started.constLast(), run.out.right(3000))));
    int stored = 0;
    qint64 slowest = 0;
    qint64 largest = 0;
    QStringList faults;   // every file that broke a rule, not only the first
    for (const QString& line : done) {
        const QStringList fields = line.split(QLatin1Char(' '));
        const qint64 milliseconds = fields[1].toLongLong();
        const qint64 megabytes = fields[2].toLongLong();
        const QString& outcome = fields[3];
        const int messages = fields[4].toInt();
        slowest = std::max(slowest, milliseconds);
        largest = std::max(largest, megabytes);
        if (outcome == QLatin1String("stored"))
            ++stored;
        const bool oneMessageNamingIt = messages == 1 && fields[5] == QLatin1String("1");
        if (milliseconds > MaxMillisecondsPerFile() || megabytes <= 0 || megabytes > kMaxMegabytesPerFile ||
            (outcome == QLatin1String("stored") ? messages != 0 : !oneMessageNamingIt))
            faults.append(line);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("<done> <ms> <MB> <outcome> <messages> <named> <file>:\n") +
                                         faults.join(QLatin1Char('\n'))));
    QVERIFY(IntegrityOk(catalogue));
    QCOMPARE(int(ReadRecords(catalogue).size()), stored);
    qInfo("window: %d files, %d stored, %d refused; slowest %lld ms, peak %lld MB", m_files, stored, m_files - stored,
          slowest, largest);
}

void tst_hostile_pictures::addSkipsOrStoresEachPicture()
{
    if (qEnvironmentVariableIsSet("LUMIDEX_HOSTILE_CHILD"))
        return;
    const QString catalogue = MakeCatalogue(m_dir.filePath(QStringLiteral("add.mdb")));
    const Finished run = RunMeasured(QStringLiteral(LUMIDEX_CATALOGUE_TOOL), {QStringLiteral("add"), catalogue, m_corpus},
                                     m_dir.filePath(QStringLiteral("add.out")),
                                     30'000 + qint64(m_files) * MaxMillisecondsPerFile());
    QVERIFY2(!run.timedOut && run.normalExit, qPrintable(QStringLiteral("add stopped (signal %1)\n%2")
                                                             .arg(run.signal).arg(run.out.right(3000))));
    const QRegularExpressionMatch summary =
        QRegularExpression(QStringLiteral("Added (\\d+), rewritten (\\d+), skipped (\\d+)")).match(run.out);
    QVERIFY2(summary.hasMatch(), qPrintable(run.out.right(3000)));
    const int added = summary.captured(1).toInt();
    const int skipped = summary.captured(3).toInt();
    QCOMPARE(added + summary.captured(2).toInt() + skipped, m_files);
    QCOMPARE(run.exitCode, skipped == 0 ? 0 : added > 0 ? 3 : 1);
    const QStringList lines = run.out.split(QLatin1Char('\n'));
    QCOMPARE(int(lines.filter(QRegularExpression(QStringLiteral("^skipped "))).size()), skipped);
    QCOMPARE(int(lines.filter(QRegularExpression(QStringLiteral("^  skipped "))).size()), skipped);
    // Two pictures are decoded at once on this machine's cores at most: the bound is per file.
    const qint64 workers = std::clamp(QThread::idealThreadCount(), 1, 4);
    QVERIFY2(run.peakMegabytes <= kMaxMegabytesPerFile * workers, qPrintable(QString::number(run.peakMegabytes)));
    QVERIFY(IntegrityOk(catalogue));
    QCOMPARE(int(ReadRecords(catalogue).size()), added);
    qInfo("add: %d files, %d added, %d skipped in %lld ms, peak %lld MB", m_files, added, skipped, run.milliseconds,
          run.peakMegabytes);
}

QTEST_MAIN(tst_hostile_pictures)
#include "tst_hostile_pictures.moc"
