// The window on a catalogue on the test run's PostgreSQL server: File, Open Server Catalogue...
// through the prompt, a password that never shows, every way an opening fails (one message
// naming server and database, the window as before), the connections an opening holds, a role
// that may only read, the read-only
// standby, a server that drops the connection between two commands, and a server that goes
// away right after it committed a change, before the window heard.
#include "CommitCutter.h"
#include "TestServer.h"
#include "WindowHarness.h"

#include <QComboBox>
#include <QImage>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <pwd.h>

using namespace lumidex;
using namespace lumidex::test;

namespace {

// An environment variable set for the life of the object, then as it was.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

QString WindowState(WindowHarness& harness)
{
    QString state;
    for (const char* name : RecordButtons)
        state += harness.control<QPushButton>(name)->isEnabled() ? u'1' : u'0';
    return QStringLiteral("%1/%2 %3").arg(harness.window().CurrentRecord()).arg(harness.window().TotalRecords()).arg(state);
}

QString Messages(WindowHarness& harness)
{
    QStringList texts;
    for (const ShownMessage& message : harness.prompts.TakeMessages())
        texts << message.text;
    return texts.join(QStringLiteral(" | "));
}

// Every text the window shows: its caption, the catalogue's name, each label's and button's text.
QStringList ShownTexts(WindowHarness& harness)
{
    QStringList texts{harness.window().windowTitle(), harness.window().DatabaseName()};
    for (const QLabel* label : harness.window().findChildren<QLabel*>())
        texts << label->text() << label->toolTip();
    for (const QAbstractButton* button : harness.window().findChildren<QAbstractButton*>())
        texts << button->text() << button->toolTip();
    return texts;
}

void OpenServer(WindowHarness& harness, const QString& uri)
{
    harness.prompts.QueuePrompt(uri);
    harness.control<QAction>("mnuFileOpenServer")->trigger();
}

// A small disk of its own for a tablespace: a tmpfs owned by the server's user, unmounted however
// the test ends. Mounting needs root, as the tests run; elsewhere the test is skipped.
class SmallDisk {
public:
    SmallDisk()
    {
        const passwd* server = ::getpwnam("nobody");
        QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
        m_mounted = server
            && QProcess::execute(QStringLiteral("mount"),
                                 {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                  QStringLiteral("size=1m,mode=0700,uid=%1").arg(server->pw_uid), QStringLiteral("tmpfs"),
                                  m_folder.path()})
                == 0;
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder.path()});
    }
    bool Mounted() const { return m_mounted; }
    QString Path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
};

// A picture of noise, whose thumbnail does not compress: stored, it needs new room on the disk.
void WriteNoise(const QString& path)
{
    QImage picture(640, 480, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    QVERIFY(picture.save(path, "JPG", 95));
}

} // namespace

class WindowServerTest : public QObject {
    Q_OBJECT

private slots:
    void init() { LUMIDEX_REQUIRE_SERVER(); }
    void opensFromTheMenuAndHidesThePassword();
    void addressesNeverShowTheirPassword_data();
    void addressesNeverShowTheirPassword();
    void cancelAndNotAnAddress_data();
    void cancelAndNotAnAddress();
    void failedOpeningKeepsTheCatalogueBefore_data();
    void failedOpeningKeepsTheCatalogueBefore();
    void nonUtf8DatabaseIsRefused();
    void unreadableRecordsAreRefusedFirst();
    void anOpeningHoldsTwoConnections();
    void viewerMayOnlyBrowse();
    void standbyBrowses();
    void droppedConnectionCostsOneMessage();
    void storeDeleteAndCompactOnTheServer();
    void lookAlikeRefusesDeleteAll_data() { LookAlikeSchemaRows(); }
    void lookAlikeRefusesDeleteAll();
    void diskFullOnTheServer();
    void serverGoneAfterItCommitted_data();
    void serverGoneAfterItCommitted();
};

void WindowServerTest::opensFromTheMenuAndHidesThePassword()
{
    TestDatabase database;
    MakeCatalogue(database.Uri(), NumberedRecords(3, {60, 100}));
    QCOMPARE(database.Sql("ALTER ROLE pw_alice PASSWORD 'right'"), QString());
    QCOMPARE(database.Sql(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO pw_alice; GRANT SELECT ON ALL TABLES IN SCHEMA %1 "
                                         "TO pw_alice")
                              .arg(database.Schema())),
             QString());
    WindowHarness harness;
    const QString withPassword = ServerUri(database.Name(), QStringLiteral("user=pw_alice&password=right&schema=") + database.Schema());
    OpenServer(harness, withPassword);
    QCOMPARE(Messages(harness), QString());
    QCOMPARE(WindowState(harness), QStringLiteral("1/3 001111"));
    QCOMPARE(harness.entries("lstThumbnailSize").size(), 3);  // All, 60, 100
    QVERIFY(!harness.window().DatabaseName().contains(u"right"));
    QVERIFY(harness.window().DatabaseName().contains(database.Name()));
    QVERIFY(!harness.window().windowTitle().contains(u"right"));
    QVERIFY(harness.control<QLabel>("lblMessage")->text().startsWith(u"Database Size: \r\n"));

    // The catalogue reopens (Next past the end, a filter) with the password kept out of sight.
    harness.click("cmdMoveLast");
    QVERIFY(harness.choose("lstThumbnailSize", QStringLiteral("100")));
    harness.click("cmdSizeFilter");
    QCOMPARE(Messages(harness), QString());
    QCOMPARE(harness.window().TotalRecords(), 1);

    // The next prompt offers the address without its password.
    harness.prompts.QueuePrompt(std::nullopt);
    harness.control<QAction>("mnuFileOpenServer")->trigger();
    QCOMPARE(harness.prompts.PromptsShown().size(), std::size_t(2));
    const QString offered = harness.prompts.PromptsShown().back().initial;
    QVERIFY2(offered.contains(database.Name()) && !offered.contains(u"right"), qPrintable(offered));
    QCOMPARE(harness.window().TotalRecords(), 1);  // a cancel changes nothing
}

// An address holding a password in any form, typed at File, Open Server Catalogue...: no message,
// caption or label shows the password, and the next prompt offers the address without it.
void WindowServerTest::addressesNeverShowTheirPassword_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("connects");
    for (const AddressWithSecret& row : AddressesWithSecret())
        QTest::newRow(row.name) << row.address << row.connects;
}

void WindowServerTest::addressesNeverShowTheirPassword()
{
    QFETCH(QString, address);
    QFETCH(bool, connects);
    TestDatabase database;
    MakeCatalogue(database.Uri(), NumberedRecords(3, {60, 100}));
    const RoleWithSecret role(database);
    address = FilledAddress(address, database, role.Name());
    QStringList seen;
    const QTemporaryDir settingsFolder;
    const QString settingsFile = settingsFolder.filePath(QStringLiteral("lumidex.conf"));
    {
        WindowHarness harness;
        harness.window().RememberIn(std::make_unique<QSettings>(settingsFile, QSettings::IniFormat));
        OpenServer(harness, address);
        seen << Messages(harness) << ShownTexts(harness);
        QCOMPARE(harness.window().TotalRecords(), connects ? 3 : 0);
        if (connects) {
            // Reopenings (a filter, Next past the end) name the catalogue again.
            QVERIFY(harness.choose("lstThumbnailSize", QStringLiteral("100")));
            harness.click("cmdSizeFilter");
            harness.click("cmdMoveLast");
            QCOMPARE(harness.window().TotalRecords(), 1);
            seen << Messages(harness) << ShownTexts(harness);
        }
        harness.prompts.QueuePrompt(std::nullopt);
        harness.control<QAction>("mnuFileOpenServer")->trigger();
        QCOMPARE(harness.prompts.PromptsShown().size(), std::size_t(2));
        const QString offered = harness.prompts.PromptsShown().back().initial;
        seen << offered;
        if (connects)
            QVERIFY2(offered.contains(database.Name()), qPrintable(offered));
    }
    // The recent catalogues name the catalogue in the settings file, never its password.
    QFile settings(settingsFile);
    const QString written = settings.open(QIODevice::ReadOnly) ? QString::fromUtf8(settings.readAll()) : QString();
    QCOMPARE(written.contains(database.Name()), connects);
    seen << written;
    for (const QString& text : seen)
        QVERIFY2(!text.contains(QLatin1StringView(SecretMark)), qPrintable(text));
}

void WindowServerTest::cancelAndNotAnAddress_data()
{
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("cancel") << std::optional<QString>() << "";
    QTest::newRow("empty") << std::optional<QString>(QStringLiteral("  ")) << "";
    QTest::newRow("a path") << std::optional<QString>(QStringLiteral("/tmp/x.mdb")) << "is not the address";
    QTest::newRow("misspelt scheme, password") << std::optional<QString>(QStringLiteral("postgresq://u:LEAK@h/db"))
                                               << "is not the address";
}

void WindowServerTest::cancelAndNotAnAddress()
{
    QFETCH(std::optional<QString>, answer);
    QFETCH(QString, message);
    TestDatabase database;
    MakeCatalogue(database.Uri(), NumberedRecords(2));
    WindowHarness harness;
    OpenServer(harness, database.Uri());
    const QString before = WindowState(harness);
    harness.prompts.QueuePrompt(answer);
    harness.control<QAction>("mnuFileOpenServer")->trigger();
    const QString shown = Messages(harness);
    QVERIFY2(message.isEmpty() ? shown.isEmpty() : shown.contains(message), qPrintable(shown));
    QVERIFY2(!shown.contains(QLatin1StringView(SecretMark)), qPrintable(shown));
    QCOMPARE(WindowState(harness), before);
    QCOMPARE(harness.window().DatabaseName(), database.Uri());
}

void WindowServerTest::failedOpeningKeepsTheCatalogueBefore_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("named");
    QTest::newRow("refused") << "postgresql://u:secret@127.0.0.1:1/teamdb" << "127.0.0.1:1";
    QTest::newRow("database missing") << ServerUri("no_such_db", "user=postgres&password=secret") << "no_such_db";
    QTest::newRow("wrong password") << ServerUri("postgres", "user=pw_alice&password=secret") << "postgres";
    QTest::newRow("schema missing") << ServerUri("postgres", "user=postgres&schema=nope&password=secret") << "nope";
    QTest::newRow("not a catalogue") << ServerUri("postgres", "user=postgres&password=secret") << "postgres";
    QTest::newRow("not a URI libpq reads") << "postgresql://u:secret@h/db?bogus=1" << "postgresql://h";
}

void WindowServerTest::failedOpeningKeepsTheCatalogueBefore()
{
    QFETCH(QString, uri);
    QFETCH(QString, named);
    TestDatabase database;
    MakeCatalogue(database.Uri(), NumberedRecords(3));
    WindowHarness harness;
    OpenServer(harness, database.Uri());
    harness.click("cmdMoveNext");
    OpenServer(harness, uri);
    const std::vector<ShownMessage> messages = harness.prompts.TakeMessages();
    QCOMPARE(messages.size(), std::size_t(1));
    QVERIFY2(messages[0].text.contains(named), qPrintable(messages[0].text));
    QVERIFY2(!messages[0].text.contains(u"secret"), qPrintable(messages[0].text));
    QCOMPARE(harness.window().DatabaseName(), database.Uri());
    QCOMPARE(WindowState(harness), QStringLiteral("1/3 001111"));
}

// A catalogue whose marker this user may read but not its records passes the connection's
// checks; the opening's first read of the records refuses it, with one message, and the
// catalogue before stays on show.
void WindowServerTest::unreadableRecordsAreRefusedFirst()
{
    TestDatabase before, unreadable;
    MakeCatalogue(before.Uri(), NumberedRecords(3));
    MakeCatalogue(unreadable.Uri(), NumberedRecords(2));
    QCOMPARE(unreadable.Sql(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO viewer; GRANT SELECT ON %1.\"tblCatalogue\" TO viewer")
                                .arg(unreadable.Schema())),
             QString());
    WindowHarness harness;
    OpenServer(harness, before.Uri());
    OpenServer(harness, unreadable.Uri({}, QStringLiteral("viewer")));
    const QString shown = Messages(harness);
    QVERIFY2(shown.contains(u"This user may not read") && !shown.contains(u" | "), qPrintable(shown));
    QCOMPARE(harness.window().DatabaseName(), before.Uri());
    QCOMPARE(WindowState(harness), QStringLiteral("1/3 001111"));
    QCOMPARE(harness.entries("lstImageName").size(), 4);  // All and the three names before
}

void WindowServerTest::nonUtf8DatabaseIsRefused()
{
    WindowHarness harness;
    OpenServer(harness, Latin1DatabaseUri());
    const QString shown = Messages(harness);
    QVERIFY2(shown.contains(u"needs a UTF-8 database") && !shown.contains(u" | "), qPrintable(shown));
    QCOMPARE(harness.window().TotalRecords(), 0);
}

// While both lists have pages left to read, an opening holds two connections: the one the lists
// share and the record source's.
void WindowServerTest::anOpeningHoldsTwoConnections()
{
    TestDatabase database;
    std::vector<FixtureRecord> records = NumberedRecords(300);
    for (std::size_t index = 0; index < records.size(); ++index)
        records[index].thumbnailSize = static_cast<qint16>(index + 1);
    MakeCatalogue(database.Uri(), records);
    const QString since = database.Value(QStringLiteral("SELECT clock_timestamp()::text"));
    const auto held = [&database, &since] {
        return database
            .Value(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> "
                                  "pg_backend_pid() AND backend_start > '%1'")
                       .arg(since))
            .toInt();
    };
    WindowHarness harness;
    OpenServer(harness, database.Uri());
    QCOMPARE(Messages(harness), QString());
    for (const char* list : {"lstThumbnailSize", "lstImageName"})
        QVERIFY(harness.control<QListView>(list)->model()->canFetchMore({}));
    QTRY_COMPARE(held(), 2);
}

void WindowServerTest::viewerMayOnlyBrowse()
{
    TestDatabase database;
    MakeCatalogue(database.Uri(), NumberedRecords(3, {60, 100}));
    QCOMPARE(database.Sql(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO viewer; GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO viewer")
                              .arg(database.Schema())),
             QString());
    const QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("p.jpg"));
    WritePicture(picture, QSize(120, 90), "jpg");
    WindowHarness harness;
    OpenServer(harness, database.Uri({}, QStringLiteral("viewer")));
    QCOMPARE(Messages(harness), QString());
    harness.click("cmdMoveNext");
    QVERIFY(harness.choose("lstThumbnailSize", QStringLiteral("60")));
    harness.click("cmdSizeFilter");
    QCOMPARE(Messages(harness), QString());
    QCOMPARE(harness.window().TotalRecords(), 2);

    const auto refused = [&](const char* button) {
        harness.click(button);
        const QString shown = Messages(harness);
        QVERIFY2(shown.contains(u"cannot be changed by this user") && !shown.contains(u" | "),
                 qPrintable(QString::fromLatin1(button) + u' ' + shown));
    };
    harness.choosePicture(picture);
    refused("cmdStore");
    refused("cmdDelete");
    refused("cmdDeleteAll");
    refused("cmdCompactDatabase");
    QCOMPARE(database.Value("SELECT count(*) FROM \"tblImages\""), QStringLiteral("3"));
}

void WindowServerTest::standbyBrowses()
{
    TestDatabase database;
    MakeCatalogue(database.Uri(), NumberedRecords(4));
    QVERIFY(database.ReplicaCaughtUp());
    WindowHarness harness;
    OpenServer(harness, database.Uri({}, QStringLiteral("postgres"), ReplicaPort));
    QCOMPARE(Messages(harness), QString());
    QCOMPARE(WindowState(harness), QStringLiteral("1/4 001111"));
    harness.click("cmdDelete");
    const QString refusal = Messages(harness);
    QVERIFY2(refusal.contains(u"read-only standby"), qPrintable(refusal));
    QCOMPARE(harness.window().TotalRecords(), 4);
}

void WindowServerTest::droppedConnectionCostsOneMessage()
{
    TestDatabase database;
    MakeCatalogue(database.Uri(), NumberedRecords(4));
    WindowHarness harness;
    OpenServer(harness, database.Uri(QStringLiteral("application_name=dropped")));
    QCOMPARE(database.Value("SELECT count(pg_terminate_backend(pid)) > 0 FROM pg_stat_activity WHERE application_name = 'dropped'"),
             QStringLiteral("t"));
    harness.click("cmdMoveNext");
    const QString lost = Messages(harness);
    QVERIFY2(lost.contains(u"connection to the server") && !lost.contains(u" | "), qPrintable(lost));
    harness.click("cmdMoveNext");
    QCOMPARE(Messages(harness), QString());
    QVERIFY(harness.window().CurrentRecord() > 1);
}

void WindowServerTest::storeDeleteAndCompactOnTheServer()
{
    TestDatabase database;
    MakeCatalogue(database.Uri(), NumberedRecords(3));
    const QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("O'Hara %1 [x].jpg"));
    WritePicture(picture, QSize(160, 120), "jpg");
    WindowHarness harness;
    OpenServer(harness, database.Uri());
    harness.choosePicture(picture);
    harness.click("cmdStore");
    harness.click("cmdStore");  // the same picture and size: rewritten, not added
    QCOMPARE(Messages(harness), QString());
    QCOMPARE(harness.window().TotalRecords(), 4);
    QCOMPARE(database.Value("SELECT count(*) FROM \"tblImages\" WHERE \"ImageName\" = '" + QString(picture).replace(u'\'', QStringLiteral("''")) + "'"),
             QStringLiteral("1"));
    harness.click("cmdCompactDatabase");
    QCOMPARE(Messages(harness), QString());
    QVERIFY(harness.control<QLabel>("lblMessage")->text().startsWith(u"Database Size: \r\n"));
    harness.click("cmdDelete");
    QCOMPARE(harness.window().TotalRecords(), 3);
    harness.click("cmdDeleteAll");
    QCOMPARE(Messages(harness), QString());
    QCOMPARE(database.Value("SELECT count(*) FROM \"tblImages\""), QStringLiteral("0"));
    QCOMPARE(WindowState(harness), QStringLiteral("0/0 000000"));
}

// Another program turns the open catalogue into a look-alike: Delete All deletes nothing, here
// or elsewhere, and says why; opening it again is refused the same way.
void WindowServerTest::lookAlikeRefusesDeleteAll()
{
    QFETCH(QString, damage);
    QFETCH(QString, difference);
    TestDatabase database;
    MakeCatalogue(database.Uri(), NumberedRecords(3));
    WindowHarness harness;
    OpenServer(harness, database.Uri());
    QCOMPARE(Messages(harness), QString());
    QCOMPARE(MakeLookAlike(database, damage), QString());

    harness.click("cmdDeleteAll");
    const QString refusal = Messages(harness);
    QVERIFY2(refusal.contains(u"not in the Lumidex catalogue format") && refusal.contains(difference), qPrintable(refusal));
    QCOMPARE(database.Value("SELECT count(*) FROM \"tblImages\""), QStringLiteral("3"));
    QCOMPARE(RecordsElsewhere(database), QStringLiteral("3"));
    OpenServer(harness, database.Uri());
    const QString reopened = Messages(harness);
    QVERIFY2(reopened.contains(difference) && !reopened.contains(u" | "), qPrintable(reopened));
}

void WindowServerTest::diskFullOnTheServer()
{
    SmallDisk disk;
    if (!disk.Mounted())
        QSKIP("cannot mount a small disk here (needs root)");
    // A server of the test's own: a tablespace on a disk that fills up and is then unmounted must
    // never reach the run's shared server, whose checkpoints would fail on it for every test after.
    const OwnServer server;
    QVERIFY(server.Started());
    const QString catalogue = server.CatalogueUri(QStringLiteral("filled"));
    QVERIFY(!catalogue.isEmpty());
    MakeCatalogue(catalogue, NumberedRecords(3));
    QCOMPARE(server.Sql(QStringLiteral("CREATE TABLESPACE small LOCATION '%1'").arg(disk.Path())), QString());
    // The catalogue's tables on the small disk, and the disk filled to its last page.
    QCOMPARE(server.Sql(QStringLiteral("ALTER TABLE filled.\"tblImages\" SET TABLESPACE small; "
                                       "ALTER TABLE filled.\"tblThumbnails\" SET TABLESPACE small; "
                                       "CREATE TABLE public.filler (b bytea) TABLESPACE small")),
             QString());
    QCOMPARE(server.Sql(QStringLiteral("DO $$ BEGIN LOOP INSERT INTO public.filler SELECT decode(string_agg(md5(random()::text), ''), "
                                       "'hex') FROM generate_series(1, 2000); END LOOP; EXCEPTION WHEN disk_full THEN END $$")),
             QString());
    const QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("noise.jpg"));
    WriteNoise(picture);

    WindowHarness harness;
    OpenServer(harness, catalogue);
    const QString before = WindowState(harness);
    harness.choosePicture(picture);
    harness.control<QComboBox>("lstThumbnailStoreSize")->setCurrentText(QStringLiteral("200"));
    harness.click("cmdStore");
    const QString shown = Messages(harness);
    QVERIFY2(shown.contains(u"run out of disk space") && !shown.contains(u" | "), qPrintable(shown));
    QCOMPARE(WindowState(harness), before);
    QCOMPARE(server.Value(QStringLiteral("SELECT count(*) FROM filled.\"tblImages\"")), QStringLiteral("3"));
    QCOMPARE(server.Value(QStringLiteral("SELECT count(*) FROM filled.\"tblThumbnails\"")), QStringLiteral("3"));
    harness.click("cmdMoveLast");
    QCOMPARE(Messages(harness), QString());
    QCOMPARE(harness.window().CurrentRecord(), 3);
}

void WindowServerTest::serverGoneAfterItCommitted_data()
{
    QTest::addColumn<CommitCutter::Moment>("moment");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("said");    // what the message says
    QTest::addColumn<QStringList>("unsaid");  // what it must not say
    QTest::addColumn<int>("recordsAfter");    // what the server holds when it is back

    const auto committed = CommitCutter::Moment::AfterCommit;
    const auto writing = CommitCutter::Moment::AtWrite;
    const QString unknown = QStringLiteral("whether the change was kept is not known. Opening the catalogue again "
                                           "shows what it holds.");
    const QString incomplete = QStringLiteral("the command did not complete");
    QTest::newRow("Delete All, committed") << committed << "cmdDeleteAll"
                                           << QStringList{"Delete All may have deleted the records.", unknown}
                                           << QStringList{"nothing was deleted", incomplete} << 0;
    QTest::newRow("Delete, committed") << committed << "cmdDelete" << QStringList{"The record may have been deleted.", unknown}
                                       << QStringList{"was not deleted", incomplete} << 2;
    QTest::newRow("Store, committed") << committed << "cmdStore" << QStringList{"The thumbnail may have been stored.", unknown}
                                      << QStringList{"was not stored", incomplete} << 4;
    // Gone before a COMMIT was sent: nothing changed, and the messages say so as before.
    QTest::newRow("Delete All, not committed") << writing << "cmdDeleteAll"
                                               << QStringList{"Delete All failed, and nothing was deleted.", incomplete}
                                               << QStringList{unknown} << 3;
    QTest::newRow("Delete, not committed") << writing << "cmdDelete" << QStringList{"The record was not deleted.", incomplete}
                                           << QStringList{unknown} << 3;
    QTest::newRow("Store, not committed") << writing << "cmdStore" << QStringList{"The thumbnail was not stored.", incomplete}
                                          << QStringList{unknown} << 3;
}

void WindowServerTest::serverGoneAfterItCommitted()
{
    QFETCH(CommitCutter::Moment, moment);
    QFETCH(QString, button);
    QFETCH(QStringList, said);
    QFETCH(QStringList, unsaid);
    QFETCH(int, recordsAfter);
    // The window's reopening waits for a refusing server to come back no longer than this, and
    // this server does not come back until the test restarts it.
    const ScopedEnvironment timeout("LUMIDEX_SERVER_TIMEOUT", "2");

    const OwnServer server(OwnServer::Commits::Durable);
    QVERIFY(server.Started());
    CommitCutter cutter(server);
    QVERIFY(cutter.Listening());
    const QString uri = cutter.Uri(QStringLiteral("gone"));
    QVERIFY(!uri.isEmpty());
    MakeCatalogue(uri, NumberedRecords(3));
    const QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("new.jpg"));
    WritePicture(picture, QSize(160, 120), "jpg");
    WindowHarness harness;
    OpenServer(harness, uri);
    harness.choosePicture(picture);
    QCOMPARE(Messages(harness), QString());

    cutter.Arm(moment);
    harness.click(qPrintable(button));
    QVERIFY(cutter.HasCut());
    const QString message = Messages(harness);
    QVERIFY2(message.startsWith(said.first()) && !message.contains(u" | "), qPrintable(message));
    for (const QString& words : said)
        QVERIFY2(message.contains(words), qPrintable(message));
    for (const QString& words : unsaid)
        QVERIFY2(!message.contains(words), qPrintable(message));

    QVERIFY(server.Restart());
    OpenServer(harness, uri);
    QCOMPARE(Messages(harness), QString());
    QCOMPARE(harness.window().TotalRecords(), recordsAfter);
}

QTEST_MAIN(WindowServerTest)
#include "tst_window_server.moc"
