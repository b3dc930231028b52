// Delete and Delete All on the real window over real catalogues: which records go, what the
// window shows afterwards, the reopening when a record source is emptied, and failures that
// must leave every record in place.
#include "CatalogueConditions.h"
#include "TestServer.h"
#include "WindowHarness.h"

using namespace lumidex;
using namespace lumidex::test;

namespace {

// Each test builds a small catalogue in the temporary folder, opens it in a WindowHarness, clicks
// the commands a user would, and then compares two independent views: what the window displays and
// what ReadRecords finds in the catalogue itself. Ids reduces those records to their IDs, so one
// comparison shows which records survived and in what order. The tests share only m_dir, which
// init replaces before each of them. Most of them use the helper catalogue(); the full-disk test
// places its catalogue itself.
std::vector<qint64> Ids(const std::vector<FixtureRecord>& records)
{
    std::vector<qint64> ids;
    for (const FixtureRecord& record : records)
        ids.push_back(record.id);
    return ids;
}

} // namespace

class TestDelete : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString catalogue(const std::vector<FixtureRecord>& records) const
    {
        return MakeCatalogue(CatalogueLocation(m_dir.path(), QStringLiteral("cat.mdb")), records);
    }

private slots:
    // Qt Test calls this before every test function and every data row, so no test meets a
    // catalogue file that an earlier one left in the folder.
    void init()
    {
        m_dir.remove();
        m_dir = QTemporaryDir();
        QVERIFY(m_dir.isValid());
    }

    void deleteWithNoRecordsDoesNothing()
    {
        const QString path = catalogue({});
        WindowHarness ui;
        ui.open(path);
        ui.click("cmdDelete");
        ui.click("cmdDeleteAll");
        QCOMPARE(ui.messages(), QStringList());
        QCOMPARE(ui.counter(), QStringLiteral("0/0"));
        // The two lists are added up because only the total matters here. One entry is accounted
        // for by opening the catalogue, so neither click may have asked anything.
        QCOMPARE(ui.prompts.Dialogs().size() + ui.prompts.PromptsShown().size(), 1u);
    }

    // Record 4 of 10 goes; the first remaining record is shown, the lists keep their items.
    void deleteShowsTheFirstRemainingRecord()
    {
        const QString path = catalogue(NumberedRecords(10));
        WindowHarness ui;
        ui.open(path);
        // Three steps on from record 1 lead to record 4, away from both ends of the selection.
        for (int i = 0; i < 3; ++i)
            ui.click("cmdMoveNext");
        QCOMPARE(ui.counter(), QStringLiteral("4/10"));
        // Read before the delete, because afterwards the window shows another record.
        const QString deletedName = ui.imageName();
        ui.click("cmdDelete");

        QCOMPARE(ui.counter(), QStringLiteral("1/9"));
        // The first two digits are 0 while the first record is shown; in
        // deleteAllOfALockedCatalogue the same string is 111111 at record 2 of 6.
        QCOMPARE(ui.recordButtons(), QStringLiteral("001111"));
        const auto ids = Ids(ReadRecords(path));
        // Only ID 4 is missing. The records after it keep their IDs, so nothing is renumbered to
        // close the gap.
        QCOMPARE(ids, (std::vector<qint64>{1, 2, 3, 5, 6, 7, 8, 9, 10}));
        QCOMPARE(ui.imageName(), ReadRecords(path)[0].imageName);
        // As long as the selection still holds records the lists are not refilled, so the name of
        // the deleted record stays in its list.
        QVERIFY(ui.entries("lstImageName").contains(deletedName));
        QCOMPARE(ui.messages(), QStringList());
    }

    void deletingTheOnlyRecordEmptiesTheWindow()
    {
        const QString path = catalogue(NumberedRecords(1));
        WindowHarness ui;
        ui.open(path);
        ui.click("cmdDelete");

        QCOMPARE(ReadRecords(path).size(), 0u);
        QCOMPARE(ui.counter(), QStringLiteral("0/0"));
        QCOMPARE(ui.recordButtons(), QStringLiteral("000000"));
        QCOMPARE(ui.imageName(), QString());
        QVERIFY(ui.control<ImageBox>("ImageBox1")->DisplayedPicture().isNull());
        // Both an empty list and one holding nothing but the entry All are accepted.
        QVERIFY(ui.entries("lstImageName").isEmpty() || ui.entries("lstImageName") == QStringList{QStringLiteral("All")});
        QCOMPARE(ui.prompts.Dialogs().size() + ui.prompts.PromptsShown().size(), 1u);  // reopened without the dialog
        // An empty catalogue must stay usable: these commands remain enabled although there is no
        // record to act on.
        QVERIFY(ui.enabled("cmdStore") && ui.enabled("cmdSeletImage") && ui.enabled("cmdCompactDatabase"));
        QCOMPARE(ui.messages(), QStringList());
    }

    // The selection is emptied while the table keeps records: the whole table is shown again.
    void deletingTheLastRecordOfASelection()
    {
        // Sizes are given out in turn, so only record 2 gets 120 and the filter below selects
        // exactly one record.
        const QString path = catalogue(NumberedRecords(3, {100, 120, 100}));
        WindowHarness ui;
        ui.open(path);
        ui.filter("lstThumbnailSize", QStringLiteral("120"), "cmdSizeFilter");
        QCOMPARE(ui.counter(), QStringLiteral("1/1"));
        ui.click("cmdDelete");

        QCOMPARE(Ids(ReadRecords(path)), (std::vector<qint64>{1, 3}));
        // Of three records two remain, and the counter covers both: the size filter no longer
        // applies.
        QCOMPARE(ui.counter(), QStringLiteral("1/2"));
        // The reopening refills the lists from the remaining records, so 120 disappears, unlike
        // the deleted name in deleteShowsTheFirstRemainingRecord.
        QVERIFY(!ui.entries("lstThumbnailSize").contains(QStringLiteral("120")));
        QVERIFY(ui.entries("lstThumbnailSize").contains(QStringLiteral("100")));
        QCOMPARE(ui.prompts.Dialogs().size() + ui.prompts.PromptsShown().size(), 1u);
    }

    void deleteAllRemovesOnlyTheSelection()
    {
        // The two sizes alternate over ten records: odd IDs get 100 and even IDs get 120, five of
        // each.
        const QString path = catalogue(NumberedRecords(10, {100, 120}));
        WindowHarness ui;
        ui.open(path);
        ui.filter("lstThumbnailSize", QStringLiteral("120"), "cmdSizeFilter");
        QCOMPARE(ui.counter(), QStringLiteral("1/5"));
        ui.click("cmdDeleteAll");

        const auto left = ReadRecords(path);
        QCOMPARE(Ids(left), (std::vector<qint64>{1, 3, 5, 7, 9}));
        for (const FixtureRecord& record : left)
            QCOMPARE(record.thumbnailSize, 100);
        // This is the same text as before the click, but it now counts the five records of size
        // 100. The counter alone could not tell a working Delete All from one that did nothing,
        // hence the checks of IDs and sizes above.
        QCOMPARE(ui.counter(), QStringLiteral("1/5"));
        QCOMPARE(ui.recordButtons(), QStringLiteral("001111"));
        QVERIFY(!ui.entries("lstThumbnailSize").contains(QStringLiteral("120")));
        QCOMPARE(ui.messages(), QStringList());
        QVERIFY(IntegrityOk(path));
    }

    // Another program adds a record after the window opened: Delete All leaves it, and the
    // window, opened again, shows it.
    void deleteAllKeepsARecordAddedMeanwhile()
    {
        const QString path = catalogue(NumberedRecords(4));
        WindowHarness ui;
        ui.open(path);
        // Both branches add the same record, with a thumbnail of one zero byte. The file branch
        // has to fill two tables, and last_insert_rowid() ties the thumbnail to the image row
        // inserted just before it.
        if (IsServer(path)) {
            AppendServerRecord(path, Record(QStringLiteral("/other/new.jpg"), 100, QByteArray(1, '\0')));
        } else {
            ExecSql(path, QStringLiteral("INSERT INTO tblImages (ImageName, ThumbnailSize) VALUES ('/other/new.jpg', 100);"
                                         "INSERT INTO tblThumbnails (ID, ThumbnailImage) VALUES (last_insert_rowid(), x'00')"));
        }
        ui.click("cmdDeleteAll");

        const auto left = ReadRecords(path);
        // The insert comes before the delete, while IDs 1 to 4 are still taken, so the new record
        // gets 5.
        QCOMPARE(Ids(left), (std::vector<qint64>{5}));
        QCOMPARE(left[0].thumbnailImage, QByteArray(1, '\0'));
        QCOMPARE(ui.counter(), QStringLiteral("1/1"));
        QCOMPARE(ui.imageName(), QStringLiteral("/other/new.jpg"));
        QCOMPARE(ui.messages(), QStringList());
        QVERIFY(IntegrityOk(path));
    }

    void deleteAllOfOneRecord()
    {
        const QString path = catalogue(NumberedRecords(1));
        WindowHarness ui;
        ui.open(path);
        ui.click("cmdDeleteAll");

        QCOMPARE(ReadRecords(path).size(), 0u);
        QCOMPARE(ui.counter(), QStringLiteral("0/0"));
        QCOMPARE(ui.recordButtons(), QStringLiteral("000000"));
        QCOMPARE(ui.messages(), QStringList());
        QCOMPARE(ui.prompts.Dialogs().size() + ui.prompts.PromptsShown().size(), 1u);
    }

    // Another program holds the write lock: one message saying nothing was deleted, every
    // record in place, the window on the record it showed; afterwards Delete All works.
    void deleteAllOfALockedCatalogue()
    {
        LUMIDEX_FILES_ONLY("a lock another program holds on it");
        const QString path = catalogue(NumberedRecords(6));
        WindowHarness ui;
        ui.open(path);
        // Moving to record 2 makes an unwanted reopening visible, since that would put the window
        // back on record 1.
        ui.click("cmdMoveNext");
        {
            // The block limits the holder's lifetime: the lock is gone before the catalogue is
            // checked and before the second Delete All.
            const WriteLockHolder otherProgram(path);
            ui.click("cmdDeleteAll");
        }
        const QStringList shown = ui.messages();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].contains(QStringLiteral("nothing was deleted")));
        QVERIFY(IntegrityOk(path));
        QCOMPARE(ReadRecords(path).size(), 6u);
        QCOMPARE(ui.counter(), QStringLiteral("2/6"));
        QCOMPARE(ui.recordButtons(), QStringLiteral("111111"));

        // The same window is used again without reopening, which shows that the failed attempt
        // left it able to delete.
        ui.click("cmdDeleteAll");
        QCOMPARE(ReadRecords(path).size(), 0u);
        QCOMPARE(ui.counter(), QStringLiteral("0/0"));
    }

    // No room for the journal on a full disk: one message, every record in place.
    void deleteAllOnAFullDisk()
    {
        LUMIDEX_FILES_ONLY("a full disk under it");
        // Declared before the window, so C++ destroys the window first and the disk after it.
        SmallDisk disk(m_dir.filePath(QStringLiteral("disk")), 1024 * 1024);
        if (!disk.Mounted())
            QSKIP("a small file system cannot be mounted here");
        // Calls MakeCatalogue directly because the file has to lie on the small disk, where
        // catalogue() would not put it.
        const QString path = MakeCatalogue(m_dir.filePath(QStringLiteral("disk/cat.mdb")), NumberedRecords(50));
        WindowHarness ui;
        ui.open(path);
        // The disk is filled only after the catalogue is made and opened, so Delete All is the
        // first command to run out of space.
        disk.FillLeaving(0);
        ui.click("cmdDeleteAll");

        const QStringList shown = ui.messages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains(QStringLiteral("nothing was deleted")), qPrintable(shown[0]));
        QVERIFY(IntegrityOk(path));
        QCOMPARE(ReadRecords(path).size(), 50u);
        QCOMPARE(ui.counter(), QStringLiteral("1/50"));
    }

    // Run as a user who may only read the catalogue: each command shows one message and every
    // record stays.
    void readOnlyCatalogue_data()
    {
        // Each row gives the command to click, a part of the message it must show, and the counter
        // expected afterwards. Both rows expect 2/4 because the script moves on once from record 1
        // and a failed command must not change the position.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("counter");
        QTest::newRow("Delete") << "cmdDelete" << "The record was not deleted." << "2/4";
        QTest::newRow("Delete All") << "cmdDeleteAll" << "nothing was deleted" << "2/4";
    }
    void readOnlyCatalogue()
    {
        QFETCH(QString, command);
        QFETCH(QString, cause);
        QFETCH(QString, counter);
        LUMIDEX_FILES_ONLY("a file its user may only read");
        const QString path = catalogue(NumberedRecords(4));
        // The two-argument arg() replaces both markers in one pass, so a percent sign followed by
        // a digit inside the path is not taken for a marker.
        const QString output = RunScenarioAsNobody(
            m_dir.path(), QStringLiteral("answer-open \"%1\"\nclick mnuFileOpen\nclick cmdMoveNext\nclick %2\nmessages\n"
                                         "show lblCurrentTotalRecords\n")
                              .arg(path, command));
        // Counts over the whole output, so a message shown while opening or moving would fail the
        // test too.
        QVERIFY2(output.count(QStringLiteral("message caption=")) == 1, qPrintable(output));
        QVERIFY2(output.contains(cause), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("text=\"%1\"").arg(counter)), qPrintable(output));
        QVERIFY(IntegrityOk(path));
        QCOMPARE(ReadRecords(path).size(), 4u);
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
QTEST_MAIN(TestDelete)
#include "tst_delete.moc"
