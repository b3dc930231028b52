// The engine's change watch on both stores: news of other connections' commits only (not of the
// program's own, not of a rolled-back transaction, not of another catalogue), news kept across a
// Follow, no wait for a writer holding a file, and a watch that goes deaf when its server goes and
// hears again after it comes back. Runs on catalogue files and, as tst_change_watch.server, on
// the test server.
#include "ChangeWatch.h"
#include "CatalogueFixture.h"
#include "EngineTestSupport.h"
#include "TestServer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace lumidex;
using namespace lumidex::test;

namespace {

using News = ChangeWatch::News;

void Add(Database& catalogue, const QString& name)
{
    Recordset images = catalogue.OpenRecordset(QStringLiteral("Select * from tblImages"));
    images.AddNew();
    images.SetFieldValue(QStringLiteral("ImageName"), name);
    images.SetFieldValue(QStringLiteral("ThumbnailSize"), 100);
    images.Update();
}

void DeleteFirst(Database& catalogue)
{
    Recordset images = catalogue.OpenRecordset(QStringLiteral("Select * from tblImages"));
    images.MoveFirst();
    images.Delete();
}

// A server delivers a notification a moment after the commit: what arrives is waited for.
bool Heard(ChangeWatch& watch)
{
    QElapsedTimer waited;
    waited.start();
    do {
        if (watch.Poll() == News::Changed)
            return true;
        QTest::qWait(10);
    } while (waited.elapsed() < 2000);
    return false;
}

// What a Poll says once anything sent would have arrived.
News Settled(ChangeWatch& watch)
{
    if (TestStoreIsServer())
        QTest::qWait(300);
    return watch.Poll();
}

// The first Poll of a new watch reports a change it cannot rule out; the rest is the test's.
News AfterFirst(ChangeWatch& watch)
{
    watch.Poll();
    return watch.Poll();
}

} // namespace

class ChangeWatchTest : public QObject {
    Q_OBJECT
private slots:
    void newsOfOtherConnectionsOnly();
    void followKeepsTheNews();
    void anotherCatalogueIsNoNews();
    void writerHoldingTheFileIsNotWaitedFor();
    void deafWhileTheServerIsGone();

private:
    QString Catalogue(const QString& name, int records)
    {
        return MakeCatalogue(CatalogueLocation(m_dir.path(), name), NumberedRecords(records));
    }

    QTemporaryDir m_dir;
    DBEngine m_engine;
};

void ChangeWatchTest::newsOfOtherConnectionsOnly()
{
    const QString catalogue = Catalogue(QStringLiteral("news.mdb"), 2);
    Database own = m_engine.OpenDatabase(catalogue);
    ChangeWatch watch(own);
    QCOMPARE(watch.Catalogue(), own.Name());
    QVERIFY(Heard(watch));
    QCOMPARE(Settled(watch), News::None);

    Add(own, QStringLiteral("/own.jpg"));
    DeleteFirst(own);
    QCOMPARE(Settled(watch), News::None);

    Database other = m_engine.OpenDatabase(catalogue);
    {
        Transaction undone(other);
        Add(other, QStringLiteral("/undone.jpg"));
    }
    QCOMPARE(Settled(watch), News::None);

    Add(other, QStringLiteral("/other.jpg"));
    QVERIFY(Heard(watch));
    QCOMPARE(Settled(watch), News::None);
    DeleteFirst(other);
    QVERIFY(Heard(watch));
    other.Compact();
    QVERIFY(Heard(watch));
    QCOMPARE(Settled(watch), News::None);
}

// What others committed before the program moved to a new connection is still news after it.
void ChangeWatchTest::followKeepsTheNews()
{
    const QString catalogue = Catalogue(QStringLiteral("follow.mdb"), 1);
    Database first = m_engine.OpenDatabase(catalogue);
    ChangeWatch watch(first);
    QCOMPARE(AfterFirst(watch), News::None);
    Database other = m_engine.OpenDatabase(catalogue);
    Add(other, QStringLiteral("/before the move.jpg"));
    Database second = m_engine.OpenDatabase(catalogue);
    watch.Follow(second);
    watch.Follow(second);
    QVERIFY(Heard(watch));
    Add(second, QStringLiteral("/own on the new one.jpg"));
    QCOMPARE(Settled(watch), News::None);
    Add(other, QStringLiteral("/after the move.jpg"));
    QVERIFY(Heard(watch));
}

// Another catalogue: another file in the same folder, or another schema of the same database.
void ChangeWatchTest::anotherCatalogueIsNoNews()
{
    const QString mine = Catalogue(QStringLiteral("mine.mdb"), 1);
    const QString neighbour = Catalogue(QStringLiteral("neighbour.mdb"), 1);
    Database own = m_engine.OpenDatabase(mine);
    ChangeWatch watch(own);
    QCOMPARE(AfterFirst(watch), News::None);
    Database next = m_engine.OpenDatabase(neighbour);
    Add(next, QStringLiteral("/next door.jpg"));
    QCOMPARE(Settled(watch), News::None);
    Database other = m_engine.OpenDatabase(mine);
    Add(other, QStringLiteral("/here.jpg"));
    QVERIFY(Heard(watch));
}

// A writer holding the file's exclusive lock makes the ask answer at once, without news; its
// commit is news at the next ask.
void ChangeWatchTest::writerHoldingTheFileIsNotWaitedFor()
{
    LUMIDEX_FILES_ONLY("a file's lock");
    const QString catalogue = Catalogue(QStringLiteral("locked.mdb"), 1);
    Database own = m_engine.OpenDatabase(catalogue);
    ChangeWatch watch(own);
    QCOMPARE(AfterFirst(watch), News::None);
    sqlite3* writer = nullptr;
    QCOMPARE(sqlite3_open_v2(catalogue.toUtf8().constData(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_exec(writer, "BEGIN EXCLUSIVE; INSERT INTO tblImages (ImageName) VALUES ('/locked.jpg')", nullptr,
                          nullptr, nullptr),
             SQLITE_OK);
    QElapsedTimer asked;
    asked.start();
    QCOMPARE(watch.Poll(), News::None);
    // Far below the busy timeout (3 s) an ordinary read would wait.
    QVERIFY2(asked.elapsed() < 1000, qPrintable(QString::number(asked.elapsed())));
    QCOMPARE(sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(writer);
    QCOMPARE(watch.Poll(), News::Changed);
    // The connection's own busy timeout is as it was: a read still waits for a writer.
    QCOMPARE(own.OpenRecordset(QStringLiteral("Select * from tblImages")).RecordCount(), 2);
}

void ChangeWatchTest::deafWhileTheServerIsGone()
{
    if (!TestStoreIsServer())
        QSKIP("a server of the test's own");
    // Killed and started again: what it confirmed must be on its disk, as on a real server.
    OwnServer server(OwnServer::Commits::Durable);
    QVERIFY(server.Started());
    const QString uri = MakeCatalogue(server.CatalogueUri(QStringLiteral("deaf")), NumberedRecords(1));
    std::optional<Database> own(m_engine.OpenDatabase(uri));
    ChangeWatch watch(*own);
    QCOMPARE(AfterFirst(watch), News::None);
    QVERIFY(server.Kill());
    QTRY_COMPARE_WITH_TIMEOUT(watch.Poll(), News::Deaf, 5000);
    QCOMPARE(watch.Poll(), News::Deaf);
    watch.Follow(*own);  // the same connection: no new try, which would wait on a server gone
    QCOMPARE(watch.Poll(), News::Deaf);

    QVERIFY(server.Restart());
    own.emplace(m_engine.OpenDatabase(uri));
    watch.Follow(*own);
    QCOMPARE(watch.Poll(), News::Changed);  // what happened meanwhile is not known
    QCOMPARE(watch.Poll(), News::None);
    Database other = m_engine.OpenDatabase(uri);
    Add(other, QStringLiteral("/after.jpg"));
    QVERIFY(Heard(watch));
}

QTEST_GUILESS_MAIN(ChangeWatchTest)
#include "tst_change_watch.moc"
