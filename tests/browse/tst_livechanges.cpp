// Other programs storing and deleting while the window shows the catalogue: within 2 seconds the
// selection lists show their names and sizes, with the entry selected still selected, and nothing
// else moves; File, Refresh (F5) reopens the record source in place, on the record shown or the
// nearest after it, with the filter in force. Also what must not wake the window (its own writes,
// another catalogue), a catalogue in a schema with a hostile name, a server killed or frozen under
// the window, and a file replaced under it. Runs on catalogue files and, as
// tst_browse_livechanges.server, on the test server.
#include "CatalogueRecords.h"
#include "TestServer.h"
#include "WindowHarness.h"
#include "grid/GridWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cstdio>

using namespace lumidex;
using namespace lumidex::test;

namespace {

// News must reach the lists within this long after another program's commit.
constexpr int NewsWithin = 2000;
// Long enough for the window to have asked for news at least once.
constexpr int QuietFor = 1500;

// Another program on the catalogue: a connection of its own through the engine, which writes
// as the window's and the companion's writers do.
class OtherProgram {
public:
    explicit OtherProgram(const QString& locator) : m_catalogue(m_engine.OpenDatabase(locator)) {}

    void Store(const QString& name, qint16 size)
    {
        ThumbnailRecord record;
        record.imageName = name;
        record.imageHeight = 48;
        record.imageWidth = 64;
        record.imageDate = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
        record.thumbnailDate = QDateTime(QDate(2024, 6, 7), QTime());
        record.thumbnailSize = size;
        record.thumbnailImage = ThumbnailBytes();
        StoreRecord(m_catalogue, record);
    }

    void Delete(const QString& name, qint16 size)
    {
        Recordset matches = OpenRecordMatches(m_catalogue, name, size);
        QVERIFY(matches.RecordCount() > 0);
        matches.MoveFirst();
        matches.Delete();
    }

private:
    DBEngine m_engine;
    Database m_catalogue;
};

// The record buttons as the navigation rules set them for record `current` of `total`.
QString ButtonsFor(int current, int total)
{
    QString states;
    for (const bool on : {current > 1, current > 1, current < total, current < total, total > 0, total > 0})
        states += on ? u'1' : u'0';
    return states;
}

// Waits for the window's first news of a catalogue just opened (the watch, not knowing what it
// missed before it began, reports once), so that a test then hears only what it causes.
void Refresh(WindowHarness& session)
{
    session.control<QAction>("mnuFileRefresh")->trigger();
}

bool FirstNewsHeard(QSignalSpy& news)
{
    const bool heard = news.wait(NewsWithin + 500) || news.count() > 0;
    news.clear();
    return heard;
}

} // namespace

class LiveChangesTest : public QObject {
    Q_OBJECT
private slots:
    void listsFollowOtherPrograms();
    void refreshStaysOnTheRecord_data();
    void refreshStaysOnTheRecord();
    void gridSaysWhatChangedElsewhere();
    void ownWritesAndOtherCataloguesAreNoNews();
    void companionAddIsNews();
    void hostileSchemaName();
    void serverAtItsConnectionLimit();
    void serverKilledUnderTheWindow();
    void serverFrozenUnderTheWindow();
    void fileReplacedUnderTheWindow();

private:
    QString Catalogue(const QString& name, int records, const std::vector<qint16>& sizes = {100})
    {
        return MakeCatalogue(CatalogueLocation(m_dir.path(), name), NumberedRecords(records, sizes));
    }

    QTemporaryDir m_dir;
};

void LiveChangesTest::listsFollowOtherPrograms()
{
    const QString catalogue = Catalogue(QStringLiteral("lists.mdb"), 4, {100, 60});
    WindowHarness session;
    session.open(catalogue);
    session.click("cmdMoveNext");
    QVERIFY(session.choose("lstImageName", PictureName(3)));
    QVERIFY(session.choose("lstThumbnailSize", QStringLiteral("100")));
    const QString panel = session.field("txtImageDate") + session.field("txtThumbnailSize") + session.message();

    OtherProgram other(catalogue);
    other.Store(QStringLiteral("/elsewhere/new 'one' %1.jpg"), 80);
    other.Delete(PictureName(2), 60);
    other.Delete(PictureName(4), 60);
    QTRY_VERIFY_WITH_TIMEOUT(session.entries("lstThumbnailSize") == QStringList({"All", "80", "100"}), NewsWithin);
    QTRY_COMPARE_WITH_TIMEOUT(session.entries("lstImageName"),
                              QStringList({"All", "/elsewhere/new 'one' %1.jpg", PictureName(1), PictureName(3)}), NewsWithin);

    // The entries chosen stay chosen, and their buttons on; nothing else has moved.
    QCOMPARE(session.selectedRow("lstImageName"), 3);
    QCOMPARE(session.selectedRow("lstThumbnailSize"), 2);
    QVERIFY(session.enabled("cmdSelectImage"));
    QVERIFY(session.enabled("cmdSizeFilter"));
    QCOMPARE(session.counter(), QStringLiteral("2/4"));
    QCOMPARE(session.imageName(), PictureName(2));
    QCOMPARE(session.recordButtons(), ButtonsFor(2, 4));
    QCOMPARE(session.field("txtImageDate") + session.field("txtThumbnailSize") + session.message(), panel);
    QCOMPARE(session.messages(), QStringList());

    // The chosen entry deleted elsewhere goes, and its button with it.
    other.Delete(PictureName(3), 100);
    QTRY_COMPARE_WITH_TIMEOUT(session.entries("lstImageName"),
                              QStringList({"All", "/elsewhere/new 'one' %1.jpg", PictureName(1)}), NewsWithin);
    QCOMPARE(session.selectedRow("lstImageName"), -1);
    QVERIFY(!session.enabled("cmdSelectImage"));
    QCOMPARE(session.selectedRow("lstThumbnailSize"), 2);

    // The record after the one on show, deleted elsewhere, is found gone by Next as before: one
    // message, and the window usable.
    session.click("cmdMoveNext");
    QCOMPARE(session.messages().size(), 1);
    session.click("cmdMoveLast");
    QCOMPARE(session.messages(), QStringList());

    // An emptied catalogue that others fill again: the lists fill by themselves.
    WindowHarness second;
    const QString empty = Catalogue(QStringLiteral("empty.mdb"), 0);
    second.open(empty);
    QCOMPARE(second.counter(), QStringLiteral("0/0"));
    OtherProgram filler(empty);
    filler.Store(QStringLiteral("/first.jpg"), 120);
    QTRY_COMPARE_WITH_TIMEOUT(second.entries("lstImageName"), QStringList({"/first.jpg"}), NewsWithin);
    QCOMPARE(second.entries("lstThumbnailSize"), QStringList({"120"}));
    QCOMPARE(second.counter(), QStringLiteral("0/0"));
    QCOMPARE(second.messages(), QStringList());
    Refresh(second);
    QCOMPARE(second.counter(), QStringLiteral("1/1"));
    QCOMPARE(second.imageName(), QStringLiteral("/first.jpg"));
    QCOMPARE(second.recordButtons(), ButtonsFor(1, 1));
    QCOMPARE(second.messages(), QStringList());
}

// F5 after another program's work: the record on show by its ID, else the nearest after it, else
// the last; the counter true; a filter still in force.
void LiveChangesTest::refreshStaysOnTheRecord_data()
{
    QTest::addColumn<int>("filterSize");  // 0: no filter
    QTest::addColumn<int>("moves");       // Next clicks after opening; -1: Last
    QTest::addColumn<QList<int>>("deleted");
    QTest::addColumn<int>("added");       // records of size 100 stored elsewhere
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("total");

    const QString gone = QString();
    QTest::newRow("still there") << 0 << 2 << QList<int>{1} << 2 << PictureName(3) << 2 << 6;
    QTest::newRow("gone: the next") << 0 << 2 << QList<int>{3} << 0 << PictureName(4) << 3 << 4;
    QTest::newRow("gone with the next: the one after") << 0 << 1 << QList<int>{2, 3} << 1 << PictureName(4) << 2 << 4;
    QTest::newRow("gone, none after: the last") << 0 << -1 << QList<int>{5} << 0 << PictureName(4) << 4 << 4;
    QTest::newRow("gone, only added after") << 0 << -1 << QList<int>{5} << 1 << QStringLiteral("/elsewhere/1.jpg") << 5 << 5;
    QTest::newRow("filter stays") << 100 << 1 << QList<int>{1} << 1 << PictureName(3) << 1 << 3;
    QTest::newRow("filter, all gone") << 60 << 0 << QList<int>{2, 4} << 0 << gone << 0 << 0;
}

void LiveChangesTest::refreshStaysOnTheRecord()
{
    QFETCH(int, filterSize);
    QFETCH(int, moves);
    QFETCH(QList<int>, deleted);
    QFETCH(int, added);
    QFETCH(QString, shown);
    QFETCH(int, current);
    QFETCH(int, total);

    const QString catalogue = Catalogue(QStringLiteral("refresh-%1.mdb").arg(QTest::currentDataTag()), 5, {100, 60});
    WindowHarness session;
    session.open(catalogue);
    if (filterSize != 0)
        session.filter("lstThumbnailSize", QString::number(filterSize), "cmdSizeFilter");
    if (moves < 0)
        session.click("cmdMoveLast");
    for (int i = 0; i < moves; ++i)
        session.click("cmdMoveNext");
    const QString counterBefore = session.counter();

    OtherProgram other(catalogue);
    for (int number : deleted)
        other.Delete(PictureName(number), number % 2 == 1 ? 100 : 60);
    for (int i = 1; i <= added; ++i)
        other.Store(QStringLiteral("/elsewhere/%1.jpg").arg(i), 100);
    other.Store(QStringLiteral("/elsewhere/other size.jpg"), 70);
    other.Delete(QStringLiteral("/elsewhere/other size.jpg"), 70);
    QSignalSpy news(&session.window(), &frmDataBase::ChangedElsewhere);
    QVERIFY(news.wait(NewsWithin));
    QCOMPARE(session.counter(), counterBefore);  // nothing moves without F5

    Refresh(session);
    QCOMPARE(session.messages(), QStringList());
    QCOMPARE(session.counter(), QStringLiteral("%1/%2").arg(current).arg(total));
    QCOMPARE(session.window().CurrentRecord(), current);
    QCOMPARE(session.window().TotalRecords(), total);
    QCOMPARE(session.recordButtons(), ButtonsFor(current, total));
    QCOMPARE(session.imageName(), shown);
    if (total == 0)
        return;
    // The record source is the filtered one: Last reaches its last record, of the filter's size.
    session.click("cmdMoveLast");
    QCOMPARE(session.counter(), QStringLiteral("%1/%1").arg(total));
    if (filterSize != 0)
        QCOMPARE(session.field("txtThumbnailSize"), QString::number(filterSize));
    QCOMPARE(session.messages(), QStringList());
}

// The grid, open beside the form, counts what others added to and deleted from the records it
// shows, and F5 shows them.
void LiveChangesTest::gridSaysWhatChangedElsewhere()
{
    const QString catalogue = Catalogue(QStringLiteral("grid.mdb"), 5, {100, 60});
    WindowHarness session;
    session.open(catalogue);
    session.filter("lstThumbnailSize", QStringLiteral("100"), "cmdSizeFilter");
    session.control<QAction>("mnuViewGrid")->trigger();
    GridWindow* grid = session.window().ThumbnailGrid();
    QVERIFY(grid);
    auto* line = grid->findChild<QLabel*>(QStringLiteral("lblChangedElsewhere"));
    QVERIFY(line);
    QVERIFY(!line->isVisible());

    OtherProgram other(catalogue);
    other.Store(QStringLiteral("/elsewhere/a.jpg"), 100);
    other.Store(QStringLiteral("/elsewhere/b.jpg"), 100);
    other.Store(QStringLiteral("/elsewhere/not shown.jpg"), 60);
    other.Delete(PictureName(3), 100);
    QTRY_VERIFY_WITH_TIMEOUT(line->isVisible(), NewsWithin);
    QCOMPARE(line->text(), QStringLiteral("2 records added, 1 deleted elsewhere: F5 to show"));
    QCOMPARE(session.counter(), QStringLiteral("1/3"));
    QCOMPARE(grid->Model().rowCount(), 3);

    Refresh(session);
    QVERIFY(!line->isVisible());
    QCOMPARE(session.counter(), QStringLiteral("1/4"));
    QTRY_COMPARE(grid->Model().rowCount(), 4);
    QCOMPARE(session.messages(), QStringList());
}

// The window's own Delete leaves the lists as they were (the next Store refills them), and work
// on another catalogue, on the same server or in the same folder, is not heard; work on the
// window's catalogue right after is.
void LiveChangesTest::ownWritesAndOtherCataloguesAreNoNews()
{
    const QString catalogue = Catalogue(QStringLiteral("mine.mdb"), 3, {100, 60, 80});
    const QString neighbour = Catalogue(QStringLiteral("neighbour.mdb"), 1);
    WindowHarness session;
    QSignalSpy news(&session.window(), &frmDataBase::ChangedElsewhere);
    session.open(catalogue);
    QVERIFY(FirstNewsHeard(news));

    session.click("cmdDelete");
    QCOMPARE(session.counter(), QStringLiteral("1/2"));
    OtherProgram(neighbour).Store(QStringLiteral("/neighbour.jpg"), 90);
    QTest::qWait(QuietFor);
    QCOMPARE(news.count(), 0);
    QCOMPARE(session.entries("lstImageName"), QStringList({"All", PictureName(1), PictureName(2), PictureName(3)}));

    // Its own Store, through a connection it opens for the write, is no news either.
    const QString picture = WritePicture(m_dir.filePath(QStringLiteral("own store.jpg")), {64, 48});
    session.choosePicture(picture);
    session.typeStoreSize(QStringLiteral("90"));
    session.click("cmdStore");
    QCOMPARE(session.messages(), QStringList());
    QCOMPARE(session.counter(), QStringLiteral("3/3"));
    QTest::qWait(QuietFor);
    QCOMPARE(news.count(), 0);

    OtherProgram(catalogue).Store(QStringLiteral("/mine.jpg"), 90);
    QVERIFY(news.wait(NewsWithin));
    QTRY_COMPARE_WITH_TIMEOUT(session.entries("lstImageName"),
                              QStringList({"All", "/mine.jpg", PictureName(2), PictureName(3), picture}), NewsWithin);
    QCOMPARE(session.messages(), QStringList());
}

void LiveChangesTest::companionAddIsNews()
{
    const QString catalogue = Catalogue(QStringLiteral("companion.mdb"), 2);
    const QString pictures = m_dir.filePath(QStringLiteral("pictures"));
    QVERIFY(QDir().mkpath(pictures));
    WritePicture(pictures + QStringLiteral("/added.jpg"), {64, 48});
    WindowHarness session;
    session.open(catalogue);
    session.click("cmdMoveNext");
    QProcess add;
    add.start(QStringLiteral(LUMIDEX_CATALOGUE_TOOL), {QStringLiteral("add"), catalogue, pictures});
    QVERIFY(add.waitForFinished(30000));
    QCOMPARE(add.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(session.entries("lstImageName").contains(pictures + QStringLiteral("/added.jpg")), NewsWithin);
    QCOMPARE(session.counter(), QStringLiteral("2/2"));
    Refresh(session);
    QCOMPARE(session.counter(), QStringLiteral("2/3"));
    QCOMPARE(session.imageName(), PictureName(2));
}

// The channel comes from the schema's number, so no character of its name reaches the SQL.
void LiveChangesTest::hostileSchemaName()
{
    if (!TestStoreIsServer())
        QSKIP("a server's schema");
    TestDatabase database;
    const QString schema = QStringLiteral("we\"ird 'schema' %1 \u00fcml\u00e4ut; NOTIFY x");
    QCOMPARE(database.Sql("CREATE SCHEMA \"we\"\"ird 'schema' %1 \u00fcml\u00e4ut; NOTIFY x\""), QString());
    // Filled through the engine: the fixture's own SQL does not quote such a schema.
    const QString uri = database.Uri("schema=" + QString::fromLatin1(QUrl::toPercentEncoding(schema)));
    DBEngine().CreateCatalogue(uri);
    OtherProgram(uri).Store(PictureName(1), 100);
    OtherProgram(uri).Store(PictureName(2), 100);
    WindowHarness session;
    session.open(uri);
    QCOMPARE(session.messages(), QStringList());
    QCOMPARE(session.counter(), QStringLiteral("1/2"));
    OtherProgram(uri).Store(QStringLiteral("/hostile.jpg"), 100);
    QTRY_VERIFY_WITH_TIMEOUT(session.entries("lstImageName").contains(u"/hostile.jpg"), NewsWithin);
    QCOMPARE(session.messages(), QStringList());

    // One listening connection per window, whatever reopens the record source.
    const QString listeners = QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                             "AND query LIKE 'LISTEN %'");
    QCOMPARE(database.Value(listeners), QStringLiteral("1"));
    Refresh(session);
    session.filter("lstImageName", PictureName(2), "cmdSelectImage");
    QCOMPARE(session.counter(), QStringLiteral("1/1"));
    QTest::qWait(QuietFor);
    QCOMPARE(database.Value(listeners), QStringLiteral("1"));
    QCOMPARE(session.messages(), QStringList());
}

// A role at its connection limit, where the window's listening connection is refused: no message,
// no new try at every tick, the window as usable as before.
void LiveChangesTest::serverAtItsConnectionLimit()
{
    if (!TestStoreIsServer())
        QSKIP("a server's connection limit");
    TestDatabase database;
    const QString role = QStringLiteral("limited_%1").arg(QCoreApplication::applicationPid());
    const QString uri = MakeCatalogue(database.Uri({}, QStringLiteral("postgres")), NumberedRecords(2));
    // The window keeps two connections open: the lists' and the record source's.
    QCOMPARE(database.Sql(QStringLiteral("CREATE ROLE %1 LOGIN CONNECTION LIMIT 2; GRANT USAGE ON SCHEMA %2 TO %1; "
                                         "GRANT SELECT ON ALL TABLES IN SCHEMA %2 TO %1")
                              .arg(role, database.Schema())),
             QString());
    const auto dropRole = qScopeGuard([&] {
        [[maybe_unused]] const QString dropped =
            database.Sql(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(role));
    });
    const QString sessions = QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = '%1'").arg(role);
    {
        WindowHarness session;
        QSignalSpy news(&session.window(), &frmDataBase::ChangedElsewhere);
        session.open(database.Uri({}, role));
        QCOMPARE(session.messages(), QStringList());
        QCOMPARE(session.counter(), QStringLiteral("1/2"));
        QTest::qWait(QuietFor + 1000);
        QCOMPARE(news.count(), 0);
        QCOMPARE(database.Value(sessions), QStringLiteral("2"));
        QCOMPARE(session.messages(), QStringList());

        // Unheard, and the window as usable as before.
        OtherProgram(uri).Store(QStringLiteral("/unheard.jpg"), 100);
        QTest::qWait(QuietFor);
        QCOMPARE(news.count(), 0);
        session.click("cmdMoveNext");
        QCOMPARE(session.counter(), QStringLiteral("2/2"));
        QCOMPARE(session.messages(), QStringList());
        QCOMPARE(database.Value(sessions), QStringLiteral("2"));
    }
    QTRY_COMPARE(database.Value(sessions), QStringLiteral("0"));
}

// A server that goes away while the window listens: no message by itself, at most one at the
// next command; once it is back, F5 shows the catalogue and the window hears again.
void LiveChangesTest::serverKilledUnderTheWindow()
{
    if (!TestStoreIsServer())
        QSKIP("a server of the test's own");
    // Killed and started again: what it confirmed must be on its disk, as on a real server.
    OwnServer server(OwnServer::Commits::Durable);
    QVERIFY(server.Started());
    const QString uri = MakeCatalogue(server.CatalogueUri(QStringLiteral("killed")), NumberedRecords(3));
    WindowHarness session;
    QSignalSpy news(&session.window(), &frmDataBase::ChangedElsewhere);
    session.open(uri);
    QVERIFY(FirstNewsHeard(news));

    QVERIFY(server.Kill());
    QElapsedTimer waited;
    waited.start();
    QTest::qWait(QuietFor);
    QVERIFY(waited.elapsed() < QuietFor + 1000);
    QCOMPARE(session.messages(), QStringList());
    session.click("cmdMoveNext");
    QVERIFY(session.messages().size() <= 1);
    QTest::qWait(1500);
    QCOMPARE(session.messages(), QStringList());

    QVERIFY(server.Restart());
    if (session.window().DatabaseName().isEmpty())
        session.open(uri);
    else
        Refresh(session);
    QCOMPARE(session.messages(), QStringList());
    QCOMPARE(session.window().TotalRecords(), 3);
    OtherProgram(uri).Store(QStringLiteral("/after restart.jpg"), 100);
    QTRY_VERIFY_WITH_TIMEOUT(session.entries("lstImageName").contains(u"/after restart.jpg"), NewsWithin + 1000);
    QCOMPARE(session.messages(), QStringList());
}

// A frozen server sends nothing: the window goes on answering at once and shows nothing.
void LiveChangesTest::serverFrozenUnderTheWindow()
{
    if (!TestStoreIsServer())
        QSKIP("a server of the test's own");
    OwnServer server;
    QVERIFY(server.Started());
    const QString uri = MakeCatalogue(server.CatalogueUri(QStringLiteral("frozen")), NumberedRecords(3));
    WindowHarness session;
    QSignalSpy news(&session.window(), &frmDataBase::ChangedElsewhere);
    session.open(uri);
    QVERIFY(FirstNewsHeard(news));
    {
        ServerFreeze freeze(server);
        QVERIFY(freeze.Freeze());
        // Every tick of the watch returns at once: the event loop keeps its pace.
        QElapsedTimer slowest;
        qint64 longest = 0;
        for (int i = 0; i < 25; ++i) {
            slowest.start();
            QTest::qWait(100);
            longest = std::max(longest, slowest.elapsed());
        }
        QVERIFY2(longest < 1000, qPrintable(QString::number(longest)));
        QCOMPARE(session.messages(), QStringList());
    }
    OtherProgram(uri).Store(QStringLiteral("/thawed.jpg"), 100);
    QTRY_VERIFY_WITH_TIMEOUT(session.entries("lstImageName").contains(u"/thawed.jpg"), NewsWithin);
    QCOMPARE(session.messages(), QStringList());
}

// A file put in place of the catalogue while the window has it open: F5 opens what the name now
// names, a catalogue with other records or something that is not one (one message, the window
// as it was and usable).
void LiveChangesTest::fileReplacedUnderTheWindow()
{
    LUMIDEX_FILES_ONLY("a file replaced by another");
    const QString catalogue = Catalogue(QStringLiteral("replaced.mdb"), 3);
    const QString other = MakeCatalogue(m_dir.filePath(QStringLiteral("other.mdb")), NumberedRecords(6));
    WindowHarness session;
    session.open(catalogue);
    session.click("cmdMoveNext");
    OtherProgram(other).Store(QStringLiteral("/only in the other.jpg"), 100);
    QCOMPARE(std::rename(qPrintable(other), qPrintable(catalogue)), 0);
    QTest::qWait(QuietFor);
    QCOMPARE(session.counter(), QStringLiteral("2/3"));
    Refresh(session);
    QCOMPARE(session.messages(), QStringList());
    QCOMPARE(session.counter(), QStringLiteral("2/7"));
    QCOMPARE(session.imageName(), PictureName(2));
    QVERIFY(session.entries("lstImageName").contains(u"/only in the other.jpg"));

    const QString notACatalogue = m_dir.filePath(QStringLiteral("not a catalogue"));
    QVERIFY(WriteBytes(notACatalogue, QByteArray("just some text, not a database\n").repeated(100)));
    QCOMPARE(std::rename(qPrintable(notACatalogue), qPrintable(catalogue)), 0);
    QTest::qWait(QuietFor);
    QCOMPARE(session.messages(), QStringList());
    Refresh(session);
    QCOMPARE(session.messages().size(), 1);
    QCOMPARE(session.counter(), QStringLiteral("2/7"));
    session.click("cmdMoveNext");
    QCOMPARE(session.messages(), QStringList());
    QCOMPARE(session.counter(), QStringLiteral("3/7"));
}

QTEST_MAIN(LiveChangesTest)
#include "tst_livechanges.moc"
