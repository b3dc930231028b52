// File, Open Server Catalogue... on addresses of the pgserver_tls fixture's servers: verify-full
// with the right authority opens the catalogue; every refused encrypted connection costs one
// message saying what is wrong with its security, and the window keeps the catalogue before. No
// message, caption or label shows the password.
#include "TestServer.h"
#include "WindowHarness.h"

#include <QtTest>

using namespace lumidex::test;

class WindowTlsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void openServer_data();
    void openServer();

private:
    TlsServers m_servers = TlsServers::OfThisRun();
};

void WindowTlsTest::initTestCase()
{
    if (m_servers.folder.isEmpty())
        QSKIP("no TLS test servers: run through ctest, which starts them (pgserver_tls)");
    QCOMPARE(m_servers.MakeCatalogues(3), QString());
}

void WindowTlsTest::openServer_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("refusal");
    for (const TlsServers::Address& row : m_servers.Addresses())
        QTest::newRow(qPrintable(row.name)) << row.address << row.refusal;
}

void WindowTlsTest::openServer()
{
    QFETCH(QString, address);
    QFETCH(QString, refusal);
    const QString trusted = m_servers.Addresses().front().address;
    WindowHarness harness;
    harness.open(trusted);
    QCOMPARE(harness.prompts.TakeMessages().size(), std::size_t(0));
    QCOMPARE(harness.window().TotalRecords(), 3);
    const QString before = harness.window().DatabaseName();

    harness.open(address);
    const std::vector<ShownMessage> messages = harness.prompts.TakeMessages();
    QStringList seen{harness.window().windowTitle(), harness.window().DatabaseName()};
    for (const QLabel* label : harness.window().findChildren<QLabel*>())
        seen << label->text();
    for (const ShownMessage& message : messages)
        seen << message.text << message.caption;
    for (const QString& text : seen)
        QVERIFY2(!text.contains(QLatin1StringView(SecretMark)), qPrintable(text));
    if (refusal.isEmpty()) {
        QCOMPARE(messages.size(), std::size_t(0));
        QCOMPARE(harness.window().TotalRecords(), 3);
        return;
    }
    QCOMPARE(messages.size(), std::size_t(1));
    QVERIFY2(messages[0].text.contains(refusal),
             qPrintable(messages[0].text));
    QCOMPARE(harness.window().DatabaseName(), before);
    QCOMPARE(harness.window().TotalRecords(), 3);
}

QTEST_MAIN(WindowTlsTest)
#include "tst_window_tls.moc"
