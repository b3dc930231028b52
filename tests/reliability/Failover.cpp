// lumidex-failover: a failover under a program already at work. For each moment, a server of its
// own with a synchronous standby; the window (through the scenario driver) or the companion
// works on a multi-host address holding a password; the primary is killed (pg_ctl stop -m
// immediate) at that moment of a Store, Delete, Delete All, Compact, `add` or `copy`, and the
// standby promoted. Then: the command in flight got one message, the next command reconnected
// to the new primary by itself and worked, every record reported stored is on the new primary
// once, every one reported deleted is gone, the window's counter and last record match the
// catalogue, `check` passes, and no output of any program holds the password. Prints one line
// per moment; the exit status is 0 only when every moment went right.
//
//   lumidex-failover DRIVER TOOL [MOMENTS]   (MOMENTS of the 20, one of each command first)
#include "CatalogueConditions.h"
#include "CatalogueFixture.h"
#include "PictureFactory.h"
#include "TestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <stdexcept>

using namespace lumidex::test;

namespace {

constexpr int BaseRecords = 3000;
constexpr int Pictures = 40;
constexpr int AddPictures = 200;
constexpr int Repeats = 6;  // commands of the kind a window script gives, the kill falling in the third
constexpr auto Role = "failover_pw";
constexpr auto Schema = "team";

enum class Command { Store, Delete, DeleteAll, Compact, Add, Copy };

const char* NameOf(Command command)
{
    switch (command) {
    case Command::Store: return "Store";
    case Command::Delete: return "Delete";
    case Command::DeleteAll: return "Delete All";
    case Command::Compact: return "Compact";
    case Command::Add: return "add";
    case Command::Copy: return "copy";
    }
    return "";
}

const char* ButtonOf(Command command)
{
    switch (command) {
    case Command::Store: return "cmdStore";
    case Command::Delete: return "cmdDelete";
    case Command::DeleteAll: return "cmdDeleteAll";
    default: return "cmdCompactDatabase";
    }
}

bool IsWindow(Command command)
{
    return command != Command::Add && command != Command::Copy;
}

// A moment: the command, and how long after it began (for the window: after its Nth click
// began; for add: after it reported its first record; for copy: after it started) the primary
// is killed.
struct Moment {
    Command command;
    int delayMs;
};

// Round robin over the commands, so that the first six moments hold one of each.
std::vector<Moment> AllMoments()
{
    const std::vector<std::pair<Command, std::vector<int>>> delays{
        {Command::Store, {0, 4, 8, 14}}, {Command::Delete, {0, 1, 2}},       {Command::DeleteAll, {0, 5, 15}},
        {Command::Compact, {0, 5, 20}},  {Command::Add, {0, 20, 50, 90}}, {Command::Copy, {30, 100, 200}}};
    std::vector<Moment> moments;
    for (size_t round = 0; moments.size() < 20; ++round)
        for (const auto& [command, list] : delays)
            if (round < list.size())
                moments.push_back({command, list[round]});
    return moments;
}

// Every way of writing a multi-host address with a password that the program opens; each must
// stay without its password in every output. Put together without arg(): the encoded
// password's %3F would be taken for a placeholder.
QString AddressForm(int form, const QString& folder)
{
    const QString role = QLatin1StringView(Role);
    const QString password = QStringLiteral("Qm%3FLEAK");
    const QString primary = QString::number(PrimaryPort);
    const QString replica = QString::number(ReplicaPort);
    const QString hosts = QStringLiteral("host=") + folder + u',' + folder + QStringLiteral("&port=") + primary + u',' + replica;
    const QString attrs = QStringLiteral("&target_session_attrs=read-write&schema=") + QLatin1StringView(Schema);
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(folder));
    switch (form % 5) {
    case 0:
        return QStringLiteral("postgresql://") + role + u':' + password + QStringLiteral("@/postgres?") + hosts + attrs;
    case 1:
        return QStringLiteral("postgresql:///postgres?") + hosts + QStringLiteral("&user=") + role + QStringLiteral("&password=")
            + password + attrs;
    case 2:
        return QStringLiteral("postgresql://") + role + u':' + password + u'@' + encoded + u':' + primary + u',' + encoded + u':'
            + replica + QStringLiteral("/postgres?") + attrs.sliced(1);
    case 3:
        return QStringLiteral("postgresql:///postgres?") + hosts + QStringLiteral("&user=") + role + QStringLiteral("&pass%77ord=")
            + password + attrs;
    default:
        return QStringLiteral("postgres://") + role + u':' + password + QStringLiteral("@/postgres?") + hosts + attrs;
    }
}

// The system's monotonic clock, as the scenario driver's timing lines give it.
long long MonotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void WriteText(const QString& path, const QString& text)
{
    if (!WriteBytes(path, text.toUtf8()))
        qFatal("cannot write %s", qPrintable(path));
}

QString Quoted(const QString& text)
{
    return u'"' + text + u'"';
}

// The window's steps: the opening, the command Repeats times (each held at `hold` after its
// messages, while the harness fails the server over), then a store and the last record shown.
QString WindowSteps(Command command, const QString& address, const QString& pictures, const QString& hold)
{
    const QString after = QStringLiteral("messages\nwait-while-file %1\n").arg(Quoted(hold));
    const auto store = [&](int i) {
        return QStringLiteral("answer-open %1\nclick cmdSeletImage\nclick cmdStore\n").arg(Quoted(QDir(pictures).filePath(QStringLiteral("p%1.jpg").arg(i))))
            + after;
    };
    QString steps = QStringLiteral("timing on\nopen-catalogue %1\nmessages\n").arg(Quoted(address));
    const int repeats = command == Command::DeleteAll ? 1 : Repeats;
    for (int i = 0; i < repeats; ++i) {
        if (command == Command::Store)
            steps += store(i);
        else
            steps += QStringLiteral("show txtImageName\nclick %1\n").arg(QLatin1StringView(ButtonOf(command))) + after;
    }
    steps += store(Pictures - 1);
    steps += QStringLiteral("click cmdMoveLast\nmessages\nshow state\nshow txtImageName\nshow frmDataBase\n");
    return steps;
}

// What one moment came to, for its line of the table.
struct Result {
    QString outcome;
    QString inFlight;  // the window's step or the companion's state when the primary was killed
    int messages = 0;
    int reported = 0;
    int present = 0;
    int duplicated = 0;
    QStringList findings;
    QString said;  // everything the programs printed
};

// The image names in ID order; none when the catalogue cannot be read (a copy never made).
QStringList Names(const QString& uri)
{
    try {
        return ImageNames(ReadRecords(uri));
    } catch (const std::exception&) {
        return {};
    }
}

int Duplicated(const QStringList& names)
{
    QStringList unique = names;
    unique.removeDuplicates();
    return static_cast<int>(names.size() - unique.size());
}

QString Unquoted(const QString& line, const QString& key)
{
    const qsizetype at = line.indexOf(key + QStringLiteral("=\""));
    if (at < 0)
        return {};
    const qsizetype start = at + key.size() + 2;
    return line.mid(start, line.indexOf(u'"', start) - start);
}

class MomentRun {
public:
    MomentRun(const Moment& moment, int number, const QString& driver, const QString& tool)
        : m_moment(moment), m_number(number), m_driver(driver), m_tool(tool)
    {
    }

    Result Go()
    {
        const OwnServer server(OwnServer::Commits::Replicated);
        if (!server.Started())
            return Failed(QStringLiteral("the servers did not start"));
        if (const QString failure = Prepare(server); !failure.isEmpty())
            return Failed(failure);
        m_address = AddressForm(m_number, server.Folder());
        m_newPrimary = QStringLiteral("postgresql:///postgres?host=%1&port=%2&user=postgres&schema=%3")
                           .arg(server.Folder())
                           .arg(ReplicaPort)
                           .arg(QLatin1StringView(Schema));
        IsWindow(m_moment.command) ? RunWindow(server) : RunTool(server);
        Check();
        Leaks();
        m_result.said = m_said;
        return m_result;
    }

private:
    Result Failed(const QString& why)
    {
        m_result.outcome = QStringLiteral("not run");
        m_result.findings << why;
        return m_result;
    }

    QString Prepare(const OwnServer& server)
    {
        if (const QString failure = server.Sql(QStringLiteral("CREATE ROLE %1 LOGIN SUPERUSER PASSWORD '%2' IN ROLE pw_required")
                                                   .arg(QLatin1StringView(Role), QLatin1StringView(PasswordWithSecret)));
            !failure.isEmpty())
            return failure;
        const QString uri = server.CatalogueUri(QLatin1StringView(Schema));
        if (uri.isEmpty())
            return QStringLiteral("no schema");
        if (m_moment.command == Command::Copy) {
            // copy goes into schemas that hold nothing: one for the copy killed, one for the next.
            if (server.CatalogueUri(QStringLiteral("team_again")).isEmpty())
                return QStringLiteral("no second schema");
            m_source = MakeCatalogue(m_work.filePath(QStringLiteral("source.mdb")), NumberedRecords(BaseRecords, {100, 120}));
        } else {
            MakeCatalogue(uri, NumberedRecords(BaseRecords, {100, 120}));
            m_base = Names(uri);
        }
        const std::vector<qint64> processes = server.Processes();
        m_postmaster = processes.empty() ? 0 : processes.front();
        m_pictures = m_work.filePath(QStringLiteral("pictures"));
        QDir().mkpath(m_pictures);
        // add gets more to do than the window, so that a kill some way into it still meets it.
        const bool add = m_moment.command == Command::Add;
        for (int i = 0; i < (add ? AddPictures : Pictures); ++i)
            WritePicture(QDir(m_pictures).filePath(QStringLiteral("p%1.jpg").arg(i)), add ? QSize(1024, 768) : QSize(640, 480));
        return {};
    }

    // The picture the window stores after its commands, to show that it works on.
    static QString FollowUpPicture() { return QStringLiteral("p%1.jpg").arg(Pictures - 1); }

    // Which of the window's commands (0-based) the kill is aimed at.
    int KilledCommand() const { return m_moment.command == Command::DeleteAll ? 0 : 2; }

    // Kills the primary and promotes the standby, the window held meanwhile when it is one.
    void FailOver(const OwnServer& server)
    {
        // SIGQUIT is what pg_ctl stop -m immediate sends; sent here without starting pg_ctl, it
        // falls within a command of a few milliseconds.
        m_killedAt = MonotonicMs();
        if (m_postmaster <= 0 || ::kill(static_cast<pid_t>(m_postmaster), SIGQUIT) != 0)
            m_result.findings << QStringLiteral("the primary could not be killed");
        QElapsedTimer waited;
        waited.start();
        while (QFileInfo::exists(server.Folder() + QStringLiteral("/primary/postmaster.pid")) && waited.elapsed() < 30'000)
            QThread::msleep(5);
        if (!server.Promote())
            m_result.findings << QStringLiteral("the standby could not be promoted");
        m_failedOver = true;
        if (!m_hold.isEmpty())
            QFile::remove(m_hold);
    }

    void RunWindow(const OwnServer& server)
    {
        m_hold = m_work.filePath(QStringLiteral("hold"));
        const QString script = m_work.filePath(QStringLiteral("steps.scn"));
        WriteText(script, WindowSteps(m_moment.command, m_address, m_pictures, m_hold));
        QProcess window;
        const QString click = QStringLiteral("click ") + QLatin1StringView(ButtonOf(m_moment.command));
        int clicks = 0;
        QString errors;
        QObject::connect(&window, &QProcess::readyReadStandardError, [&] {
            while (window.canReadLine()) {
                const QString line = QString::fromUtf8(window.readLine()).trimmed();
                if (!line.startsWith(QLatin1String("timing "))) {
                    errors += line + u'\n';
                    continue;
                }
                // timing T begin|end STEP [NAME] [MS]
                const QStringList words = line.split(u' ');
                const QString step = words.mid(3, words.value(3) == u"click" ? 2 : 1).join(u' ');
                if (words.value(2) == u"begin") {
                    m_spans.push_back({step, words.value(1).toLongLong()});
                    if (step == click && ++clicks == KilledCommand() + 1 && !m_failedOver) {
                        WriteText(m_hold, {});
                        QTimer::singleShot(m_moment.delayMs, [&] { FailOver(server); });
                    }
                } else if (!m_spans.empty()) {
                    m_spans.back().end = words.value(1).toLongLong();
                }
            }
        });
        window.setReadChannel(QProcess::StandardError);
        window.start(m_driver, {script});
        if (!Await(window, 180'000))
            m_result.findings << QStringLiteral("the window did not end");
        errors += QString::fromUtf8(window.readAllStandardError());
        const QString output = QString::fromUtf8(window.readAllStandardOutput());
        m_said = output + errors;
        if (window.exitCode() != 0)
            m_result.findings << QStringLiteral("the window ended with %1: %2").arg(window.exitCode()).arg(errors.right(300));
        JudgeWindow(output);
    }

    static bool Await(QProcess& process, int ms)
    {
        QElapsedTimer waited;
        waited.start();
        while (process.state() != QProcess::NotRunning && waited.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        if (process.state() == QProcess::NotRunning)
            return true;
        process.kill();
        process.waitForFinished();
        return false;
    }

    // Reads the window's output: after the opening, each command's messages, the name shown
    // before each delete, and which commands reported done.
    void JudgeWindow(const QString& output)
    {
        const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
        int command = -1;  // -1: the opening
        QString shownBefore;
        QStringList messageTexts;
        QList<int> failedCommands;
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1String("txtImageName ")))
                shownBefore = Unquoted(line, QStringLiteral("text"));
            if (line == QLatin1String("messages none") || line.startsWith(QLatin1String("message "))) {
                if (line.startsWith(QLatin1String("message "))) {
                    messageTexts << Unquoted(line, QStringLiteral("text"));
                    failedCommands << command;
                }
                if (command < 0 && line != QLatin1String("messages none"))
                    m_result.findings << QStringLiteral("the opening said: ") + line;
                if (command >= 0 && line == QLatin1String("messages none"))
                    Reported(command, shownBefore);
                ++command;
            }
            if (line.startsWith(QLatin1String("lCurrentRecord=")))
                m_state = line;
        }
        m_result.messages = static_cast<int>(messageTexts.size());
        m_result.outcome = messageTexts.isEmpty() ? QStringLiteral("no message") : Kind(messageTexts.front());
        m_result.inFlight = QStringLiteral("between");
        for (const Span& span : m_spans)
            if (span.begin <= m_killedAt && (span.end < 0 || m_killedAt <= span.end))
                m_result.inFlight = span.step;
        // One message at most, for the command the kill met (in flight, or the first after it,
        // which finds the connection gone); every other command did its work. The server goes
        // some milliseconds after its signal, more on a loaded machine, so the command it meets
        // may come after the one it was aimed at, never before.
        if (messageTexts.size() > 1)
            m_result.findings << QStringLiteral("%1 messages: %2").arg(messageTexts.size()).arg(messageTexts.join(QStringLiteral(" | ")));
        if (!failedCommands.isEmpty() && failedCommands.front() < KilledCommand())
            m_result.findings << QStringLiteral("command %1 failed, before the kill").arg(failedCommands.front() + 1);
        const QStringList shown = lines.filter(QRegularExpression(QStringLiteral("^txtImageName ")));
        m_lastShown = shown.isEmpty() ? QString() : Unquoted(shown.constLast(), QStringLiteral("text"));
    }

    // Command `index` (0-based after the opening) said nothing: it is done.
    void Reported(int index, const QString& shownBefore)
    {
        const int repeats = m_moment.command == Command::DeleteAll ? 1 : Repeats;
        if (index >= repeats + 1)
            return;  // Move Last
        if (index == repeats || m_moment.command == Command::Store)
            m_stored << (index == repeats ? FollowUpPicture() : QStringLiteral("p%1.jpg").arg(index));
        else if (m_moment.command == Command::Delete)
            m_deleted << shownBefore;
        else if (m_moment.command == Command::DeleteAll)
            m_deletedAll = true;
        if (index < repeats)
            ++m_result.reported;
    }

    // A message in short: what the command says of itself (when it says more than the cause),
    // and the cause.
    static QString Kind(const QString& message)
    {
        QString cause = message.left(40);
        if (message.contains(u"whether the change was kept is not known"))
            cause = QStringLiteral("commit unknown");
        else if (message.contains(u"was lost"))
            cause = QStringLiteral("connection lost");
        else if (message.contains(u"Cannot connect") || message.contains(u"answers at") || message.contains(u"cannot be reached")
                 || message.contains(u"not accepting"))
            cause = QStringLiteral("no server to connect to");
        const qsizetype split = message.indexOf(QStringLiteral("\\n\\n"));
        return split < 0 ? cause : message.left(split).chopped(message.left(split).endsWith(u'.') ? 1 : 0) + QStringLiteral(": ") + cause;
    }

    void RunTool(const OwnServer& server)
    {
        QProcess first;
        const bool add = m_moment.command == Command::Add;
        long long ended = -1;
        const auto failOverSoon = [&] { QTimer::singleShot(m_moment.delayMs, [&] { FailOver(server); }); };
        QObject::connect(&first, &QProcess::readyReadStandardOutput, [&] {
            while (first.canReadLine()) {
                const QString line = QString::fromUtf8(first.readLine());
                m_said += line;
                if (line.startsWith(QLatin1String("added ")) && m_added.isEmpty() && add)
                    failOverSoon();
                if (line.startsWith(QLatin1String("added ")))
                    m_added << line.sliced(6).trimmed().section(u'/', -1);
            }
        });
        if (!add)
            QObject::connect(&first, &QProcess::started, failOverSoon);
        QObject::connect(&first, &QProcess::finished, [&] { ended = MonotonicMs(); });
        const QString destination = m_address;
        first.start(m_tool, add ? QStringList{QStringLiteral("add"), m_address, m_pictures}
                                : QStringList{QStringLiteral("copy"), m_source, destination});
        if (!Await(first, 180'000))
            m_result.findings << QStringLiteral("the %1 did not end").arg(QLatin1StringView(NameOf(m_moment.command)));
        while (!m_failedOver)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        m_said += QString::fromUtf8(first.readAllStandardOutput());
        const QString failure = QString::fromUtf8(first.readAllStandardError());
        m_said += failure;
        const int lines = static_cast<int>(failure.count(QStringLiteral("lumidex-catalogue ")));
        m_result.messages = lines;
        m_result.inFlight = ended < 0 || ended > m_killedAt ? QStringLiteral("running") : QStringLiteral("ended");
        // "done": still running at the kill, its writes over by then.
        const bool endedFirst = ended >= 0 && ended <= m_killedAt;
        m_result.outcome = first.exitCode() != 0 ? Kind(failure) : endedFirst ? QStringLiteral("done first") : QStringLiteral("done");
        if (first.exitCode() != 0 && lines != 1)
            m_result.findings << QStringLiteral("it failed with %1 messages: %2").arg(lines).arg(failure.trimmed());
        m_result.reported = add ? static_cast<int>(m_added.size()) : (first.exitCode() == 0 ? BaseRecords : 0);
        // The next command is the same once more: a fresh process reaching the new primary.
        if (add) {
            const QString again = Tool({QStringLiteral("add"), m_address, m_pictures});
            if (!again.isEmpty())
                m_result.findings << QStringLiteral("add again: ") + again;
            for (int i = 0; i < AddPictures; ++i)
                m_stored << QStringLiteral("p%1.jpg").arg(i);
        } else {
            m_copyDone = first.exitCode() == 0;
            m_copyAgain = QString(m_address).replace(QStringLiteral("schema=team"), QStringLiteral("schema=team_again"));
            if (const QString failed = Tool({QStringLiteral("copy"), m_source, m_copyAgain}); !failed.isEmpty())
                m_result.findings << QStringLiteral("copy again: ") + failed;
        }
    }

    // Runs the companion to its end; empty when it succeeded, else what it said.
    QString Tool(const QStringList& arguments)
    {
        QProcess process;
        process.start(m_tool, arguments);
        if (!process.waitForFinished(120'000)) {
            process.kill();
            process.waitForFinished();
            return QStringLiteral("did not end");
        }
        const QString said = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        m_said += said;
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? QString() : said.trimmed().right(300);
    }

    // "present" in the table: the records reported stored that are there (Store, add), the
    // records reported deleted that are gone (Delete), the records left (Delete All, Compact).
    void Check()
    {
        if (m_moment.command == Command::Copy) {
            CheckCopy();
            return;
        }
        const QStringList names = Names(m_newPrimary);
        QStringList shortNames;
        for (const QString& name : names)
            shortNames << name.section(u'/', -1);
        m_result.duplicated = Duplicated(names);
        const auto storedThere = [&](const QString& name) { return shortNames.count(name) == 1; };
        for (const QString& name : std::as_const(m_stored))
            if (!storedThere(name))
                m_result.findings << QStringLiteral("%1 was reported stored and is not on the new primary").arg(name);
        for (const QString& name : std::as_const(m_deleted))
            if (names.contains(name))
                m_result.findings << QStringLiteral("%1 was reported deleted and is on the new primary").arg(name);
        qsizetype untouchedGone = 0;
        for (const QString& name : std::as_const(m_base))
            untouchedGone += names.contains(name) || m_deleted.contains(name) ? 0 : 1;
        const QSet<QString> base(m_base.begin(), m_base.end());
        const qsizetype baseLeft = std::count_if(names.begin(), names.end(), [&](const QString& name) { return base.contains(name); });
        switch (m_moment.command) {
        case Command::Store:
            m_result.present = static_cast<int>(std::count_if(m_stored.begin(), m_stored.end(), [&](const QString& name) {
                return name != FollowUpPicture() && storedThere(name);
            }));
            break;
        case Command::Add:
            m_result.present = static_cast<int>(std::count_if(m_added.begin(), m_added.end(), storedThere));
            break;
        case Command::Delete:
            m_result.present = static_cast<int>(std::count_if(m_deleted.begin(), m_deleted.end(),
                                                              [&](const QString& name) { return !names.contains(name); }));
            break;
        case Command::DeleteAll:
            m_result.present = static_cast<int>(baseLeft);
            if (baseLeft != 0 && baseLeft != m_base.size())
                m_result.findings << QStringLiteral("Delete All left %1 of %2").arg(baseLeft).arg(m_base.size());
            if (m_deletedAll && baseLeft != 0)
                m_result.findings << QStringLiteral("Delete All reported done, records left");
            break;
        case Command::Compact:
        case Command::Copy:
            m_result.present = static_cast<int>(baseLeft);
            break;
        }
        // Records the window did not touch are all there: a Delete's record in flight may be gone.
        if (m_moment.command != Command::DeleteAll && untouchedGone > (m_moment.command == Command::Delete ? 1 : 0))
            m_result.findings << QStringLiteral("%1 records nothing deleted are gone").arg(untouchedGone);
        if (IsWindow(m_moment.command))
            CheckWindow(names);
        if (const QString failed = Tool({QStringLiteral("check"), m_address}); !failed.isEmpty())
            m_result.findings << QStringLiteral("check: ") + failed;
    }

    void CheckWindow(const QStringList& names)
    {
        const QString expected = QStringLiteral("lCurrentRecord=%1 lTotalRecords=%1 ").arg(names.size());
        if (!m_state.startsWith(expected))
            m_result.findings << QStringLiteral("the window says %1, the catalogue holds %2").arg(m_state).arg(names.size());
        if (names.isEmpty() || m_lastShown != names.constLast())
            m_result.findings << QStringLiteral("the window shows %1 last, the catalogue's last is %2").arg(m_lastShown, names.value(names.size() - 1));
    }

    void CheckCopy()
    {
        const QString again = QString(m_newPrimary).replace(QStringLiteral("schema=team"), QStringLiteral("schema=team_again"));
        const qsizetype copied = Names(again).size();
        if (copied != BaseRecords || Duplicated(Names(again)) != 0)
            m_result.findings << QStringLiteral("the copy after the failover holds %1 records").arg(copied);
        const QString check = CheckSays(m_address);
        if (m_copyDone) {
            m_result.present = static_cast<int>(Names(m_newPrimary).size());
            m_result.duplicated = Duplicated(Names(m_newPrimary));
            if (m_result.present != BaseRecords)
                m_result.findings << QStringLiteral("the copy reported done holds %1").arg(m_result.present);
        } else if (CheckVerdict(check).isEmpty()) {
            m_result.findings << QStringLiteral("after the failed copy, check says: ") + check.right(300);
        }
        m_result.outcome += m_copyDone ? QString() : QStringLiteral(", left: ") + CheckVerdict(check);
        if (const QString failed = Tool({QStringLiteral("check"), m_copyAgain}); !failed.isEmpty())
            m_result.findings << QStringLiteral("check of the second copy: ") + failed;
    }

    QString CheckSays(const QString& address)
    {
        QProcess process;
        process.start(m_tool, {QStringLiteral("check"), address});
        process.waitForFinished(120'000);
        const QString said = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        m_said += said;
        return said;
    }

    // What a failed copy may leave: a catalogue `check` calls an incomplete copy, or the schema
    // as it was, none of the tables made (the server went before it committed any). Empty for
    // anything else.
    static QString CheckVerdict(const QString& said)
    {
        if (said.contains(u"incomplete"))
            return QStringLiteral("an incomplete copy");
        if (said.contains(u"tblImages is missing") && said.contains(u"tblThumbnails is missing") && said.contains(u"tblCatalogue is missing"))
            return QStringLiteral("an empty schema");
        return {};
    }

    void Leaks()
    {
        if (m_said.contains(QLatin1StringView(SecretMark)) || m_said.contains(u"Qm"))
            m_result.findings << QStringLiteral("an output holds the password");
    }

    Moment m_moment;
    int m_number;
    QString m_driver;
    QString m_tool;
    QTemporaryDir m_work;
    QString m_address;
    QString m_newPrimary;
    QString m_source;
    QString m_pictures;
    QString m_hold;
    QString m_copyAgain;
    QStringList m_base;
    QStringList m_stored;
    QStringList m_deleted;
    QStringList m_added;
    QString m_state;
    QString m_lastShown;
    QString m_said;
    qint64 m_postmaster = 0;
    long long m_killedAt = -1;
    // Each click's step and the span it took on the monotonic clock, in order.
    struct Span {
        QString step;
        long long begin = 0;
        long long end = -1;
    };
    std::vector<Span> m_spans;
    bool m_deletedAll = false;
    bool m_copyDone = false;
    bool m_failedOver = false;
    Result m_result;
};

} // namespace

int main(int argc, char** argv)
{
    SetHarnessEnvironment();
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: lumidex-failover DRIVER TOOL [MOMENTS]\n");
        return 2;
    }
    const std::vector<Moment> all = AllMoments();
    const int count = std::clamp(arguments.value(2, QStringLiteral("20")).toInt(), 1, static_cast<int>(all.size()));
    std::printf("%-3s %-10s %-8s %-24s %-72s %-8s %-8s %-7s %s\n", "#", "command", "kill", "in flight", "outcome", "messages",
                "reported", "present", "duplicated");
    int wrong = 0;
    for (int number = 0; number < count; ++number) {
        const Moment& moment = all[static_cast<size_t>(number)];
        MomentRun run(moment, number, arguments[0], arguments[1]);
        const Result result = run.Go();
        std::printf("%-3d %-10s %-8s %-24s %-72s %-8d %-8d %-7d %d\n", number + 1, NameOf(moment.command),
                    qPrintable(QStringLiteral("+%1 ms").arg(moment.delayMs)), qPrintable(result.inFlight),
                    qPrintable(result.outcome), result.messages, result.reported, result.present, result.duplicated);
        for (const QString& finding : result.findings)
            std::printf("    WRONG: %s\n", qPrintable(finding));
        // The first moment that went wrong is told in full.
        if (!result.findings.isEmpty() && wrong == 0)
            std::printf("    what the programs printed:\n%s\n", qPrintable(result.said));
        std::fflush(stdout);
        wrong += result.findings.isEmpty() ? 0 : 1;
    }
    std::printf("failover: %d moments, %d went wrong\n", count, wrong);
    return wrong == 0 ? 0 : 1;
}
