// The record source's query: its exact text for every combination of an image name and a size
// class, with names that try to change the query, and the records that text finds in a real
// catalogue holding look-alike names.
#include "CatalogueConditions.h"
#include "CatalogueFixture.h"
#include "CatalogueRecords.h"
#include "DBEngine.h"
#include "Database.h"
#include "RecordSource.h"
#include "Recordset.h"

#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace lumidex;
using namespace lumidex::test;

using OptionalName = std::optional<QString>;
using OptionalSize = std::optional<qint64>;
// Lets addColumn and QFETCH carry the optionals through a data table, so that a row can tell a
// missing condition (nullopt) from an empty one.
Q_DECLARE_METATYPE(OptionalName)
Q_DECLARE_METATYPE(OptionalSize)

namespace {

// Text that came from bytes that are not UTF-8: the decoder's replacement character, as a file
// name read on a Latin-1 disk arrives.
const QString NotUtf8 = QString::fromUtf8("/p/caf\xe9\xff.jpg");

// The order matters: records are stored in this order, and queryText_data expects the first name
// to have ID 1 and the empty name ID 8. A name put in the middle shifts every ID after it.
const QStringList StoredNames{
    "/p/a.jpg",
    "/p/O'Hara.jpg",
    "/p/say \"cheese\".jpg",
    "/p/%1 and %2.jpg",
    "/p/[ImageName]=(1).jpg",
    "x\" OR \"1\"=\"1",
    NotUtf8,
    "",
};

} // namespace

// One catalogue is built before the first test and shared by the rest, which only read it. A test
// that stored or deleted records would change what later rows find.
class tst_RecordSource : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_catalogue;  // StoredNames at size 100, then "/p/a.jpg" again at size 60

private slots:
    void initTestCase();
    void queryText_data();
    void queryText();
    void criteriaLiteral_data();
    void criteriaLiteral();
    void listQueryLeavesOutTheThumbnail();
};

void tst_RecordSource::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Makes sure the fixture still holds a replacement character; without one the "not UTF-8" row
    // would test just another ordinary name.
    QVERIFY(NotUtf8.contains(QChar::ReplacementCharacter));
    std::vector<FixtureRecord> records;
    for (const QString& name : StoredNames)
        records.push_back(Record(name, 100));
    // Record 9 repeats the first name at another size, so that name alone finds 1 and 9, size 60
    // alone finds 9, and the name with size 100 finds only 1.
    records.push_back(Record("/p/a.jpg", 60));
    m_catalogue = MakeCatalogue(m_dir.filePath("source.mdb"), records);
}

void tst_RecordSource::queryText_data()
{
    QTest::addColumn<OptionalName>("name");
    QTest::addColumn<OptionalSize>("size");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<qint64>>("ids");  // the records the query finds, in ID order

    const QString all = "Select * from tblImages";
    const QString byName = all + " WHERE [ImageName]=";
    QTest::newRow("every record") << OptionalName() << OptionalSize() << all << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("name") << OptionalName("/p/a.jpg") << OptionalSize() << byName + "\"/p/a.jpg\"" << QList<qint64>{1, 9};
    QTest::newRow("single quote") << OptionalName("/p/O'Hara.jpg") << OptionalSize() << byName + "\"/p/O'Hara.jpg\""
                                  << QList<qint64>{2};
    // Each quote inside the name is doubled, so the literal ends only at its last quote.
    QTest::newRow("double quotes") << OptionalName("/p/say \"cheese\".jpg") << OptionalSize()
                                   << byName + "\"/p/say \"\"cheese\"\".jpg\"" << QList<qint64>{3};
    // Filling the query through chained QString::arg calls could take these markers for its own
    // and put the size inside the name.
    QTest::newRow("%1 and %2") << OptionalName("/p/%1 and %2.jpg") << OptionalSize() << byName + "\"/p/%1 and %2.jpg\""
                               << QList<qint64>{4};
    QTest::newRow("brackets") << OptionalName("/p/[ImageName]=(1).jpg") << OptionalSize()
                              << byName + "\"/p/[ImageName]=(1).jpg\"" << QList<qint64>{5};
    // Without doubling, the condition would read "x" OR "1"="1" and match every record. Doubled,
    // it stays one literal and finds only record 6, which really has this name.
    QTest::newRow("injection") << OptionalName("x\" OR \"1\"=\"1") << OptionalSize()
                               << byName + "\"x\"\" OR \"\"1\"\"=\"\"1\"" << QList<qint64>{6};
    QTest::newRow("not UTF-8") << OptionalName(NotUtf8) << OptionalSize() << byName + '"' + NotUtf8 + '"' << QList<qint64>{7};
    // The optional holds a null string, so it is not nullopt: the condition is still written, as
    // ="", and finds the record with the empty name rather than all nine.
    QTest::newRow("empty name") << OptionalName(QString()) << OptionalSize() << byName + "\"\"" << QList<qint64>{8};
    QTest::newRow("no such name") << OptionalName("/p/b.jpg") << OptionalSize() << byName + "\"/p/b.jpg\"" << QList<qint64>{};
    QTest::newRow("size") << OptionalName() << OptionalSize(60) << all + " WHERE [ThumbnailSize]=60" << QList<qint64>{9};
    QTest::newRow("negative size") << OptionalName() << OptionalSize(-32768) << all + " WHERE [ThumbnailSize]=-32768"
                                   << QList<qint64>{};
    // Cut to 16 bits, 100000 would become -31072; the text must keep the whole number.
    QTest::newRow("size beyond 16 bits") << OptionalName() << OptionalSize(100000) << all + " WHERE [ThumbnailSize]=100000"
                                         << QList<qint64>{};
    QTest::newRow("name and size") << OptionalName("/p/a.jpg") << OptionalSize(100)
                                   << byName + "\"/p/a.jpg\" AND [ThumbnailSize]=100" << QList<qint64>{1};
    // Record 2 has this name but size 100, so joining the conditions with AND finds nothing.
    QTest::newRow("quoted name and size") << OptionalName("/p/O'Hara.jpg") << OptionalSize(60)
                                          << byName + "\"/p/O'Hara.jpg\" AND [ThumbnailSize]=60" << QList<qint64>{};
}

void tst_RecordSource::queryText()
{
    QFETCH(OptionalName, name);
    QFETCH(OptionalSize, size);
    QFETCH(QString, query);
    QFETCH(QList<qint64>, ids);

    QCOMPARE(RecordSourceQuery(name, size), query);

    Database db = DBEngine().OpenDatabase(m_catalogue);
    Recordset rs = db.OpenRecordset(query);
    QList<qint64> found;
    // MoveFirst is called only when there are records; rows expecting none compare an empty list.
    if (rs.RecordCount() > 0)
        for (rs.MoveFirst(); !rs.AtEOF(); rs.MoveNext())
            found << rs.Key();
    // The comparison includes the order, though the query has no ORDER BY: the recordset has to
    // deliver records by ascending ID.
    QCOMPARE(found, ids);
}

void tst_RecordSource::criteriaLiteral_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("single");
    QTest::addColumn<QString>("doubled");

    QTest::newRow("plain") << "a.jpg" << "'a.jpg'" << "\"a.jpg\"";
    QTest::newRow("empty") << "" << "''" << "\"\"";
    // Only the enclosing kind of quote is doubled: three single quotes become six in the first
    // form and stay three in the second.
    QTest::newRow("single quotes") << "it's '' here" << "'it''s '''' here'" << "\"it's '' here\"";
    QTest::newRow("double quotes") << "say \"hi\"" << "'say \"hi\"'" << "\"say \"\"hi\"\"\"";
    QTest::newRow("%1") << "%1%2" << "'%1%2'" << "\"%1%2\"";
    QTest::newRow("control characters") << "a\tb\nc" << "'a\tb\nc'" << "\"a\tb\nc\"";
}

void tst_RecordSource::criteriaLiteral()
{
    QFETCH(QString, text);
    QFETCH(QString, single);
    QFETCH(QString, doubled);
    QCOMPARE(CriteriaLiteral(text), single);
    QCOMPARE(CriteriaLiteral(text, u'"'), doubled);
}

void tst_RecordSource::listQueryLeavesOutTheThumbnail()
{
    const QString columns = "Select ImageName, ImageHeight, ImageWidth, ImageDate, ThumbnailDate, ThumbnailSize from tblImages";
    QCOMPARE(RecordListQuery(std::nullopt, std::nullopt), columns);
    QCOMPARE(RecordListQuery(QString("/p/say \"%1\".jpg"), qint16(-5)),
             columns + " WHERE [ImageName]=\"/p/say \"\"%1\"\".jpg\" AND [ThumbnailSize]=-5");

    Database db = DBEngine().OpenDatabase(m_catalogue);
    Recordset rs = db.OpenRecordset(RecordListQuery(QString("/p/say \"cheese\".jpg"), qint16(100)));
    QCOMPARE(rs.RecordCount(), 1);
    // ID is not among the selected columns, yet Key() must still identify the record, here the
    // third of StoredNames.
    QCOMPARE(rs.Key(), 3);
    QVERIFY(!rs.FieldValue("ImageName").toString().isEmpty());
}

QTEST_GUILESS_MAIN(tst_RecordSource)
#include "tst_recordsource.moc"
