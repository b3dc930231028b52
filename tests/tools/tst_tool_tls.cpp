// lumidex-catalogue on server catalogues reached over TCP with TLS (the pgserver_tls fixture's
// servers): verify-full with the authority that signed the server's certificate works; another
// authority, another host name, a server without TLS and the like are refused before anything is
// sent, each with one message that says what is wrong with the connection's security, names the
// server and never shows the password.
#include "CatalogueFixture.h"
#include "TestServer.h"
#include "ToolRun.h"

#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

namespace {

constexpr char Schema[] = "tls_catalogue";

} // namespace

class ToolTlsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void encryptedConnections_data();
    void encryptedConnections();

private:
    TlsServers m_servers;
};

void ToolTlsTest::initTestCase()
{
    m_servers = TlsServers::OfThisRun();
    if (m_servers.folder.isEmpty())
        QSKIP("no TLS test servers: run through ctest, which starts them (pgserver_tls)");
    QVERIFY(m_servers.tlsPort > 0 && m_servers.plainPort > 0);
    // The same catalogue on both servers, so that only the connection's security differs.
    for (const int port : {m_servers.tlsPort, m_servers.plainPort}) {
        QCOMPARE(m_servers.Sql(port, QStringLiteral("ALTER ROLE tls_user PASSWORD '%1'").arg(QLatin1StringView(PasswordWithSecret))),
                 QString());
        QCOMPARE(m_servers.Sql(port, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(QLatin1StringView(Schema))),
                 QString());
        MakeCatalogue(m_servers.AdminCatalogueUri(port, QLatin1StringView(Schema)), NumberedRecords(2));
    }
}

// {tls} and {plain} are the servers' ports, {ca} and {other} the authorities' files, {missing} a
// file that does not exist; the password is PasswordWithSecret, as written in each form.
void ToolTlsTest::encryptedConnections_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("refusal");  // empty for an address that opens the catalogue
    const QString uri = QStringLiteral("postgresql://tls_user:Qm%3FLEAK@%1/postgres?schema=tls_catalogue&%2");
    const auto row = [&uri](const char* name, const char* server, const char* options, const char* refusal) {
        QTest::newRow(name) << uri.arg(QLatin1StringView(server), QLatin1StringView(options)) << server << refusal;
    };
    row("verify-full, the right authority", "localhost:{tls}", "sslmode=verify-full&sslrootcert={ca}", "");
    row("verify-full, another authority", "localhost:{tls}", "sslmode=verify-full&sslrootcert={other}",
        "the server's certificate is not signed by the certificate authority in sslrootcert");
    row("verify-ca, another authority", "localhost:{tls}", "sslmode=verify-ca&sslrootcert={other}",
        "the server's certificate is not signed by the certificate authority in sslrootcert");
    row("verify-full, another host name", "127.0.0.1:{tls}", "sslmode=verify-full&sslrootcert={ca}",
        "the server's certificate is for another host name");
    row("verify-full, no authority file", "localhost:{tls}", "sslmode=verify-full&sslrootcert={missing}",
        "the certificate authority file to check the server with (sslrootcert) cannot be read");
    row("require, a server without TLS", "127.0.0.1:{plain}", "sslmode=require",
        "the server does not offer an encrypted connection");
    row("verify-full, a server without TLS", "localhost:{plain}", "sslmode=verify-full&sslrootcert={ca}",
        "the server does not offer an encrypted connection");
    row("disable, a server that takes only TLS", "127.0.0.1:{tls}", "sslmode=disable",
        "the server accepts only encrypted connections");
    QTest::newRow("require, a server without TLS, password as a parameter")
        << QStringLiteral("postgresql://127.0.0.1:{plain}/postgres?user=tls_user&password=Qm%3FLEAK&sslmode=require&"
                          "schema=tls_catalogue")
        << "127.0.0.1:{plain}" << "the server does not offer an encrypted connection";
}

void ToolTlsTest::encryptedConnections()
{
    QFETCH(QString, address);
    QFETCH(QString, server);
    QFETCH(QString, refusal);
    const auto filled = [this](QString text) {
        return text.replace(QStringLiteral("{tls}"), QString::number(m_servers.tlsPort))
            .replace(QStringLiteral("{plain}"), QString::number(m_servers.plainPort))
            .replace(QStringLiteral("{ca}"), m_servers.File(QStringLiteral("ca.crt")))
            .replace(QStringLiteral("{other}"), m_servers.File(QStringLiteral("other-ca.crt")))
            .replace(QStringLiteral("{missing}"), m_servers.File(QStringLiteral("missing.crt")));
    };
    address = filled(address);
    server = filled(server);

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
        QVERIFY2(message.contains(QStringLiteral("The connection to the server '%1' is not secure: %2").arg(server, refusal)),
                 qPrintable(said));
    }
}

QTEST_GUILESS_MAIN(ToolTlsTest)
#include "tst_tool_tls.moc"
