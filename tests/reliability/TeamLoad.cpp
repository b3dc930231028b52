// lumidex-team-load: a team at work on one server catalogue for a bounded time. Twelve clients
// at once, each starting its next run as soon as the last ends: 4 `add`s of picture folders
// that overlap (add i takes parts i and i+1), 6 windows (scenario drivers) browsing with Next,
// filtering by size and storing pictures of their own, and 2 windows deleting (records of the
// size class the others never store, as far as their filter holds) and compacting. At the end:
// no (name, size) record twice, every store reported done present unless a delete reported done
// removed it, every such delete's record gone, `check` passes, and no run went past its timeout. Prints the throughput (records
// stored per second) and the 50th and 99th percentile and the maximum time of Next, Store and
// Open across the windows, from the driver's timing lines; the exit status is 0 only when the
// end checks hold.
//
//   lumidex-team-load [--seconds S] --server URI DRIVER TOOL
#include "CatalogueConditions.h"
#include "CatalogueFixture.h"
#include "PictureFactory.h"
#include "ServerCatalogues.h"

#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace lumidex::test;

namespace {

constexpr int BaseRecords = 3000;
constexpr qint16 BaseSize = 120;  // only the deleting windows touch records of this size class
constexpr int Adds = 4;
constexpr int Browsers = 6;
constexpr int Deleters = 2;
constexpr int DeletesPerRun = 3;
constexpr int PicturesPerPart = 20;
// A run that takes longer is stuck: the busiest run, an add of two parts, takes a few seconds.
constexpr int RunTimeoutMs = 60'000;
constexpr auto BusyWords = "is in use by another";

void WriteText(const QString& path, const QString& text)
{
    if (!WriteBytes(path, text.toUtf8()))
        qFatal("cannot write %s", qPrintable(path));
}

QString Quoted(const QString& text)
{
    return u'"' + text + u'"';
}

QString Unquoted(const QString& line, const QString& key)
{
    const qsizetype at = line.indexOf(key + QStringLiteral("=\""));
    if (at < 0)
        return {};
    const qsizetype start = at + key.size() + 2;
    return line.mid(start, line.indexOf(u'"', start) - start);
}

// A browsing window's run: open, Next a few times, a size filter, Next again, a store of a
// picture of its own (made by the driver in its temporary folder: the name is what counts).
QString BrowserSteps(const QString& catalogue, const QString& picture)
{
    QString steps = QStringLiteral("timing on\nopen-catalogue %1\nmessages\n").arg(Quoted(catalogue));
    for (int i = 0; i < 4; ++i)
        steps += QStringLiteral("click cmdMoveNext\nmessages\n");
    steps += QStringLiteral("choose lstThumbnailSize %1\nclick cmdSizeFilter\nmessages\n").arg(BaseSize);
    for (int i = 0; i < 3; ++i)
        steps += QStringLiteral("click cmdMoveNext\nmessages\n");
    steps += QStringLiteral("make-picture %1 320 240\nanswer-open %1\nclick cmdSeletImage\nclick cmdStore\nmessages\nshow txtImageName\n")
                 .arg(Quoted(QStringLiteral("$TMP/") + picture));
    return steps;
}

// A deleting window's run: the base records (by their size class), a few deletes, each named
// before it, then a compaction. The second deleter takes them from the end.
QString DeleterSteps(const QString& catalogue, int deleter)
{
    QString steps = QStringLiteral("timing on\nopen-catalogue %1\nmessages\nchoose lstThumbnailSize %2\nclick cmdSizeFilter\nmessages\n")
                        .arg(Quoted(catalogue))
                        .arg(BaseSize);
    for (int i = 0; i < DeletesPerRun; ++i) {
        if (deleter == 1)
            steps += QStringLiteral("click cmdMoveLast\nmessages\n");
        steps += QStringLiteral("show txtImageName\nclick cmdDelete\nmessages\n");
    }
    steps += QStringLiteral("click cmdCompactDatabase\nmessages\n");
    return steps;
}

struct Figures {
    int runs = 0;
    int stuck = 0;
    int windowStores = 0;
    int addStored = 0;  // added and rewritten
    int deletes = 0;
    int busyMessages = 0;
    std::map<QString, int> otherMessages;
    std::map<QString, std::vector<double>> times;  // step -> milliseconds
    QSet<QString> stored;                          // file names reported stored
    QSet<QString> deleted;                         // image names reported deleted
    // Image names of deletes that gave a message: the message may be of the record shown after
    // the delete, gone meanwhile, and the delete done.
    QSet<QString> maybeDeleted;
    QStringList findings;
};

// One client: a program run again and again until the harness's time is up.
class Client : public QObject {
public:
    enum class Kind { Add, Browser, Deleter };

    Client(Kind kind, int number, QString program, QStringList baseArguments, QString catalogue, QString work, Figures& figures)
        : m_kind(kind), m_number(number), m_program(std::move(program)), m_arguments(std::move(baseArguments)),
          m_catalogue(std::move(catalogue)), m_work(std::move(work)), m_figures(figures)
    {
        m_timeout.setSingleShot(true);
        connect(&m_timeout, &QTimer::timeout, this, [this] {
            ++m_figures.stuck;
            m_figures.findings << QStringLiteral("%1 was stuck past %2 s").arg(Name()).arg(RunTimeoutMs / 1000);
            m_process->kill();
        });
    }

    void Run(const QDeadlineTimer& until)
    {
        m_until = until;
        Next();
    }

    bool Done() const { return !m_process; }

private:
    QString Name() const
    {
        const char* kinds[]{"add", "browsing window", "deleting window"};
        return QStringLiteral("%1 %2 (run %3)").arg(QLatin1StringView(kinds[int(m_kind)])).arg(m_number).arg(m_round);
    }

    void Next()
    {
        if (m_until.hasExpired()) {
            m_process.reset();
            return;
        }
        ++m_round;
        m_process = std::make_unique<QProcess>();
        QStringList arguments = m_arguments;
        if (m_kind != Kind::Add) {
            const QString script = QDir(m_work).filePath(QStringLiteral("%1%2.scn").arg(m_kind == Kind::Browser ? u'b' : u'd').arg(m_number));
            m_picture = QStringLiteral("w%1r%2.jpg").arg(m_number).arg(m_round);
            WriteText(script, m_kind == Kind::Browser ? BrowserSteps(m_catalogue, m_picture) : DeleterSteps(m_catalogue, m_number));
            arguments = {script};
        }
        connect(m_process.get(), &QProcess::finished, this, [this] {
            m_timeout.stop();
            Judge();
            // The next run starts from the event loop, not from inside this one's signal.
            QTimer::singleShot(0, this, [this] { Next(); });
        });
        m_process->start(m_program, arguments);
        m_timeout.start(RunTimeoutMs);
    }

    void Judge()
    {
        ++m_figures.runs;
        const QString output = QString::fromUtf8(m_process->readAllStandardOutput());
        const QString errors = QString::fromUtf8(m_process->readAllStandardError());
        const bool ended = m_process->exitStatus() == QProcess::NormalExit;
        if (m_kind == Kind::Add) {
            JudgeAdd(output, errors);
            return;
        }
        if (!ended || m_process->exitCode() != 0)
            m_figures.findings << QStringLiteral("%1 ended with %2: %3").arg(Name()).arg(m_process->exitCode()).arg(errors.right(300));
        Times(errors);
        JudgeWindow(output);
    }

    void JudgeAdd(const QString& output, const QString& errors)
    {
        static const QRegularExpression Summary(QStringLiteral("^Added (\\d+), rewritten (\\d+)"), QRegularExpression::MultilineOption);
        const QRegularExpressionMatch summary = Summary.match(output);
        if (summary.hasMatch()) {
            m_figures.addStored += summary.captured(1).toInt() + summary.captured(2).toInt();
            for (const QString& line : output.split(u'\n'))
                if (line.startsWith(QLatin1String("added ")))
                    m_figures.stored.insert(line.sliced(6).section(u'/', -1));
        } else if (errors.contains(QLatin1String(BusyWords))) {
            ++m_figures.busyMessages;
        } else {
            m_figures.findings << QStringLiteral("%1 failed: %2").arg(Name(), (output + errors).trimmed().right(300));
        }
    }

    void Times(const QString& errors)
    {
        // timing T end STEP [NAME] MS
        for (const QString& line : errors.split(u'\n')) {
            const QStringList words = line.split(u' ');
            if (words.size() < 5 || words[0] != u"timing" || words[2] != u"end")
                continue;
            const QString step = words.mid(3, words.size() - 4).join(u' ');
            static const std::map<QString, QString> Named{{QStringLiteral("open-catalogue"), QStringLiteral("Open")},
                                                          {QStringLiteral("click cmdMoveNext"), QStringLiteral("Next")},
                                                          {QStringLiteral("click cmdStore"), QStringLiteral("Store")}};
            if (const auto found = Named.find(step); found != Named.end())
                m_figures.times[found->second].push_back(words.last().toDouble());
        }
    }

    // After each command its messages; a store or a delete counts as done when it said nothing
    // (and a store shows its picture).
    void JudgeWindow(const QString& output)
    {
        QString shown;
        const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1String("txtImageName ")))
                shown = Unquoted(line, QStringLiteral("text"));
            if (line.startsWith(QLatin1String("message "))) {
                if (line.contains(QLatin1String(BusyWords)))
                    ++m_figures.busyMessages;
                else
                    ++m_figures.otherMessages[Unquoted(line, QStringLiteral("text")).left(120)];
            }
        }
        // The delete lines come in order: "txtImageName", then "messages none" or a message.
        if (m_kind == Kind::Deleter) {
            const QStringList names = lines.filter(QRegularExpression(QStringLiteral("^txtImageName |^messages none$|^message ")));
            for (qsizetype i = 0; i + 1 < names.size(); ++i) {
                if (!names[i].startsWith(QLatin1String("txtImageName ")))
                    continue;
                if (names[i + 1] == u"messages none") {
                    m_figures.deleted.insert(Unquoted(names[i], QStringLiteral("text")));
                    ++m_figures.deletes;
                } else {
                    m_figures.maybeDeleted.insert(Unquoted(names[i], QStringLiteral("text")));
                }
            }
        } else if (lines.size() >= 2 && lines.constLast().startsWith(QLatin1String("txtImageName "))
                   && lines.at(lines.size() - 2) == u"messages none" && shown.endsWith(u'/' + m_picture)) {
            m_figures.stored.insert(m_picture);
            ++m_figures.windowStores;
        }
    }

    Kind m_kind;
    int m_number;
    QString m_program;
    QStringList m_arguments;
    QString m_catalogue;
    QString m_work;
    Figures& m_figures;
    std::unique_ptr<QProcess> m_process;
    QTimer m_timeout;
    QDeadlineTimer m_until;
    QString m_picture;
    int m_round = 0;
};

double Percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// The end checks on what the catalogue holds.
void CheckCatalogue(const QString& catalogue, const QString& tool, const QStringList& base, Figures& figures)
{
    const std::vector<FixtureRecord> records = ReadRecords(catalogue);
    std::map<std::pair<QString, qint16>, int> keys;
    QSet<QString> names;
    QSet<QString> fileNames;
    for (const FixtureRecord& record : records) {
        if (++keys[{record.imageName, record.thumbnailSize}] == 2)
            figures.findings << QStringLiteral("%1 at size %2 is there twice").arg(record.imageName).arg(record.thumbnailSize);
        names.insert(record.imageName);
        fileNames.insert(record.imageName.section(u'/', -1));
    }
    // A window whose delete met a record deleted meanwhile reopens the catalogue without its
    // filter, as after any failure, so a later delete there may take a stored record: a store
    // is to be there unless a delete removed it (reported done, or followed by a message).
    QSet<QString> deletedFiles;
    for (const QString& deleted : figures.deleted + figures.maybeDeleted)
        deletedFiles.insert(deleted.section(u'/', -1));
    for (const QString& stored : std::as_const(figures.stored))
        if (!fileNames.contains(stored) && !deletedFiles.contains(stored))
            figures.findings << QStringLiteral("%1 was reported stored and is not there").arg(stored);
    // A picture that an add or a window stores again after a window deleted its record is there
    // rightly: only a name that nobody stored is to be gone.
    for (const QString& deleted : std::as_const(figures.deleted))
        if (names.contains(deleted) && !figures.stored.contains(deleted.section(u'/', -1)))
            figures.findings << QStringLiteral("%1 was reported deleted and is there").arg(deleted);
    qsizetype baseLeft = 0;
    qsizetype baseDeleted = 0;
    for (const QString& name : base) {
        baseLeft += names.contains(name) ? 1 : 0;
        baseDeleted += figures.deleted.contains(name) ? 1 : 0;
    }
    // A delete that gave a message may have deleted its record all the same.
    if (baseLeft > base.size() - baseDeleted)
        figures.findings << QStringLiteral("%1 base records left after %2 reported deletes of them").arg(baseLeft).arg(baseDeleted);
    QProcess check;
    check.start(tool, {QStringLiteral("check"), catalogue});
    if (!check.waitForFinished(120'000) || check.exitCode() != 0)
        figures.findings << QStringLiteral("check: ") + QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError()).trimmed();
}

} // namespace

int main(int argc, char** argv)
{
    SetHarnessEnvironment();
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption serverOption(QStringLiteral("server"), QStringLiteral("a server database for the catalogue"),
                                          QStringLiteral("URI"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("how long the team works"), QStringLiteral("S"),
                                           QStringLiteral("120"));
    parser.addOptions({serverOption, secondsOption});
    parser.process(app);
    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() != 2 || !parser.isSet(serverOption)) {
        std::fprintf(stderr, "usage: lumidex-team-load [--seconds S] --server URI DRIVER TOOL\n");
        return 2;
    }
    const int seconds = parser.value(secondsOption).toInt();
    QTemporaryDir work;
    ServerCatalogues server(parser.value(serverOption));
    const QString catalogue = server.Fresh(QStringLiteral("team_load"), NumberedRecords(BaseRecords, {BaseSize}));
    const QStringList base = ImageNames(ReadRecords(catalogue));
    QStringList parts;
    for (int part = 0; part < Adds; ++part) {
        parts << work.filePath(QStringLiteral("part%1").arg(part));
        QDir().mkpath(parts.back());
        for (int i = 0; i < PicturesPerPart; ++i)
            WritePicture(QDir(parts.back()).filePath(QStringLiteral("a%1-%2.jpg").arg(part).arg(i)), {320, 240});
    }

    Figures figures;
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < Adds; ++i)
        clients.push_back(std::make_unique<Client>(Client::Kind::Add, i, arguments[1],
                                                   QStringList{QStringLiteral("add"), catalogue, parts[i], parts[(i + 1) % Adds]},
                                                   catalogue, work.path(), figures));
    for (int i = 0; i < Browsers; ++i)
        clients.push_back(std::make_unique<Client>(Client::Kind::Browser, i, arguments[0], QStringList{}, catalogue, work.path(), figures));
    for (int i = 0; i < Deleters; ++i)
        clients.push_back(std::make_unique<Client>(Client::Kind::Deleter, i, arguments[0], QStringList{}, catalogue, work.path(), figures));

    QElapsedTimer clock;
    clock.start();
    const QDeadlineTimer until{std::chrono::seconds(seconds)};
    for (const auto& client : clients)
        client->Run(until);
    while (!std::all_of(clients.begin(), clients.end(), [](const auto& client) { return client->Done(); }))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double elapsed = static_cast<double>(clock.elapsed()) / 1000.0;
    CheckCatalogue(catalogue, arguments[1], base, figures);

    const int stored = figures.windowStores + figures.addStored;
    std::printf("team-load: %d clients for %.1f s, %d runs; stored %d (windows %d, adds %d) = %.1f records/s; deleted %d; "
                "busy messages %d; stuck %d; findings %lld\n",
                static_cast<int>(clients.size()), elapsed, figures.runs, stored, figures.windowStores, figures.addStored,
                stored / elapsed, figures.deletes, figures.busyMessages, figures.stuck, static_cast<long long>(figures.findings.size()));
    for (const char* step : {"Next", "Store", "Open"}) {
        const std::vector<double>& times = figures.times[QLatin1StringView(step)];
        std::printf("  %-5s n=%-6zu p50 %8.1f ms  p99 %8.1f ms  max %8.1f ms\n", step, times.size(), Percentile(times, 0.5),
                    Percentile(times, 0.99), times.empty() ? 0.0 : *std::max_element(times.begin(), times.end()));
    }
    for (const auto& [text, times] : figures.otherMessages)
        std::printf("  other message x%d: %s\n", times, qPrintable(text));
    for (const QString& finding : figures.findings)
        std::printf("  %s\n", qPrintable(finding));
    return figures.findings.isEmpty() ? 0 : 1;
}
