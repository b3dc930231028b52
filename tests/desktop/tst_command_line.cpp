// The command line of lumidex: a catalogue named there opens as File, Open opens the dialog's
// answer, with the same single message and the start state when it cannot; and the program
// itself answers --help and --version and refuses a wrong command line with status 2.
#include "WindowHarness.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QUrl>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace lumidex;

namespace {

// What each row names: a catalogue of three records, an empty one, or something else.
enum class Made { Catalogue, EmptyCatalogue, TextFile, Folder, Nothing };

// EnabledButtons walks this list in order and the tests compare whole lists, so an expected list
// has to name its buttons in this same order. A button missing here would go unnoticed even if it
// were wrongly enabled. cmdSelectImage and cmdSeletImage are two different controls, and both
// spellings are needed to find them.
const QStringList AllButtons{
    QStringLiteral("cmdMoveFirst"), QStringLiteral("cmdMovePrevious"), QStringLiteral("cmdMoveNext"),
    QStringLiteral("cmdMoveLast"), QStringLiteral("cmdDelete"), QStringLiteral("cmdDeleteAll"),
    QStringLiteral("cmdSizeFilter"), QStringLiteral("cmdSelectImage"), QStringLiteral("cmdSeletImage"),
    QStringLiteral("cmdStore"), QStringLiteral("cmdCompactDatabase"), QStringLiteral("cmdExit")};

QStringList EnabledButtons(const test::WindowHarness& harness)
{
    QStringList on;
    for (const QString& name : AllButtons)
        if (harness.enabled(qPrintable(name)))
            on.append(name);
    return on;
}

// Runs a built program to its end with `arguments`, without a display.
struct Run {
    // Stays -1 when the program did not start, crashed or ran too long. The rows expect 0 or 2, so
    // such a run fails at the first comparison.
    int status = -1;
    QString out;
    QString err;
};

QString EmptySettingsFolder()
{
    static const QTemporaryDir folder;
    return folder.path();
}

Run RunProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Settings of its own, empty: no catalogue another run opened is opened again at start.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), EmptySettingsFolder());
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Whether `program`, started with `arguments` from `folder` without a display, opens the file
// at `path` within a few seconds, as watched by the kernel (inotify); it is ended either way.
bool ProgramOpens(const QString& program, const QStringList& arguments, const QString& folder, const QString& path,
                  const QString& settingsFolder = EmptySettingsFolder(), int waitMs = 20'000)
{
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, QFile::encodeName(path).constData(), IN_OPEN) < 0)
        qFatal("cannot watch %s", qPrintable(path));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settingsFolder);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    bool opened = false;
    const QDeadlineTimer deadline(waitMs);
    while (!opened && !deadline.hasExpired() && process.state() != QProcess::NotRunning) {
        pollfd wait{watch, POLLIN, 0};
        opened = ::poll(&wait, 1, 100) > 0;
        process.waitForFinished(0);
    }
    ::close(watch);
    process.kill();
    process.waitForFinished();
    return opened;
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void catalogueOpensAtStart_data();
    void catalogueOpensAtStart();
    void relativeNameOpensFromTheWorkingFolder();
    void badCatalogueGivesOneMessageAndTheStartState_data();
    void badCatalogueGivesOneMessageAndTheStartState();
    void nameThatIsNotTextOpensNoOtherCatalogue();
    void fileUrlOpensTheFileItNames_data();
    void fileUrlOpensTheFileItNames();
    void nameAfterDoubleDashOpensThoughQtKnowsIt_data();
    void nameAfterDoubleDashOpensThoughQtKnowsIt();

    void lastCatalogueReopensAtStart_data();
    void lastCatalogueReopensAtStart();
    void programAnswersItsCommandLine_data();
    void programAnswersItsCommandLine();

private:
    QString Make(const QString& name, Made what) const;
    void VerifyStartState(test::WindowHarness& harness) const;

    // Held by pointer so that init can put a new folder in its place before each data row.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// QtTest calls this before every data row, so rows that use the same file name do not see each
// other's files.
void CommandLineTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Runs after a failed row as well, and destroying the folder object deletes everything the row
// made in it.
void CommandLineTest::cleanup()
{
    m_dir.reset();
}

// Returns the full path in every case; for Nothing the path is merely named and no file is there.
// Failure to write is fatal because QVERIFY leaves with a plain return, which does not fit a
// function that returns a value.
QString CommandLineTest::Make(const QString& name, Made what) const
{
    const QString path = m_dir->filePath(name);
    switch (what) {
    // Two of the three records have thumbnail size 60, which catalogueOpensAtStart relies on when
    // it filters by 60 and expects "1/2".
    case Made::Catalogue: return test::MakeCatalogue(path, test::NumberedRecords(3, {60, 100}));
    case Made::EmptyCatalogue: return test::MakeCatalogue(path);
    case Made::TextFile:
        if (!test::WriteBytes(path, "not a catalogue\n"))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    case Made::Folder: QDir().mkpath(path); return path;
    case Made::Nothing: break;
    }
    return path;
}

// A failed QCOMPARE leaves this function but not the test that called it. The failure is still
// recorded, yet the caller's later lines run all the same.
void CommandLineTest::VerifyStartState(test::WindowHarness& harness) const
{
    QCOMPARE(harness.window().DatabaseName(), QString());
    QCOMPARE(harness.window().TotalRecords(), 0);
    QCOMPARE(EnabledButtons(harness), QStringList{QStringLiteral("cmdExit")});
    QCOMPARE(harness.entries("lstImageName"), QStringList());
    QCOMPARE(harness.entries("lstThumbnailSize"), QStringList());
    QCOMPARE(harness.imageName(), QString());
    QCOMPARE(harness.counter(), QString());
    QCOMPARE(harness.message(), QString());
    QVERIFY(!harness.pictureShown());
    QCOMPARE(harness.window().windowTitle(), QStringLiteral("Korvane Lumidex Thumbnail Viewer"));
}

void CommandLineTest::catalogueOpensAtStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("made");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QStringList>("enabled");
    // cmdMoveFirst and cmdMovePrevious are missing because the window stands on record 1 of 3,
    // with nothing before it.
    const QStringList afterOpen{QStringLiteral("cmdMoveNext"), QStringLiteral("cmdMoveLast"), QStringLiteral("cmdDelete"),
                                QStringLiteral("cmdDeleteAll"), QStringLiteral("cmdSizeFilter"),
                                QStringLiteral("cmdSelectImage"), QStringLiteral("cmdSeletImage"),
                                QStringLiteral("cmdStore"), QStringLiteral("cmdCompactDatabase"), QStringLiteral("cmdExit")};
    QTest::newRow("catalogue") << "c.mdb" << int(Made::Catalogue) << "1/3" << afterOpen;
    QTest::newRow("any extension") << "photos.sqlite" << int(Made::Catalogue) << "1/3" << afterOpen;
    // With no records there is nothing to move to, delete, filter or select by name, so four
    // buttons remain.
    QTest::newRow("empty catalogue") << "empty.mdb" << int(Made::EmptyCatalogue) << "0/0"
                                     << QStringList{QStringLiteral("cmdSeletImage"), QStringLiteral("cmdStore"),
                                                    QStringLiteral("cmdCompactDatabase"), QStringLiteral("cmdExit")};
    // A name that went through QString::arg more than once would have its %1 or %2 replaced, and
    // one that passed through a shell or SQL text unquoted would break at the quotes or the
    // semicolon. The ü checks the file name encoding.
    QTest::newRow("markers, quotes and brackets")
        << "c %1 %2 %L1 'q' \"d\" [b] (p) {x} $HOME ; ü.mdb" << int(Made::Catalogue) << "1/3" << afterOpen;
    QTest::newRow("leading dash and spaces") << "-x  y .mdb" << int(Made::Catalogue) << "1/3" << afterOpen;
    QTest::newRow("looks like a web address") << "http:" << int(Made::Catalogue) << "1/3" << afterOpen;
}

void CommandLineTest::catalogueOpensAtStart()
{
    QFETCH(QString, name);
    QFETCH(int, made);
    QFETCH(QString, counter);
    QFETCH(QStringList, enabled);
    const QString path = Make(name, static_cast<Made>(made));
    test::WindowHarness harness;
    // The name is handed over as encoded bytes, the form in which a program receives its
    // arguments, and not as a QString.
    harness.window().OpenCatalogueAtStart(QFile::encodeName(path));
    QCOMPARE(harness.messages(), QStringList());
    QVERIFY(!harness.prompts.UnexpectedDialogShown());
    QCOMPARE(harness.window().DatabaseName(), path);
    QCOMPARE(harness.counter(), counter);
    QCOMPARE(EnabledButtons(harness), enabled);
    // The window goes on as after File, Open: the lists and the record commands work.
    if (counter != QLatin1String("0/0")) {
        QCOMPARE(harness.imageName(), test::PictureName(1));
        // These steps are skipped for the empty catalogue, which has no first picture and whose
        // move and filter buttons are disabled. Filtering from "3/3" must give "1/2": two records
        // match and the position goes back to the first of them.
        harness.click("cmdMoveLast");
        QCOMPARE(harness.counter(), QStringLiteral("3/3"));
        harness.filter("lstThumbnailSize", QStringLiteral("60"), "cmdSizeFilter");
        QCOMPARE(harness.counter(), QStringLiteral("1/2"));
    }
    // File, Open then offers the catalogue, as after the dialog's own answer.
    harness.prompts.QueueOpen(std::nullopt);
    // The queued answer holds no file, as when the person cancels, so the open catalogue must
    // stay. It has to be queued before the trigger, because the dialog is asked for while the
    // action runs.
    harness.control<QAction>("mnuFileOpen")->trigger();
    QCOMPARE(harness.prompts.Dialogs().back().initialFile, path);
    QCOMPARE(harness.window().DatabaseName(), path);
}

void CommandLineTest::relativeNameOpensFromTheWorkingFolder()
{
    Make(QStringLiteral("here.mdb"), Made::Catalogue);
    const QString before = QDir::currentPath();
    // The working folder belongs to the whole process. It is put back before the checks, since a
    // failed check returns at once and cleanup would then delete the folder the process stands in.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    test::WindowHarness harness;
    harness.window().OpenCatalogueAtStart("here.mdb");
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(harness.messages(), QStringList());
    QCOMPARE(harness.counter(), QStringLiteral("1/3"));
    // The short name given must have been turned into a full path while the working folder was
    // still the right one.
    QCOMPARE(harness.window().DatabaseName(), m_dir->filePath(QStringLiteral("here.mdb")));
    // Later commands open the file anew; they still find it from another working folder.
    harness.click("cmdMoveNext");
    QCOMPARE(harness.counter(), QStringLiteral("2/3"));
}

void CommandLineTest::badCatalogueGivesOneMessageAndTheStartState_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("made");
    QTest::newRow("missing") << "gone.mdb" << int(Made::Nothing);
    QTest::newRow("not a catalogue") << "notes.mdb" << int(Made::TextFile);
    QTest::newRow("a folder") << "folder.mdb" << int(Made::Folder);
    QTest::newRow("missing, with markers") << "gone %1 %2 'q'.mdb" << int(Made::Nothing);
    QTest::newRow("server that is not there") << "postgresql:///lumidex?host=/nonexistent-socket-folder" << int(Made::Nothing);
}

void CommandLineTest::badCatalogueGivesOneMessageAndTheStartState()
{
    QFETCH(QString, name);
    QFETCH(int, made);
    // Tells a file from a server's address. For an address nothing is made on disk and the row's
    // `made` value is not used.
    const bool isPath = !name.contains(QLatin1String("://"));
    const QString locator = isPath ? Make(name, static_cast<Made>(made)) : name;
    const QByteArray before = test::FileBytes(locator);
    test::WindowHarness harness;
    harness.window().OpenCatalogueAtStart(QFile::encodeName(locator));
    const std::vector<test::ShownMessage> shown = harness.prompts.TakeMessages();
    // Checked before shown[0] is read: a failed comparison returns, so the index is valid from
    // here on.
    QCOMPARE(shown.size(), 1u);
    QCOMPARE(shown[0].caption, QStringLiteral("Korvane Thumbnail Database Viewer"));
    if (isPath)
        QVERIFY2(shown[0].text.contains(locator), qPrintable(shown[0].text));
    VerifyStartState(harness);
    // A failed open must not create, truncate or convert what it was pointed at.
    QCOMPARE(test::FileBytes(locator), before);
    // A server's address, which may hold a password, is never offered by the file dialog.
    harness.prompts.QueueOpen(std::nullopt);
    harness.control<QAction>("mnuFileOpen")->trigger();
    QCOMPARE(harness.prompts.Dialogs().back().initialFile, isPath ? locator : QString());
    // Nothing is left half-open: File, Open then works as on a fresh start.
    const QString good = Make(QStringLiteral("good.mdb"), Made::Catalogue);
    // The same window is used on purpose, so anything the failed start left behind would show in
    // the message list or the counter.
    harness.open(good);
    QCOMPARE(harness.messages(), QStringList());
    QCOMPARE(harness.counter(), QStringLiteral("1/3"));
}

// The name's bytes are not UTF-8: decoded, they would name another file, which here is a
// catalogue too. Neither may open; the person is told, and the window stays at the start.
void CommandLineTest::nameThatIsNotTextOpensNoOtherCatalogue()
{
    // The byte E9 opens a three-byte sequence in UTF-8, but a full stop follows, so the name
    // cannot be decoded.
    const QByteArray raw = QFile::encodeName(m_dir->path()) + "/caf\xE9.mdb";
    const QString decoded = QFile::decodeName(raw);
    // Makes sure the example is a real one: if decoding and encoding gave the same bytes back,
    // both names would mean one file and the test would prove nothing.
    QVERIFY(QFile::encodeName(decoded) != raw);
    // Only the decoded name exists on disk, with two records. Were it opened by mistake, the
    // counter would not be empty and VerifyStartState would fail.
    test::MakeCatalogue(decoded, test::NumberedRecords(2));
    test::WindowHarness harness;
    harness.window().OpenCatalogueAtStart(raw);
    const QStringList shown = harness.messages();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].contains(QStringLiteral("not valid text")), qPrintable(shown[0]));
    VerifyStartState(harness);
}

void CommandLineTest::fileUrlOpensTheFileItNames_data()
{
    // {P}: the catalogue's path percent-encoded, as a file manager or a drag and drop gives it.
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opens");
    QTest::newRow("no host") << "file://{P}" << true;
    QTest::newRow("localhost, capitals") << "FILE://LocalHost{P}" << true;
    QTest::newRow("another computer") << "file://server{P}" << false;
    QTest::newRow("a password") << "file://me:secret@server{P}" << false;
    QTest::newRow("a query") << "file://{P}?mode=ro" << false;
    QTest::newRow("an odd percent") << "file://{P}%2" << false;
}

// A file:// URL opens the file it names, which the dialog then offers by its path; one that
// names no file of this computer gives one message and the start state.
void CommandLineTest::fileUrlOpensTheFileItNames()
{
    QFETCH(QString, url);
    QFETCH(bool, opens);
    const QString path = Make(QStringLiteral("a b%20#?ü.mdb"), Made::Catalogue);
    const QByteArray before = test::FileBytes(path);
    url.replace(QStringLiteral("{P}"), QString::fromLatin1(QUrl::toPercentEncoding(path, "/")));
    test::WindowHarness harness;
    harness.window().OpenCatalogueAtStart(QFile::encodeName(url));
    if (opens) {
        QCOMPARE(harness.messages(), QStringList());
        QCOMPARE(harness.window().DatabaseName(), path);
        QCOMPARE(harness.counter(), QStringLiteral("1/3"));
    } else {
        const QStringList shown = harness.messages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains(QStringLiteral("names no catalogue file")), qPrintable(shown[0]));
        QVERIFY2(!shown[0].contains(QStringLiteral("secret")), qPrintable(shown[0]));
        VerifyStartState(harness);
    }
    QCOMPARE(test::FileBytes(path), before);
    harness.prompts.QueueOpen(std::nullopt);
    harness.control<QAction>("mnuFileOpen")->trigger();
    QCOMPARE(harness.prompts.Dialogs().back().initialFile, opens ? path : QString());
}

// Each name is one that Qt's application classes or the option parser could take for themselves.
// Even a second "--" has to be read as a name.
void CommandLineTest::nameAfterDoubleDashOpensThoughQtKnowsIt_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("-reverse") << "-reverse";
    QTest::newRow("-widgetcount") << "-widgetcount";
    QTest::newRow("-style=fusion") << "-style=fusion";
    QTest::newRow("-stylesheet") << "-stylesheet";
    QTest::newRow("-platform") << "-platform";
    QTest::newRow("-session") << "-session";
    QTest::newRow("--") << "--";
}

// Qt takes options of its own from the command line; after "--" every argument is a name.
void CommandLineTest::nameAfterDoubleDashOpensThoughQtKnowsIt()
{
    QFETCH(QString, name);
    const QString path = Make(name, Made::Catalogue);
    // The bare name is passed instead of the full path, because a path begins with a slash and
    // would not look like an option. The watch still needs the full path.
    QVERIFY(ProgramOpens(QStringLiteral(LUMIDEX_PROGRAM), {QStringLiteral("--"), name}, m_dir->path(), path));
}

// Started without a catalogue, the program opens the last one of the person's recent
// catalogues, unless the switch in File, Recent Catalogues is off.
void CommandLineTest::lastCatalogueReopensAtStart_data()
{
    QTest::addColumn<bool>("reopen");
    QTest::newRow("switch on") << true;
    QTest::newRow("switch off") << false;
}

void CommandLineTest::lastCatalogueReopensAtStart()
{
    QFETCH(bool, reopen);
    const QString path = Make(QStringLiteral("last one.mdb"), Made::Catalogue);
    const QString config = m_dir->filePath(QStringLiteral("config"));
    {
        QSettings settings(config + QStringLiteral("/Korvane/lumidex.conf"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("recent/catalogues"), QStringList{path, m_dir->filePath(QStringLiteral("gone.mdb"))});
        settings.setValue(QStringLiteral("recent/reopenLastAtStart"), reopen);
    }
    // Not opening is seen when the window has had a while to open it, not the 20 s an opening may take.
    QCOMPARE(ProgramOpens(QStringLiteral(LUMIDEX_PROGRAM), {}, m_dir->path(), path, config, reopen ? 20'000 : 3'000), reopen);
}

void CommandLineTest::programAnswersItsCommandLine_data()
{
    const QString version = QStringLiteral(LUMIDEX_EXPECTED_VERSION);
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");  // the whole standard output, or a part of it after "~"
    QTest::addColumn<QString>("err");  // a part of standard error; empty: no usage error
    const QString window = QStringLiteral(LUMIDEX_PROGRAM);
    const QString companion = QStringLiteral(LUMIDEX_CATALOGUE_PROGRAM);
    QTest::newRow("--help") << window << QStringList{"--help"} << 0 << "~Usage: " << "";
    QTest::newRow("-h names the catalogue") << window << QStringList{"-h"} << 0 << "~[CATALOGUE]" << "";
    QTest::newRow("help wins over a catalogue") << window << QStringList{"c.mdb", "--help"} << 0 << "~Usage: " << "";
    QTest::newRow("--version") << window << QStringList{"--version"} << 0 << "lumidex " + version + "\n" << "";
    QTest::newRow("-v") << window << QStringList{"-v"} << 0 << "lumidex " + version + "\n" << "";
    // An empty expected output is compared exactly, so for these rows nothing at all may reach
    // standard output.
    QTest::newRow("unknown long option") << window << QStringList{"--frobnicate"} << 2 << ""
                                         << "Unknown option 'frobnicate'";
    QTest::newRow("unknown short option") << window << QStringList{"-z", "c.mdb"} << 2 << "" << "Usage: ";
    QTest::newRow("option with a marker") << window << QStringList{"--%1%2"} << 2 << "" << "Unknown option '%1%2'";
    QTest::newRow("two catalogues") << window << QStringList{"a.mdb", "b.mdb"} << 2 << ""
                                    << "one catalogue at most, 2 given";
    QTest::newRow("empty name") << window << QStringList{""} << 2 << "" << "the catalogue's name is empty";
    // If Qt took "-platform nowhere" for itself, no name would be left and the count of 2 could
    // not be reported.
    QTest::newRow("Qt's options after -- are names") << window << QStringList{"--", "-platform", "nowhere"} << 2 << ""
                                                     << "one catalogue at most, 2 given";
    // Were "-reverse" taken by Qt, b.mdb alone would remain, a correct command line, and the
    // window would open instead of status 2.
    QTest::newRow("-reverse after -- is a name") << window << QStringList{"--", "-reverse", "b.mdb"} << 2 << ""
                                                 << "one catalogue at most, 2 given";
    QTest::newRow("Qt's options before -- are Qt's") << window << QStringList{"-reverse", "--version"} << 0
                                                     << "lumidex " + version + "\n" << "";
    QTest::newRow("companion --version") << companion << QStringList{"--version"} << 0
                                         << "lumidex-catalogue " + version + "\n" << "";
    QTest::newRow("companion --help") << companion << QStringList{"--help"} << 0 << "~Commands:" << "";
}

void CommandLineTest::programAnswersItsCommandLine()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Run run = RunProgram(program, arguments);
    QCOMPARE(run.status, status);
    // "~Usage: " asks for "Usage: " anywhere in the output, plus a newline at its end. Without the
    // "~" the output must match to the last character.
    if (out.startsWith(u'~'))
        QVERIFY2(run.out.contains(out.mid(1)) && run.out.endsWith(u'\n'), qPrintable(run.out));
    else
        QCOMPARE(run.out, out);
    // Standard error need not be empty here, since Qt and the platform may print warnings of their
    // own; it just must not show the usage.
    if (err.isEmpty())
        QVERIFY2(!run.err.contains(QStringLiteral("Usage")), qPrintable(run.err));
    else
        QVERIFY2(run.err.contains(err), qPrintable(run.err));
    // A usage error also shows the usage, so that the person sees what would have been right.
    if (status == 2)
        QVERIFY2(run.err.contains(QStringLiteral("Usage: ")), qPrintable(run.err));
}

// Supplies a main that creates the application object before the tests run, which the in-process
// windows need.
QTEST_MAIN(CommandLineTest)
#include "tst_command_line.moc"
