// The window's small shared pieces: the record counter, the database size message (grouped by
// the locale, 64-bit lengths), the shared file dialog and the dialog's name filters.
#include "CommonDialog.h"
#include "ScriptedPrompts.h"
#include "StatusTexts.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace lumidex;

// Checks the record counter, the size message, the file dialog and the name filters by calling
// them directly and comparing exact texts. A slot ending in _data supplies the rows, and the slot
// of the same name runs once for each row. The dialog tests queue answers in ScriptedPrompts
// before calling ShowOpen, then read back the requests it recorded. The default locale is state
// shared by the whole process, so the two slots that change it set it back to C at their end.
class StatusTextsTest : public QObject {
    Q_OBJECT

private slots:
    void recordCounter_data();
    void recordCounter();
    void sizeMessage_data();
    void sizeMessage();
    void sizeMessageReadsTheFileNow();
    void sizeMessageOfAFileOver2GiB();
    void sizeMessageOfAMissingFile();

    void dialogChoiceKeepsFileName();
    void dialogCancel_data();
    void dialogCancel();
    void dialogOffersTheLastFileAsInitialFile();

    void nameFiltersIgnoreLetterCase_data();
    void nameFiltersIgnoreLetterCase();
    void nameFiltersKeepEveryEntry();
};

void StatusTextsTest::recordCounter_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("text");
    QTest::newRow("3 of 17") << 3 << 17 << "3/17";
    QTest::newRow("no grouping") << 1000 << 1200 << "1000/1200";
    QTest::newRow("no records") << 0 << 0 << "0/0";
    // A negative position is passed through as it is, not clamped to 0.
    QTest::newRow("negative") << -1 << 5 << "-1/5";
    // Both numbers are beyond a signed 16-bit integer: 40000 cut to 16 bits would show as -25536.
    QTest::newRow("past 32767") << 40000 << 100000 << "40000/100000";
}

void StatusTextsTest::recordCounter()
{
    QFETCH(int, current);
    QFETCH(int, total);
    QFETCH(QString, text);
    QCOMPARE(RecordCounterText(current, total), text);
    // Never grouped, whatever the locale.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    // German groups digits with a dot, so text made through the default locale would turn the 1000
    // of 1200 row into "1.000/1.200".
    QCOMPARE(RecordCounterText(current, total), text);
    QLocale::setDefault(QLocale::c());
}

void StatusTextsTest::sizeMessage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QString>("message");
    // The C locale leaves group separators out by default in Qt, yet its rows expect commas.
    // Formatting with the locale's own defaults would therefore fail them.
    for (const auto& [locale, separator] : {std::pair{"en_US", ","}, std::pair{"de_DE", "."}, std::pair{"C", ","}}) {
        const auto sep = QString::fromLatin1(separator);
        const auto row = [&](const char* tag, qint64 length, const QString& digits) {
            QTest::addRow("%s %s", locale, tag) << QString::fromLatin1(locale) << length
                                                << QStringLiteral("Database Size: \r\n") + digits;
        };
        // A length of zero gives no digit at all, not "0": the message ends right after the line
        // break.
        row("empty file", 0, QString());
        row("999", 999, QStringLiteral("999"));
        // Builds the expected digits by hand rather than with QLocale, so the test does not repeat
        // the formatting it checks. With the separator ".", {"98", "304"} becomes "98.304".
        const auto groups = [&sep](std::initializer_list<const char*> parts) {
            QStringList digits;
            for (const char* part : parts)
                digits += QString::fromLatin1(part);
            return digits.join(sep);
        };
        row("1000", 1000, groups({"1", "000"}));
        row("98304", 98304, groups({"98", "304"}));
        row("1000000", 1000000, groups({"1", "000", "000"}));
        // Above 2147483647, the signed 32-bit limit: a narrowed length would come out as
        // -1294967296.
        row("3000000000", 3000000000LL, groups({"3", "000", "000", "000"}));
        // Above the unsigned 32-bit range too, where a cut length would read as 1073741824.
        row("over 4 GiB", 5368709120LL, groups({"5", "368", "709", "120"}));
    }
}

void StatusTextsTest::sizeMessage()
{
    QFETCH(QString, locale);
    QFETCH(qint64, length);
    QFETCH(QString, message);
    // The locale is passed explicitly before the default is changed to match it, so this checks
    // the argument itself.
    QCOMPARE(DatabaseSizeMessage(length, QLocale(locale)), message);
    // The default argument is the default locale.
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(DatabaseSizeMessage(length), message);
    QLocale::setDefault(QLocale::c());
}

void StatusTextsTest::sizeMessageReadsTheFileNow()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("catalogue.mdb"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(DatabaseSizeMessageForFile(path), QStringLiteral("Database Size: \r\n"));
    file.write(QByteArray(1000, 'x'));
    // QFile buffers what is written. Without the flush, a lookup by path could still find a length
    // of 0.
    file.flush();
    // The same path was measured as empty above, so a length remembered from that call would fail
    // here.
    QCOMPARE(DatabaseSizeMessageForFile(path, QLocale(QStringLiteral("en_US"))), QStringLiteral("Database Size: \r\n1,000"));
    QCOMPARE(DatabaseSizeMessageForFile(path, QLocale(QStringLiteral("de_DE"))), QStringLiteral("Database Size: \r\n1.000"));
}

void StatusTextsTest::sizeMessageOfAFileOver2GiB()
{
    // A sparse file: the length is real, the disk space is not taken.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.mdb"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A refused resize skips the test, since it tells nothing about the message.
    if (!file.resize(3000000000LL))
        QSKIP("the temporary folder's file system takes no sparse files of 3 GB");
    file.close();
    QCOMPARE(DatabaseSizeMessageForFile(path, QLocale(QStringLiteral("en_US"))),
             QStringLiteral("Database Size: \r\n3,000,000,000"));
}

void StatusTextsTest::sizeMessageOfAMissingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone.mdb"));
    try {
        DatabaseSizeMessageForFile(path);
        // QFAIL records the failure and returns without throwing, so the handler below sees only
        // what the call raised.
        QFAIL("a missing file gave a size");
    } catch (const Error& e) {
        QCOMPARE(e.Number(), 53);
        QVERIFY2(e.Description().contains(path), qPrintable(e.Description()));
    }
    // A folder is no catalogue file either.
    QVERIFY_THROWS_EXCEPTION(Error, DatabaseSizeMessageForFile(dir.path()));
}

void StatusTextsTest::dialogChoiceKeepsFileName()
{
    // Declared before the dialog and so destroyed after it, because the dialog keeps using these
    // prompts in later calls.
    test::ScriptedPrompts prompts;
    CommonDialog dialog(prompts, nullptr);
    dialog.Filter = QStringLiteral("Korvane Image Database (*.MDB)|*.Mdb");
    prompts.QueueOpen(QStringLiteral("/data/a.mdb"));
    QVERIFY(dialog.ShowOpen());
    QCOMPARE(dialog.FileName, QStringLiteral("/data/a.mdb"));
    QCOMPARE(prompts.Dialogs().size(), 1u);
    // The filter reaches the prompts in its original form with the bar, not yet turned into Qt
    // name filters.
    QCOMPARE(prompts.Dialogs().front().filter, dialog.Filter);
}

void StatusTextsTest::dialogCancel_data()
{
    QTest::addColumn<bool>("cancelError");
    QTest::newRow("cancel quietly") << false;
    QTest::newRow("cancel as an error") << true;
}

void StatusTextsTest::dialogCancel()
{
    QFETCH(bool, cancelError);
    test::ScriptedPrompts prompts;
    CommonDialog dialog(prompts, nullptr);
    dialog.FileName = QStringLiteral("/data/before.mdb");
    dialog.CancelError = cancelError;
    // An empty optional stands for the user cancelling.
    prompts.QueueOpen(std::nullopt);
    if (cancelError) {
        try {
            dialog.ShowOpen();
            QFAIL("a cancel with CancelError set did not raise");
        } catch (const Error& e) {
            QCOMPARE(e.Number(), cdlCancel);
            // The literal pins the constant's value, which the comparison with cdlCancel alone
            // would not do.
            QCOMPARE(e.Number(), 32755);
            QCOMPARE(e.Description(), QStringLiteral("Cancel was selected."));
        }
    } else {
        QVERIFY(!dialog.ShowOpen());
    }
    // Either way of cancelling leaves the earlier file name in place.
    QCOMPARE(dialog.FileName, QStringLiteral("/data/before.mdb"));
    QCOMPARE(dialog.CancelError, cancelError);
}

void StatusTextsTest::dialogOffersTheLastFileAsInitialFile()
{
    test::ScriptedPrompts prompts;
    CommonDialog dialog(prompts, nullptr);
    prompts.QueueOpen(QStringLiteral("/data/first.mdb"));
    prompts.QueueOpen(std::nullopt);
    prompts.QueueOpen(QStringLiteral("/data/second.jpg"));
    QVERIFY(dialog.ShowOpen());
    QVERIFY(!dialog.ShowOpen());
    QVERIFY(dialog.ShowOpen());
    QCOMPARE(prompts.Dialogs().size(), 3u);
    QCOMPARE(prompts.Dialogs()[0].initialFile, QString());
    QCOMPARE(prompts.Dialogs()[1].initialFile, QStringLiteral("/data/first.mdb"));
    // The cancel in between did not clear the name, so the third dialog still starts from the
    // first choice.
    QCOMPARE(prompts.Dialogs()[2].initialFile, QStringLiteral("/data/first.mdb"));
    QCOMPARE(dialog.FileName, QStringLiteral("/data/second.jpg"));
    QVERIFY(!prompts.UnexpectedDialogShown());
}

void StatusTextsTest::nameFiltersIgnoreLetterCase_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("shown");
    QTest::newRow("lower") << "x.mdb" << true;
    QTest::newRow("upper") << "x.MDB" << true;
    QTest::newRow("mixed") << "x.Mdb" << true;
    QTest::newRow("odd mix") << "Images.mDb" << true;
    QTest::newRow("longer suffix") << "x.mdbx" << false;
    QTest::newRow("other suffix") << "x.jpg" << false;
    QTest::newRow("no suffix") << "mdb" << false;
}

// Matches as the file dialog does: the patterns in the last parentheses, as wildcards, with
// letter case significant.
static bool Shown(const QString& nameFilter, const QString& fileName)
{
    // The last parenthesis is searched for because the label may hold its own, as in "Korvane
    // Image Database (*.MDB) (...)".
    const qsizetype open = nameFilter.lastIndexOf(u'(');
    // The 2 takes off both parentheses. For "All files (*)", open is 10 and the size 13, which
    // leaves one character, "*".
    const QString patterns = nameFilter.mid(open + 1, nameFilter.size() - open - 2);
    // fromWildcard anchors the pattern to the whole name, so "*.mdb" does not match "x.mdbx".
    for (const QString& pattern : patterns.split(u' ', Qt::SkipEmptyParts))
        if (QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive).match(fileName).hasMatch())
            return true;
    return false;
}

void StatusTextsTest::nameFiltersIgnoreLetterCase()
{
    QFETCH(QString, fileName);
    QFETCH(bool, shown);
    const QStringList filters = QtNameFilters(QStringLiteral("Korvane Image Database (*.MDB)|*.Mdb"));
    QCOMPARE(filters.size(), 1);
    // The label keeps its own parentheses, and the patterns follow in a second pair.
    QVERIFY(filters.front().startsWith(QStringLiteral("Korvane Image Database (*.MDB) (")));
    QCOMPARE(Shown(filters.front(), fileName), shown);
}

void StatusTextsTest::nameFiltersKeepEveryEntry()
{
    // Labels and patterns alternate between the bars, so four parts make two filters. A semicolon
    // separates patterns within one entry.
    const QStringList filters = QtNameFilters(QStringLiteral("Pictures|*.jpg;*.Png|All files|*"));
    QCOMPARE(filters.size(), 2);
    QVERIFY(filters[0].startsWith(QStringLiteral("Pictures (")));
    QVERIFY(Shown(filters[0], QStringLiteral("a.JPG")));
    QVERIFY(Shown(filters[0], QStringLiteral("a.png")));
    QVERIFY(!Shown(filters[0], QStringLiteral("a.gif")));
    // A pattern without letters has no case variants to add, so it stays a single "*".
    QCOMPARE(filters[1], QStringLiteral("All files (*)"));
}

// Needs no display: the dialogs are scripted and the rest is text and files.
QTEST_GUILESS_MAIN(StatusTextsTest)
#include "tst_status_texts.moc"
