// The general and long date forms across locales whose long time form puts the time zone first,
// last or in brackets: the zone never shows, nothing is left dangling, midnight shows no time.
#include "browse/TextForms.h"

#include <QTest>

using namespace lumidex;

class TextFormsTest : public QObject {
    Q_OBJECT
private slots:
    void generalDate_data();
    void generalDate();
    void standardText_data();
    void standardText();
};

void TextFormsTest::generalDate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("midnight");
    QTest::addColumn<QString>("afternoon");

    QTest::newRow("en_US") << "en_US" << "3/5/24" << "3/5/24 2:07:09 PM";
    QTest::newRow("en_GB") << "en_GB" << "05/03/2024" << "05/03/2024 14:07:09";
    QTest::newRow("zh_CN zone first") << "zh_CN" << "2024/3/5" << "2024/3/5 14:07:09";
    QTest::newRow("ja_JP") << "ja_JP" << "2024/03/05" << "2024/03/05 14時07分09秒";
    QTest::newRow("fa_IR zone in brackets") << "fa_IR" << "۲۰۲۴/۳/۵" << "۲۰۲۴/۳/۵ ۱۴:۰۷:۰۹";
}

void TextFormsTest::generalDate()
{
    QFETCH(QString, locale);
    QFETCH(QString, midnight);
    QFETCH(QString, afternoon);

    const QLocale forms(locale);
    QCOMPARE(GeneralDateText(QDateTime(QDate(2024, 3, 5), QTime(0, 0)), forms), midnight);
    QCOMPARE(GeneralDateText(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), forms), afternoon);
    QCOMPARE(GeneralDateText(QDateTime(), forms), QString());
}

// Numbers as plain digits whatever the locale, text as stored, null as the empty text, and a
// value that is no date shown as stored where a long date is asked for.
void TextFormsTest::standardText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("standard");
    QTest::addColumn<QString>("longDate");

    QTest::newRow("16-bit integer") << QVariant::fromValue(qint16(-32768)) << "-32768" << "-32768";
    QTest::newRow("large integer") << QVariant::fromValue(qint64(1234567)) << "1234567" << "1234567";
    QTest::newRow("fraction") << QVariant(12.5) << "12.5" << "12.5";
    QTest::newRow("text") << QVariant(QStringLiteral(" a \"b\" ")) << " a \"b\" " << " a \"b\" ";
    QTest::newRow("null") << QVariant() << "" << "";
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 0)))
                               << "05.03.24 09:00:00" << "Dienstag, 5. März 2024";
}

void TextFormsTest::standardText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, standard);
    QFETCH(QString, longDate);

    const QLocale german(QLocale::German, QLocale::Germany);
    QCOMPARE(StandardText(value, german), standard);
    QCOMPARE(LongDateText(value, german), longDate);
}

QTEST_MAIN(TextFormsTest)
#include "tst_textforms.moc"
