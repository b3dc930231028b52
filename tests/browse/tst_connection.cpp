// Opening record sources on real catalogue files through the window: a catalogue of 3 records,
// an empty one, the same file twice, a filter matching nothing, the connections an opening and a
// filter make, and a file that stopped being a catalogue under an open window (one message box,
// nothing already shown is changed).
#include "CatalogueOpens.h"
#include "WindowHarness.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace lumidex;
using namespace lumidex::test;

class ConnectionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void threeRecords();
    void emptyTable();
    void sameFileTwice();
    void filterMatchingNothing();
    void connectionsMade();
    void failedOpeningKeepsTheWindow_data();
    void failedOpeningKeepsTheWindow();

private:
    QTemporaryDir m_dir;
};

namespace {

// "Database Size: \r\n" and the length grouped by threes with commas (en_US).
QString SizeMessageOf(const QString& path)
{
    QString digits = QString::number(QFileInfo(path).size());
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return QStringLiteral("Database Size: \r\n") + digits;
}

} // namespace

void ConnectionTest::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void ConnectionTest::threeRecords()
{
    const QString path = MakeCatalogue(m_dir.filePath(QStringLiteral("three.mdb")), NumberedRecords(3));
    WindowHarness session;
    session.open(path);

    QCOMPARE(session.window().TotalRecords(), 3);
    QCOMPARE(session.window().CurrentRecord(), 1);
    QCOMPARE(session.counter(), QStringLiteral("1/3"));
    QCOMPARE(session.imageName(), ReadRecords(path).front().imageName);
    QCOMPARE(session.message(), SizeMessageOf(path));
    QVERIFY(QFileInfo(path).size() >= 1000);  // the grouping is exercised
    QVERIFY(session.prompts.TakeMessages().empty());
}

void ConnectionTest::emptyTable()
{
    const QString path = MakeCatalogue(m_dir.filePath(QStringLiteral("empty.mdb")));
    WindowHarness session;
    session.open(path);

    QVERIFY(session.prompts.TakeMessages().empty());
    QCOMPARE(session.window().TotalRecords(), 0);
    QCOMPARE(session.window().CurrentRecord(), 0);
    QCOMPARE(session.counter(), QStringLiteral("0/0"));
    QCOMPARE(session.recordButtons(), QStringLiteral("000000"));
    QVERIFY(session.entries("lstImageName").isEmpty());
    QVERIFY(session.entries("lstThumbnailSize").isEmpty());
}

void ConnectionTest::sameFileTwice()
{
    const QString path = MakeCatalogue(m_dir.filePath(QStringLiteral("twice.mdb")), NumberedRecords(3));
    WindowHarness session;
    session.open(path);
    session.click("cmdMoveLast");
    session.open(path);

    QCOMPARE(session.counter(), QStringLiteral("1/3"));
    QCOMPARE(session.imageName(), ReadRecords(path).front().imageName);
    QCOMPARE(session.recordButtons(), QStringLiteral("001111"));
    session.click("cmdMoveLast");
    QCOMPARE(session.imageName(), ReadRecords(path).back().imageName);
    QVERIFY(session.prompts.TakeMessages().empty());
}

// Like an empty catalogue: 0/0, the six buttons off, no message; the panel keeps the record
// shown before.
void ConnectionTest::filterMatchingNothing()
{
    const QString path = MakeCatalogue(m_dir.filePath(QStringLiteral("nomatch.mdb")), NumberedRecords(3));
    WindowHarness session;
    session.open(path);
    const QString shown = session.imageName();
    QVERIFY(session.control<QPushButton>("cmdSelectImage")->isEnabled());

    session.click("cmdSelectImage");  // no entry selected: filters on the empty name

    QVERIFY(session.prompts.TakeMessages().empty());
    QCOMPARE(session.counter(), QStringLiteral("0/0"));
    QCOMPARE(session.window().TotalRecords(), 0);
    QCOMPARE(session.recordButtons(), QStringLiteral("000000"));
    QCOMPARE(session.imageName(), shown);
}

// File, Open makes two connections, one the selection lists share and one for the record source,
// and a filter one, for its record source; the background check of the file is not the window's.
void ConnectionTest::connectionsMade()
{
    const QString path = MakeCatalogue(m_dir.filePath(QStringLiteral("connections.mdb")), NumberedRecords(3, {60, 100}));
    WindowHarness session;
    {
        const CatalogueOpens opens;
        session.open(path);
        QCOMPARE(opens.OnThisThread(), 2);
    }
    {
        const CatalogueOpens opens;
        session.filter("lstThumbnailSize", QStringLiteral("100"), "cmdSizeFilter");
        QCOMPARE(opens.OnThisThread(), 1);
    }
    {
        const CatalogueOpens opens;
        session.filter("lstImageName", QStringLiteral("All"), "cmdSelectImage");
        QCOMPARE(opens.OnThisThread(), 1);
    }
    QCOMPARE(session.counter(), QStringLiteral("1/3"));
    QVERIFY(session.prompts.TakeMessages().empty());
}

// The catalogue's path stops naming a catalogue while the window shows it; a filter then opens it
// anew. One message box with the engine's description naming the file; counters, labels, the
// record on show and the buttons stay as they were.
void ConnectionTest::failedOpeningKeepsTheWindow_data()
{
    QTest::addColumn<QString>("replacement");
    QTest::newRow("file gone") << "gone";
    QTest::newRow("not an SQLite file") << "text";
    QTest::newRow("zero-byte file") << "zero";
    QTest::newRow("a folder") << "folder";
}

void ConnectionTest::failedOpeningKeepsTheWindow()
{
    QFETCH(QString, replacement);
    const QString path = m_dir.filePath(QStringLiteral("replaced-%1.mdb").arg(replacement));
    MakeCatalogue(path, NumberedRecords(3, {60, 100}));
    WindowHarness session;
    session.open(path);
    session.click("cmdMoveNext");
    QVERIFY(session.choose("lstThumbnailSize", QStringLiteral("100")));
    const QString counter = session.counter();
    const QString message = session.message();
    const QString buttons = session.recordButtons();
    const QString shown = session.imageName();

    QVERIFY(QFile::remove(path));
    if (replacement == u"text") {
        QFile junk(path);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("This is a letter, not a catalogue of thumbnails.\n");
    } else if (replacement == u"zero") {
        QFile junk(path);
        QVERIFY(junk.open(QIODevice::WriteOnly));
    } else if (replacement == u"folder") {
        QVERIFY(QDir().mkdir(path));
    }

    session.click("cmdSizeFilter");

    const std::vector<ShownMessage> messages = session.prompts.TakeMessages();
    QCOMPARE(messages.size(), size_t(1));
    QCOMPARE(messages.front().caption, QString::fromLatin1(ProgramTitle));
    QCOMPARE(messages.front().icon, MessageIcon::None);
    QVERIFY2(messages.front().text.contains(QFileInfo(path).fileName()), qPrintable(messages.front().text));
    QCOMPARE(session.counter(), counter);
    QCOMPARE(session.message(), message);
    QCOMPARE(session.recordButtons(), buttons);
    QCOMPARE(session.imageName(), shown);
    QCOMPARE(session.window().CurrentRecord(), 2);
    QCOMPARE(session.window().TotalRecords(), 3);
    if (replacement == u"zero")
        QCOMPARE(QFileInfo(path).size(), 0);  // never turned into a database
}

QTEST_MAIN(ConnectionTest)
#include "tst_connection.moc"
