// The status panel on the real window: fixed dates in the long and general date forms of two
// locales (midnight and not), plain digits for numbers, null columns, a thumbnail that cannot be
// decoded, the counter and the size message with the locale's separator, and blanking.
#include "CatalogueConditions.h"
#include "WindowHarness.h"
#include "PictureFactory.h"

#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace lumidex;
using namespace lumidex::test;

class StatusPanelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void fields_data();
    void fields();
    void openingAnEmptyCatalogueBlanksThePanel();

private:
    QString m_path;
    QTemporaryDir m_dir;
};

namespace {

QString Grouped(qint64 number, QChar separator)
{
    QString digits = QString::number(number);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, separator);
    return digits;
}

} // namespace

// Record 1: the same day in both dates, at midnight. Record 2: a thumbnail date with a time of day.
// Record 3: every nullable column null. Record 4: thumbnail bytes no decoder reads. Record 5: a
// negative height and numbers that a grouping format would change.
void StatusPanelTest::initTestCase()
{
    m_path = m_dir.filePath(QStringLiteral("panel.mdb"));
    std::vector<FixtureRecord> records;
    for (int number = 1; number <= 5; ++number)
        records.push_back(Record(QStringLiteral("/pictures/panel %1.jpg").arg(number), 100, ThumbnailBytes({80, 60})));
    records[0].imageDate = records[0].thumbnailDate = QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    records[1].imageDate = QDateTime(QDate(2023, 12, 31), QTime(17, 45));
    records[1].thumbnailDate = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    records[4].imageHeight = -5;
    records[4].imageWidth = 12345;
    records[4].thumbnailSize = 32000;
    MakeCatalogue(m_path, records);
    ExecSql(m_path, QStringLiteral("UPDATE tblImages SET ImageHeight=NULL, ImageWidth=NULL, ImageDate=NULL, "
                                   "ThumbnailDate=NULL, ThumbnailSize=NULL WHERE ID=3;"
                                   "UPDATE tblThumbnails SET ThumbnailImage=NULL WHERE ID=3;"
                                   "UPDATE tblThumbnails SET ThumbnailImage=x'00010203040506070809' WHERE ID=4;"));
}

void StatusPanelTest::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

void StatusPanelTest::fields_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("imageDate");
    QTest::addColumn<QString>("thumbnailDate");
    QTest::addColumn<QStringList>("numbers");  // height, width, size
    QTest::addColumn<bool>("picture");

    const QStringList usual{"480", "640", "100"};
    QTest::newRow("en_US midnight") << "en_US" << 1 << "Tuesday, March 5, 2024" << "3/5/24" << usual << true;
    QTest::newRow("en_US time of day") << "en_US" << 2 << "Sunday, December 31, 2023" << "3/5/24 2:07:09 PM"
                                       << usual << true;
    QTest::newRow("de_DE midnight") << "de_DE" << 1 << "Dienstag, 5. März 2024" << "05.03.24" << usual << true;
    QTest::newRow("de_DE time of day") << "de_DE" << 2 << "Sonntag, 31. Dezember 2023" << "05.03.24 14:07:09"
                                       << usual << true;
    QTest::newRow("null columns") << "en_US" << 3 << "" << "" << QStringList{"", "", ""} << false;
    QTest::newRow("undecodable thumbnail") << "de_DE" << 4 << "Dienstag, 5. März 2024" << "07.06.24" << usual
                                           << false;
    QTest::newRow("plain digits") << "de_DE" << 5 << "Dienstag, 5. März 2024" << "07.06.24"
                                  << QStringList{"-5", "12345", "32000"} << true;
}

// Each row walks from record 1 with Next, so a field left over from the record before shows.
void StatusPanelTest::fields()
{
    QFETCH(QString, locale);
    QFETCH(int, position);
    QFETCH(QString, imageDate);
    QFETCH(QString, thumbnailDate);
    QFETCH(QStringList, numbers);
    QFETCH(bool, picture);

    QLocale::setDefault(QLocale(locale));
    WindowHarness session;
    session.open(m_path);
    for (int step = 1; step < position; ++step)
        session.click("cmdMoveNext");

    QCOMPARE(session.imageName(), QStringLiteral("/pictures/panel %1.jpg").arg(position));
    QCOMPARE(session.field("txtImageDate"), imageDate);
    QCOMPARE(session.field("txtThumbnailDate"), thumbnailDate);
    QCOMPARE(session.field("txtImageHeight"), numbers.at(0));
    QCOMPARE(session.field("txtImageWidth"), numbers.at(1));
    QCOMPARE(session.field("txtThumbnailSize"), numbers.at(2));
    QCOMPARE(session.pictureShown(), picture);
    QCOMPARE(session.counter(), QStringLiteral("%1/5").arg(position));
    const QChar separator = locale == u"de_DE" ? u'.' : u',';
    QCOMPARE(session.message(), QStringLiteral("Database Size: \r\n") + Grouped(QFileInfo(m_path).size(), separator));
    QVERIFY(session.prompts.TakeMessages().empty());
}

void StatusPanelTest::openingAnEmptyCatalogueBlanksThePanel()
{
    const QString empty = MakeCatalogue(m_dir.filePath(QStringLiteral("blank.mdb")));
    WindowHarness session;
    session.open(m_path);
    QVERIFY(session.pictureShown());

    session.open(empty);

    QVERIFY(!session.pictureShown());
    QCOMPARE(session.imageName(), QString());
    for (const char* box : {"txtImageHeight", "txtImageWidth", "txtImageDate", "txtThumbnailDate", "txtThumbnailSize"})
        QCOMPARE(session.field(box), QString());
    QCOMPARE(session.counter(), QStringLiteral("0/0"));
}

QTEST_MAIN(StatusPanelTest)
#include "tst_statuspanel.moc"
