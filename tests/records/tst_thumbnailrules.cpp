// The rules that make a record from a chosen picture: the size-class text, the two dates under
// time zones far from UTC, and the record itself, including pictures too large to catalogue.
#include "ImageError.h"
#include "PictureBytes.h"
#include "PictureFactory.h"
#include "PictureSource.h"
#include "ThumbnailRules.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

using namespace lumidex;
using namespace lumidex::test;

// Qt Test runs each private slot as a test, feeding it the rows of the slot with the same name
// plus _data where there is one. Pictures are written into one temporary directory that lives as
// long as the test object, so the tests use different file names. The time zone is shared by the
// whole process: initTestCase() saves it once, imageDateIsTheLocalDay() changes it row by row, and
// cleanup() puts it back after every test function and row, also when a check has ended the test
// early.
class TestThumbnailRules : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray m_savedTz;
    // Kept apart from the value because a TZ that is set but empty is not the same as no TZ:
    // writing empty bytes back would leave the variable set.
    bool m_hadTz = false;

private slots:
    void initTestCase();
    void cleanup();

    void sizeClassFromText_data();
    void sizeClassFromText();
    void imageDateIsTheLocalDay_data();
    void imageDateIsTheLocalDay();
    void imageDateOfMissingFile();
    void thumbnailDateIsTodayAtMidnight();
    void makesTheRecord();
    void refusesWhatCannotBeCatalogued_data();
    void refusesWhatCannotBeCatalogued();
};

void TestThumbnailRules::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_hadTz = qEnvironmentVariableIsSet("TZ");
    m_savedTz = qgetenv("TZ");
}

void TestThumbnailRules::cleanup()
{
    if (m_hadTz)
        qputenv("TZ", m_savedTz);
    else
        qunsetenv("TZ");
    // The C library keeps the zone it last read, so the restored variable counts only once it is
    // read again.
    tzset();
}

void TestThumbnailRules::sizeClassFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<int>("expected");
    QTest::newRow("plain") << "100" << "C" << true << 100;
    QTest::newRow("spaces around") << " 100 " << "C" << true << 100;
    QTest::newRow("typed, outside the list") << "250" << "C" << true << 250;
    // Halves go to the even neighbour: 100.5 gives 100 and 101.5 gives 102, where rounding halves
    // up would give 101 and 102.
    QTest::newRow("half goes down to even") << "100.5" << "C" << true << 100;
    QTest::newRow("half goes up to even") << "101.5" << "C" << true << 102;
    QTest::newRow("below half") << "100.49" << "C" << true << 100;
    QTest::newRow("above half") << "100.51" << "C" << true << 101;
    QTest::newRow("negative half to even") << "-2.5" << "C" << true << -2;
    QTest::newRow("de_DE decimal comma, half") << "100,5" << "de_DE" << true << 100;
    QTest::newRow("de_DE decimal comma, half up") << "101,5" << "de_DE" << true << 102;
    QTest::newRow("de_DE plain digits") << "120" << "de_DE" << true << 120;
    // The dot is the thousands separator in German, yet the text must still be read as 100.5,
    // which rounds to 100, and not as 1005.
    QTest::newRow("de_DE C-locale decimal point") << "100.5" << "de_DE" << true << 100;
    QTest::newRow("negative") << "-3" << "C" << true << -3;
    QTest::newRow("exponent") << "1e3" << "C" << true << 1000;
    QTest::newRow("largest") << "32767" << "C" << true << 32767;
    QTest::newRow("smallest") << "-32768" << "C" << true << -32768;
    QTest::newRow("largest, rounded down") << "32767.4" << "C" << true << 32767;
    // The range is judged after rounding: -32768.5 goes to the even -32768 and just fits a qint16,
    // while 32767.5 further down goes to the even 32768 and does not.
    QTest::newRow("smallest, half to even") << "-32768.5" << "C" << true << -32768;
    // In the rows that do not convert, the expected 0 is a filler that is not compared.
    QTest::newRow("empty") << "" << "C" << false << 0;
    QTest::newRow("spaces only") << "   " << "C" << false << 0;
    QTest::newRow("letters") << "abc" << "C" << false << 0;
    QTest::newRow("number then letters") << "12px" << "C" << false << 0;
    QTest::newRow("infinity") << "inf" << "C" << false << 0;
    QTest::newRow("not a number") << "nan" << "C" << false << 0;
    QTest::newRow("one over the largest") << "32768" << "C" << false << 0;
    QTest::newRow("one under the smallest") << "-32769" << "C" << false << 0;
    QTest::newRow("half over the largest rounds out") << "32767.5" << "C" << false << 0;
    QTest::newRow("far too large") << "1e10" << "C" << false << 0;
}

void TestThumbnailRules::sizeClassFromText()
{
    QFETCH(QString, text);
    QFETCH(QString, locale);
    QFETCH(bool, converts);
    QFETCH(int, expected);
    const std::optional<qint16> sizeClass = SizeClassFromText(text, QLocale(locale));
    QCOMPARE(sizeClass.has_value(), converts);
    // The comparison above returns on a mismatch, so the optional holds a value whenever it is
    // dereferenced here.
    if (converts)
        QCOMPARE(int(*sizeClass), expected);
}

void TestThumbnailRules::imageDateIsTheLocalDay_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("offset");
    // Kiritimati is 14 hours ahead of UTC, Pago Pago 11 behind: the UTC day differs from the local one.
    QTest::newRow("UTC+14, 23:59") << QByteArray("Pacific/Kiritimati") << QTime(23, 59) << 14 * 3600;
    // 00:01 on 12 April at UTC+14 is 10:01 on 11 April in UTC, so a date taken from the UTC day
    // would come out one day early.
    QTest::newRow("UTC+14, 00:01") << QByteArray("Pacific/Kiritimati") << QTime(0, 1) << 14 * 3600;
    // The opposite case: 23:59 on 12 April at UTC-11 is 10:59 on 13 April in UTC, one day late.
    QTest::newRow("UTC-11, 23:59") << QByteArray("Pacific/Pago_Pago") << QTime(23, 59) << -11 * 3600;
    QTest::newRow("UTC-11, 00:01") << QByteArray("Pacific/Pago_Pago") << QTime(0, 1) << -11 * 3600;
    QTest::newRow("UTC, 23:59") << QByteArray("UTC") << QTime(23, 59) << 0;
}

void TestThumbnailRules::imageDateIsTheLocalDay()
{
    QFETCH(QByteArray, zone);
    QFETCH(QTime, time);
    QFETCH(int, offset);
    qputenv("TZ", zone);
    tzset();
    const QDate day(2004, 4, 12);
    // The zone really is in force, so the file's UTC time falls on another day than its local time.
    QCOMPARE(QDateTime(day, time).offsetFromUtc(), offset);
    const QString path = WritePicture(m_dir.filePath(QStringLiteral("dated.jpg")), {40, 30}, "jpg");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Set after the picture is written, since writing gives the file the current time;
    // setFileTime() also needs the file open.
    QVERIFY(file.setFileTime(QDateTime(day, time), QFileDevice::FileModificationTime));
    file.close();
    QCOMPARE(ImageDateOf(path), std::optional<QDateTime>(QDateTime(day, QTime(0, 0))));
}

void TestThumbnailRules::imageDateOfMissingFile()
{
    QVERIFY(!ImageDateOf(m_dir.filePath(QStringLiteral("no_such_picture.jpg"))).has_value());
}

void TestThumbnailRules::thumbnailDateIsTodayAtMidnight()
{
    const QDateTime today = ThumbnailDateToday();
    QCOMPARE(today.time(), QTime(0, 0));
    // Midnight may pass between the two clock readings, so a date one day behind the current one
    // is accepted too.
    QVERIFY(today.date() == QDate::currentDate() || today.date().addDays(1) == QDate::currentDate());
}

void TestThumbnailRules::makesTheRecord()
{
    const QString path = WritePicture(m_dir.filePath(QStringLiteral("record.jpg")), {300, 200}, "jpg");
    const QDateTime changed(QDate(2011, 7, 3), QTime(15, 20));
    {
        // The inner scope closes the file, its new time in place, before the picture is loaded.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(changed, QFileDevice::FileModificationTime));
    }
    const ThumbnailRecord record = MakeThumbnailRecord(PictureSource::Load(path), 60);
    QCOMPARE(record.imageName, path);
    QCOMPARE(record.imageHeight, qint16(200));
    QCOMPARE(record.imageWidth, qint16(300));
    QCOMPARE(record.imageDate, QDateTime(QDate(2011, 7, 3), QTime(0, 0)));
    QCOMPARE(record.thumbnailDate.time(), QTime(0, 0));
    QCOMPARE(record.thumbnailSize, qint16(60));
    QVERIFY(IsJpegBytes(record.thumbnailImage));
    // The longer side becomes the size class and the other keeps the proportion: 300 x 200 at 60
    // is scaled by 60/300, giving 60 x 40.
    QCOMPARE(DecodeThumbnail(record.thumbnailImage).size(), QSize(60, 40));
}

void TestThumbnailRules::refusesWhatCannotBeCatalogued_data()
{
    // All the pictures are written while the table is built, before the first row runs, so each
    // row needs its own file name.
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("sizeClass");
    QTest::addColumn<bool>("removeFirst");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("because");
    // Names holding argument markers, which the message must show as they are.
    QTest::newRow("40000 wide") << WritePicture(m_dir.filePath(QStringLiteral("w %1 %2 %3.png")), {40000, 100}, "png")
                                << 100 << false << ImageErrorNumber::TooLarge
                                << "w %1 %2 %3.png' (40000 x 100 pixels) is too large to catalogue";
    QTest::newRow("40000 tall") << WritePicture(m_dir.filePath(QStringLiteral("t %3 %2 %L1.png")), {100, 40000}, "png")
                                << 100 << false << ImageErrorNumber::TooLarge
                                << "t %3 %2 %L1.png' (100 x 40000 pixels) is too large to catalogue";
    QTest::newRow("file gone since choosing") << WritePicture(m_dir.filePath(QStringLiteral("g %2.jpg")), {90, 60}, "jpg")
                                              << 100 << true << ImageErrorNumber::CannotRead << "can no longer be found";
    QTest::newRow("size class 0") << WritePicture(m_dir.filePath(QStringLiteral("z.jpg")), {90, 60}, "jpg") << 0
                                  << false << ImageErrorNumber::BadSize << "at least 1 pixel";
}

void TestThumbnailRules::refusesWhatCannotBeCatalogued()
{
    QFETCH(QString, path);
    QFETCH(int, sizeClass);
    QFETCH(bool, removeFirst);
    QFETCH(int, number);
    QFETCH(QString, because);
    // Loading stays outside the try block: the refusal must come from making the record, even for
    // the 40000-pixel pictures.
    const PictureSource source = PictureSource::Load(path);
    if (removeFirst)
        QVERIFY(QFile::remove(path));
    try {
        MakeThumbnailRecord(source, qint16(sizeClass));
        // QFAIL records the failure and returns without throwing, so the handler below sees only
        // what MakeThumbnailRecord() threw.
        QFAIL("a record was made");
    } catch (const ImageError& error) {
        QCOMPARE(error.Number(), number);
        QVERIFY2(error.Description().contains(because), qPrintable(error.Description()));
    }
}

// Starts a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestThumbnailRules)
#include "tst_thumbnailrules.moc"
