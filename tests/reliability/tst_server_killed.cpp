// A server killed while the companion adds pictures: every picture `add` reported stored is on
// the server when it is back, and a batch whose COMMIT met the kill is named as perhaps stored.
// The server is the test's own, killed and started again, and it writes its log before it
// answers a COMMIT, as a real server does.
#include "CatalogueConditions.h"
#include "CatalogueFixture.h"
#include "CommitCutter.h"
#include "PictureFactory.h"
#include "TestServer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace lumidex::test;

namespace {

constexpr int Pictures = 1500;

} // namespace

class tst_server_killed : public QObject {
    Q_OBJECT

private slots:
    void everyPictureReportedAddedOutlivesTheKill();
    void aBatchWhoseCommitMetTheKillIsInDoubt_data();
    void aBatchWhoseCommitMetTheKillIsInDoubt();
};

void tst_server_killed::everyPictureReportedAddedOutlivesTheKill()
{
    LUMIDEX_REQUIRE_SERVER();
    const OwnServer server(OwnServer::Commits::Durable);
    QVERIFY(server.Started());
    const QString uri = server.CatalogueUri(QStringLiteral("killed"));
    QVERIFY(!uri.isEmpty());
    const QString catalogue = MakeCatalogue(uri);
    const QTemporaryDir pictures;
    for (int i = 0; i < Pictures; ++i)
        WritePicture(pictures.filePath(QStringLiteral("p%1.jpg").arg(i, 4, 10, QLatin1Char('0'))), QSize(48, 36));

    QProcess add;
    add.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    add.start(QStringLiteral(LUMIDEX_CATALOGUE_TOOL), {QStringLiteral("add"), catalogue, pictures.path()});
    QStringList added;
    // Killed as soon as the first batch is reported: its commit is the one a server that
    // answers before writing its log would lose.
    while (added.isEmpty() && add.waitForReadyRead(60'000))
        TakeAdded(add, added);
    QVERIFY(!added.isEmpty());
    QVERIFY(server.Kill());
    QVERIFY(add.waitForFinished(60'000));
    TakeAdded(add, added);
    QCOMPARE(add.exitCode(), 1);
    QVERIFY2(added.size() < Pictures, "add finished before the server was killed");

    QVERIFY(server.Restart());
    const QStringList stored = ImageNames(ReadRecords(catalogue));
    for (const QString& name : added)
        QVERIFY2(stored.contains(name), qPrintable(QStringLiteral("%1 was reported added, and is not stored (%2 records are; %3 were reported)")
                                                       .arg(name).arg(stored.size()).arg(added.size())));
}

void tst_server_killed::aBatchWhoseCommitMetTheKillIsInDoubt_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("summary");      // what it printed as done
    QTest::addColumn<QString>("doubt");        // the batch in doubt
    QTest::addColumn<int>("recordsAfter");     // the first batch of 50 was committed

    QTest::newRow("add") << "add" << "Added 0, rewritten 0, skipped 0" << "the next 50 may or may not be" << 50;
    QTest::newRow("refresh --prune") << "refresh" << "Refreshed 0, pruned 0" << "the next 50 may or may not be" << 10;
}

void tst_server_killed::aBatchWhoseCommitMetTheKillIsInDoubt()
{
    QFETCH(QString, command);
    QFETCH(QString, summary);
    QFETCH(QString, doubt);
    QFETCH(int, recordsAfter);

    LUMIDEX_REQUIRE_SERVER();
    const OwnServer server(OwnServer::Commits::Durable);
    QVERIFY(server.Started());
    CommitCutter cutter(server);
    QVERIFY(cutter.Listening());
    const QTemporaryDir pictures;
    const auto name = [&](int i) { return pictures.filePath(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'))); };
    // add stores 60 pictures; refresh --prune deletes 60 records of pictures gone from their folder,
    // which holds another file: an empty folder could be a disk's mount point, never pruned.
    std::vector<FixtureRecord> records;
    if (command == u"refresh")
        QVERIFY(QFile(pictures.filePath(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly));
    for (int i = 0; i < 60; ++i) {
        if (command == u"add")
            WritePicture(name(i), QSize(48, 36));
        else
            records.push_back(Record(name(i), 100));
    }
    const QString uri = cutter.Uri(QStringLiteral("doubt"));
    QVERIFY(!uri.isEmpty());
    const QString catalogue = MakeCatalogue(uri, records);
    QStringList arguments{command, catalogue};
    arguments << (command == u"add" ? QStringList{pictures.path()} : QStringList{QStringLiteral("--prune")});

    cutter.Arm(CommitCutter::Moment::AfterCommit);
    QProcess run;
    run.start(QStringLiteral(LUMIDEX_CATALOGUE_TOOL), arguments);
    QVERIFY(run.waitForFinished(60'000));
    QVERIFY(cutter.HasCut());
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    const QString err = QString::fromUtf8(run.readAllStandardError());
    QCOMPARE(run.exitCode(), 1);
    QVERIFY2(out.startsWith(summary), qPrintable(out));
    QVERIFY2(err.contains(QLatin1String("whether the change was kept is not known")) && err.contains(doubt), qPrintable(err));

    QVERIFY(server.Restart());
    QCOMPARE(int(ReadRecords(catalogue).size()), recordsAfter);
}

QTEST_MAIN(tst_server_killed)
#include "tst_server_killed.moc"
