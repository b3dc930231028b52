// A failover under a program already running: a window and an `add` on a multi-host address
// (the test's own primary and its synchronous standby), the primary killed and the standby
// promoted. The command in flight ends with one message, the window's next command reconnects to
// the new primary by itself (saying once that the connection was lost), and every record reported
// stored is there, once.
#include "CatalogueConditions.h"
#include "TestServer.h"
#include "WindowHarness.h"

#include <QProcess>
#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

namespace {

constexpr int Pictures = 600;

} // namespace

class tst_server_failover : public QObject {
    Q_OBJECT

private slots:
    void windowAndAddGoOnOnThePromotedStandby();
};

void tst_server_failover::windowAndAddGoOnOnThePromotedStandby()
{
    LUMIDEX_REQUIRE_SERVER();
    const OwnServer server(OwnServer::Commits::Replicated);
    QVERIFY(server.Started());
    QVERIFY(!server.CatalogueUri(QStringLiteral("team")).isEmpty());
    const QString uri = QStringLiteral("postgresql:///postgres?host=%1,%1&port=%2,%3&user=postgres&"
                                       "target_session_attrs=read-write&schema=team")
                            .arg(server.Folder())
                            .arg(PrimaryPort)
                            .arg(ReplicaPort);
    MakeCatalogue(uri, NumberedRecords(3));
    const QTemporaryDir pictures;
    for (int i = 0; i < Pictures; ++i)
        WritePicture(pictures.filePath(QStringLiteral("p%1.jpg").arg(i, 4, 10, QLatin1Char('0'))), QSize(48, 36));
    const QTemporaryDir own;
    const QString stored = own.filePath(QStringLiteral("window.jpg"));
    WritePicture(stored, QSize(160, 120), "jpg");

    WindowHarness harness;
    harness.open(uri);
    harness.choosePicture(stored);
    harness.click("cmdStore");
    QCOMPARE(harness.messages(), QStringList());

    QProcess add;
    add.setProcessChannelMode(QProcess::SeparateChannels);
    add.start(QStringLiteral(LUMIDEX_CATALOGUE_TOOL), {QStringLiteral("add"), uri, pictures.path()});
    QStringList added;
    while (added.isEmpty() && add.waitForReadyRead(60'000))
        TakeAdded(add, added);
    QVERIFY(!added.isEmpty());
    QVERIFY(server.Kill());
    QVERIFY(server.Promote());
    QVERIFY(add.waitForFinished(60'000));
    TakeAdded(add, added);
    const QString failure = QString::fromUtf8(add.readAllStandardError()).trimmed();
    QVERIFY2(added.size() < Pictures, "add finished before the primary was killed");
    QCOMPARE(add.exitCode(), 1);
    // One failure, then add's own word on what it stored.
    QVERIFY2(failure.count(u"lumidex-catalogue add:") == 1 && failure.contains(u"was lost"), qPrintable(failure));

    // The window's next command meets the lost connection with one message, as after a restart,
    // and reopens the catalogue on the new primary; the one after goes as ever.
    harness.click("cmdMoveFirst");
    const QString first = harness.messages().join(QStringLiteral(" | "));
    QVERIFY2(first.startsWith(u"The connection to the server") && first.contains(u"was lost") && !first.contains(u" | "),
             qPrintable(first));
    harness.click("cmdMoveLast");
    QCOMPARE(harness.messages(), QStringList());

    const QStringList names = ImageNames(ReadRecords(uri));
    QCOMPARE(harness.window().TotalRecords(), names.size());
    for (const QString& name : added + QStringList{stored})
        QVERIFY2(names.count(name) == 1, qPrintable(QStringLiteral("%1 was reported stored and is on the new primary %2 "
                                                                  "times (%3 reported)")
                                                        .arg(name)
                                                        .arg(names.count(name))
                                                        .arg(added.size())));
}

QTEST_MAIN(tst_server_failover)
#include "tst_server_failover.moc"
