// lumidex-together: two windows (two scenario drivers, two processes) and the companion's add
// working on one catalogue at the same time, round after round: each window stores a picture,
// deletes its first record and compacts, in different orders, while add stores three more.
// After every round the catalogue must pass the integrity check and hold every record reported
// stored, and each command must have shown at most one message, the busy one when any. Prints
// the figures; the exit status is 0 only when no round went wrong. With --server the catalogue
// is a schema of that server database (made and dropped here) instead of a file.
//
//   lumidex-together [--server URI] DRIVER TOOL [ROUNDS]
#include "CatalogueConditions.h"
#include "CatalogueFixture.h"
#include "PictureFactory.h"
#include "ServerCatalogues.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>

using namespace lumidex::test;

namespace {

// Where the first record to delete comes from: enough that no window ever deletes a record
// stored during the run.
constexpr int SpareRecords = 20;
constexpr int AddedPerRound = 3;
// The message of a busy catalogue (a file's other program, a server's other user): the one
// message a person may see here.
constexpr auto BusyWords = "is in use by another";

QString Quoted(const QString& text)
{
    return u'"' + text + u'"';
}

void WriteText(const QString& path, const QString& text)
{
    if (!WriteBytes(path, text.toUtf8()))
        qFatal("cannot write %s", qPrintable(path));
}

// After the opening and each command: its messages and the record shown, so that what a store
// shows can be judged and a round gone wrong followed.
constexpr auto AfterEachCommand = "messages\nshow txtImageName\nshow state\nquit-state\n";

// The window's steps: the opening, then its three commands in the order given.
QString WindowSteps(const QString& catalogue, const QString& picture, const QStringList& order)
{
    QString steps = QStringLiteral("open-catalogue %1\n").arg(Quoted(catalogue)) + QLatin1String(AfterEachCommand);
    for (const QString& command : order) {
        if (command == QLatin1String("store"))
            steps += QStringLiteral("answer-open %1\nclick cmdSeletImage\nclick cmdStore\n").arg(Quoted(picture));
        else if (command == QLatin1String("delete"))
            steps += QStringLiteral("click cmdDelete\n");
        else
            steps += QStringLiteral("click cmdCompactDatabase\n");
        steps += QLatin1String(AfterEachCommand);
    }
    return steps;
}

// What the window printed after the opening or a command: its message lines and the line of the
// image name then shown.
struct Outcome {
    QStringList messages;
    QString shownName;
};

// The outcome of the opening and of each command, in order; "quit-state" ends each with its
// "running" line.
std::vector<Outcome> OutcomePerStep(const QString& output)
{
    std::vector<Outcome> steps;
    Outcome current;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        if (line == QLatin1String("running"))
            steps.push_back(std::exchange(current, {}));
        else if (line.startsWith(QLatin1String("message caption=")))
            current.messages.append(line);
        else if (line.startsWith(QLatin1String("txtImageName ")))
            current.shownName = line;
    }
    return steps;
}

struct Figures {
    int rounds = 0;
    int storesReported = 0;
    int addsReported = 0;
    int busyMessages = 0;
    int busyAdds = 0;
    std::map<QString, int> otherMessages;
    QStringList findings;
};

class Round {
public:
    Round(const QString& folder, const QString& catalogue, int number) : m_number(number)
    {
        const QString pictures = QDir(folder).filePath(QStringLiteral("round%1").arg(number));
        QDir().mkpath(pictures);
        for (int i = 1; i <= AddedPerRound; ++i)
            WritePicture(QDir(pictures).filePath(QStringLiteral("c%1-%2.jpg").arg(number).arg(i)), {320, 240});
        // Delete before Store: Store shows the stored record, which a Delete after it would take.
        const QStringList orders[]{{QStringLiteral("delete"), QStringLiteral("store"), QStringLiteral("compact")},
                                   {QStringLiteral("compact"), QStringLiteral("delete"), QStringLiteral("store")}};
        for (int w = 0; w < 2; ++w) {
            const QString picture = QDir(folder).filePath(QStringLiteral("%1%2.jpg").arg(QChar(u'a' + w)).arg(number));
            WritePicture(picture, {320, 240});
            const QString script = QDir(folder).filePath(QStringLiteral("window%1.scn").arg(w));
            WriteText(script, WindowSteps(catalogue, picture, orders[(w + number) % 2]));
            m_scripts[w] = script;
            m_orders[w] = orders[(w + number) % 2];
        }
        m_addArguments = {QStringLiteral("add"), catalogue, pictures};
    }

    void Start(const QString& driver, const QString& tool)
    {
        for (int w = 0; w < 2; ++w)
            m_windows[w].start(driver, {m_scripts[w]});
        m_add.start(tool, m_addArguments);
    }

    void Wait()
    {
        for (QProcess* process : {&m_windows[0], &m_windows[1], &m_add})
            if (!process->waitForFinished(120000))
                process->kill();
    }

    // Judges what each program said, and returns the names the catalogue must now hold.
    QStringList Judge(Figures& figures)
    {
        QStringList mustHold;
        for (int w = 0; w < 2; ++w) {
            const QString output = QString::fromUtf8(m_windows[w].readAllStandardOutput());
            m_said += QStringLiteral("window %1 (%2):\n%3").arg(w).arg(m_orders[w].join(u',')).arg(output);
            if (m_windows[w].exitStatus() != QProcess::NormalExit || m_windows[w].exitCode() != 0)
                figures.findings.append(QStringLiteral("round %1: window %2 ended with %3 %4, saying:\n%5")
                                            .arg(m_number)
                                            .arg(w)
                                            .arg(m_windows[w].exitStatus() == QProcess::NormalExit ? "status" : "a crash, signal")
                                            .arg(m_windows[w].exitCode())
                                            .arg(QString::fromUtf8(m_windows[w].readAllStandardError())));
            const std::vector<Outcome> steps = OutcomePerStep(output);
            JudgeMessages(steps, w, figures);
            if (StoreReported(steps, w, QStringLiteral("%1%2.jpg").arg(QChar(u'a' + w)).arg(m_number))) {
                ++figures.storesReported;
                mustHold.append(QStringLiteral("%1%2.jpg").arg(QChar(u'a' + w)).arg(m_number));
            }
        }
        if (m_add.exitStatus() == QProcess::NormalExit && m_add.exitCode() == 0) {
            m_said += QStringLiteral("add:\n%1").arg(QString::fromUtf8(m_add.readAllStandardOutput()));
            ++figures.addsReported;
            for (int i = 1; i <= AddedPerRound; ++i)
                mustHold.append(QStringLiteral("c%1-%2.jpg").arg(m_number).arg(i));
        } else {
            // A busy catalogue is the one reason add may give up here; anything else is reported
            // with all it said, since the cause is rarely in its last words alone.
            const QString said = QString::fromUtf8(m_add.readAllStandardOutput() + m_add.readAllStandardError()).trimmed();
            m_said += QStringLiteral("add:\n%1\n").arg(said);
            if (m_add.exitStatus() == QProcess::NormalExit && said.contains(QLatin1String(BusyWords)))
                ++figures.busyAdds;
            else
                figures.findings.append(QStringLiteral("round %1: add ended with %2 %3, saying:\n%4")
                                            .arg(m_number)
                                            .arg(m_add.exitStatus() == QProcess::NormalExit ? "status" : "a crash, signal")
                                            .arg(m_add.exitCode())
                                            .arg(said));
        }
        return mustHold;
    }

    // Everything the round's programs printed.
    const QString& Said() const { return m_said; }

private:
    void JudgeMessages(const std::vector<Outcome>& steps, int window, Figures& figures) const
    {
        for (const Outcome& step : steps) {
            const QStringList& boxes = step.messages;
            if (boxes.size() > 1)
                figures.findings.append(QStringLiteral("round %1: window %2 showed %3 messages for one command: %4")
                                            .arg(m_number).arg(window).arg(boxes.size()).arg(boxes.join(u' ')));
            for (const QString& line : boxes) {
                if (line.contains(QLatin1String(BusyWords)))
                    ++figures.busyMessages;
                else
                    ++figures.otherMessages[line.section(QStringLiteral("text="), 1)];
            }
        }
    }

    // The store is reported done when the window said nothing and showed the stored picture; a
    // window that had lost its catalogue earlier offers no Store, and a click on it does nothing.
    bool StoreReported(const std::vector<Outcome>& steps, int window, const QString& picture) const
    {
        const qsizetype at = m_orders[window].indexOf(QStringLiteral("store")) + 1;
        if (qsizetype(steps.size()) <= at)
            return false;
        const Outcome& store = steps.at(size_t(at));
        return store.messages.isEmpty() && store.shownName.contains(u'/' + picture + u'"');
    }

    int m_number;
    QProcess m_windows[2];
    QString m_scripts[2];
    QStringList m_orders[2];
    QProcess m_add;
    QStringList m_addArguments;
    QString m_said;
};

QStringList StoredNames(const QString& path)
{
    QStringList names;
    for (const QString& name : ImageNames(ReadRecords(path)))
        names.append(name.section(u'/', -1));
    return names;
}

} // namespace

int main(int argc, char** argv)
{
    SetHarnessEnvironment();
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption serverOption(QStringLiteral("server"), QStringLiteral("a server database for the catalogue"),
                                          QStringLiteral("URI"));
    parser.addOption(serverOption);
    parser.process(app);
    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: lumidex-together [--server URI] DRIVER TOOL [ROUNDS]\n");
        return 2;
    }
    const int rounds = arguments.value(2, QStringLiteral("200")).toInt();
    QTemporaryDir work;
    std::optional<ServerCatalogues> server;
    if (parser.isSet(serverOption))
        server.emplace(parser.value(serverOption));
    const std::vector<FixtureRecord> records = NumberedRecords(2 * rounds + SpareRecords);
    const QString catalogue = server ? server->Fresh(QStringLiteral("together"), records)
                                     : MakeCatalogue(work.filePath(QStringLiteral("cat.mdb")), records);
    Figures figures;
    QStringList mustHold;
    for (int number = 0; number < rounds; ++number) {
        const QString folder = work.filePath(QStringLiteral("r%1").arg(number));
        auto round = std::make_unique<Round>(folder, catalogue, number);
        round->Start(arguments[0], arguments[1]);
        round->Wait();
        const qsizetype findingsBefore = figures.findings.size();
        mustHold += round->Judge(figures);
        ++figures.rounds;
        if (!IntegrityOk(catalogue)) {
            figures.findings.append(QStringLiteral("round %1: the integrity check failed").arg(number));
            break;
        }
        const QStringList held = StoredNames(catalogue);
        for (const QString& name : mustHold)
            if (held.count(name) != 1)
                figures.findings.append(QStringLiteral("round %1: %2 held %3 times").arg(number).arg(name).arg(held.count(name)));
        // The first round that went wrong is told in full: what each program did and printed.
        if (findingsBefore == 0 && !figures.findings.isEmpty())
            figures.findings.append(QStringLiteral("round %1 in full:\n%2catalogue after it, first and last names: %3 ... %4")
                                        .arg(number)
                                        .arg(round->Said(), held.mid(0, 3).join(u','), held.mid(held.size() - 8).join(u',')));
        QDir(folder).removeRecursively();
    }
    std::printf("together (%s): rounds %d, stores reported %d of %d, adds reported %d of %d, busy messages %d, "
                "busy adds %d, findings %lld\n",
                server ? "server" : "file", figures.rounds, figures.storesReported, 2 * figures.rounds, figures.addsReported, figures.rounds,
                figures.busyMessages, figures.busyAdds, static_cast<long long>(figures.findings.size()));
    for (const auto& [text, times] : figures.otherMessages)
        std::printf("  other message x%d: %s\n", times, qPrintable(text));
    for (const QString& finding : figures.findings)
        std::printf("  %s\n", qPrintable(finding));
    return figures.findings.isEmpty() ? 0 : 1;
}
