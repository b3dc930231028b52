// First, Previous, Next and Last on the real window over real catalogues of 0 to 5 records: the
// counter, the record on show and the six record buttons after each sequence of clicks. Runs on
// catalogue files and, as tst_browse_navigation.server, on the test server.
#include "CatalogueConditions.h"
#include "TestServer.h"
#include "WindowHarness.h"

#include <QTemporaryDir>
#include <QTest>

#include <set>

using namespace lumidex;
using namespace lumidex::test;

class NavigationTest : public QObject {
    Q_OBJECT
private slots:
    void resultingStates_data();
    void resultingStates();
    void stepOffTheEnds_data();
    void stepOffTheEnds();
    void recordDeletedByAnotherProgram();

private:
    // The catalogue of `count` numbered records, made on first use and shared by the rows.
    QString CatalogueOf(int count);

    QTemporaryDir m_dir;
    std::set<int> m_made;
};

namespace {

const char* ButtonFor(const QString& action)
{
    if (action == u"First")
        return "cmdMoveFirst";
    if (action == u"Previous")
        return "cmdMovePrevious";
    if (action == u"Next")
        return "cmdMoveNext";
    return "cmdMoveLast";
}

// A click on a navigation button, or a name filter, which ends with the First action even where
// the First button is off: "Filter" chooses the first entry of the name list ("All" or the only
// name), "FilterNothing" filters with no entry chosen, which matches no record.
void Perform(WindowHarness& session, const QString& action)
{
    if (action == u"Filter")
        QVERIFY(session.chooseRow("lstImageName", 0));
    if (action.startsWith(u"Filter"))
        session.click("cmdSelectImage");
    else
        session.click(ButtonFor(action));
}

// The name of record `position` (1-based) of the catalogue, or the empty text for none.
QString NameOfRecord(const QString& path, int position)
{
    const std::vector<FixtureRecord> records = ReadRecords(path);
    return position >= 1 ? records.at(position - 1).imageName : QString();
}

} // namespace

QString NavigationTest::CatalogueOf(int count)
{
    const QString location = CatalogueLocation(m_dir.path(), QStringLiteral("records%1.mdb").arg(count));
    if (m_made.insert(count).second)
        MakeCatalogue(location, NumberedRecords(count, {60, 100, 200}));
    return location;
}

// After File, Open the window stands on record 1 with First and Previous off (an empty catalogue
// leaves all six off); each row then performs its actions in order. Clicking a button that is off
// does nothing, as for a person. The counter gives the position p and the records n of the record
// source. States: First, Previous, Next, Last, Delete, Delete All.
void NavigationTest::resultingStates_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("buttons");

    QTest::newRow("0: opened") << 0 << QStringList{} << "0/0" << "000000";
    QTest::newRow("1: opened") << 1 << QStringList{} << "1/1" << "001111";
    QTest::newRow("0: First, by a filter matching nothing") << 3 << QStringList{"Next", "FilterNothing"} << "0/0"
                                                          << "000000";
    QTest::newRow("1: First, by a filter") << 1 << QStringList{"Filter"} << "1/1" << "000011";
    QTest::newRow("1: Last") << 1 << QStringList{"Last"} << "1/1" << "000011";
    QTest::newRow("2: opened") << 2 << QStringList{} << "1/2" << "001111";
    QTest::newRow("2: First") << 2 << QStringList{"Last", "First"} << "1/2" << "001111";
    QTest::newRow("2: First, by a filter") << 2 << QStringList{"Last", "Filter"} << "1/2" << "001111";
    QTest::newRow("2: Next to last") << 2 << QStringList{"Next"} << "2/2" << "110011";
    QTest::newRow("2: Previous to first") << 2 << QStringList{"Next", "Previous"} << "1/2" << "001111";
    QTest::newRow("2: Last") << 2 << QStringList{"Last"} << "2/2" << "110011";
    QTest::newRow("3: Next to middle") << 3 << QStringList{"Next"} << "2/3" << "111111";
    QTest::newRow("3: Next to last") << 3 << QStringList{"Next", "Next"} << "3/3" << "110011";
    QTest::newRow("3: Previous to middle") << 3 << QStringList{"Last", "Previous"} << "2/3" << "111111";
    QTest::newRow("3: Previous to first") << 3 << QStringList{"Last", "Previous", "Previous"} << "1/3" << "001111";
    QTest::newRow("5: Last") << 5 << QStringList{"Last"} << "5/5" << "110011";
    QTest::newRow("5: First after Last") << 5 << QStringList{"Last", "First"} << "1/5" << "001111";
    QTest::newRow("5: Next from 3 to 4") << 5 << QStringList{"Next", "Next", "Next"} << "4/5" << "111111";
    QTest::newRow("5: Previous from 4 to 3") << 5 << QStringList{"Next", "Next", "Next", "Previous"} << "3/5"
                                              << "111111";
    QTest::newRow("5: Next walks to the end") << 5 << QStringList{"Next", "Next", "Next", "Next", "Next"} << "5/5"
                                               << "110011";
    QTest::newRow("5: Previous walks to the start")
        << 5 << QStringList{"Last", "Previous", "Previous", "Previous", "Previous", "Previous"} << "1/5" << "001111";
}

void NavigationTest::resultingStates()
{
    QFETCH(int, records);
    QFETCH(QStringList, clicks);
    QFETCH(QString, counter);
    QFETCH(QString, buttons);

    const QString path = CatalogueOf(records);
    WindowHarness session;
    session.open(path);
    for (const QString& action : clicks)
        Perform(session, action);

    QCOMPARE(session.counter(), counter);
    QCOMPARE(session.recordButtons(), buttons);
    const int position = counter.section(u'/', 0, 0).toInt();
    QCOMPARE(session.window().CurrentRecord(), position);
    QCOMPARE(session.window().TotalRecords(), counter.section(u'/', 1, 1).toInt());
    // With no record in the source the panel keeps what it showed; otherwise the record at p.
    if (position > 0 || records == 0)
        QCOMPARE(session.imageName(), NameOfRecord(path, position));
    QCOMPARE(session.prompts.TakeMessages().size(), size_t(0));
}

// Next on the last record and Previous on the first, with the button left on by another command:
// the record on show stays, the counter stays true, and the buttons are set for that position.
void NavigationTest::stepOffTheEnds_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("forcedOn");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("buttons");

    QTest::newRow("Next on the only record") << 1 << QStringList{} << "" << "1/1" << "000011";
    QTest::newRow("Next on the last of 3") << 3 << QStringList{"Last"} << "cmdMoveNext" << "3/3" << "110011";
    QTest::newRow("Previous on the only record") << 1 << QStringList{"Last"} << "cmdMovePrevious" << "1/1"
                                                 << "000011";
    QTest::newRow("Previous on the first of 3") << 3 << QStringList{} << "cmdMovePrevious" << "1/3" << "001111";
}

void NavigationTest::stepOffTheEnds()
{
    QFETCH(int, records);
    QFETCH(QStringList, before);
    QFETCH(QString, forcedOn);
    QFETCH(QString, counter);
    QFETCH(QString, buttons);

    const QString path = CatalogueOf(records);
    WindowHarness session;
    session.open(path);
    for (const QString& action : before)
        session.click(ButtonFor(action));
    const QString shown = session.imageName();
    const char* button = forcedOn.contains(u"Previous") ? "cmdMovePrevious" : "cmdMoveNext";
    if (!forcedOn.isEmpty())
        session.control<QPushButton>(button)->setEnabled(true);
    QVERIFY(session.control<QPushButton>(button)->isEnabled());

    session.click(button);

    QCOMPARE(session.counter(), counter);
    QCOMPARE(session.imageName(), shown);
    QCOMPARE(session.recordButtons(), buttons);
    QVERIFY(session.prompts.TakeMessages().empty());
    // The record source is still on its records: moving on from here works.
    session.control<QPushButton>("cmdMoveFirst")->setEnabled(true);
    session.click("cmdMoveFirst");
    QCOMPARE(session.imageName(), NameOfRecord(path, 1));
}

// Another program deletes the next record while the window shows this one: one message, and the
// window goes on browsing what is left.
void NavigationTest::recordDeletedByAnotherProgram()
{
    const QString path = CatalogueLocation(m_dir.path(), QStringLiteral("shared.mdb"));
    MakeCatalogue(path, NumberedRecords(4));
    WindowHarness session;
    session.open(path);
    ExecSql(path, QStringLiteral("DELETE FROM tblThumbnails WHERE ID = 2; DELETE FROM tblImages WHERE ID = 2"));
    session.click("cmdMoveNext");
    const QStringList shown = session.messages();
    QCOMPARE(shown, QStringList{QStringLiteral("The record has been deleted, perhaps by another program.")});
    // Reopened quietly on what is left, at its first record.
    QCOMPARE(session.counter(), QStringLiteral("1/3"));
    QCOMPARE(session.imageName(), PictureName(1));
    QCOMPARE(session.recordButtons(), QStringLiteral("001111"));
    session.click("cmdMoveNext");
    QCOMPARE(session.messages(), QStringList());
    QCOMPARE(session.imageName(), PictureName(3));
    session.click("cmdMoveLast");
    QCOMPARE(session.messages(), QStringList());
    QCOMPARE(session.imageName(), PictureName(4));
}

QTEST_MAIN(NavigationTest)
#include "tst_navigation.moc"
