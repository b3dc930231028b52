// The selection lists and the filters on the real window: list contents and order, the leading
// "All", filtering by one name or one size, names with quotes or the text All, a filter replacing
// the other, Last under a filter, null and non-integer values from catalogues written elsewhere,
// lists longer than what they read at once (scrolled to their end, stored into, unreadable part
// way), and a catalogue of 100,000 distinct names.
#include "CatalogueConditions.h"
#include "WindowHarness.h"
#include "PictureFactory.h"
#include "browse/SelectionListModel.h"

#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace lumidex;
using namespace lumidex::test;

class SelectionListsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void listsHoldTheDistinctValues();
    void oneValueHasNoAllEntry();
    void filters_data();
    void filters();
    void sizeFilterThenNameFilterReplacesIt();
    void sizeBeyondSixteenBits();
    void nullAndNonIntegerSizes_data();
    void nullAndNonIntegerSizes();
    void hundredThousandDistinctNames();
    void scrolledToTheEnd_data();
    void scrolledToTheEnd();
    void storeIntoAListReadPartWay_data();
    void storeIntoAListReadPartWay();
    void listUnreadablePartWay();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

namespace {

const QString InjectionName = QStringLiteral("x\" OR ImageName<>\"");

// The names of the filter catalogue's records 1 to 10, and their sizes.
const QStringList Names{"/p/a.jpg", "/p/b.jpg", "/p/a.jpg", "/p/q\"uote.jpg", "All",
                        "/p/b.jpg", "/p/a.jpg", "/p/q\"uote.jpg", InjectionName, "/p/c.jpg"};
const QList<qint16> Sizes{60, 100, 100, 60, 200, 60, 200, 100, 200, 60};

// The names of every record of the record source on show, walking it from its first record.
QStringList WalkNames(WindowHarness& session)
{
    QStringList names{session.imageName()};
    for (int record = 1; record < session.window().TotalRecords(); ++record) {
        session.click("cmdMoveNext");
        names.append(session.imageName());
    }
    return names;
}

QStringList NamesOf(const QList<int>& ids)
{
    QStringList names;
    for (const int id : ids)
        names.append(Names.at(id - 1));
    return names;
}

constexpr int Page = SelectionListModel::PageSize;

// A catalogue of `count` distinct names under `folder`, "m0000.jpg" on, one record each.
QString ManyNames(const QString& folder, int count)
{
    const QString path = QDir(folder).filePath(QStringLiteral("many-%1.mdb").arg(count));
    std::vector<FixtureRecord> records = NumberedRecords(count, {60, 100});
    const QByteArray thumbnail = ThumbnailBytes({4, 3});
    for (int index = 0; index < count; ++index) {
        records[std::size_t(index)].imageName = QDir(folder).filePath(QStringLiteral("m%1.jpg").arg(index, 4, 10, QChar(u'0')));
        records[std::size_t(index)].thumbnailImage = thumbnail;
    }
    return MakeCatalogue(path, records);
}

// Scrolls `list` down a page at a time, as a person drags it, until it shows its last entry.
void ScrollToTheEnd(QListView& list)
{
    QCoreApplication::processEvents();  // the list lays out what it holds first
    QScrollBar* bar = list.verticalScrollBar();
    for (int steps = 0; steps < 100000 && (bar->value() < bar->maximum() || list.model()->canFetchMore({})); ++steps) {
        bar->setValue(std::min(bar->maximum(), bar->value() + std::max(1, bar->pageStep())));
        QCoreApplication::processEvents();
    }
}

} // namespace

void SelectionListsTest::initTestCase()
{
    m_path = m_dir.filePath(QStringLiteral("filters.mdb"));
    const QByteArray thumbnail = ThumbnailBytes({40, 30});
    std::vector<FixtureRecord> records;
    for (qsizetype index = 0; index < Names.size(); ++index)
        records.push_back(Record(Names.at(index), Sizes.at(index), thumbnail));
    MakeCatalogue(m_path, records);
}

// In the engine's order (distinct values by value), after "All"; both buttons off until an entry
// is clicked, and a click on any entry, "All" included, switches its button on.
void SelectionListsTest::listsHoldTheDistinctValues()
{
    WindowHarness session;
    session.open(m_path);

    QCOMPARE(session.entries("lstThumbnailSize"), (QStringList{"All", "60", "100", "200"}));
    QCOMPARE(session.entries("lstImageName"),
             (QStringList{"All", "/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/q\"uote.jpg", "All", InjectionName}));
    QCOMPARE(session.selectedRow("lstImageName"), -1);

    for (const char* list : {"lstImageName", "lstThumbnailSize"}) {
        const char* button = QByteArray(list) == "lstImageName" ? "cmdSelectImage" : "cmdSizeFilter";
        session.control<QPushButton>(button)->setEnabled(false);
        QVERIFY(session.chooseRow(list, 0));
        QVERIFY(session.control<QPushButton>(button)->isEnabled());
    }
}

void SelectionListsTest::oneValueHasNoAllEntry()
{
    const QString path = m_dir.filePath(QStringLiteral("onename.mdb"));
    MakeCatalogue(path, {Record(QStringLiteral("/p/same.jpg"), 60), Record(QStringLiteral("/p/same.jpg"), 100)});
    WindowHarness session;
    session.open(path);

    QCOMPARE(session.entries("lstImageName"), QStringList{"/p/same.jpg"});
    QCOMPARE(session.entries("lstThumbnailSize"), (QStringList{"All", "60", "100"}));
}

// Choose an entry (by row, as two entries may read "All"), press the list's button: the record
// source holds exactly the matching records in ID order, on its first one.
void SelectionListsTest::filters_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<int>>("records");

    const QList<int> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    QTest::newRow("one name") << "lstImageName" << 1 << QList<int>{1, 3, 7};
    QTest::newRow("name with a double quote") << "lstImageName" << 4 << QList<int>{4, 8};
    QTest::newRow("name that would rewrite a query") << "lstImageName" << 6 << QList<int>{9};
    QTest::newRow("All names") << "lstImageName" << 0 << all;
    QTest::newRow("name that is the text All") << "lstImageName" << 5 << all;
    QTest::newRow("one size") << "lstThumbnailSize" << 3 << QList<int>{5, 7, 9};
    QTest::newRow("another size") << "lstThumbnailSize" << 1 << QList<int>{1, 4, 6, 10};
    QTest::newRow("All sizes") << "lstThumbnailSize" << 0 << all;
}

void SelectionListsTest::filters()
{
    QFETCH(QString, list);
    QFETCH(int, row);
    QFETCH(QList<int>, records);

    WindowHarness session;
    session.open(m_path);
    session.click("cmdMoveLast");
    QVERIFY(session.chooseRow(qPrintable(list), row));
    session.click(list == u"lstImageName" ? "cmdSelectImage" : "cmdSizeFilter");

    const QString total = QString::number(records.size());
    QCOMPARE(session.counter(), QStringLiteral("1/") + total);
    QCOMPARE(session.recordButtons(), records.size() > 1 ? QStringLiteral("001111") : QStringLiteral("000011"));
    QCOMPARE(WalkNames(session), NamesOf(records));
    session.click("cmdMoveLast");
    QCOMPARE(session.counter(), total + u'/' + total);
    QVERIFY(session.prompts.TakeMessages().empty());
}

// A size filter narrows to 3 of 10 and Last shows 3/3; a name filter then replaces it, so the
// name's records of every size are shown, not the intersection.
void SelectionListsTest::sizeFilterThenNameFilterReplacesIt()
{
    WindowHarness session;
    session.open(m_path);
    QVERIFY(session.choose("lstThumbnailSize", QStringLiteral("100")));
    session.click("cmdSizeFilter");
    session.click("cmdMoveLast");
    QCOMPARE(session.counter(), QStringLiteral("3/3"));
    QCOMPARE(session.imageName(), Names.at(7));

    QVERIFY(session.choose("lstImageName", QStringLiteral("/p/a.jpg")));
    session.click("cmdSelectImage");

    QCOMPARE(session.counter(), QStringLiteral("1/3"));
    QCOMPARE(WalkNames(session), NamesOf({1, 3, 7}));
    QVERIFY(session.prompts.TakeMessages().empty());
}

// A size another program wrote beyond the 16 bits this program writes still selects its records.
void SelectionListsTest::sizeBeyondSixteenBits()
{
    const QString path = m_dir.filePath(QStringLiteral("wide-size.mdb"));
    MakeCatalogue(path, {Record(QStringLiteral("/p/one.jpg"), 60), Record(QStringLiteral("/p/two.jpg"), 100),
                         Record(QStringLiteral("/p/three.jpg"), 100)});
    ExecSql(path, QStringLiteral("UPDATE tblImages SET ThumbnailSize=100000 WHERE ID=2"));
    WindowHarness session;
    session.open(path);

    session.filter("lstThumbnailSize", QStringLiteral("100000"), "cmdSizeFilter");

    QVERIFY(session.prompts.TakeMessages().empty());
    QCOMPARE(session.counter(), QStringLiteral("1/1"));
    QCOMPARE(session.imageName(), QStringLiteral("/p/two.jpg"));
}

// Sizes written by another program: null lists as an empty entry; an entry that is not a whole
// number cannot filter: one message, and the records, counter and buttons stay as they were.
void SelectionListsTest::nullAndNonIntegerSizes_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("entry");
    QTest::newRow("null") << "NULL" << "";
    QTest::newRow("text") << "'abc'" << "abc";
    QTest::newRow("fraction") << "12.5" << "12.5";
}

void SelectionListsTest::nullAndNonIntegerSizes()
{
    QFETCH(QString, stored);
    QFETCH(QString, entry);
    const QString path = m_dir.filePath(QStringLiteral("odd-size-%1.mdb").arg(QTest::currentDataTag()));
    MakeCatalogue(path, {Record(QStringLiteral("/p/one.jpg"), 60), Record(QStringLiteral("/p/two.jpg"), 100),
                         Record(QStringLiteral("/p/three.jpg"), 100)});
    ExecSql(path, QStringLiteral("UPDATE tblImages SET ThumbnailSize=%1 WHERE ID=2").arg(stored));
    WindowHarness session;
    session.open(path);
    QCOMPARE(session.entries("lstThumbnailSize").count(entry), 1);
    QCOMPARE(session.entries("lstThumbnailSize").size(), 4);
    session.click("cmdMoveNext");
    const QString shown = session.imageName();
    const QString buttons = session.recordButtons();

    QVERIFY(session.choose("lstThumbnailSize", entry));
    session.click("cmdSizeFilter");

    const std::vector<ShownMessage> messages = session.prompts.TakeMessages();
    QCOMPARE(messages.size(), size_t(1));
    QVERIFY2(messages.front().text.contains(QStringLiteral("\"%1\"").arg(entry)), qPrintable(messages.front().text));
    QCOMPARE(session.counter(), QStringLiteral("2/3"));
    QCOMPARE(session.imageName(), shown);
    QCOMPARE(session.recordButtons(), buttons);
    QVERIFY(session.entries("lstThumbnailSize").size() == 4);
}

// Beyond the 32,767 a 16-bit count could hold: every name is listed and the whole table browses.
void SelectionListsTest::hundredThousandDistinctNames()
{
    constexpr int Count = 100000;
    const QString path = m_dir.filePath(QStringLiteral("large.mdb"));
    std::vector<FixtureRecord> records = NumberedRecords(Count, {60, 100, 150, 200});
    const QByteArray thumbnail = ThumbnailBytes({4, 3});  // tiny: the file stays small and quick to write
    // Names of one width, so that the engine's order by value is also the records' order.
    for (std::size_t index = 0; index < records.size(); ++index) {
        records[index].imageName = QStringLiteral("/pictures/large/%1.jpg").arg(index, 6, 10, QChar(u'0'));
        records[index].thumbnailImage = thumbnail;
    }
    MakeCatalogue(path, records);

    WindowHarness session;
    session.open(path);

    QVERIFY(session.prompts.TakeMessages().empty());
    const QStringList names = session.entries("lstImageName");
    QCOMPARE(names.size(), Count + 1);
    QCOMPARE(names[0], QStringLiteral("All"));
    QCOMPARE(names[1], records.front().imageName);
    QCOMPARE(names[Count], records.back().imageName);
    QCOMPARE(session.entries("lstThumbnailSize"), (QStringList{"All", "60", "100", "150", "200"}));
    QCOMPARE(session.counter(), QStringLiteral("1/100000"));
    session.click("cmdMoveLast");
    QCOMPARE(session.counter(), QStringLiteral("100000/100000"));
    QCOMPARE(session.imageName(), records.back().imageName);
    session.click("cmdMovePrevious");
    QCOMPARE(session.imageName(), records[Count - 2].imageName);

    QVERIFY(session.choose("lstImageName", records[Count / 2].imageName));
    session.click("cmdSelectImage");
    QCOMPARE(session.counter(), QStringLiteral("1/1"));
    QCOMPARE(session.imageName(), records[Count / 2].imageName);
}

QTEST_MAIN(SelectionListsTest)
// A list longer than one reading shows its first entries at once and the rest as it is
// scrolled, every name once, in order, up to the last.
void SelectionListsTest::scrolledToTheEnd_data()
{
    QTest::addColumn<int>("names");
    for (const int count : {Page - 1, Page, Page + 1, 2 * Page + 3})
        QTest::newRow(QByteArray::number(count) + " names") << count;
}

void SelectionListsTest::scrolledToTheEnd()
{
    QFETCH(int, names);
    const QString path = ManyNames(m_dir.path(), names);
    WindowHarness session;
    session.open(path);
    auto* list = session.control<QListView>("lstImageName");
    QVERIFY(list->model()->rowCount() <= Page + 1);

    ScrollToTheEnd(*list);
    const int last = list->model()->rowCount() - 1;
    QCOMPARE(last, names);
    QVERIFY(list->viewport()->rect().intersects(list->visualRect(list->model()->index(last, 0))));
    QStringList expected{QStringLiteral("All")};
    for (int index = 0; index < names; ++index)
        expected.append(m_dir.filePath(QStringLiteral("m%1.jpg").arg(index, 4, 10, QChar(u'0'))));
    QCOMPARE(session.entries("lstImageName"), expected);
    QVERIFY(session.chooseRow("lstImageName", last));
    session.click("cmdSelectImage");
    QCOMPARE(session.counter(), QStringLiteral("1/1"));
    QCOMPARE(session.imageName(), expected.back());
}

// Store adds a new name to a list read only part way: in place among the names read, or left to
// the part still unread, which then brings it once; the list ends as a fresh opening lists it.
void SelectionListsTest::storeIntoAListReadPartWay_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("scrolledFirst");
    for (const bool scrolled : {false, true}) {
        const QByteArray how = scrolled ? ", list scrolled to its end" : ", list as opened";
        QTest::newRow("before every name" + how) << "a.jpg" << scrolled;
        QTest::newRow("among the names read" + how) << "m0010x.jpg" << scrolled;
        QTest::newRow("among the names unread" + how) << QStringLiteral("m%1x.jpg").arg(Page + 20, 4, 10, QChar(u'0')) << scrolled;
        QTest::newRow("after every name" + how) << "z.jpg" << scrolled;
        QTest::newRow("a name listed already, unread" + how)
            << QStringLiteral("m%1.jpg").arg(Page + 30, 4, 10, QChar(u'0')) << scrolled;
    }
}

void SelectionListsTest::storeIntoAListReadPartWay()
{
    QFETCH(QString, stored);
    QFETCH(bool, scrolledFirst);
    const QTemporaryDir folder;
    const QString path = ManyNames(folder.path(), 2 * Page + 3);
    const QString picture = WritePicture(folder.filePath(stored), {40, 30});
    WindowHarness session;
    session.open(path);
    if (scrolledFirst)
        ScrollToTheEnd(*session.control<QListView>("lstImageName"));
    session.choosePicture(picture);
    session.click("cmdStore");
    QCOMPARE(session.messages(), QStringList());
    QCOMPARE(session.imageName(), picture);

    WindowHarness opened;
    opened.open(path);
    const QStringList entries = session.entries("lstImageName");
    QCOMPARE(entries, opened.entries("lstImageName"));
    QCOMPARE(entries.count(picture), 1);
    QCOMPARE(session.selectedRow("lstImageName"), -1);
}

// A list whose catalogue can no longer be read when it is scrolled further says so once and
// ends where it got to; scrolling it again asks nothing more.
void SelectionListsTest::listUnreadablePartWay()
{
    const QTemporaryDir folder;
    const QString path = ManyNames(folder.path(), 2 * Page + 3);
    WindowHarness session;
    session.open(path);
    const QStringList firstEntries{folder.filePath(QStringLiteral("m0000.jpg"))};
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite) && file.resize(0));
    file.close();

    ScrollToTheEnd(*session.control<QListView>("lstImageName"));
    QCoreApplication::processEvents();
    const QStringList messages = session.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.front().contains(path), qPrintable(messages.front()));
    const QStringList entries = session.entries("lstImageName");
    QCOMPARE(entries.size(), Page + 1);
    QCOMPARE(entries.mid(1, 1), firstEntries);
    ScrollToTheEnd(*session.control<QListView>("lstImageName"));
    QCoreApplication::processEvents();
    QCOMPARE(session.messages(), QStringList());
}

#include "tst_selectionlists.moc"
