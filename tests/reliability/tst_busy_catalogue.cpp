// Another program holds the open catalogue's lock while a command runs. After the busy timeout
// the person sees one message, naming the catalogue, that it is in use by another program and to
// try again; the window keeps the catalogue and the record it showed (Store, which shows the
// whole table before it writes, the whole table), nothing is written, and once the other program
// lets go the same command works.
#include "CatalogueConditions.h"
#include "WindowHarness.h"

using namespace lumidex;
using namespace lumidex::test;

using LockKind = LockInAnotherProcess::Kind;

class TestBusyCatalogue : public QObject {
    Q_OBJECT

private slots:
    void init() { m_dir.emplace(); }

    void oneMessageAndTheWindowStays_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<LockKind>("lock");
        QTest::addColumn<QString>("shown");       // the counter after the busy message
        QTest::addColumn<QString>("afterwards");  // the counter once the command works
        const LockKind exclusive = LockKind::Exclusive;
        const LockKind write = LockKind::Write;
        QTest::newRow("Store, another program committing") << "cmdStore" << exclusive << "2/5" << "6/6";
        QTest::newRow("Store, another program writing") << "cmdStore" << write << "1/5" << "6/6";
        QTest::newRow("Delete, another program committing") << "cmdDelete" << exclusive << "2/5" << "1/4";
        QTest::newRow("Delete All, another program committing") << "cmdDeleteAll" << exclusive << "2/5" << "0/0";
        QTest::newRow("Delete All, another program writing") << "cmdDeleteAll" << write << "2/5" << "0/0";
        QTest::newRow("Compact Database, another program committing") << "cmdCompactDatabase" << exclusive << "2/5" << "1/5";
        QTest::newRow("Next, another program committing") << "cmdMoveNext" << exclusive << "2/5" << "3/5";
        QTest::newRow("Last, another program committing") << "cmdMoveLast" << exclusive << "2/5" << "5/5";
    }

    void oneMessageAndTheWindowStays()
    {
        QFETCH(QString, button);
        QFETCH(LockKind, lock);
        QFETCH(QString, shown);
        QFETCH(QString, afterwards);
        const QString catalogue = MakeCatalogue(m_dir->filePath(QStringLiteral("cat [%1] 'x'.mdb")), NumberedRecords(5));
        WindowHarness ui;
        ui.open(catalogue);
        ui.choosePicture(WritePicture(m_dir->filePath(QStringLiteral("new.jpg")), {64, 48}));
        ui.click("cmdMoveNext");
        QCOMPARE(ui.messages(), QStringList());
        QCOMPARE(ui.counter(), QStringLiteral("2/5"));
        const QString name = ui.imageName();
        const QString buttons = ui.recordButtons();
        const QByteArray before = FileBytes(catalogue);

        {
            const LockInAnotherProcess otherProgram(catalogue, lock);
            QVERIFY(otherProgram.Locked());
            ui.click(qPrintable(button));
        }
        const QStringList messages = ui.messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.front().contains(QStringLiteral("in use by another program")) &&
                     messages.front().contains(QStringLiteral("Try again")) && messages.front().contains(catalogue),
                 qPrintable(messages.front()));
        QCOMPARE(ui.counter(), shown);
        if (shown == QLatin1String("2/5")) {
            QCOMPARE(ui.imageName(), name);
            QCOMPARE(ui.recordButtons(), buttons);
        }
        QCOMPARE(FileBytes(catalogue), before);

        ui.click(qPrintable(button));
        QCOMPARE(ui.messages(), QStringList());
        QCOMPARE(ui.counter(), afterwards);
        QVERIFY(IntegrityOk(catalogue));
    }

private:
    std::optional<QTemporaryDir> m_dir;  // a fresh one for each case
};

QTEST_MAIN(TestBusyCatalogue)
#include "tst_busy_catalogue.moc"
