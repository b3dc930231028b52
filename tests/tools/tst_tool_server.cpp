// lumidex-catalogue on a catalogue on the test run's PostgreSQL server: `new` only in an empty
// schema, `add`, `list` and `check` by URI, a password that never shows in what it prints, and
// four `add`s at once into one catalogue leaving every picture once.
#include "CatalogueFixture.h"
#include "PictureFactory.h"
#include "TestServer.h"
#include "ToolRun.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using namespace lumidex;
using namespace lumidex::test;

// Runs the command-line tool with a server address and judges it by exit code, by the text it
// prints and by what the database holds afterwards. Tests other than the non-UTF-8 one create a
// TestDatabase of their own, usually fill it through MakeCatalogue, and then hand its URI to
// RunTool. Because of that, no test relies on rows left by another and they can run in any order.
// Results are read back through the fixture (Value, ReadRecords), so the tool's own output is not
// the only evidence. The `_data` functions supply rows, and Qt Test repeats the matching test once
// for each.
class ToolServerTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and again before each data row, so the server
    // requirement is applied every time.
    void init() { LUMIDEX_REQUIRE_SERVER(); }
    void newAddListCheck();
    void addressesNeverShowTheirPassword_data();
    void addressesNeverShowTheirPassword();
    void newRefusesASchemaInUse_data();
    void newRefusesASchemaInUse();
    void nonUtf8DatabaseIsRefused();
    void checkCallsAnInterruptedCopyIncomplete();
    void listReadsNoThumbnail();
    // The rows come from a shared helper and must define the columns `damage` and `difference`,
    // which lookAlikeSchemas() fetches by name.
    void lookAlikeSchemas_data() { LookAlikeSchemaRows(); }
    void lookAlikeSchemas();
    void fourAddsAtOnce();
};

void ToolServerTest::newAddListCheck()
{
    TestDatabase database;
    // Roles belong to the whole server, not to one database, so this password outlives the test's
    // schema.
    QCOMPARE(database.Sql("ALTER ROLE pw_alice PASSWORD 'right'"), QString());
    // The tool logs in as pw_alice and creates the tables itself, so the role needs rights on the
    // schema before `new` runs.
    QCOMPARE(database.Sql(QStringLiteral("GRANT ALL ON SCHEMA %1 TO pw_alice").arg(database.Schema())), QString());
    const QString uri = ServerUri(database.Name(), QStringLiteral("user=pw_alice&password=right&schema=") + database.Schema());
    const QTemporaryDir folder;
    // The names are awkward on purpose: an apostrophe would end an SQL literal, `%1` is a
    // placeholder to QString::arg, and spaces and brackets must survive as plain text.
    for (const char* name : {"a.jpg", "b'%1.png", "c [2].jpg"})
        WritePicture(folder.filePath(QString::fromLatin1(name)), QSize(200, 150), QByteArray(name).endsWith("png") ? "png" : "jpg");

    const ToolRun made = RunTool({QStringLiteral("new"), uri});
    QVERIFY2(made.exitCode == 0, qPrintable(made.All()));
    const ToolRun added = RunTool({QStringLiteral("add"), uri, folder.path()});
    QVERIFY2(added.exitCode == 0, qPrintable(added.All()));
    const ToolRun again = RunTool({QStringLiteral("add"), uri, folder.path()});  // rewrites, adds nothing
    QVERIFY2(again.exitCode == 0, qPrintable(again.All()));
    const ToolRun listed = RunTool({QStringLiteral("list"), uri});
    QVERIFY2(listed.exitCode == 0, qPrintable(listed.All()));
    // One line per picture and no heading: three files added twice still give 3 lines, where a
    // second insert would give 6.
    QCOMPARE(listed.out.count(u'\n'), 3);
    QVERIFY(listed.out.contains(u"b'%1.png"));
    const ToolRun checked = RunTool({QStringLiteral("check"), uri});
    QVERIFY2(checked.exitCode == 0, qPrintable(checked.All()));
    QVERIFY(checked.out.contains(u"a sound catalogue"));
    for (const ToolRun* run : {&made, &added, &again, &listed, &checked})
        QVERIFY2(!run->All().contains(u"right"), qPrintable(run->All()));
    QCOMPARE(ReadRecords(database.Uri()).size(), std::size_t(3));
}

// Every command that names a catalogue, on addresses holding a password in every form: neither
// what it prints nor any file it writes (names and contents) holds the password. Those that
// connect really reach the catalogue, so the commands run to their end.
void ToolServerTest::addressesNeverShowTheirPassword_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("connects");
    for (const AddressWithSecret& row : AddressesWithSecret())
        QTest::newRow(row.name) << row.address << row.connects;
}

// The row's address is a template, filled in once the database and role exist. Locals are
// destroyed in reverse order, so `role` goes before `database`, which it was built from.
void ToolServerTest::addressesNeverShowTheirPassword()
{
    QFETCH(QString, address);
    QFETCH(bool, connects);
    TestDatabase database;
    MakeCatalogue(database.Uri(), NumberedRecords(2));
    const RoleWithSecret role(database);
    address = FilledAddress(address, database, role.Name());
    const QTemporaryDir folder;
    const QDir out(folder.path());
    QVERIFY(out.mkpath(QStringLiteral("pictures")));
    WritePicture(out.filePath(QStringLiteral("pictures/new.jpg")), QSize(120, 90));
    MakeCatalogue(out.filePath(QStringLiteral("source.mdb")), NumberedRecords(1));

    // Each entry pairs a command with whether it should exit with 0. Copying into the address and
    // `new` are expected to fail even on rows that connect, because the schema already holds a
    // catalogue. `add` comes before the `sheet` runs, so these work on the enlarged catalogue.
    const std::vector<std::pair<QStringList, bool>> runs{
        {{QStringLiteral("check"), address}, connects},
        {{QStringLiteral("list"), address}, connects},
        {{QStringLiteral("add"), address, out.filePath(QStringLiteral("pictures"))}, connects},
        {{QStringLiteral("copy"), address, out.filePath(QStringLiteral("copy.mdb"))}, connects},
        {{QStringLiteral("copy"), out.filePath(QStringLiteral("source.mdb")), address}, false},
        {{QStringLiteral("new"), address}, false},
        {{QStringLiteral("sheet"), address, out.filePath(QStringLiteral("page.html"))}, connects},
        {{QStringLiteral("sheet"), address, out.filePath(QStringLiteral("gallery"))}, connects},
        {{QStringLiteral("sheet"), address, out.filePath(QStringLiteral("sheet.png"))}, connects},
    };
    for (const auto& [arguments, succeeds] : runs) {
        const ToolRun run = RunTool(arguments, out.path());
        // A negative code has to be caught separately: the comparison below would accept it as the
        // expected failure wherever `succeeds` is false.
        QVERIFY2(run.exitCode >= 0, qPrintable(arguments.join(u' ')));
        const QString said = arguments.first() + QStringLiteral(": ") + run.All();
        // Comparing two booleans checks both directions: an address that should not connect fails
        // the test if the command succeeds.
        QVERIFY2((run.exitCode == 0) == succeeds, qPrintable(said));
        QVERIFY2(!run.All().contains(QLatin1StringView(SecretMark)), qPrintable(said));
    }
    // Two numbered records plus pictures/new.jpg make 3. A fourth would mean that the refused
    // `copy` had still brought in the record from source.mdb.
    if (connects)
        QCOMPARE(ReadRecords(database.Uri()).size(), std::size_t(3));
    // This must follow all the runs, as it looks through whatever they left in the folder.
    // QFile::fileName() returns the path given to it, so names of subfolders such as `gallery` are
    // covered too.
    for (QDirIterator written(out.path(), QDir::Files, QDirIterator::Subdirectories); written.hasNext();) {
        QFile file(written.next());
        QVERIFY2(!file.fileName().contains(QLatin1StringView(SecretMark)), qPrintable(file.fileName()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(!file.readAll().contains(SecretMark), qPrintable(file.fileName()));
    }
    // Hiding the password must not hide the whole address: the page still has to say which
    // database it shows.
    if (connects) {
        QFile page(out.filePath(QStringLiteral("page.html")));
        QVERIFY(page.open(QIODevice::ReadOnly));
        QVERIFY2(page.readAll().contains(database.Name().toUtf8()), "the gallery's title names the database");
    }
}

// The sequence row matters because a sequence is not a table: a test for emptiness that looked
// only at tables would miss it.
void ToolServerTest::newRefusesASchemaInUse_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("a catalogue already") << "";
    QTest::newRow("another table") << "CREATE TABLE notes (x int)";
    QTest::newRow("a sequence") << "CREATE SEQUENCE counter";
}

void ToolServerTest::newRefusesASchemaInUse()
{
    QFETCH(QString, setup);
    TestDatabase database;
    if (setup.isEmpty())
        MakeCatalogue(database.Uri(), NumberedRecords(2));
    else
        QCOMPARE(database.Sql(setup), QString());
    // pg_class lists indexes, sequences and views as well as tables, so anything `new` created or
    // dropped changes this text. Sorting inside string_agg makes the two readings comparable; for
    // the `notes` row both must be "notes".
    const QString before = database.Value("SELECT string_agg(relname, ',' ORDER BY relname) FROM pg_class WHERE "
                                          "relnamespace = current_schema()::regnamespace");
    const ToolRun run = RunTool({QStringLiteral("new"), database.Uri()});
    QVERIFY2(run.exitCode != 0, qPrintable(run.All()));
    QVERIFY2(run.err.contains(u"already holds"), qPrintable(run.All()));
    QCOMPARE(database.Value("SELECT string_agg(relname, ',' ORDER BY relname) FROM pg_class WHERE "
                            "relnamespace = current_schema()::regnamespace"),
             before);
}

// `add` gets a folder with a real picture, so it cannot fail merely for want of input. The message
// is checked along with the exit code, so a failure for some other reason does not pass.
void ToolServerTest::nonUtf8DatabaseIsRefused()
{
    const QTemporaryDir folder;
    WritePicture(folder.filePath(QStringLiteral("new.jpg")), QSize(120, 90));
    for (const QStringList& command : {QStringList{QStringLiteral("new")}, QStringList{QStringLiteral("list")},
                                       QStringList{QStringLiteral("check")}, QStringList{QStringLiteral("add")}}) {
        QStringList arguments = command;
        arguments << Latin1DatabaseUri();
        if (command.front() == u"add")
            arguments << folder.path();
        const ToolRun run = RunTool(arguments);
        QVERIFY2(run.exitCode != 0 && run.All().contains(u"needs a UTF-8 database"), qPrintable(run.All()));
    }
}

void ToolServerTest::checkCallsAnInterruptedCopyIncomplete()
{
    TestDatabase database;
    MakeCatalogue(database.Uri(), NumberedRecords(2));
    // The quotes are needed because PostgreSQL folds unquoted names to lower case. The catalogue
    // stays whole apart from this flag, so the flag alone must bring about the verdict.
    QCOMPARE(database.Sql("UPDATE \"tblCatalogue\" SET \"Complete\" = false"), QString());
    const ToolRun run = RunTool({QStringLiteral("check"), database.Uri()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.contains(u"incomplete"), qPrintable(run.All()));
}

// `check` names the first way a look-alike differs from a catalogue; `add` writes nothing into it
// and nothing elsewhere.
void ToolServerTest::lookAlikeSchemas()
{
    QFETCH(QString, damage);
    QFETCH(QString, difference);
    TestDatabase database;
    MakeCatalogue(database.Uri(), NumberedRecords(2));
    QCOMPARE(MakeLookAlike(database, damage), QString());
    const QTemporaryDir folder;
    WritePicture(folder.filePath(QStringLiteral("new.jpg")), QSize(120, 90));

    // `check` gives its verdict on standard output with exit code 1, while `add` reports on
    // standard error. Both must name the same `difference`.
    const ToolRun checked = RunTool({QStringLiteral("check"), database.Uri()});
    QCOMPARE(checked.exitCode, 1);
    QVERIFY2(checked.out.contains(u"NOT A CATALOGUE") && checked.out.contains(difference), qPrintable(checked.All()));
    const ToolRun added = RunTool({QStringLiteral("add"), database.Uri(), folder.path()});
    QVERIFY2(added.exitCode != 0, qPrintable(added.All()));
    QVERIFY2(added.err.contains(u"not in the Lumidex catalogue format") && added.err.contains(difference),
             qPrintable(added.All()));
    // Both counts start at 2, so new.jpg landing in either place would show as 3.
    QCOMPARE(database.Value("SELECT count(*) FROM \"tblImages\""), QStringLiteral("2"));
    QCOMPARE(RecordsElsewhere(database), QStringLiteral("2"));
}

// `list` reads only the columns it shows: a role that may not read one thumbnail lists them all.
void ToolServerTest::listReadsNoThumbnail()
{
    TestDatabase database;
    MakeCatalogue(database.Uri(), NumberedRecords(2));
    // USAGE lets the role find objects in the schema at all. On tblThumbnails it may select only
    // "ID", and PostgreSQL rejects a query that touches another column, so exit code 0 proves that
    // no thumbnail data was asked for.
    QCOMPARE(database.Sql(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO viewer; GRANT SELECT ON \"tblImages\", \"tblCatalogue\" "
                                         "TO viewer; GRANT SELECT (\"ID\") ON \"tblThumbnails\" TO viewer")
                              .arg(database.Schema())),
             QString());
    const QString uri = database.Uri({}, QStringLiteral("viewer"));
    const ToolRun listed = RunTool({QStringLiteral("list"), uri});
    QVERIFY2(listed.exitCode == 0 && listed.out.count(u'\n') == 2, qPrintable(listed.All()));
    const ToolRun json = RunTool({QStringLiteral("list"), uri, QStringLiteral("--json")});
    // The quoted key occurs once per record, so two matches mean two records in the JSON.
    QVERIFY2(json.exitCode == 0 && json.out.count(u"\"ID\"") == 2, qPrintable(json.All()));
}

void ToolServerTest::fourAddsAtOnce()
{
    TestDatabase database;
    MakeCatalogue(database.Uri());
    // Each program adds a folder of its own and one folder that every program adds.
    const QTemporaryDir root;
    const QString shared = root.filePath(QStringLiteral("shared"));
    QDir().mkpath(shared);
    for (int picture = 0; picture < 6; ++picture)
        WritePicture(QStringLiteral("%1/shared%2.jpg").arg(shared).arg(picture), QSize(120, 90));
    std::vector<QString> folders;
    for (int program = 0; program < 4; ++program) {
        const QString folder = root.filePath(QStringLiteral("f%1").arg(program));
        QDir().mkpath(folder);
        // The names own0.jpg to own5.jpg repeat in each folder, so these pictures differ by path
        // and not by file name. Matching on the name alone would merge 24 pictures into 6.
        for (int picture = 0; picture < 6; ++picture)
            WritePicture(QStringLiteral("%1/own%2.jpg").arg(folder).arg(picture), QSize(120, 90));
        folders.push_back(folder);
    }
    // QProcess cannot be copied or moved, hence the pointers. The vector is declared after `root`
    // and `database`, so if a check returns early, programs still running are killed before the
    // folder and database go away.
    std::vector<std::unique_ptr<QProcess>> programs;
    for (const QString& folder : folders) {
        auto program = std::make_unique<QProcess>();
        // start() returns without waiting for the program to end, which lets the four overlap;
        // RunTool returns a finished result and would run them one after another.
        program->start(QStringLiteral(LUMIDEX_CATALOGUE_TOOL), {QStringLiteral("add"), database.Uri(), shared, folder});
        programs.push_back(std::move(program));
    }
    // Waiting in turn does not hold up the others, which keep running. Each must exit with 0, so a
    // program that meets a picture another has just added may not treat it as an error.
    for (const auto& program : programs) {
        QVERIFY(program->waitForFinished(120'000));
        QVERIFY2(program->exitCode() == 0, program->readAllStandardError().constData());
    }
    // 6 shared pictures plus 4 × 6 own ones make 30. If each program inserted the shared ones for
    // itself, the count would be 4 × 12 = 48.
    QCOMPARE(database.Value("SELECT count(*) FROM \"tblImages\""), QStringLiteral("30"));
    QCOMPARE(database.Value("SELECT count(*) FROM \"tblThumbnails\""), QStringLiteral("30"));
}

// The Q_OBJECT class is declared in a .cpp file, so its generated moc code has to be included
// here, after the class definition.
QTEST_MAIN(ToolServerTest)
#include "tst_tool_server.moc"
