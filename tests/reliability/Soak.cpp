// lumidex-soak: kills the program with SIGKILL at random moments while it stores, deletes,
// deletes all, compacts (the real window, through the scenario driver) and while the companion
// adds pictures, until it has killed each N times, and checks the catalogue after every run: it
// opens, passes SQLite's integrity check, holds every record reported stored and every record not
// reported deleted, Delete All took all or nothing, and no stray file is left beside it (after a
// compaction run after it). Prints one line of figures per kind; the exit status is 0 only when
// no kill did harm. With --server the catalogues are schemas of that server database (made and
// dropped by the soak) instead of files.
//
//   lumidex-soak [--kinds store,delete,delete-all,compact,add] [--jobs J] [--seed S] [--server URI]
//                DRIVER TOOL [N]
#include "CatalogueConditions.h"
#include "PictureFactory.h"
#include "ServerCatalogues.h"

#include "DBEngine.h"
#include "EngineError.h"
#include "RecordSource.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace lumidex;
using namespace lumidex::test;

namespace {

constexpr int RecordCount = 300;
constexpr int Stores = 4;
constexpr int Deletes = 8;
constexpr int AddedPictures = 24;

enum class Kind { Store, Delete, DeleteAll, Compact, Add };

struct KindInfo {
    Kind kind;
    const char* name;
};
constexpr KindInfo Kinds[]{{Kind::Store, "store"},
                           {Kind::Delete, "delete"},
                           {Kind::DeleteAll, "delete-all"},
                           {Kind::Compact, "compact"},
                           {Kind::Add, "add"}};

struct Setup {
    QString driver;
    QString tool;
    QString base;      // the catalogue every run starts from
    QString pictures;  // the pictures Store and add take
    QStringList names; // the base catalogue's image names
    // On a server: where the catalogues go, and the base catalogue's records to fill each with.
    std::shared_ptr<ServerCatalogues> server;
    std::vector<FixtureRecord> records;
};

void WriteText(const QString& path, const QString& text)
{
    if (!WriteBytes(path, text.toUtf8()))
        qFatal("cannot write %s", qPrintable(path));
}

QString Quoted(const QString& text)
{
    return u'"' + text + u'"';
}

// The steps of the window for a kind; each "messages" after the first reports one command.
QString Steps(Kind kind, const QString& catalogue, const Setup& setup)
{
    QString steps = QStringLiteral("open-catalogue %1\nmessages\n").arg(Quoted(catalogue));
    switch (kind) {
    case Kind::Store:
        for (int i = 0; i < Stores; ++i)
            steps += QStringLiteral("answer-open %1\nclick cmdSeletImage\nclick cmdStore\nmessages\n")
                         .arg(Quoted(QDir(setup.pictures).filePath(QStringLiteral("p%1.jpg").arg(i))));
        break;
    case Kind::Delete:
        for (int i = 0; i < Deletes; ++i)
            steps += QStringLiteral("click cmdDelete\nmessages\n");
        break;
    case Kind::DeleteAll:
        steps += QStringLiteral("click cmdDeleteAll\nmessages\n");
        break;
    case Kind::Compact:
        steps += QStringLiteral("click cmdCompactDatabase\nmessages\n");
        break;
    case Kind::Add:
        break;
    }
    return steps;
}

// One run of the program on its own copy of the catalogue, killed `killAfter` ms after it
// started work (never, when negative): for the window, after it says the catalogue is open.
class Run {
public:
    Run(Kind kind, const QString& folder, const Setup& setup, int killAfter)
        : m_kind(kind), m_folder(folder), m_catalogue(QDir(folder).filePath(QStringLiteral("cat.mdb")))
    {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        if (setup.server)
            m_catalogue = setup.server->Fresh(QStringLiteral("soak_") + QDir(folder).dirName(), setup.records);
        else if (!QFile::copy(setup.base, m_catalogue))
            qFatal("cannot copy the catalogue");
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this, killAfter] {
            m_output += QString::fromUtf8(m_process.readAllStandardOutput());
            if (!m_started.isValid())
                Started(killAfter);
        });
        QObject::connect(&m_process, &QProcess::finished, [this] {
            m_output += QString::fromUtf8(m_process.readAllStandardOutput());
            m_duration = m_started.isValid() ? m_started.elapsed() : -1;
        });
        m_process.setProcessEnvironment(KillableEnvironment(folder));
        if (kind == Kind::Add) {
            QObject::connect(&m_process, &QProcess::started, [this, killAfter] { Started(killAfter); });
            m_program = setup.tool;
            m_arguments = {QStringLiteral("add"), m_catalogue, setup.pictures};
            return;
        }
        const QString script = QDir(folder).filePath(QStringLiteral("steps.scn"));
        WriteText(script, Steps(kind, m_catalogue, setup));
        m_program = setup.driver;
        m_arguments = {script};
    }

    // Started apart from the making of the catalogue, once every run of a batch has its own: made
    // on a server that takes a while, and a run started before it would have run on unwatched,
    // its start and its kill timer waiting for the events of the runs made after it.
    void Start() { m_process.start(m_program, m_arguments); }

    bool Finished() const { return m_process.state() == QProcess::NotRunning; }
    bool Killed() const { return m_process.exitStatus() == QProcess::CrashExit; }
    qint64 Duration() const { return m_duration; }
    const QString& Catalogue() const { return m_catalogue; }
    const QString& Folder() const { return m_folder; }
    Kind WhatKind() const { return m_kind; }
    // How many commands the window reported done (no message box) before it ended.
    int Reported() const
    {
        const QStringList lines = m_output.split(u'\n', Qt::SkipEmptyParts);
        return static_cast<int>(std::count(lines.begin(), lines.end(), QStringLiteral("messages none"))) - 1;
    }

private:
    void Started(int killAfter)
    {
        m_started.start();
        if (killAfter >= 0)
            QTimer::singleShot(killAfter, &m_process, [this] { m_process.kill(); });
    }

    Kind m_kind;
    QString m_folder;
    QString m_catalogue;
    QProcess m_process;
    QString m_program;
    QStringList m_arguments;
    QElapsedTimer m_started;
    qint64 m_duration = -1;
    QString m_output;
};

// The last part of each image name, in ID order.
QStringList StoredNames(const QString& path)
{
    QStringList names;
    for (const QString& name : ImageNames(ReadRecords(path)))
        names.append(name.section(u'/', -1));
    return names;
}

// Whether the records left after a run are what it may leave; empty when they are.
QString CheckRecords(const Run& run, const Setup& setup, const QStringList& left)
{
    const QStringList& base = setup.names;
    const int reported = run.Reported();
    switch (run.WhatKind()) {
    case Kind::Store: {
        // Every reported store is there; at most the one in flight beyond them.
        const QStringList added = left.mid(base.size());
        const bool ok = left.mid(0, base.size()) == base && added.size() >= reported && added.size() <= reported + 1;
        for (int i = 0; ok && i < added.size(); ++i)
            if (added[i] != QStringLiteral("p%1.jpg").arg(i))
                return QStringLiteral("stored out of order: ") + added.join(u',');
        return ok ? QString() : QStringLiteral("%1 reported stored, %2 there").arg(reported).arg(added.size());
    }
    case Kind::Delete:
        if (left == base.mid(reported) || left == base.mid(reported + 1))
            return {};
        return QStringLiteral("%1 reported deleted, %2 records left").arg(reported).arg(left.size());
    case Kind::DeleteAll:
        if (left.isEmpty() || left == base)
            return reported == 1 && !left.isEmpty() ? QStringLiteral("reported done, nothing deleted") : QString();
        return QStringLiteral("%1 of %2 records left").arg(left.size()).arg(base.size());
    case Kind::Compact:
        return left == base ? QString() : QStringLiteral("%1 records left of %2").arg(left.size()).arg(base.size());
    case Kind::Add: {
        if (left.mid(0, base.size()) != base)
            return QStringLiteral("records the add did not touch are gone");
        QStringList added = left.mid(base.size());
        added.removeDuplicates();
        if (added.size() != left.size() - base.size())
            return QStringLiteral("a picture was added twice");
        if (!run.Killed() && added.size() != AddedPictures)
            return QStringLiteral("add ran to its end and added %1").arg(added.size());
        return {};
    }
    }
    return {};
}

// Files in the run's folder that are neither the catalogue nor the run's own steps.
QStringList StrayFiles(const QString& folder)
{
    QStringList stray = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    stray.removeAll(QStringLiteral("cat.mdb"));
    stray.removeAll(QStringLiteral("steps.scn"));
    stray.removeAll(QStringLiteral("after.scn"));
    return stray;
}

// A compaction run to its end after the kill, in a window of its own: it must succeed, keep every
// record and leave nothing beside the catalogue.
QString CompactAfter(const Run& run, const Setup& setup, int& staleJournals)
{
    const QStringList before = StoredNames(run.Catalogue());
    const QString script = QDir(run.Folder()).filePath(QStringLiteral("after.scn"));
    WriteText(script, Steps(Kind::Compact, run.Catalogue(), setup));
    QProcess process;
    process.start(setup.driver, {script});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("the compaction after the kill did not end");
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    if (output.count(QStringLiteral("messages none")) != 2)
        return QStringLiteral("the compaction after the kill failed: ") + output.simplified();
    QStringList stray = StrayFiles(run.Folder());
    // A journal the opening before did not roll back is one SQLite found not hot (the kill came
    // before it was complete); SQLite leaves it for the next write to the file itself to reuse and
    // remove. Counted apart, not as harm.
    if (stray == QStringList{QStringLiteral("cat.mdb-journal")}) {
        ++staleJournals;
        stray.clear();
    }
    if (!stray.isEmpty())
        return QStringLiteral("the compaction after the kill left ") + stray.join(u',');
    if (StoredNames(run.Catalogue()) != before)
        return QStringLiteral("the compaction after the kill changed the records");
    return {};
}

struct Tally {
    int runs = 0;
    int killed = 0;
    int damaged = 0;
    int lost = 0;
    int stray = 0;
    int staleJournals = 0;
    qint64 duration = 0; // of a run nothing kills; kills fall in its first 110%
    QStringList findings;
};

void Judge(const Run& run, const Setup& setup, Tally& tally)
{
    ++tally.runs;
    tally.killed += run.Killed() ? 1 : 0;
    auto note = [&](int& counter, const QString& what) {
        ++counter;
        tally.findings.append(run.Folder() + QStringLiteral(": ") + what);
    };
    try {
        DBEngine().OpenDatabase(run.Catalogue()).OpenRecordset(RecordSourceQuery(std::nullopt, std::nullopt)).Close();
    } catch (const Error& error) {
        note(tally.damaged, QStringLiteral("does not open: ") + error.Description());
        return;
    }
    if (!IntegrityOk(run.Catalogue())) {
        note(tally.damaged, QStringLiteral("fails the integrity check"));
        return;
    }
    if (const QString wrong = CheckRecords(run, setup, StoredNames(run.Catalogue())); !wrong.isEmpty())
        note(tally.lost, wrong);
    // A journal that is no longer hot may stay until the next write; a compaction must tidy all.
    if (const QString wrong = CompactAfter(run, setup, tally.staleJournals); !wrong.isEmpty())
        note(tally.stray, wrong);
}

using Runs = std::vector<std::unique_ptr<Run>>;

void AwaitAll(const Runs& runs)
{
    for (const auto& run : runs)
        run->Start();
    while (!std::all_of(runs.begin(), runs.end(), [](const auto& run) { return run->Finished(); }))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// How long a run takes from the start of its work to its end, when nothing kills it: the median
// of a few rounds run side by side as the soak runs them. One lone run can be far off the runs
// that follow it, and a window too long lets most runs end before their kill.
qint64 MeasureDuration(Kind kind, int jobs, const QString& work, const Setup& setup)
{
    constexpr int Rounds = 2;
    std::vector<qint64> durations;
    for (int round = 0; round < Rounds; ++round) {
        Runs runs;
        for (int i = 0; i < jobs; ++i)
            runs.push_back(std::make_unique<Run>(kind, QDir(work).filePath(QStringLiteral("measure%1").arg(i)), setup, -1));
        AwaitAll(runs);
        for (const auto& run : runs)
            durations.push_back(run->Duration());
    }
    std::nth_element(durations.begin(), durations.begin() + durations.size() / 2, durations.end());
    return std::max<qint64>(durations[durations.size() / 2], 1);
}

Tally Soak(Kind kind, int count, int jobs, QRandomGenerator& random, const QString& work, const Setup& setup)
{
    const qint64 duration = MeasureDuration(kind, jobs, work, setup);
    Tally tally;
    tally.duration = duration;
    // Runs until `count` of them were killed: a run can end before its kill falls, and is judged
    // all the same. The cap keeps a kind whose runs mostly end first from going on forever.
    const int maxRuns = 3 * count;
    while (tally.killed < count && tally.runs < maxRuns) {
        const int batch = std::min({jobs, count - tally.killed, maxRuns - tally.runs});
        Runs runs;
        for (int i = 0; i < batch; ++i)
            runs.push_back(std::make_unique<Run>(kind, QDir(work).filePath(QStringLiteral("slot%1").arg(i)), setup,
                                                 static_cast<int>(random.bounded(duration + duration / 10 + 1))));
        AwaitAll(runs);
        for (const auto& run : runs)
            Judge(*run, setup, tally);
    }
    return tally;
}

Setup MakeSetup(const QString& work, const QString& driver, const QString& tool, const QString& server)
{
    Setup setup{driver, tool, QDir(work).filePath(QStringLiteral("base.mdb")), QDir(work).filePath(QStringLiteral("pictures")),
                {}, {}, {}};
    if (server.isEmpty()) {
        MakeCatalogue(setup.base, NumberedRecords(RecordCount, {100, 120}));
    } else {
        setup.server = std::make_shared<ServerCatalogues>(server);
        setup.base = setup.server->Fresh(QStringLiteral("soak_base"), NumberedRecords(RecordCount, {100, 120}));
        setup.records = ReadRecords(setup.base);
    }
    QDir().mkpath(setup.pictures);
    setup.names = StoredNames(setup.base);
    for (int i = 0; i < AddedPictures; ++i)
        WritePicture(QDir(setup.pictures).filePath(QStringLiteral("p%1.jpg").arg(i)), {800, 600});
    return setup;
}

} // namespace

int main(int argc, char** argv)
{
    SetHarnessEnvironment();
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption kindsOption(QStringLiteral("kinds"), QStringLiteral("kinds to soak"), QStringLiteral("LIST"),
                                         QStringLiteral("store,delete,delete-all,compact,add"));
    const QCommandLineOption jobsOption(QStringLiteral("jobs"), QStringLiteral("runs side by side"), QStringLiteral("J"),
                                        QStringLiteral("4"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("random seed"), QStringLiteral("S"));
    const QCommandLineOption serverOption(QStringLiteral("server"), QStringLiteral("a server database for the catalogues"),
                                          QStringLiteral("URI"));
    parser.addOptions({kindsOption, jobsOption, seedOption, serverOption});
    parser.process(app);
    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: lumidex-soak [--kinds LIST] [--jobs J] [--seed S] [--server URI] DRIVER TOOL [N]\n");
        return 2;
    }
    const int count = arguments.value(2, QStringLiteral("1000")).toInt();
    const quint32 seed = parser.isSet(seedOption) ? parser.value(seedOption).toUInt() : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    QTemporaryDir work;
    const Setup setup = MakeSetup(work.path(), arguments[0], arguments[1], parser.value(serverOption));
    bool harmed = false;
    for (const KindInfo& info : Kinds) {
        if (!parser.value(kindsOption).split(u',').contains(QLatin1String(info.name)))
            continue;
        const Tally tally = Soak(info.kind, count, parser.value(jobsOption).toInt(), random, work.path(), setup);
        std::printf("%-10s runs %d, killed %d, damaged %d, lost %d, stray %d, stale journals %d (%s, a run %lld ms, seed %u)\n",
                    info.name, tally.runs, tally.killed, tally.damaged, tally.lost, tally.stray, tally.staleJournals,
                    setup.server ? "server" : "files", static_cast<long long>(tally.duration), seed);
        for (const QString& finding : tally.findings.mid(0, 5))
            std::printf("  %s\n", qPrintable(finding));
        std::fflush(stdout);
        harmed = harmed || !tally.findings.isEmpty();
    }
    return harmed ? 1 : 0;
}
