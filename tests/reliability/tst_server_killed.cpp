// A server killed while the companion adds pictures: every picture `add` reported stored is on
// the server when it is back, and a batch whose COMMIT met the kill is named as perhaps stored.
// The server is the test's own, killed and started again, and it writes its log before it
// answers a COMMIT, as a real server does.
#include "CatalogueFixture.h"
#include "CommitCutter.h"
#include "PictureFactory.h"
#include "TestServer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace lumidex::test;

namespace {

constexpr int Pictures = 1500;

// The names the lines "added NAME" that `add` printed so far report stored.
void TakeAdded(QProcess& add, QStringList& added)
{
    while (add.canReadLine()) {
        const QString line = QString::fromUtf8(add.readLine()).chopped(1);
        if (line.startsWith(QLatin1String("added ")))
            added << line.sliced(6);
    }
}

} // namespace

class tst_server_killed : public QObject {
    Q_OBJECT

private slots:
    void everyPictureReportedAddedOutlivesTheKill();
    void aBatchWhoseCommitMetTheKillIsInDoubt();
};

void tst_server_killed::everyPictureReportedAddedOutlivesTheKill()
{
    LUMIDEX_REQUIRE_SERVER();
    const OwnServer server(OwnServer::Commits::Durable);
    QVERIFY(server.Started());
    const QString catalogue = MakeCatalogue(server.CatalogueUri(QStringLiteral("killed")));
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

void tst_server_killed::aBatchWhoseCommitMetTheKillIsInDoubt()
{
    LUMIDEX_REQUIRE_SERVER();
    const OwnServer server(OwnServer::Commits::Durable);
    QVERIFY(server.Started());
    CommitCutter cutter(server);
    QVERIFY(cutter.Listening());
    const QString catalogue = MakeCatalogue(cutter.Uri(QStringLiteral("doubt")));
    const QTemporaryDir pictures;
    for (int i = 0; i < 60; ++i)
        WritePicture(pictures.filePath(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'))), QSize(48, 36));

    cutter.Arm(CommitCutter::Moment::AfterCommit);
    QProcess add;
    add.start(QStringLiteral(LUMIDEX_CATALOGUE_TOOL), {QStringLiteral("add"), catalogue, pictures.path()});
    QVERIFY(add.waitForFinished(60'000));
    QVERIFY(cutter.HasCut());
    const QString out = QString::fromUtf8(add.readAllStandardOutput());
    const QString err = QString::fromUtf8(add.readAllStandardError());
    QCOMPARE(add.exitCode(), 1);
    QVERIFY2(out.startsWith(QLatin1String("Added 0, rewritten 0, skipped 0")), qPrintable(out));
    QVERIFY2(err.contains(QLatin1String("whether the change was kept is not known"))
                 && err.contains(QLatin1String("the next 50 may or may not be")),
             qPrintable(err));

    // The first batch was committed before the server went.
    QVERIFY(server.Restart());
    QCOMPARE(ReadRecords(catalogue).size(), std::size_t(50));
}

QTEST_MAIN(tst_server_killed)
#include "tst_server_killed.moc"
