// Compact Database on the real window over real catalogues: the file shrinks and is reopened,
// leftovers and unusual names are handled, and every failure leaves the catalogue byte for byte
// as it was, with no copy left beside it.
#include "CatalogueConditions.h"
#include "WindowHarness.h"

#include "StatusTexts.h"

#include <QApplication>
#include <QFileInfo>

using namespace lumidex;
using namespace lumidex::test;

namespace {

// Hidden is needed because a copy's name can begin with a dot, as in .cat.mdb.lumidex-compact;
// without it a forgotten copy would pass unnoticed. Sorting by name lets callers compare against a
// fixed list.
QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Each slot builds its own catalogue and window in a folder that init has just emptied, so a test
// can compare the whole folder listing and not just look for one file.
class TestCompact : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Half of 200 records deleted through the program, so that the file holds free pages.
    void deleteHalf(WindowHarness& ui, const QString& catalogue)
    {
        ui.open(catalogue);
        // Delete All acts on the filtered records only. Thumbnail sizes 100 and 120 are shared out
        // evenly, so filtering on 120 removes 100 of the 200 and leaves 100.
        ui.filter("lstThumbnailSize", QStringLiteral("120"), "cmdSizeFilter");
        ui.click("cmdDeleteAll");
        QCOMPARE(ReadRecords(catalogue).size(), 100u);
    }

    void compactsAndShrinks(const QString& name)
    {
        const QString catalogue = MakeCatalogue(path(name), NumberedRecords(200, {100, 120}));
        WindowHarness ui;
        deleteHalf(ui, catalogue);
        // Names and size are both taken after the deletion: the names are those of the 100
        // survivors, and any later drop in size comes from compaction alone.
        const auto before = ReadRecords(catalogue);
        const qint64 sizeBefore = QFileInfo(catalogue).size();
        ui.click("cmdCompactDatabase");

        // A new QFileInfo is made here because an existing one may answer with the size it cached
        // earlier.
        const qint64 sizeAfter = QFileInfo(catalogue).size();
        QVERIFY2(sizeAfter < sizeBefore, qPrintable(QStringLiteral("%1 -> %2").arg(sizeBefore).arg(sizeAfter)));
        QCOMPARE(ui.message(), DatabaseSizeMessage(sizeAfter));
        QVERIFY(IntegrityOk(catalogue));
        QCOMPARE(ImageNames(ReadRecords(catalogue)), ImageNames(before));
        // The catalogue is reopened by compaction, so the window stands on the first of the 100
        // remaining records.
        QCOMPARE(ui.counter(), QStringLiteral("1/100"));
        QCOMPARE(ui.recordButtons(), QStringLiteral("001111"));
        QCOMPARE(FolderEntries(m_dir.path()), QStringList{name});
        QCOMPARE(ui.messages(), QStringList());
        QCOMPARE(ui.prompts.Dialogs().size(), 1u);
        // overrideCursor returns null only when no override is left, so this fails if a wait
        // cursor was set and not restored.
        QVERIFY(!QApplication::overrideCursor());
    }

private slots:
    void init()
    {
        // One test object serves all slots, so the folder has to be replaced before each of them;
        // otherwise files of the previous slot would show up in the listings.
        m_dir.remove();
        m_dir = QTemporaryDir();
        QVERIFY(m_dir.isValid());
    }

    void catalogueShrinksAfterManyDeletions() { compactsAndShrinks(QStringLiteral("cat.mdb")); }
    void dotNamedCatalogue() { compactsAndShrinks(QStringLiteral(".hidden.mdb")); }
    // This is the very name that the copy of cat.mdb would have, so clearing leftovers must not
    // take the catalogue itself.
    void catalogueNamedLikeACopy() { compactsAndShrinks(QStringLiteral(".cat.mdb.lumidex-compact")); }

    void sizeShowsGrouped()
    {
        const QString catalogue = MakeCatalogue(path("cat.mdb"), NumberedRecords(20));
        WindowHarness ui;
        ui.open(catalogue);
        ui.click("cmdCompactDatabase");
        const QString size = QLocale().toString(QFileInfo(catalogue).size());
        // Guards the next comparison: a size below 1000 would have no separator, and grouped and
        // plain output would then look the same.
        QVERIFY(size.contains(QLocale().groupSeparator()));
        QCOMPARE(ui.message(), QStringLiteral("Database Size: \r\n") + size);
    }

    void leftoverCopyIsRemovedFirst()
    {
        const QString catalogue = MakeCatalogue(path("cat.mdb"), NumberedRecords(5));
        // The leftover is written and closed before the window exists, so compaction meets a
        // complete file already occupying the copy's name.
        QFile leftover(path(".cat.mdb.lumidex-compact"));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.write("half a copy from a run that was interrupted");
        leftover.close();
        WindowHarness ui;
        ui.open(catalogue);
        ui.click("cmdCompactDatabase");

        QCOMPARE(ui.messages(), QStringList());
        QCOMPARE(FolderEntries(m_dir.path()), QStringList{QStringLiteral("cat.mdb")});
        QCOMPARE(ReadRecords(catalogue).size(), 5u);
        QCOMPARE(ui.counter(), QStringLiteral("1/5"));
    }

    void catalogueRemovedAfterItWasOpened()
    {
        const QString catalogue = MakeCatalogue(path("cat.mdb"), NumberedRecords(3));
        WindowHarness ui;
        ui.open(catalogue);
        QVERIFY(QFile::remove(catalogue));
        ui.click("cmdCompactDatabase");

        // This outcome appears in the window's own text, where a successful run shows the size,
        // and the list of messages stays empty.
        QCOMPARE(ui.message(), QStringLiteral("Compact Failed"));
        QCOMPARE(ui.messages(), QStringList());
        // An empty folder also shows that compaction did not create a new, empty database at the
        // missing path.
        QVERIFY(FolderEntries(m_dir.path()).isEmpty());
        QVERIFY(!QApplication::overrideCursor());
        // Nothing left to browse; what stays enabled still works.
        QCOMPARE(ui.recordButtons(), QStringLiteral("000000"));
        ui.click("cmdCompactDatabase");
        QCOMPARE(ui.message(), QStringLiteral("Compact Failed"));
        QVERIFY(FolderEntries(m_dir.path()).isEmpty());
    }

    void filterInForceIsGoneAfterwards()
    {
        const QString catalogue = MakeCatalogue(path("cat.mdb"), NumberedRecords(6, {100, 120}));
        WindowHarness ui;
        ui.open(catalogue);
        ui.filter("lstThumbnailSize", QStringLiteral("120"), "cmdSizeFilter");
        QCOMPARE(ui.counter(), QStringLiteral("1/3"));
        ui.click("cmdCompactDatabase");

        // Reopening drops the filter: the count goes from the 3 matching records back to all 6,
        // and the list has no selected row.
        QCOMPARE(ui.counter(), QStringLiteral("1/6"));
        QCOMPARE(ui.selectedRow("lstThumbnailSize"), -1);
    }

    // The compacted file keeps the catalogue's permission bits, and a catalogue reached through a
    // link is compacted where it lies, the link kept.
    void permissionsAndLinksKept()
    {
        // The catalogue gets a folder of its own, apart from the link, so that the listing at the
        // end covers the place where the file really lies.
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("real")));
        const QString catalogue = MakeCatalogue(path("real/cat.mdb"), NumberedRecords(4));
        const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup;
        QVERIFY(QFile::setPermissions(catalogue, permissions));
        QVERIFY(QFile::link(catalogue, path("link.mdb")));
        WindowHarness ui;
        ui.open(path("link.mdb"));
        ui.click("cmdCompactDatabase");

        QCOMPARE(ui.messages(), QStringList());
        // Renaming a compacted file over the link's path would turn the link into a plain file.
        QVERIFY(QFileInfo(path("link.mdb")).isSymLink());
        // The mask keeps the owner, group and other digits and drops the user digit, which depends
        // on who runs the test. Read by the owner, 0x6660 becomes 0x6060, equal to the bits set
        // above.
        QCOMPARE(QFileInfo(catalogue).permissions() & 0x7077, permissions & 0x7077);
        QCOMPARE(ReadRecords(catalogue).size(), 4u);
        QCOMPARE(FolderEntries(path("real")), QStringList{QStringLiteral("cat.mdb")});
    }

    // Another program in the middle of a write: the catalogue is left byte for byte, no copy
    // remains, the window works on, and once the lock is gone compaction works.
    void lockedCatalogue()
    {
        const QString catalogue = MakeCatalogue(path("cat.mdb"), NumberedRecords(5));
        // Taken before the window opens the file, so the later comparison covers opening as well
        // as the failed compaction.
        const QByteArray before = FileBytes(catalogue);
        WindowHarness ui;
        ui.open(catalogue);
        {
            // The lock lasts as long as this inner block, so it is released before the checks and
            // the second compaction.
            const WriteLockHolder otherProgram(catalogue);
            ui.click("cmdCompactDatabase");
        }
        // Reading the messages also empties the list, so they are kept in a local; the check after
        // the second compaction then sees new ones only.
        const QStringList shown = ui.messages();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].contains(QStringLiteral("not compacted")));
        QCOMPARE(FileBytes(catalogue), before);
        QCOMPARE(FolderEntries(m_dir.path()), QStringList{QStringLiteral("cat.mdb")});
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(ui.counter(), QStringLiteral("1/5"));
        ui.click("cmdMoveNext");
        QCOMPARE(ui.counter(), QStringLiteral("2/5"));

        ui.click("cmdCompactDatabase");
        QCOMPARE(ui.messages(), QStringList());
        QVERIFY(IntegrityOk(catalogue));
        QCOMPARE(ReadRecords(catalogue).size(), 5u);
    }

    // No room for the copy: the catalogue stays as it was, the partial copy goes.
    void diskFull()
    {
        SmallDisk disk(path("disk"), 2 * 1024 * 1024);
        if (!disk.Mounted())
            QSKIP("a small file system cannot be mounted here");
        const QString catalogue = MakeCatalogue(path("disk/cat.mdb"), NumberedRecords(300));
        const QByteArray before = FileBytes(catalogue);
        // Free space is half the catalogue's size, too little for a full copy of its 300 records,
        // so the copying fails partway.
        disk.FillLeaving(before.size() / 2);
        WindowHarness ui;
        ui.open(catalogue);
        ui.click("cmdCompactDatabase");

        const QStringList shown = ui.messages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains(QStringLiteral("not compacted")) && shown[0].contains(QStringLiteral("not enough space")),
                 qPrintable(shown[0]));
        QCOMPARE(FileBytes(catalogue), before);
        // The filler file takes up the space and is expected to remain. The extra parentheses keep
        // the macro from splitting the list at its comma.
        QCOMPARE(FolderEntries(path("disk")), (QStringList{QStringLiteral("cat.mdb"), QStringLiteral("filler")}));
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(ui.counter(), QStringLiteral("1/300"));
    }

    // Run as a user who may write the catalogue but not its folder, where its journal would go.
    void folderNotWritable()
    {
        const QString catalogue = MakeCatalogue(path("cat.mdb"), NumberedRecords(5));
        const QByteArray before = FileBytes(catalogue);
        // The steps run in order: the answer for the file dialog is set before the click that
        // opens it, and the messages are printed before the record counter.
        const QString output = RunScenarioAsNobody(
            m_dir.path(), QStringLiteral("answer-open \"%1\"\nclick mnuFileOpen\nclick cmdCompactDatabase\nmessages\n"
                                         "show lblCurrentTotalRecords\n")
                              .arg(catalogue),
            catalogue);
        QVERIFY2(output.count(QStringLiteral("message caption=")) == 1, qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("not compacted")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("'%1' is read-only").arg(catalogue)), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("text=\"1/5\"")), qPrintable(output));
        QCOMPARE(FileBytes(catalogue), before);
        // steps.scn is the script of the scenario run, so it is the one extra entry allowed beside
        // the catalogue.
        QCOMPARE(FolderEntries(m_dir.path()), (QStringList{QStringLiteral("cat.mdb"), QStringLiteral("steps.scn")}));
    }
};

// Supplies main with the application object that the window needs. The moc output is included
// after it because the class is declared in this source file and not in a header.
QTEST_MAIN(TestCompact)
#include "tst_compact.moc"
