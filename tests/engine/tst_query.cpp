// Query and criteria texts: what the parser accepts, what it refuses with which error, names
// that try to change a query, and DISTINCT record sources (values, order, read-only).
#include "CatalogueFixture.h"
#include "EngineTestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;
using namespace lumidex::EngineErrorNumber;

namespace {

// Doubles the quote inside a quoted text literal.
QString Literal(const QString& text, QChar quote)
{
    // Only the quote that will enclose the text is doubled; the other kind stays as it is.
    // O'Hara.jpg becomes 'O''Hara.jpg' in single quotes but "O'Hara.jpg" in double quotes, and an
    // empty text becomes just the two enclosing quotes.
    QString doubled = text;
    doubled.replace(quote, QString(2, quote));
    return quote + doubled + quote;
}

// Used twice by hostileNames: each entry is a data row, and all of them together are the records
// of that row's catalogue. The entries must differ from each other and from the numbered picture
// names, because each lookup expects exactly one record. The empty name is a value like the others
// here, not a missing one.
const QStringList HostileNames{
    "x' OR 1=1 --",
    "\"; DROP TABLE tblImages; --",
    "x\" OR \"1\"=\"1",
    "[ImageName]",
    "a]; DELETE FROM tblImages; --[",
    "semi;colon.jpg",
    "/* comment */ */",
    "-- dash",
    "100% _sure_.jpg",
    "Select * from tblImages",
    "O'Hara.jpg",
    "it''s doubled",
    "Äpfel/日本/ñ.jpg",
    "",
};

} // namespace

class tst_Query : public QObject {
    Q_OBJECT

private:
    // Holds the catalogues of all the tests here, so each test needs a file name of its own within
    // it.
    QTemporaryDir m_dir;
    QString m_catalogue;  // 6 numbered records, sizes 60, 100, 140 in turn
    // Numbers the files of hostileNames, which runs once per data row and would otherwise make the
    // same file name again: hostile1.mdb, hostile2.mdb and so on.
    int m_files = 0;

private slots:
    void initTestCase();
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void hostileNames_data();
    void hostileNames();
    void textComparisonIsExact();
    void distinctValuesInOrder();
    void distinctIsReadOnly();
    void distinctOfEmptyCatalogue();
};

void tst_Query::initTestCase()
{
    // Qt Test runs this slot before the others and skips them if it fails. The catalogue made here
    // is shared by accepted and refused, so neither may change it: the counts expected in their
    // rows rest on its six records.
    QVERIFY(m_dir.isValid());
    m_catalogue = MakeCatalogue(m_dir.filePath("query.mdb"), NumberedRecords(6, {60, 100, 140}));
}

void tst_Query::accepted_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("columns");

    // What a star stands for, in the order the record source must give, since the lists are
    // compared element by element. The key column ID is left out; refused_data shows that asking
    // for it by name fails.
    const QStringList all{"ImageName", "ThumbnailImage", "ImageHeight", "ImageWidth", "ImageDate", "ThumbnailDate", "ThumbnailSize"};
    QTest::newRow("all") << "Select * from tblImages" << 6 << all;
    QTest::newRow("capitals and a semicolon") << "SELECT * FROM TBLIMAGES;" << 6 << all;
    QTest::newRow("table star") << "select tblImages.* from [tblImages]" << 6 << all;
    QTest::newRow("brackets") << "select [ImageName], [tblImages].[ThumbnailSize] from tblImages" << 6
                              << QStringList{"ImageName", "ThumbnailSize"};
    // The sizes repeat as 60, 100, 140, 60, 100, 140, so records 2 and 5 have size 100. This row
    // therefore finds two records and the next, with the operands swapped and the test reversed,
    // the other four.
    QTest::newRow("number") << "Select * from tblImages where ThumbnailSize = 100" << 2 << all;
    QTest::newRow("number on the left") << "Select * from tblImages where 100 <> tblImages.ThumbnailSize" << 4 << all;
    QTest::newRow("negative") << "Select * from tblImages where ImageHeight >= -5" << 6 << all;
    QTest::newRow("single quotes") << "Select * from tblImages where ImageName = '/pictures/pic00002.jpg'" << 1 << all;
    QTest::newRow("double quotes") << "Select * from tblImages where [ImageName]=\"/pictures/pic00002.jpg\"" << 1 << all;
    // The NOT leaves the two records of size 100, numbers 2 and 5; the name bound then drops
    // number 5. One record is left only if NOT covers the whole parenthesis and the names compare
    // as text.
    QTest::newRow("and or not") << "Select * from tblImages where NOT (ThumbnailSize = 60 OR ThumbnailSize = 140) "
                                   "and ImageName <= '/pictures/pic00002.jpg'" << 1 << all;
    // The expected 3 is both records of size 60 (1 and 4) plus one of the two of size 100, as the
    // height test applies to those alone. Were OR to bind first, the height test would apply to
    // the records of size 60 as well.
    QTest::newRow("precedence: and before or") << "Select * from tblImages where ThumbnailSize = 60 or ThumbnailSize = 100 "
                                                  "and ImageHeight > 482" << 3 << all;
    // The condition uses a column that is not in the select list. It must still be evaluated,
    // while ColumnNames reports only ImageName.
    QTest::newRow("thumbnail in a condition") << "Select ImageName from tblImages where ThumbnailImage <> ''" << 6
                                              << QStringList{"ImageName"};
    QTest::newRow("no match") << "Select * from tblImages where ThumbnailSize > 1000" << 0 << all;
}

void tst_Query::accepted()
{
    QFETCH(QString, query);
    QFETCH(int, count);
    QFETCH(QStringList, columns);
    Database db = DBEngine().OpenDatabase(m_catalogue);
    Recordset rs = db.OpenRecordset(query);
    QCOMPARE(rs.RecordCount(), count);
    QCOMPARE(rs.ColumnNames(), columns);
}

void tst_Query::refused_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("error");

    QTest::newRow("empty") << "" << QuerySyntax;
    QTest::newRow("no FROM") << "Select * tblImages" << QuerySyntax;
    QTest::newRow("other table") << "Select * from MSysObjects" << NotACatalogue;
    QTest::newRow("other table as qualifier") << "Select sqlite_schema.name from tblImages" << NotACatalogue;
    QTest::newRow("thumbnail table") << "Select * from tblThumbnails" << NotACatalogue;
    QTest::newRow("unknown column") << "Select Foo from tblImages" << UnknownColumn;
    QTest::newRow("internal key") << "Select ID from tblImages" << UnknownColumn;
    QTest::newRow("unknown column in condition") << "Select * from tblImages where rowid = 1" << UnknownColumn;
    QTest::newRow("unterminated text") << "Select * from tblImages where ImageName = 'x" << QuerySyntax;
    QTest::newRow("unterminated bracket") << "Select [ImageName from tblImages" << QuerySyntax;
    QTest::newRow("missing value") << "Select * from tblImages where ImageName =" << QuerySyntax;
    QTest::newRow("missing parenthesis") << "Select * from tblImages where (ThumbnailSize = 60" << QuerySyntax;
    QTest::newRow("second statement") << "Select * from tblImages; DROP TABLE tblImages" << QuerySyntax;
    QTest::newRow("comment") << "Select * from tblImages where ThumbnailSize = 60 -- x" << QuerySyntax;
    QTest::newRow("block comment") << "Select * from tblImages /* x */" << QuerySyntax;
    QTest::newRow("like a digit") << "Select * from tblImages where ImageName like '#'" << QuerySyntax;
    QTest::newRow("like a character list") << "Select * from tblImages where ImageName like '[a-z]*'" << QuerySyntax;
    QTest::newRow("like on a date") << "Select * from tblImages where ImageDate like '2*'" << QuerySyntax;
    QTest::newRow("order by") << "Select * from tblImages order by ImageName" << QuerySyntax;
    QTest::newRow("number too large") << "Select * from tblImages where ImageHeight = 99999999999999999999" << QuerySyntax;
    QTest::newRow("deep nesting") << "Select * from tblImages where " + QString(5000, u'(') + "ImageHeight = 1" << QuerySyntax;
    QTest::newRow("long chain") << "Select * from tblImages where ImageHeight = 1" + QString(" or ImageHeight = 1").repeated(3000) << QuerySyntax;
    QTest::newRow("many NOTs") << "Select * from tblImages where " + QString("not ").repeated(5000) + "ImageHeight = 1" << QuerySyntax;
}

void tst_Query::refused()
{
    QFETCH(QString, query);
    QFETCH(int, error);
    Database db = DBEngine().OpenDatabase(m_catalogue);
    QVERIFY_RAISES(db.OpenRecordset(query), error);
    // The file is shared with the rows that follow, so a refused text, the one with DROP TABLE
    // among them, must leave all six records in place.
    QCOMPARE(ReadRecords(m_catalogue).size(), 6u);
}

void tst_Query::hostileNames_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& name : HostileNames)
        QTest::newRow(qPrintable(name.isEmpty() ? QStringLiteral("(empty)") : name)) << name;
}

// Every hostile name is stored, then looked up through query, criteria and both kinds of
// quotes: each finds exactly its own record and nothing else changes.
void tst_Query::hostileNames()
{
    QFETCH(QString, name);
    // Three ordinary records stand beside the hostile ones, so a condition that a name managed to
    // widen, for example with OR 1=1, would match more than one record and fail the count below.
    std::vector<FixtureRecord> records = NumberedRecords(3);
    for (const QString& hostile : HostileNames) {
        FixtureRecord record;
        // Only the name is set. The size stays at the fixture's default, which the criteria below
        // count on being 100.
        record.imageName = hostile;
        records.push_back(record);
    }
    const QString path = MakeCatalogue(m_dir.filePath(QStringLiteral("hostile%1.mdb").arg(++m_files)), records);
    Database db = DBEngine().OpenDatabase(path);
    for (QChar quote : {u'\'', u'"'}) {
        // In single quotes the name x' OR 1=1 -- is sent as 'x'' OR 1=1 --', one literal to its
        // end. In double quotes its single quote needs no doubling, so the two passes take
        // different ways through the parser.
        Recordset rs = db.OpenRecordset("Select * from tblImages where [ImageName] = " + Literal(name, quote));
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.FieldValue("ImageName").toString(), name);
        Recordset all = db.OpenRecordset("Select * from tblImages");
        // FindFirst reads its criteria apart from a query text, so the name is tried there too.
        // The second condition after the literal shows that the parser found the right closing
        // quote and went on reading behind it.
        all.FindFirst("[ImageName]=" + Literal(name, quote) + " AND [ThumbnailSize]=100");
        QVERIFY(!all.NoMatch());
        QCOMPARE(all.FieldValue("ImageName").toString(), name);
    }
    QCOMPARE(qsizetype(ReadRecords(path).size()), 3 + HostileNames.size());
    QVERIFY(IntegrityOk(path));
}

void tst_Query::textComparisonIsExact()
{
    // The names differ from the first only in the case of a letter or in a trailing space. A
    // comparison that folds case or ignores padding would find more than one record.
    std::vector<FixtureRecord> records(4);
    records[0].imageName = "/p/a.jpg";
    records[1].imageName = "/p/A.jpg";
    records[2].imageName = "/p/a.jpg ";
    records[3].imageName = "/p/a.JPG";
    const QString path = MakeCatalogue(m_dir.filePath("case.mdb"), records);
    Database db = DBEngine().OpenDatabase(path);
    Recordset rs = db.OpenRecordset("Select * from tblImages where ImageName = '/p/a.jpg'");
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(rs.Key(), 1);
    Recordset names = db.OpenRecordset("Select DISTINCT tblImages.ImageName FROM tblImages");
    QStringList seen;
    for (names.MoveFirst(); !names.AtEOF(); names.MoveNext())
        seen << names.FieldValue("ImageName").toString();
    // Capitals sort before small letters, so A.jpg is first and a.JPG comes before a.jpg; the name
    // with the trailing space follows the one it extends.
    QCOMPARE(seen, (QStringList{"/p/A.jpg", "/p/a.JPG", "/p/a.jpg", "/p/a.jpg "}));  // binary order
}

void tst_Query::distinctValuesInOrder()
{
    std::vector<FixtureRecord> records = NumberedRecords(7, {100, 60, 100, -5, 200, 60, 32767});
    // Record 5, of size 200, now has the name of record 1. Of the records whose size is not 60 (1,
    // 3, 4, 5 and 7) only four different names remain, which is the count expected further down.
    records[4].imageName = records[0].imageName;
    const QString path = MakeCatalogue(m_dir.filePath("distinct.mdb"), records);
    Database db = DBEngine().OpenDatabase(path);
    Recordset sizes = db.OpenRecordset("Select DISTINCT tblImages.ThumbnailSize FROM tblImages");
    QCOMPARE(sizes.RecordCount(), 5);
    QList<QVariant> values;
    for (sizes.MoveFirst(); !sizes.AtEOF(); sizes.MoveNext())
        values << sizes.Fields("ThumbnailSize").Value();
    const QList<QVariant> expected{QVariant::fromValue<qint16>(-5), QVariant::fromValue<qint16>(60),
                                   QVariant::fromValue<qint16>(100), QVariant::fromValue<qint16>(200),
                                   QVariant::fromValue<qint16>(32767)};
    QCOMPARE(values, expected);
    // Compared apart from the values, because QVariant treats equal numbers of different integer
    // types as equal and the list comparison would not notice a wider type.
    QCOMPARE(values.front().typeId(), QMetaType::fromType<qint16>().id());
    // The loop above ended behind the last value, so one step back must land on position 4, the
    // last of five.
    sizes.MovePrevious();
    QCOMPARE(sizes.AbsolutePosition(), 4);
    Recordset names = db.OpenRecordset("Select DISTINCT ImageName FROM tblImages WHERE ThumbnailSize <> 60");
    QCOMPARE(names.RecordCount(), 4);
    names.MoveLast();
    QCOMPARE(names.FieldValue("ImageName").toString(), PictureName(7));
    QVERIFY_RAISES(names.FieldValue("ThumbnailSize"), ItemNotFound);
}

void tst_Query::distinctIsReadOnly()
{
    const QString path = MakeCatalogue(m_dir.filePath("readonlydistinct.mdb"), NumberedRecords(3));
    Database db = DBEngine().OpenDatabase(path);
    Recordset rs = db.OpenRecordset("Select DISTINCT ImageName FROM tblImages");
    // One distinct value can stand for several records, so there is no single record to change and
    // no key to give. Writes raise ReadOnly, while FindFirst and Key, which need the keys of
    // records, raise OperationNotSupported.
    QVERIFY_RAISES(rs.AddNew(), ReadOnly);
    QVERIFY_RAISES(rs.Edit(), ReadOnly);
    QVERIFY_RAISES(rs.Delete(), ReadOnly);
    QVERIFY_RAISES(rs.FindFirst("ImageName = 'x'"), OperationNotSupported);
    QVERIFY_RAISES(rs.Key(), OperationNotSupported);
    QCOMPARE(ReadRecords(path).size(), 3u);
}

void tst_Query::distinctOfEmptyCatalogue()
{
    const QString path = MakeCatalogue(m_dir.filePath("emptydistinct.mdb"));
    Database db = DBEngine().OpenDatabase(path);
    Recordset rs = db.OpenRecordset("Select DISTINCT tblImages.ThumbnailSize FROM tblImages");
    QCOMPARE(rs.RecordCount(), 0);
    // With no rows the source is at both ends at once, and moving to the first row is an error,
    // not a silent no-op. Callers have to test AtEOF before they call MoveFirst.
    QVERIFY(rs.BOF() && rs.AtEOF());
    QVERIFY_RAISES(rs.MoveFirst(), NoCurrentRecord);
    QVERIFY_RAISES(rs.FieldValue("ThumbnailSize"), NoCurrentRecord);
}

QTEST_GUILESS_MAIN(tst_Query)
#include "tst_query.moc"
