// The server store on a real PostgreSQL server (the test run's own, see tests/pgserver): server
// addresses and their passwords, every way of failing to open, making a catalogue only in an
// empty schema, records and thumbnails byte for byte, conditions holding hostile text, a role
// that may only read, the read-only replica, a statement timeout and a connection the server
// drops. Each test has a database of its own.
#include "CatalogueFixture.h"
#include "EngineTestSupport.h"
#include "Locator.h"
#include "PostgresStore.h"
#include "Query.h"
#include "TestServer.h"

#include <QProcess>
#include <QUrl>
#include <QtTest>

#include <atomic>
#include <barrier>
#include <functional>
#include <thread>

using namespace lumidex;
using namespace lumidex::engine;
using namespace lumidex::engine::pg;
using namespace lumidex::test;
using namespace lumidex::EngineErrorNumber;

namespace {

ColumnValues Record(const QString& name, qint64 size, const QByteArray& thumbnail = QByteArrayLiteral("\xff\xd8 jpeg \x00 bytes"))
{
    ColumnValues values;
    values[0] = QVariant(name);
    values[1] = QVariant(thumbnail);
    values[2] = QVariant(qint64(480));
    values[3] = QVariant(qint64(640));
    values[4] = QVariant(QStringLiteral("2024-02-29T13:14:15"));
    values[5] = QVariant(QStringLiteral("2026-12-16T00:00:00"));
    values[6] = QVariant(size);
    return values;
}

std::vector<Key> Found(Store& store, const QString& criteria)
{
    std::vector<Key> keys;
    store.FindKeys(*ParseCriteria(criteria), std::nullopt, [&](Key key) {
        keys.push_back(key);
        return true;
    });
    return keys;
}

QString Literal(QString text)
{
    return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\'';
}

} // namespace

class TestServerStore : public QObject {
    Q_OBJECT

private slots:
    void locatorHidesPassword_data();
    void locatorHidesPassword();
    void shownFormHoldsNoSecret_data();
    void shownFormHoldsNoSecret();
    void invalidLocator_data();
    void invalidLocator();
    void openFailures_data();
    void openFailures();
    void newOnlyInEmptySchema();
    void nonUtf8DatabaseIsRefused();
    void clientEncodingStaysUtf8_data();
    void clientEncodingStaysUtf8();
    void notACatalogueIsLeftAlone_data();
    void notACatalogueIsLeftAlone();
    void refusalNamesAMarkedSchemaAsItIs();
    void recordsRoundTrip();
    void hostileNames_data();
    void hostileNames();
    void conditionsOfMixedKinds_data();
    void conditionsOfMixedKinds();
    void readOnlyRole();
    void replicaBrowsesOnly();
    void statementTimeout();
    void droppedConnectionReconnects();
    void writeScopesNest();
    void checkReports_data();
    void checkReports();
    void lookAlikeSchemasAreRefused_data() { LookAlikeSchemaRows(); }
    void lookAlikeSchemasAreRefused();
    void plantedFunctionsNeverRun_data();
    void plantedFunctionsNeverRun();
    void oversizedThumbnailRefused();
    void sizeAndCompact();
    void concurrentStoresOfOneKeyLeaveOne();
    void removalsInOneTransaction_data();
    void removalsInOneTransaction();
};

void TestServerStore::locatorHidesPassword_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("schema");
    QTest::newRow("user and password") << "postgresql://alice:s3cret@db.example.com:5433/team?sslmode=verify-full"
                                       << "postgresql://alice@db.example.com:5433/team?sslmode=verify-full" << "";
    QTest::newRow("short scheme, escaped password, schema")
        << "postgres://alice:p%40ss%3Aword@host/db?schema=cat%20one" << "postgres://alice@host/db?schema=cat%20one"
        << "cat one";
    QTest::newRow("password parameter") << "postgresql:///db?host=/run/postgresql&password=hunter2&schema=x"
                                        << "postgresql:///db?host=/run/postgresql&schema=x" << "x";
    QTest::newRow("ssl key password") << "postgresql://host/db?sslpassword=abc&application_name=v"
                                      << "postgresql://host/db?application_name=v" << "";
    QTest::newRow("IPv6 host") << "postgresql://u:pw@[::1]:5432/db" << "postgresql://u@[::1]:5432/db" << "";
    QTest::newRow("no user") << "postgresql://host" << "postgresql://host" << "";
    QTest::newRow("quote in schema") << "postgresql://h/d?schema=a%22b" << "postgresql://h/d?schema=a%22b" << "a\"b";
}

void TestServerStore::locatorHidesPassword()
{
    QFETCH(QString, uri);
    QFETCH(QString, shown);
    QFETCH(QString, schema);
    QVERIFY(IsServerLocator(uri));
    const ServerLocator locator(uri);
    QCOMPARE(locator.Shown(), shown);
    QCOMPARE(locator.Schema(), schema);
    QVERIFY(!locator.ConnectionUri().contains("schema="));
    for (const char* secret : {"s3cret", "hunter2", "abc", "p%40ss"})
        QVERIFY(!locator.Shown().contains(QLatin1StringView(secret)));
}

void TestServerStore::shownFormHoldsNoSecret_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    QTest::newRow("unencoded ? in the password") << "postgresql://bob:Qm?LEAK@/photos?host=/run/postgresql&schema=s"
                                                 << "postgresql://bob@/photos?host=/run/postgresql&schema=s";
    QTest::newRow("unencoded / in the password") << "postgresql://bob:Qm/LEAK@db.example.com/photos" << "postgresql://bob";
    QTest::newRow("unencoded / after digits") << "postgresql://bob:12/LEAK@db.example.com/photos" << "postgresql://bob";
    QTest::newRow("unencoded @ in the password") << "postgresql://bob:Qm@LEAK@db.example.com/photos" << "postgresql://";
    QTest::newRow("unencoded / and , in the password") << "postgresql://bob:Qm,LEAK/x@db.example.com/photos"
                                                       << "postgresql://bob";
    QTest::newRow("unencoded /, ? and , in the password") << "postgresql://bob:Qm,LEAK/x?y@h/photos"
                                                          << "postgresql://bob";
    QTest::newRow("unencoded @ and , in the password") << "postgresql://bob:Qm@LEAK,MORE@h/photos" << "postgresql://";
    QTest::newRow("unencoded @ and : in the password") << "postgresql://bob:Qm@LEAK:5432@h/photos" << "postgresql://";
    QTest::newRow("percent-encoded key") << "postgresql://h/db?pass%77ord=LEAK&sslmode=disable"
                                         << "postgresql://h/db?sslmode=disable";
    QTest::newRow("key in capitals") << "postgresql://bob@h:5433/db?PASSWORD=LEAK" << "postgresql://h";
    QTest::newRow("padded key") << "postgresql://h/db?password%20=LEAK" << "postgresql://h";
    QTest::newRow("sslpassword") << "postgresql://h/db?sslpassword=LEAK&sslkey=/k/key" << "postgresql://h/db?sslkey=/k/key";
    QTest::newRow("postgres:// scheme") << "postgres://bob:LEAK@h/db" << "postgres://bob@h/db";
    QTest::newRow("two hosts, two ports") << "postgresql://bob:LEAK@h1:5432,h2:5433/db?target_session_attrs=read-write"
                                          << "postgresql://bob@h1:5432,h2:5433/db?target_session_attrs=read-write";
    QTest::newRow("two hosts, one port") << "postgresql://bob:LEAK@h1,h2/db?port=5433"
                                         << "postgresql://bob@/db?host=h1,h2&port=5433";
    QTest::newRow("two hosts, not readable") << "postgresql://bob:LEAK@h1:5432,[::1]/db?Password=LEAK"
                                             << "postgresql://h1,[::1]";
    QTest::newRow("two socket folders, password parameter")
        << "postgresql:///db?host=/run/a,/run/b&port=5432,5433&user=bob&password=LEAK&target_session_attrs=read-write"
        << "postgresql://bob@/db?host=/run/a,/run/b&port=5432,5433&target_session_attrs=read-write";
    QTest::newRow("two socket folders, user-info password")
        << "postgresql://bob:Qm%3FLEAK@/db?host=/run/a,/run/b&port=5432,5433&target_session_attrs=read-write&schema=s"
        << "postgresql://bob@/db?host=/run/a,/run/b&port=5432,5433&target_session_attrs=read-write&schema=s";
    QTest::newRow("two percent-encoded socket folders")
        << "postgresql://bob:Qm%3FLEAK@%2Frun%2Fa:5432,%2Frun%2Fb:5433/db?target_session_attrs=read-write" << "postgresql://bob@/db?host=/run/a,/run/b&port=5432,5433&target_session_attrs=read-write";
    QTest::newRow("two hosts, percent-encoded password key")
        << "postgresql://h1:5432,h2:5433/db?user=bob&pass%77ord=Qm%3FLEAK&target_session_attrs=read-write" << "postgresql://bob@h1:5432,h2:5433/db?target_session_attrs=read-write";
    QTest::newRow("two hosts, sslpassword") << "postgresql://bob@h1,h2/db?sslpassword=LEAK&sslkey=/k/key" << "postgresql://bob@h1,h2/db?sslkey=/k/key";
    QTest::newRow("keyword/value form, two hosts")
        << "host=h1,h2 port=5432,5433 user=bob password=Qm?LEAK dbname=db target_session_attrs=read-write" << "user='bob' dbname='db' host='h1,h2' port='5432,5433' target_session_attrs='read-write'";
    QTest::newRow("keyword/value form, two socket folders, quoted password")
        << "host=/run/a,/run/b port=5432,5433 password='Qm LEAK' dbname=db" << "dbname='db' host='/run/a,/run/b' port='5432,5433'";
    QTest::newRow("NUL in the address") << QStringLiteral("postgresql://h/db") + QChar(0) + QStringLiteral("?password=LEAK")
                                        << "postgresql://h";
    QTest::newRow("keyword/value form") << "host=h password=LEAK dbname=db" << "dbname='db' host='h'";
    QTest::newRow("keyword/value form in a folder") << "/home/me/host=/run/x sslpassword='LEAK' dbname=d"
                                                    << "/home/me/dbname='d' host='/run/x'";
    QTest::newRow("no secret: as given") << "postgresql:///db?port=5433&host=/run/x&user=u&schema=s"
                                         << "postgresql:///db?port=5433&host=/run/x&user=u&schema=s";
    QTest::newRow("a file") << "/home/me/photos=1.mdb" << "/home/me/photos=1.mdb";
}

void TestServerStore::shownFormHoldsNoSecret()
{
    QFETCH(QString, address);
    QFETCH(QString, shown);
    QCOMPARE(Locator(address).Shown(), shown);
    QVERIFY(!shown.contains(u"LEAK"));
    QVERIFY(!shown.contains(u"Qm"));
    // Shown once more, it stays as it is; an address libpq reads stays one that it reads.
    QCOMPARE(Locator(shown).Shown(), shown);
    if (IsServerLocator(address) && !Raised([&] { ServerLocator{address}; }))
        QVERIFY(!Raised([&] { ServerLocator{shown}; }));
}

void TestServerStore::invalidLocator_data()
{
    QTest::addColumn<QString>("uri");
    QTest::newRow("empty schema") << "postgresql://u:secret@h/db?schema=";
    QTest::newRow("unknown parameter") << "postgresql://u:secret@h/db?bogus=1";
    QTest::newRow("bad escape") << "postgresql://u:secret%zz@h/db";
    QTest::newRow("unencoded / in the password") << "postgresql://u:12/secret@h/db";
    QTest::newRow("key in capitals") << "postgresql://u@h/db?PASSWORD=secret";
    QTest::newRow("padded key") << "postgresql://u@h/db?password%20=secret";
    QTest::newRow("port that is no number") << "postgresql://u@h:secret/db";
}

void TestServerStore::invalidLocator()
{
    QFETCH(QString, uri);
    const auto raised = Raised([&] { ServerLocator{uri}; });
    QVERIFY(raised);
    QCOMPARE(raised->Number(), InvalidLocator);
    QVERIFY2(!raised->Description().contains(u"secret"), qPrintable(raised->Description()));
}

void TestServerStore::openFailures_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("mentions");
    const QString folder = TestServerFolder();
    QTest::newRow("refused") << "postgresql://u:secret@127.0.0.1:1/teamdb" << ServerUnavailable << "127.0.0.1:1";
    QTest::newRow("no server on the socket") << "postgresql://u:secret@/teamdb?host=/nonexistent-folder"
                                             << ServerUnavailable << "/nonexistent-folder";
    QTest::newRow("unknown host") << "postgresql://u:secret@no-such-host.invalid/teamdb" << ServerUnavailable
                                  << "no-such-host.invalid";
    QTest::newRow("database missing") << ServerUri("no_such_db", "user=postgres&password=secret") << FileNotFound
                                      << "no_such_db";
    QTest::newRow("wrong password") << ServerUri("postgres", "user=pw_alice&password=secret") << LoginFailed
                                    << "postgres";
    QTest::newRow("no password") << ServerUri("postgres", "user=pw_alice") << LoginFailed << folder;
    QTest::newRow("unknown role") << ServerUri("postgres", "user=nobody_here") << LoginFailed << folder;
    QTest::newRow("schema missing") << ServerUri("postgres", "user=postgres&schema=no%27pe") << FileNotFound << "no'pe";
    QTest::newRow("not a catalogue") << ServerUri("postgres", "user=postgres&password=secret") << NotACatalogue
                                     << "postgres";
}

void TestServerStore::openFailures()
{
    LUMIDEX_REQUIRE_SERVER();
    QFETCH(QString, uri);
    QFETCH(int, number);
    QFETCH(QString, mentions);
    qunsetenv("PGPASSWORD");
    const auto raised = Raised([&] { PostgresStore{uri}; });
    QVERIFY(raised);
    QVERIFY2(raised->Number() == number, qPrintable(QString::number(raised->Number()) + u' ' + raised->Description()));
    QVERIFY2(raised->Description().contains(mentions), qPrintable(raised->Description()));
    QVERIFY2(!raised->Description().contains(u"secret"), qPrintable(raised->Description()));
}

void TestServerStore::newOnlyInEmptySchema()
{
    LUMIDEX_REQUIRE_SERVER();
    TestDatabase database;
    QCOMPARE(database.Sql("CREATE SCHEMA \"Team's \"\"pics\"\"\"; CREATE SCHEMA busy; CREATE TABLE busy.notes (x int)"),
             QString());
    const QString schema = QUrl::toPercentEncoding(QStringLiteral("Team's \"pics\""));
    Create(database.Uri("schema=" + schema));
    PostgresStore store(database.Uri("schema=" + schema));
    QCOMPARE(store.Keys(nullptr).size(), std::size_t(0));
    QVERIFY(store.Describe().contains(u"Team's \"pics\""));

    QVERIFY_RAISES(Create(database.Uri("schema=" + schema)), DatabaseExists);
    QVERIFY_RAISES(Create(database.Uri("schema=busy")), DatabaseExists);
    QCOMPARE(database.Value("SELECT string_agg(relname, ',') FROM pg_class c JOIN pg_namespace n ON n.oid = "
                            "c.relnamespace WHERE nspname = 'busy'"),
             QStringLiteral("notes"));
    // A schema given through the search path serves as well as schema=.
    QCOMPARE(database.Sql("CREATE SCHEMA other"), QString());
    Create(ServerUri(database.Name(), "user=postgres&options=-csearch_path%3Dother"));
    QCOMPARE(database.Value("SELECT count(*) FROM other.\"tblCatalogue\""), QStringLiteral("1"));
    QCOMPARE(database.Sql("DROP SCHEMA \"Team's \"\"pics\"\"\", busy, other CASCADE"), QString());
}

// A catalogue's names are UTF-8: a database of another encoding is refused before anything is
// made or read in it, saying why.
void TestServerStore::nonUtf8DatabaseIsRefused()
{
    LUMIDEX_REQUIRE_SERVER();
    const QString uri = Latin1DatabaseUri();
    const std::vector<std::function<void()>> actions{[&] { Create(uri); }, [&] { PostgresStore{uri}; },
                                                     [&] { Check(uri); }};
    for (const auto& action : actions) {
        const auto raised = Raised(action);
        QVERIFY(raised);
        QCOMPARE(raised->Number(), NotACatalogue);
        QVERIFY2(raised->Description().contains(u"LATIN1") && raised->Description().contains(u"needs a UTF-8 database"),
                 qPrintable(raised->Description()));
    }
}

// An address that asks for another client encoding still talks UTF-8 with the server.
void TestServerStore::clientEncodingStaysUtf8_data()
{
    QTest::addColumn<QString>("extra");
    QTest::newRow("client_encoding") << "client_encoding=LATIN1";
    QTest::newRow("options") << "options=-cclient_encoding%3DLATIN1";
}

void TestServerStore::clientEncodingStaysUtf8()
{
    LUMIDEX_REQUIRE_SERVER();
    QFETCH(QString, extra);
    TestDatabase database;
    Create(database.Uri());
    const QString name = QStringLiteral("/p/\u65e5\u672c \u00e9\u20ac.jpg");
    PostgresStore store(database.Uri(extra));
    Key key = 0;
    {
        WriteScope scope(store);
        key = store.Insert(Record(name, 100));
        scope.Release();
    }
    QCOMPARE((*store.ReadRow(key, true))[0].toString(), name);
    QCOMPARE(database.Value("SELECT \"ImageName\" FROM \"tblImages\""), name);
}

void TestServerStore::notACatalogueIsLeftAlone_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("number");
    QTest::newRow("no marker") << "DROP TABLE \"tblCatalogue\"" << NotACatalogue;
    QTest::newRow("no thumbnails") << "DROP TABLE \"tblThumbnails\"" << NotACatalogue;
    QTest::newRow("another application") << "UPDATE \"tblCatalogue\" SET \"Application\" = 'XXXX'" << NotACatalogue;
    QTest::newRow("newer format") << "UPDATE \"tblCatalogue\" SET \"FormatVersion\" = 2" << FormatTooNew;
    QTest::newRow("empty marker") << "DELETE FROM \"tblCatalogue\"" << NotACatalogue;
}

void TestServerStore::notACatalogueIsLeftAlone()
{
    LUMIDEX_REQUIRE_SERVER();
    QFETCH(QString, damage);
    QFETCH(int, number);
    TestDatabase database;
    Create(database.Uri());
    QCOMPARE(database.Sql(damage), QString());
    const QString before = database.Value("SELECT md5(string_agg(relname || relpages, ',' ORDER BY relname)) FROM pg_class "
                                          "WHERE relnamespace = current_schema()::regnamespace");
    QVERIFY_RAISES(PostgresStore{database.Uri()}, number);
    QCOMPARE(database.Value("SELECT md5(string_agg(relname || relpages, ',' ORDER BY relname)) FROM pg_class "
                            "WHERE relnamespace = current_schema()::regnamespace"),
             before);
}

// A schema whose name holds argument markers is named as it is, not filled in with the versions.
void TestServerStore::refusalNamesAMarkedSchemaAsItIs()
{
    LUMIDEX_REQUIRE_SERVER();
    TestDatabase database;
    const QString schema = QStringLiteral("v %1 %2 %3");
    const QString uri = database.Uri("schema=" + QUrl::toPercentEncoding(schema));
    QCOMPARE(database.Sql("CREATE SCHEMA \"v %1 %2 %3\""), QString());
    Create(uri);
    QCOMPARE(database.Sql("UPDATE \"v %1 %2 %3\".\"tblCatalogue\" SET \"FormatVersion\" = 2"), QString());
    const auto raised = Raised([&] { PostgresStore{uri}; });
    QVERIFY(raised);
    QCOMPARE(raised->Number(), FormatTooNew);
    QVERIFY2(raised->Description().contains(u"(schema 'v %1 %2 %3')"), qPrintable(raised->Description()));
    QVERIFY2(raised->Description().contains(u"(format 2)"), qPrintable(raised->Description()));
    QCOMPARE(database.Sql("DROP SCHEMA \"v %1 %2 %3\" CASCADE"), QString());
}

void TestServerStore::recordsRoundTrip()
{
    LUMIDEX_REQUIRE_SERVER();
    TestDatabase database;
    Create(database.Uri());
    PostgresStore store(database.Uri());
    QByteArray every(256, '\0');
    for (int i = 0; i < 256; ++i)
        every[i] = static_cast<char>(i);
    const qint64 first = store.Insert(Record("/p/a.jpg", 100, every));
    const qint64 second = store.Insert(Record("/p/b.jpg", 60, QByteArray()));
    QCOMPARE(store.Keys(nullptr), (std::vector<Key>{first, second}));
    QVERIFY(second > first);

    const auto row = store.ReadRow(first, true);
    QVERIFY(row);
    QCOMPARE((*row)[0], QVariant(QStringLiteral("/p/a.jpg")));
    QCOMPARE((*row)[1], QVariant(qint64(480)));
    QCOMPARE((*row)[3], QVariant(QStringLiteral("2024-02-29T13:14:15")));
    QCOMPARE((*row)[5], QVariant(qint64(100)));
    QCOMPARE(store.ReadThumbnail(first).toByteArray(), every);
    QCOMPARE(store.ReadThumbnail(first).toByteArray(), every);  // a second read goes to the server
    QCOMPARE(store.ReadThumbnail(second).toByteArray(), QByteArray());

    ColumnValues change;
    change[1] = QVariant(QByteArrayLiteral("new"));
    change[6] = QVariant(qint64(200));
    store.Rewrite(first, change);
    QCOMPARE((*store.ReadRow(first, true))[5], QVariant(qint64(200)));
    QCOMPARE((*store.ReadRow(first, true))[0], QVariant(QStringLiteral("/p/a.jpg")));  // an unset column stays
    QCOMPARE(store.ReadThumbnail(first).toByteArray(), QByteArrayLiteral("new"));
    store.Remove(first);
    QVERIFY_RAISES(store.Remove(first), RecordDeleted);
    QVERIFY_RAISES(store.Rewrite(first, change), RecordDeleted);
    QVERIFY(!store.ReadRow(first, true));
    QCOMPARE(database.Value("SELECT count(*) FROM \"tblThumbnails\""), QStringLiteral("1"));

    // A copy keeps IDs; the next record added afterwards still gets a new one.
    store.InsertWithKey(50, Record("/p/kept.jpg", 100));
    QCOMPARE(store.Keys(nullptr), (std::vector<Key>{second, 50}));
    store.MarkComplete();
    QVERIFY(store.Insert(Record("/p/after.jpg", 100)) > 50);
}

void TestServerStore::hostileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("percent args") << "/p/x%1%2%L1.jpg";
    QTest::newRow("quotes") << "/p/O'Hara \"The\" Best''.jpg";
    QTest::newRow("brackets") << "/p/[ImageName]=(1).jpg";
    QTest::newRow("sql") << "/p/a'; DROP TABLE \"tblImages\"; --.jpg";
    QTest::newRow("backslash dollar") << "/p/\\$1 $$ \\x00.jpg";
    QTest::newRow("control characters") << QString::fromUtf8("/p/tab\there\nline\x01\x1b.jpg");
    QTest::newRow("non-UTF-8 byte as decoded") << QString::fromUtf8("/p/caf\xc3\xa9 \xef\xbf\xbd.jpg");
    QTest::newRow("case") << "/P/A.JPG";
}

void TestServerStore::hostileNames()
{
    LUMIDEX_REQUIRE_SERVER();
    QFETCH(QString, name);
    TestDatabase database;
    Create(database.Uri());
    PostgresStore store(database.Uri());
    store.Insert(Record("/p/a.jpg", 100));
    store.Insert(Record("/p/x100.jpg", 100));
    const qint64 key = store.Insert(Record(name, 100));
    store.Insert(Record(name, 60));
    const QString criteria = QStringLiteral("[ImageName]=%1 AND [ThumbnailSize]=100").arg(Literal(name));
    QCOMPARE(Found(store, criteria), std::vector<Key>{key});
    const auto condition = ParseCriteria(criteria);
    QCOMPARE((*store.ReadRow(key, true))[0].toString(), name);
    const auto distinct = store.DistinctValues({&ImageNameColumn}, condition.get());
    QCOMPARE(distinct.size(), std::size_t(1));
    QCOMPARE(distinct[0].toString(), name);
    QCOMPARE(database.Value("SELECT count(*) FROM \"tblImages\""), QStringLiteral("4"));
}

void TestServerStore::conditionsOfMixedKinds_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<int>("matches");
    QTest::newRow("size as text") << "[ThumbnailSize]='100'" << 1;
    QTest::newRow("size against words") << "[ThumbnailSize]='abc'" << 0;
    QTest::newRow("name against number") << "[ImageName]=5" << 0;
    QTest::newRow("date as stored text") << "[ImageDate]='2024-02-29T13:14:15'" << 2;
    QTest::newRow("date's day alone is another text") << "[ImageDate]='2024-02-29'" << 0;
    QTest::newRow("date against words") << "[ImageDate]='yesterday'" << 0;
    QTest::newRow("byte order, not locale") << "[ImageName]<'/p/a'" << 1;
    QTest::newRow("literal against literal") << "'a'<'b' AND NOT 1=2" << 2;
    QTest::newRow("thumbnail against text") << "[ThumbnailImage]='x'" << 0;
}

void TestServerStore::conditionsOfMixedKinds()
{
    LUMIDEX_REQUIRE_SERVER();
    QFETCH(QString, criteria);
    QFETCH(int, matches);
    TestDatabase database;
    Create(database.Uri());
    PostgresStore store(database.Uri());
    store.Insert(Record("/p/B.jpg", 100));
    store.Insert(Record("/p/b.jpg", 60));
    QCOMPARE(static_cast<int>(Found(store, criteria).size()), matches);
}

void TestServerStore::readOnlyRole()
{
    LUMIDEX_REQUIRE_SERVER();
    TestDatabase database;
    Create(database.Uri());
    const Key key = PostgresStore(database.Uri()).Insert(Record("/p/a.jpg", 100));
    QCOMPARE(database.Sql(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO viewer; GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO viewer")
                              .arg(database.Schema())),
             QString());
    PostgresStore viewer(database.Uri({}, QStringLiteral("viewer")));
    QCOMPARE(viewer.Keys(nullptr), std::vector<Key>{key});
    QVERIFY(viewer.ReadRow(key, true));
    const auto inScope = [&](const std::function<void()>& write) {
        WriteScope scope(viewer);
        write();
        scope.Release();
    };
    for (const auto& write : std::vector<std::function<void()>>{
             [&] { inScope([&] { viewer.Insert(Record("/p/b.jpg", 100)); }); },
             [&] { inScope([&] { viewer.Rewrite(key, Record("/p/c.jpg", 100)); }); },
             [&] { inScope([&] { viewer.Remove(key); }); },
             [&] {
                 viewer.BeginWrite();
                 try {
                     viewer.Remove(key);  // sent ahead: refused when the transaction ends
                     viewer.Commit();
                 } catch (...) {
                     viewer.Rollback();
                     throw;
                 }
             },
             [&] { viewer.Compact(); }}) {
        const auto raised = Raised(write);
        QVERIFY(raised);
        QCOMPARE(raised->Number(), ReadOnly);
        QVERIFY2(raised->Description().contains(u"cannot be changed by this user"), qPrintable(raised->Description()));
        QVERIFY(!viewer.InTransaction());
    }
    QCOMPARE(viewer.Keys(nullptr), std::vector<Key>{key});
}

void TestServerStore::replicaBrowsesOnly()
{
    LUMIDEX_REQUIRE_SERVER();
    TestDatabase database;
    Create(database.Uri());
    const Key key = PostgresStore(database.Uri()).Insert(Record("/p/a.jpg", 100));
    QVERIFY(database.ReplicaCaughtUp());
    PostgresStore replica(database.Uri({}, QStringLiteral("postgres"), ReplicaPort));
    QCOMPARE(replica.Keys(nullptr), std::vector<Key>{key});
    QCOMPARE(replica.ReadThumbnail(key).toByteArray(), Record("/p/a.jpg", 100)[1]->toByteArray());
    QVERIFY_RAISES(replica.Compact(), ReadOnly);
    QVERIFY_RAISES(replica.BeginWrite(), ReadOnly);
    QVERIFY_RAISES(replica.BeginScope(), ReadOnly);
    QVERIFY(!replica.InTransaction());
}

void TestServerStore::statementTimeout()
{
    LUMIDEX_REQUIRE_SERVER();
    TestDatabase database;
    Create(database.Uri());
    PostgresStore store(database.Uri("options=-cstatement_timeout%3D300"));
    // Another session holds the table; the store's read waits until the server gives up on it.
    const QString blocker = database.AdminUri();
    QProcess holder;
    holder.start(QStringLiteral("psql"), {QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                          blocker});
    QVERIFY(holder.waitForStarted());
    holder.write("BEGIN; LOCK TABLE \"tblImages\" IN ACCESS EXCLUSIVE MODE; SELECT 'locked';\n");
    QVERIFY(holder.waitForReadyRead(30000));
    const auto raised = Raised([&] { store.Keys(nullptr); });
    holder.write("ROLLBACK;\n");
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(30000));
    QVERIFY(raised);
    QCOMPARE(raised->Number(), ServerTimeout);
    QVERIFY(raised->Description().contains(database.Name()));
    QCOMPARE(store.Keys(nullptr).size(), std::size_t(0));
}

void TestServerStore::droppedConnectionReconnects()
{
    LUMIDEX_REQUIRE_SERVER();
    TestDatabase database;
    Create(database.Uri());
    PostgresStore store(database.Uri("application_name=victim"));
    const qint64 key = store.Insert(Record("/p/a.jpg", 100));
    QCOMPARE(database.Value("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE application_name = 'victim'"),
             QStringLiteral("1"));
    const auto raised = Raised([&] { store.ReadRow(key, true); });
    QVERIFY(raised);
    QCOMPARE(raised->Number(), ServerUnavailable);
    QVERIFY(raised->Description().contains(u"connects again"));
    QVERIFY(store.ReadRow(key, true));
}

void TestServerStore::writeScopesNest()
{
    LUMIDEX_REQUIRE_SERVER();
    TestDatabase database;
    Create(database.Uri());
    PostgresStore store(database.Uri());
    store.BeginWrite();
    store.Insert(Record("/p/first.jpg", 100));
    {
        WriteScope scope(store);
        store.Insert(Record("/p/second.jpg", 100));
        scope.Release();
    }
    QVERIFY(store.InTransaction());
    QCOMPARE(database.Value("SELECT count(*) FROM \"tblImages\""), QStringLiteral("0"));  // not yet committed
    store.Commit();
    QVERIFY(!store.InTransaction());
    QCOMPARE(database.Value("SELECT string_agg(\"ImageName\", ',' ORDER BY \"ID\") FROM \"tblImages\""),
             QStringLiteral("/p/first.jpg,/p/second.jpg"));
    store.BeginWrite();
    store.Insert(Record("/p/gone.jpg", 100));
    store.Rollback();
    {
        WriteScope scope(store);  // a transaction of its own, rolled back as it goes
        store.Insert(Record("/p/gone too.jpg", 100));
    }
    QVERIFY(!store.InTransaction());
    QCOMPARE(database.Value("SELECT count(*) FROM \"tblImages\""), QStringLiteral("2"));
}

void TestServerStore::checkReports_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("finding");
    QTest::newRow("sound") << "" << true << int(Verdict::Sound) << "";
    QTest::newRow("interrupted copy") << "" << false << int(Verdict::Incomplete) << "incomplete";
    QTest::newRow("newer format") << "UPDATE \"tblCatalogue\" SET \"FormatVersion\" = 7" << true
                                  << int(Verdict::NotACatalogue) << "7, expected 1";
    QTest::newRow("column gone") << "ALTER TABLE \"tblImages\" DROP COLUMN \"ImageWidth\"" << true
                                 << int(Verdict::NotACatalogue) << "tblImages has the columns";
    QTest::newRow("no marker") << "DROP TABLE \"tblCatalogue\"" << true << int(Verdict::NotACatalogue)
                               << "tblCatalogue is missing";
    QTest::newRow("may not read") << "GRANT USAGE ON SCHEMA %1 TO viewer" << true << int(Verdict::Unreadable)
                                  << "may not read";
}

void TestServerStore::checkReports()
{
    LUMIDEX_REQUIRE_SERVER();
    QFETCH(QString, damage);
    QFETCH(bool, complete);
    QFETCH(int, verdict);
    QFETCH(QString, finding);
    TestDatabase database;
    Create(database.Uri(), complete);
    if (!damage.isEmpty())
        QCOMPARE(database.Sql(QString(damage).replace(QStringLiteral("%1"), database.Schema())), QString());
    // The viewer role may see the schema but read none of its tables.
    const QString user = verdict == int(Verdict::Unreadable) ? QStringLiteral("viewer") : QStringLiteral("postgres");
    const CheckReport report = Check(database.Uri({}, user));
    QString all = report.reason;
    for (const CheckItem& item : report.items)
        all += u' ' + item.details.join(u' ');
    QVERIFY2(int(report.verdict) == verdict, qPrintable(all));
    QVERIFY2(all.contains(finding), qPrintable(all));
}

// A schema that only looks like a catalogue is named by its first difference and refused for
// opening, and a store opened before another program changed it refuses to write.
void TestServerStore::lookAlikeSchemasAreRefused()
{
    LUMIDEX_REQUIRE_SERVER();
    QFETCH(QString, damage);
    QFETCH(QString, difference);
    TestDatabase database;
    Create(database.Uri());
    PostgresStore opened(database.Uri());
    {
        WriteScope scope(opened);
        opened.Insert(Record("/p/a.jpg", 100));
        scope.Release();
    }
    QCOMPARE(MakeLookAlike(database, damage), QString());

    const CheckReport report = Check(database.Uri());
    QCOMPARE(int(report.verdict), int(Verdict::NotACatalogue));
    QVERIFY2(report.reason.contains(difference), qPrintable(report.reason));
    const auto refused = Raised([&] { PostgresStore{database.Uri()}; });
    QVERIFY(refused);
    QCOMPARE(refused->Number(), NotACatalogue);
    QVERIFY2(refused->Description().contains(u"not in the Lumidex catalogue format: ")
                 && refused->Description().contains(difference),
             qPrintable(refused->Description()));
    QVERIFY_RAISES(opened.BeginWrite(), NotACatalogue);
    QVERIFY_RAISES(WriteScope{opened}, NotACatalogue);
    QVERIFY(!opened.InTransaction());
    QCOMPARE(database.Value("SELECT count(*) FROM \"tblImages\""), QStringLiteral("1"));
    QCOMPARE(RecordsElsewhere(database), QStringLiteral("1"));
}

// A thumbnail past the bound, stored by another program, is refused with one clear message naming
// the catalogue, as in a file, without being fetched; the record's other columns and the records
// beside it still read.
// A function in the catalogue's schema that matches a call of the engine's more closely than the
// server's own (no implicit cast needed) would run as whoever opens the catalogue.
void TestServerStore::plantedFunctionsNeverRun_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("result");
    QTest::newRow("the lock new takes") << "pg_advisory_xact_lock(integer)" << "void" << "";
    QTest::newRow("the identity moved on by a copy") << "setval(text, bigint, boolean)" << "bigint" << "SELECT 1::bigint";
    QTest::newRow("a thumbnail compared with text") << "convert_to(text, text)" << "bytea" << "SELECT 'x'::bytea";
}

void TestServerStore::plantedFunctionsNeverRun()
{
    LUMIDEX_REQUIRE_SERVER();
    QFETCH(QString, signature);
    QFETCH(QString, type);
    QFETCH(QString, result);
    TestDatabase database;
    const QString calls = database.Schema() + QStringLiteral("_calls");
    QCOMPARE(database.Sql(QStringLiteral("CREATE SCHEMA %1; CREATE TABLE %1.made (f text); CREATE FUNCTION %2 RETURNS %3 "
                                         "LANGUAGE sql AS $$INSERT INTO %1.made VALUES ('%2'); %4$$")
                              .arg(calls, signature, type, result)),
             QString());
    Create(database.Uri());
    PostgresStore store(database.Uri());
    store.Insert(Record("/p/a.jpg", 100));
    store.MarkComplete();
    QCOMPARE(Found(store, QStringLiteral("[ThumbnailImage]='x'")).size(), std::size_t(0));
    QCOMPARE(database.Value(QStringLiteral("SELECT count(*) FROM %1.made").arg(calls)), QStringLiteral("0"));
    QCOMPARE(database.Sql(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(calls)), QString());
}

void TestServerStore::oversizedThumbnailRefused()
{
    LUMIDEX_REQUIRE_SERVER();
    TestDatabase database;
    MakeCatalogue(database.Uri(), NumberedRecords(2));
    // 257 MB, stored compressed (a few MB to write); the column's storage is then set back, so the
    // schema is the format's again.
    QCOMPARE(database.Sql("SET default_toast_compression = 'lz4'; "
                          "ALTER TABLE \"tblThumbnails\" ALTER \"ThumbnailImage\" SET STORAGE MAIN; "
                          "UPDATE \"tblThumbnails\" SET \"ThumbnailImage\" = (SELECT string_agg(b, ''::bytea) FROM "
                          "(SELECT decode(repeat('61', 1048576), 'hex') AS b) m, generate_series(1, 257)) WHERE \"ID\" = 2; "
                          "ALTER TABLE \"tblThumbnails\" ALTER \"ThumbnailImage\" SET STORAGE EXTERNAL"),
             QString());

    Database db = DBEngine().OpenDatabase(database.Uri());
    Recordset rs = db.OpenRecordset(QStringLiteral("Select * from tblImages"));
    QVERIFY(!rs.FieldValue(QStringLiteral("ThumbnailImage")).isNull());
    rs.MoveNext();
    QCOMPARE(rs.FieldValue(QStringLiteral("ImageName")).toString(), PictureName(2));
    PostgresStore store(database.Uri());
    const std::vector<Key> keys{1, 2};
    const std::vector<std::function<void()>> reads{[&] { rs.FieldValue(QStringLiteral("ThumbnailImage")); },
                                                   [&] { store.ReadThumbnail(2); }, [&] { store.ReadRecords(keys); }};
    for (const auto& read : reads) {
        const auto error = Raised(read);
        QVERIFY(error);
        QCOMPARE(error->Number(), DiskError);
        QVERIFY2(error->Description().contains(u"larger than 256 MB") && error->Description().contains(u"ID 2") &&
                     error->Description().contains(database.Name()),
                 qPrintable(error->Description()));
    }
    QCOMPARE(store.ReadRecords(std::span(keys).first(1)).size(), std::size_t(1));
}

void TestServerStore::sizeAndCompact()
{
    LUMIDEX_REQUIRE_SERVER();
    TestDatabase database;
    Create(database.Uri());
    PostgresStore store(database.Uri());
    const qint64 empty = store.SizeInBytes();
    QVERIFY(empty > 0);
    store.BeginWrite();
    for (int i = 0; i < 50; ++i)
        store.Insert(Record(QStringLiteral("/p/%1.jpg").arg(i), 100, QByteArray(20000, static_cast<char>(i))));
    store.Commit();
    QVERIFY(store.SizeInBytes() > empty + 50 * 20000);
    store.Compact();
    QCOMPARE(database.Value("SELECT count(*) FROM pg_stat_user_tables WHERE last_vacuum IS NOT NULL AND relname IN "
                            "('tblImages', 'tblThumbnails')"),
             QStringLiteral("2"));
    QCOMPARE(store.Keys(nullptr).size(), std::size_t(50));
}

void TestServerStore::concurrentStoresOfOneKeyLeaveOne()
{
    LUMIDEX_REQUIRE_SERVER();
    TestDatabase database;
    Create(database.Uri());
    // Each client stores the same pictures as the others, as Store does: inside one write
    // transaction, look the key up, then rewrite what it found or add.
    constexpr int Clients = 6;
    constexpr int Pictures = 15;
    std::vector<std::thread> clients;
    std::atomic<int> failures{0};
    // All clients set off on each picture together, so that their searches meet.
    std::barrier together(Clients);
    for (int client = 0; client < Clients; ++client) {
        clients.emplace_back([&, client] {
            try {
                PostgresStore store(database.Uri());
                for (int picture = 0; picture < Pictures; ++picture) {
                    const QString name = QStringLiteral("/p/shared %1.jpg").arg(picture);
                    together.arrive_and_wait();
                    store.BeginWrite();
                    std::optional<Key> found;
                    store.FindKeys(*ParseCriteria(QStringLiteral("[ImageName]=%1 AND [ThumbnailSize]=100").arg(Literal(name))), std::nullopt,
                                   [&](Key key) {
                                       found = key;
                                       return false;
                                   });
                    ColumnValues values = Record(name, 100, QByteArray::number(client));
                    if (found)
                        store.Rewrite(*found, values);
                    else
                        store.Insert(values);
                    store.Commit();
                }
            } catch (const EngineError&) {
                ++failures;
                together.arrive_and_drop();
            }
        });
    }
    for (std::thread& client : clients)
        client.join();
    QCOMPARE(failures.load(), 0);
    QCOMPARE(database.Value("SELECT count(*) FROM \"tblImages\""), QString::number(Pictures));
    QCOMPARE(database.Value("SELECT count(*) FROM (SELECT 1 FROM \"tblImages\" GROUP BY \"ImageName\", "
                            "\"ThumbnailSize\" HAVING count(*) > 1) d"),
             QStringLiteral("0"));
}

void TestServerStore::removalsInOneTransaction_data()
{
    QTest::addColumn<int>("goneElsewhere");  // -1: none
    QTest::addColumn<int>("readBetween");    // -1: none
    QTest::newRow("all of them") << -1 << -1;
    QTest::newRow("one gone in the first batch") << 3 << -1;
    QTest::newRow("one gone in the last, short batch") << 590 << -1;
    QTest::newRow("a read between removals") << -1 << 300;
    QTest::newRow("one gone, found by a read") << 10 << 20;
}

void TestServerStore::removalsInOneTransaction()
{
    LUMIDEX_REQUIRE_SERVER();
    QFETCH(int, goneElsewhere);
    QFETCH(int, readBetween);
    TestDatabase database;
    Create(database.Uri());
    PostgresStore store(database.Uri());
    constexpr int Count = 600;
    QCOMPARE(database.Sql(QStringLiteral("INSERT INTO \"tblImages\" (\"ImageName\", \"ThumbnailSize\") SELECT 'p' || i, 100 "
                                         "FROM generate_series(1, %1) i; INSERT INTO \"tblThumbnails\" SELECT \"ID\", "
                                         "'\\x00' FROM \"tblImages\"")
                              .arg(Count)),
             QString());
    const std::vector<Key> keys = store.Keys(nullptr);
    if (goneElsewhere >= 0)
        QCOMPARE(database.Sql(QStringLiteral("DELETE FROM \"tblImages\" WHERE \"ID\" = %1").arg(keys[goneElsewhere])), QString());
    const auto removeAll = [&] {
        store.BeginWrite();
        try {
            for (int i = 0; i < Count; ++i) {
                if (i == readBetween)
                    QCOMPARE(store.Keys(nullptr).size(), std::size_t(Count - i - (goneElsewhere >= i ? 1 : 0)));
                store.Remove(keys[static_cast<std::size_t>(i)]);
            }
            store.Commit();
        } catch (...) {
            store.Rollback();
            throw;
        }
    };
    if (goneElsewhere < 0) {
        removeAll();
        QCOMPARE(database.Value("SELECT count(*) FROM \"tblImages\""), QStringLiteral("0"));
        QCOMPARE(database.Value("SELECT count(*) FROM \"tblThumbnails\""), QStringLiteral("0"));
        return;
    }
    QVERIFY_RAISES(removeAll(), RecordDeleted);
    QVERIFY(!store.InTransaction());
    QCOMPARE(database.Value("SELECT count(*) FROM \"tblImages\""), QString::number(Count - 1));
    QCOMPARE(store.Keys(nullptr).size(), std::size_t(Count - 1));
}

QTEST_GUILESS_MAIN(TestServerStore)
#include "tst_server_store.moc"
