// lumidex-catalogue on server catalogues reached over TCP with TLS (the pgserver_tls fixture's
// servers): verify-full with the authority that signed the server's certificate works; another
// authority, another host name, a server without TLS and the like are refused before anything is
// sent, each with one message that says what is wrong with the connection's security, names the
// server and never shows the password.
#include "TestServer.h"
#include "ToolRun.h"

#include <QtTest>

using namespace lumidex::test;

class ToolTlsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void encryptedConnections_data();
    void encryptedConnections();

private:
    TlsServers m_servers = TlsServers::OfThisRun();
};

void ToolTlsTest::initTestCase()
{
    if (m_servers.folder.isEmpty())
        QSKIP("no TLS test servers: run through ctest, which starts them (pgserver_tls)");
    QCOMPARE(m_servers.MakeCatalogues(2), QString());
}

void ToolTlsTest::encryptedConnections_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("refusal");
    for (const TlsServers::Address& row : m_servers.Addresses())
        QTest::newRow(qPrintable(row.name)) << row.address << row.refusal;
}

void ToolTlsTest::encryptedConnections()
{
    QFETCH(QString, address);
    QFETCH(QString, refusal);
    for (const char* command : {"check", "list"}) {
        const ToolRun run = RunTool({QLatin1StringView(command), address});
        const QString said = QLatin1StringView(command) + QStringLiteral(": ") + run.All();
        QVERIFY2(!run.All().contains(QLatin1StringView(SecretMark)), qPrintable(said));
        if (refusal.isEmpty()) {
            QVERIFY2(run.exitCode == 0, qPrintable(said));
            if (qstrcmp(command, "list") == 0)
                QCOMPARE(run.out.count(u'\n'), 2);
            continue;
        }
        QVERIFY2(run.exitCode != 0 && run.out.isEmpty(), qPrintable(said));
        const QString message = run.err.trimmed();
        QVERIFY2(!message.contains(u'\n'), qPrintable(said));
        QVERIFY2(message.contains(refusal),
                 qPrintable(said));
    }
}

QTEST_GUILESS_MAIN(ToolTlsTest)
#include "tst_tool_tls.moc"
