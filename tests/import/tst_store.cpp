// Choosing a picture and storing its thumbnail, on the real window over real catalogues and
// pictures: finding an earlier record by name and size class (quotes in names included), adding
// or rewriting it, the dates written, the window afterwards, and every way a store can fail
// without costing the catalogue a record.
#include "CatalogueConditions.h"
#include "TestServer.h"
#include "WindowHarness.h"

#include "CatalogueRecords.h"
#include "DBEngine.h"
#include "PictureSource.h"

#include <QFileInfo>
#include <QLocale>

#include <atomic>
#include <chrono>
#include <thread>

using namespace lumidex;
using namespace lumidex::test;

namespace {

// Drives the real window through choosing a picture and clicking cmdStore, then reads the
// catalogue back and compares it with what the window shows. A test usually builds a catalogue and
// a picture, opens the one, chooses the other, stores, and checks messages, records and counter in
// that order. Messages are taken from a queue when read, so a later check sees just those shown
// since. Each test and row works in a new temporary folder, and cleanup also resets the default
// locale. Cases that depend on the catalogue being a file of its own are marked with
// LUMIDEX_FILES_ONLY.
QDateTime Today() { return QDateTime(QDate::currentDate(), QTime(0, 0)); }

// Measures the stored image bytes themselves. The record's thumbnailSize field holds the size
// class, which says nothing about the shape of the image.
QSize ThumbnailSize(const FixtureRecord& record) { return DecodeThumbnail(record.thumbnailImage).size(); }

} // namespace

// The windows are locals of the test functions, so they are destroyed before cleanup removes the
// folder holding their catalogue and pictures.
class TestStore : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The default of 400 x 300 is what many checks below count on: heights of 300, widths of 400
    // and a thumbnail of 100 x 75 at size class 100.
    QString picture(const QString& name, QSize size = {400, 300}) const { return WritePicture(path(name), size); }
    // The test's catalogue: a file in its folder, or in the server run a schema of its own.
    QString place(const QString& name) const { return CatalogueLocation(m_dir.path(), name); }

private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void cleanup()
    {
        // imageDateIsTheDayOfTheLastChange replaces the default locale, which would otherwise stay
        // in force for the tests after it.
        QLocale::setDefault(QLocale::c());
        m_dir.remove();
        // The old folder is deleted first and a new one moved in, so names such as cat.mdb and
        // a.jpg can be used again by the next test or row without meeting earlier files.
        m_dir = QTemporaryDir();
    }

    void firstRecordOfAnEmptyCatalogue()
    {
        const QString catalogue = MakeCatalogue(place("cat.mdb"));
        const QString chosen = picture("a.jpg");
        WindowHarness ui;
        ui.open(catalogue);
        ui.choosePicture(chosen);
        ui.click("cmdStore");

        QCOMPARE(ui.messages(), QStringList());
        const auto records = ReadRecords(catalogue);
        QCOMPARE(records.size(), 1u);
        QCOMPARE(records[0].imageName, chosen);
        QCOMPARE(records[0].imageHeight, 300);
        QCOMPARE(records[0].imageWidth, 400);
        QCOMPARE(records[0].imageDate, QDateTime(QFileInfo(chosen).lastModified().date(), QTime(0, 0)));
        QCOMPARE(records[0].thumbnailDate, Today());
        // Nothing was typed, so 100 is the size class the box holds when the window opens.
        QCOMPARE(records[0].thumbnailSize, 100);
        // 400 shrinks to 100, a quarter, and 300 shrinks to 75 with it.
        QCOMPARE(ThumbnailSize(records[0]), QSize(100, 75));
        QCOMPARE(ui.counter(), QStringLiteral("1/1"));
        // With a single record there is nowhere to move, so the four move buttons are off and the
        // two delete buttons are on.
        QCOMPARE(ui.recordButtons(), QStringLiteral("000011"));
        QCOMPARE(ui.imageName(), chosen);
    }

    void newPictureIsAddedAndShownLast()
    {
        const QString catalogue = MakeCatalogue(place("cat.mdb"), {Record("/p/1.jpg", 100), Record("/p/2.jpg", 100),
                                                                  Record("/p/3.jpg", 120)});
        WindowHarness ui;
        ui.open(catalogue);
        ui.choosePicture(picture("new.jpg"));
        ui.click("cmdStore");

        QCOMPARE(ReadRecords(catalogue).size(), 4u);
        QCOMPARE(ui.counter(), QStringLiteral("4/4"));
        // The new record is the last of four: First and Previous are on, Next and Last are off.
        QCOMPARE(ui.recordButtons(), QStringLiteral("110011"));
        QCOMPARE(ui.imageName(), path("new.jpg"));
        QVERIFY(IntegrityOk(catalogue));
    }

    // A name that could end the criteria's quoted literal, or be read as an argument marker,
    // is still found and rewritten, never confused with another record.
    void storingAgainRewritesTheRecord_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "plain.jpg";
        QTest::newRow("single quote") << "O'Hara.jpg";
        // The two quotes are two characters of the name; a lookup that took them for one escaped
        // quote would search for it's.jpg and add a second record.
        QTest::newRow("doubled quotes") << "it''s.jpg";
        // Put into the criteria unescaped, the first quote would end the literal and the rest
        // would be read as a further condition.
        QTest::newRow("quote and condition") << "x' OR 'a'='a.jpg";
        // If the name were inserted by one QString::arg call and another call followed, the second
        // would replace the markers inside the name.
        QTest::newRow("argument marker") << "100%2 sure %1.jpg";
    }
    void storingAgainRewritesTheRecord()
    {
        QFETCH(QString, name);
        const QString chosen = picture(name);
        // The chosen picture's record lies between two others, so a rewrite that hits the wrong
        // neighbour shows on either side.
        const QString catalogue =
            MakeCatalogue(place("cat.mdb"), {Record("/p/other.jpg", 100), Record(chosen, 100), Record("/p/last.jpg", 100)});
        WindowHarness ui;
        ui.open(catalogue);
        ui.choosePicture(chosen);
        ui.click("cmdStore");

        const auto records = ReadRecords(catalogue);
        QCOMPARE(records.size(), 3u);
        // Record("", 0) is built merely to get the date that fixture records carry; finding it
        // unchanged shows that this record was not rewritten.
        QCOMPARE(records[0].thumbnailDate, Record("", 0).thumbnailDate);
        QCOMPARE(records[1].imageName, chosen);
        QCOMPARE(records[1].thumbnailDate, Today());
        // The height now comes from the picture; the fixture record had 480, as the duplicates
        // test below shows.
        QCOMPARE(records[1].imageHeight, 300);
        QCOMPARE(records[2].thumbnailDate, Record("", 0).thumbnailDate);
        // Shown with its own number; Next and Last stay off although records follow it.
        QCOMPARE(ui.counter(), QStringLiteral("2/3"));
        QCOMPARE(ui.recordButtons(), QStringLiteral("110011"));
        QCOMPARE(ui.imageName(), chosen);
    }

    // A record is matched by name and size class together. The catalogue has this name at 120 and
    // the box holds 100, so nothing matches and a second record is added after the first.
    void sameNameAtAnotherSizeAddsARecord()
    {
        const QString chosen = picture("a.jpg");
        const QString catalogue = MakeCatalogue(place("cat.mdb"), {Record(chosen, 120)});
        WindowHarness ui;
        ui.open(catalogue);
        ui.choosePicture(chosen);
        ui.click("cmdStore");

        const auto records = ReadRecords(catalogue);
        QCOMPARE(records.size(), 2u);
        QCOMPARE(records[0].thumbnailSize, 120);
        QCOMPARE(records[1].thumbnailSize, 100);
        QCOMPARE(ui.counter(), QStringLiteral("2/2"));
    }

    void onlyTheFirstOfTwoDuplicatesIsRewritten()
    {
        const QString chosen = picture("a.jpg");
        const QString catalogue =
            MakeCatalogue(place("cat.mdb"), {Record("/p/x.jpg", 100), Record(chosen, 100), Record(chosen, 100)});
        WindowHarness ui;
        ui.open(catalogue);
        ui.choosePicture(chosen);
        ui.click("cmdStore");

        const auto records = ReadRecords(catalogue);
        QCOMPARE(records.size(), 3u);
        QCOMPARE(records[1].thumbnailDate, Today());
        QCOMPARE(records[2].thumbnailDate, Record("", 0).thumbnailDate);
        // 480 is the fixture's height. Had the second duplicate been rewritten too, it would be
        // the picture's 300.
        QCOMPARE(records[2].imageHeight, 480);
        QCOMPARE(ui.counter(), QStringLiteral("2/3"));
    }

    void filterInForceIsGoneAfterAStore()
    {
        const QString catalogue = MakeCatalogue(place("cat.mdb"), NumberedRecords(4, {100, 120}));
        WindowHarness ui;
        ui.open(catalogue);
        ui.filter("lstThumbnailSize", QStringLiteral("120"), "cmdSizeFilter");
        // Two of the four records have size class 120, which proves the filter is in force before
        // the store.
        QCOMPARE(ui.counter(), QStringLiteral("1/2"));
        ui.choosePicture(picture("a.jpg"));
        ui.click("cmdStore");

        // The counter covers the whole table again, the four old records and the new one, although
        // the filter showed two and the new record is of size class 100.
        QCOMPARE(ui.counter(), QStringLiteral("5/5"));
        QCOMPARE(ui.window().TotalRecords(), 5);
        // Row -1 means that no entry is selected: the size chosen for the filter is cleared along
        // with the filter.
        QCOMPARE(ui.selectedRow("lstThumbnailSize"), -1);
        QVERIFY(!ui.enabled("cmdSizeFilter"));
        QVERIFY(ui.entries("lstImageName").contains(path("a.jpg")));
    }

    // The calendar day of the file's local modification time, whatever the locale writes first.
    void imageDateIsTheDayOfTheLastChange_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("C") << "C";
        QTest::newRow("en_US") << "en_US";
        QTest::newRow("en_GB") << "en_GB";
        QTest::newRow("de_DE") << "de_DE";
    }
    void imageDateIsTheDayOfTheLastChange()
    {
        QFETCH(QString, locale);
        // The locale is set before the window exists, so the window is built and used under it.
        QLocale::setDefault(QLocale(locale));
        const QString chosen = picture("late.jpg");
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Day 12 and month 4 can be swapped and still make a valid date, so a date passed through
        // text in the wrong order would come back as 4 December. One minute before midnight also
        // catches a day that is rounded up.
        QVERIFY(file.setFileTime(QDateTime(QDate(2004, 4, 12), QTime(23, 59)), QFileDevice::FileModificationTime));
        file.close();
        const QString catalogue = MakeCatalogue(place("cat.mdb"));
        WindowHarness ui;
        ui.open(catalogue);
        ui.choosePicture(chosen);
        ui.click("cmdStore");

        const auto records = ReadRecords(catalogue);
        QCOMPARE(records.size(), 1u);
        QCOMPARE(records[0].imageDate, QDateTime(QDate(2004, 4, 12), QTime(0, 0)));
    }

    void typedSizeIsStoredAndListed()
    {
        const QString catalogue = MakeCatalogue(place("cat.mdb"), {Record("/p/1.jpg", 100)});
        WindowHarness ui;
        ui.open(catalogue);
        ui.typeStoreSize(QStringLiteral("250"));
        ui.choosePicture(picture("a.jpg"));
        ui.click("cmdStore");

        const auto records = ReadRecords(catalogue);
        QCOMPARE(records.size(), 2u);
        QCOMPARE(records[1].thumbnailSize, 250);
        // 300 x 250 / 400 is 187.5, and the stored height is 188.
        QCOMPARE(ThumbnailSize(records[1]), QSize(250, 188));
        QVERIFY(ui.entries("lstThumbnailSize").contains(QStringLiteral("250")));
    }

    // After a Store both lists hold what a fresh Open of the catalogue lists, in the same order,
    // with nothing chosen and their buttons off, however the stored name and size fall among
    // the values already listed. "@" stands for the test's folder.
    void listsAfterAStoreAreThoseOfAnOpen_data()
    {
        // The names and sizes run in parallel, one pair for each record made beforehand. The
        // before column names an extra step that the test takes ahead of the store; it is empty
        // for none.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("before");

        const QStringList abc{"@/a.jpg", "@/b.jpg", "@/c.jpg"};
        QTest::newRow("new name first") << QStringList{"@/b.jpg", "@/c.jpg"} << QList<int>{100, 100} << "a.jpg" << "100" << "";
        QTest::newRow("new name between") << QStringList{"@/a.jpg", "@/c.jpg"} << QList<int>{100, 100} << "b.jpg" << "100" << "";
        QTest::newRow("new name last") << abc << QList<int>{60, 100, 140} << "d.jpg" << "100" << "";
        // a.jpg is listed already but at size class 100, so storing it at 60 adds a record: the
        // size list grows at its front and the name list stays as it is.
        QTest::newRow("new size first, name listed") << abc << QList<int>{100, 120, 100} << "a.jpg" << "60" << "";
        QTest::newRow("new size between") << abc << QList<int>{60, 100, 140} << "b.jpg" << "120" << "";
        QTest::newRow("new size last") << abc << QList<int>{60, 100, 140} << "c.jpg" << "250" << "";
        // b.jpg has a record at 100 already, so it is rewritten and neither list may gain an
        // entry.
        QTest::newRow("record rewritten") << abc << QList<int>{60, 100, 140} << "b.jpg" << "100" << "";
        // Both lists go from one distinct value to two in a single store.
        QTest::newRow("second name and size bring All") << QStringList{"@/b.jpg"} << QList<int>{100} << "a.jpg" << "60" << "";
        QTest::newRow("first record") << QStringList{} << QList<int>{} << "a.jpg" << "100" << "";
        // By UTF-8 bytes: Z before a before e-acute; U+FF5E before U+1F600, though not in UTF-16.
        QTest::newRow("byte order of names") << QStringList{"@/Z.jpg", "@/\u00e9.jpg", "@/\uff5e.jpg"} << QList<int>{100, 100, 100}
                                            << "\U0001f600.jpg" << "100" << "";
        // Another program's name "All" is a value like any other, apart from the leading entry.
        QTest::newRow("the one name reads All") << QStringList{"All"} << QList<int>{100} << "a.jpg" << "100" << "";
        QTest::newRow("a name reads All") << QStringList{"All", "@/b.jpg"} << QList<int>{100, 100} << "a.jpg" << "100" << "";
        // The lists must follow two changes made in the same window, first the record that Delete
        // takes away and then the one that Store adds.
        QTest::newRow("after a Delete") << abc << QList<int>{60, 100, 140} << "d.jpg" << "100" << "delete";
        QTest::newRow("size stored as text") << abc << QList<int>{60, 100, 140} << "d.jpg" << "120" << "text size";
        QTest::newRow("size stored as null") << abc << QList<int>{60, 100, 140} << "d.jpg" << "120" << "null size";
        QTest::newRow("after a filter") << abc << QList<int>{60, 100, 140} << "d.jpg" << "120" << "filter";
    }

    void listsAfterAStoreAreThoseOfAnOpen()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<int>, sizes);
        QFETCH(QString, stored);
        QFETCH(QString, size);
        QFETCH(QString, before);
        std::vector<FixtureRecord> records;
        // The folder is replaced after each row, while the rows were built once at the start, so
        // the "@" can be filled in only now.
        for (qsizetype index = 0; index < names.size(); ++index)
            records.push_back(Record(QString(names[index]).replace(u'@', m_dir.path()), static_cast<qint16>(sizes[index])));
        if (before == u"text size")
            LUMIDEX_FILES_ONLY("a size stored as text");
        const QString catalogue = MakeCatalogue(place("cat.mdb"), records);
        // The value is changed by SQL because Record takes its size class as a number, and before
        // the window opens, so that the window meets it on its first reading.
        if (before == u"text size")
            ExecSql(catalogue, QStringLiteral("UPDATE tblImages SET ThumbnailSize='abc' WHERE ID=2"));
        if (before == u"null size")
            ExecSql(catalogue, QStringLiteral("UPDATE tblImages SET ThumbnailSize=NULL WHERE ID=2"));

        WindowHarness ui;
        ui.open(catalogue);
        if (before == u"delete")
            ui.click("cmdDelete");
        if (before == u"filter")
            ui.filter("lstThumbnailSize", QStringLiteral("100"), "cmdSizeFilter");
        // An entry is chosen in each list so that the store has a choice to clear. An empty
        // catalogue has empty lists, last is then -1 and the choosing is skipped.
        for (const char* list : {"lstImageName", "lstThumbnailSize"}) {
            const int last = static_cast<int>(ui.entries(list).size()) - 1;
            QVERIFY(last < 0 || ui.chooseRow(list, last));
        }
        ui.typeStoreSize(size);
        ui.choosePicture(picture(stored));
        ui.click("cmdStore");
        QCOMPARE(ui.messages(), QStringList());
        QCOMPARE(ui.imageName(), path(stored));

        // A second window on the same catalogue serves as the reference: it builds its lists from
        // the stored records, whereas the first window had to bring its own up to date.
        WindowHarness opened;
        opened.open(catalogue);
        for (const char* list : {"lstImageName", "lstThumbnailSize"}) {
            QCOMPARE(ui.entries(list), opened.entries(list));
            QCOMPARE(ui.selectedRow(list), -1);
            // The current row is separate from the selection in Qt and can remain when the
            // selection is cleared, so it is compared as well.
            QCOMPARE(ui.control<QListView>(list)->currentIndex().row(), opened.control<QListView>(list)->currentIndex().row());
        }
        // This is not the button that chooses a picture: that one is named cmdSeletImage, one
        // letter shorter.
        QVERIFY(!ui.enabled("cmdSelectImage"));
        QVERIFY(!ui.enabled("cmdSizeFilter"));
    }

    // The size class is the one in the box at Store, scaled from the picture itself.
    void sizeIsReadAtStore()
    {
        const QString catalogue = MakeCatalogue(place("cat.mdb"));
        WindowHarness ui;
        ui.open(catalogue);
        ui.choosePicture(picture("a.jpg"));
        // The size is changed after the picture was chosen with 100 in the box, so a thumbnail
        // kept from that moment would have the wrong size.
        ui.typeStoreSize(QStringLiteral("60"));
        ui.click("cmdStore");

        const auto records = ReadRecords(catalogue);
        QCOMPARE(records.size(), 1u);
        QCOMPARE(records[0].thumbnailSize, 60);
        // The longer side goes from 400 to 60, and 300 x 60 / 400 is 45.
        QCOMPARE(ThumbnailSize(records[0]), QSize(60, 45));
    }

    // Browsing shows other records' thumbnails in the same control; Store still writes the
    // chosen picture.
    void browsingDoesNotChangeWhatIsStored()
    {
        const QString catalogue = MakeCatalogue(place("cat.mdb"), NumberedRecords(3));
        // The flat shape marks this picture: its thumbnail is 100 x 25, which the default 4 to 3
        // pictures could not give.
        const QString chosen = picture("wide.jpg", {400, 100});
        WindowHarness ui;
        ui.open(catalogue);
        ui.choosePicture(chosen);
        // Two steps forward put the third record on show, so the control no longer displays the
        // chosen picture when Store is clicked.
        ui.click("cmdMoveNext");
        ui.click("cmdMoveNext");
        ui.click("cmdStore");

        const auto records = ReadRecords(catalogue);
        QCOMPARE(records.size(), 4u);
        QCOMPARE(records[3].imageName, chosen);
        QCOMPARE(ThumbnailSize(records[3]), QSize(100, 25));
    }

    void storeBeforeAnyPictureWritesNothing()
    {
        const QString catalogue = MakeCatalogue(place("cat.mdb"), NumberedRecords(2));
        WindowHarness ui;
        ui.open(catalogue);
        ui.click("cmdStore");

        const QStringList shown = ui.messages();
        QCOMPARE(shown.size(), 1);
        // The message sends the user to the step that is missing, choosing a picture.
        QVERIFY(shown[0].contains(QStringLiteral("Select Image")));
        QCOMPARE(ReadRecords(catalogue).size(), 2u);
        QCOMPARE(ui.counter(), QStringLiteral("1/2"));
    }

    void cancelChangesNothing()
    {
        const QString catalogue = MakeCatalogue(place("cat.mdb"), NumberedRecords(2));
        WindowHarness ui;
        ui.open(catalogue);
        ui.choosePicture(std::nullopt);

        QCOMPARE(ui.messages(), QStringList());
        // The answer queued for the dialog, a Cancel, was used and no further dialog came up.
        QVERIFY(!ui.prompts.UnexpectedDialogShown());
        // The height is 0 as long as no picture has been loaded.
        QCOMPARE(ui.window().ImageHeight(), 0);
        QCOMPARE(ui.counter(), QStringLiteral("1/2"));
        ui.click("cmdStore");
        // The cancelled dialog left nothing chosen, so Store answers with its one message and
        // writes no record.
        QCOMPARE(ui.messages().size(), 1);
        QCOMPARE(ReadRecords(catalogue).size(), 2u);
    }

    // One message with the control's text, under no title of its own; the earlier picture is no
    // longer chosen nor shown, so Store asks for a picture and writes nothing.
    void unreadablePictureLeavesNothingChosen()
    {
        const QString catalogue = MakeCatalogue(place("cat.mdb"));
        const QString good = picture("good.jpg");
        const QString bad = path("bad.jpg");
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The name ends in .jpg but the content is plain text, so the file is found and opened and
        // the failure comes from decoding it.
        file.write("this is no picture");
        file.close();
        WindowHarness ui;
        ui.open(catalogue);
        ui.choosePicture(good);
        ui.choosePicture(bad);

        // The messages are taken from the prompts directly because the harness's messages()
        // returns their texts without the captions.
        const auto shown = ui.prompts.TakeMessages();
        QCOMPARE(shown.size(), 1u);
        QCOMPARE(shown[0].text, ui.control<ImageBox>("ImageBox1")->ErrorText());
        QVERIFY(shown[0].text.contains(QStringLiteral("bad.jpg")));
        QCOMPARE(shown[0].caption, QString::fromLatin1(ProgramTitle));
        QVERIFY(ui.control<ImageBox>("ImageBox1")->DisplayedPicture().isNull());

        // good.jpg was chosen before the failure; storing it now would write a picture that is no
        // longer on show.
        ui.click("cmdStore");
        const QStringList refused = ui.messages();
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused[0].contains(QStringLiteral("Select Image")), qPrintable(refused[0]));
        QCOMPARE(ReadRecords(catalogue).size(), 0u);
    }

    // Cancel is no choice: the earlier picture stays on show and is the one Store writes.
    void cancelKeepsTheEarlierChoice()
    {
        const QString catalogue = MakeCatalogue(place("cat.mdb"));
        const QString good = picture("good.jpg");
        WindowHarness ui;
        ui.open(catalogue);
        ui.choosePicture(good);
        const QImage shown = ui.control<ImageBox>("ImageBox1")->DisplayedPicture();
        ui.choosePicture(std::nullopt);

        QCOMPARE(ui.messages(), QStringList());
        // Two null images compare equal, so without this check the comparison below would pass
        // even if no picture had ever been shown.
        QVERIFY(!shown.isNull());
        QCOMPARE(ui.control<ImageBox>("ImageBox1")->DisplayedPicture(), shown);
        ui.click("cmdStore");
        QCOMPARE(ui.messages(), QStringList());
        const auto records = ReadRecords(catalogue);
        QCOMPARE(records.size(), 1u);
        QCOMPARE(records[0].imageName, good);
    }

    // The picture is loaded and measured but not scaled, quietly; Store then names the problem
    // and writes nothing.
    void sizeTextThatIsNoNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("letters") << "abc";
        // A number, but larger than the 32767 that a size class can hold.
        QTest::newRow("beyond 16 bits") << "40000";
    }
    void sizeTextThatIsNoNumber()
    {
        QFETCH(QString, text);
        const QString catalogue = MakeCatalogue(place("cat.mdb"), NumberedRecords(2));
        WindowHarness ui;
        ui.open(catalogue);
        ui.typeStoreSize(text);
        ui.choosePicture(picture("a.jpg"));
        QCOMPARE(ui.messages(), QStringList());
        // The picture's height is known although no thumbnail could be scaled, so loading does not
        // depend on the size text.
        QCOMPARE(ui.window().ImageHeight(), 300);

        ui.click("cmdStore");
        const QStringList shown = ui.messages();
        QCOMPARE(shown.size(), 1);
        // The message quotes the text as typed; for the empty row this looks for two quotation
        // marks side by side.
        QVERIFY(shown[0].contains(QStringLiteral("\"%1\"").arg(text)));
        QCOMPARE(ReadRecords(catalogue).size(), 2u);
        QCOMPARE(ui.counter(), QStringLiteral("1/2"));
    }

    // Beyond the catalogue's 16-bit columns: loaded, the dimension not kept, not scaled; Store
    // refuses the picture by name.
    void pictureBeyond32767Pixels_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("width");
        // The expected numbers are what the window holds after a 400 x 300 picture was chosen
        // first. The height 40000 does not fit, so 300 stays, and the width stays 400 although 8
        // would fit.
        QTest::newRow("tall") << QSize(8, 40000) << 300 << 400;
        // Here the height 8 fits and is taken, while the width 40000 does not and 400 stays.
        // Together the two rows show that the height is handled before the width.
        QTest::newRow("wide") << QSize(40000, 8) << 8 << 400;
    }
    void pictureBeyond32767Pixels()
    {
        QFETCH(QSize, size);
        QFETCH(int, height);
        QFETCH(int, width);
        const QString catalogue = MakeCatalogue(place("cat.mdb"));
        const QString huge = WritePicture(path("huge.png"), size, "png");
        WindowHarness ui;
        ui.open(catalogue);
        // An ordinary picture goes first so that there are earlier dimensions to tell apart from
        // the new ones.
        ui.choosePicture(picture("a.jpg"));
        ui.choosePicture(huge);
        QCOMPARE(ui.messages(), QStringList());
        QCOMPARE(ui.window().ImageHeight(), height);
        QCOMPARE(ui.window().ImageWidth(), width);

        ui.click("cmdStore");
        const QStringList shown = ui.messages();
        QCOMPARE(shown.size(), 1);
        // The refusal must name the picture chosen last; storing a.jpg instead would leave a
        // record behind.
        QVERIFY(shown[0].contains(QStringLiteral("huge.png")));
        QCOMPARE(ReadRecords(catalogue).size(), 0u);
    }

    // Select Image offers pictures; File, Open still offers catalogues.
    void dialogFilters()
    {
        // A file, in either run: the dialogs are what this is about.
        const QString catalogue = MakeCatalogue(path("cat.mdb"));
        WindowHarness ui;
        ui.open(catalogue);
        ui.choosePicture(picture("a.jpg"));
        // The last entry of the recorded dialogs is the one just answered.
        const QString pictures = ui.prompts.Dialogs().back().filter;
        for (const char* pattern : {"*.jpg", "*.jpeg", "*.png", "*.gif", "*.bmp", "*.tif", "*.tiff", "*.webp"})
            QVERIFY2(pictures.contains(QLatin1String(pattern)), pattern);
        QVERIFY(QtNameFilters(pictures).size() == 2);
        // Opening a catalogue again after a picture shows that the picture filter does not carry
        // over to the other dialog.
        ui.open(catalogue);
        QCOMPARE(ui.prompts.Dialogs().back().filter, QString::fromLatin1(CatalogueFilter));
    }

    void pictureFileGoneBeforeStore()
    {
        const QString catalogue = MakeCatalogue(place("cat.mdb"), NumberedRecords(2));
        const QString chosen = picture("a.jpg");
        WindowHarness ui;
        ui.open(catalogue);
        ui.choosePicture(chosen);
        // The file goes after it was loaded, so choosing it succeeded and it is Store that has to
        // notice. The message must then hold the full path.
        QVERIFY(QFile::remove(chosen));
        ui.click("cmdStore");

        const QStringList shown = ui.messages();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].contains(chosen));
        QCOMPARE(ReadRecords(catalogue).size(), 2u);
        QVERIFY(IntegrityOk(catalogue));
    }

    // Another program holds the write lock: one message, every record kept, the whole table on
    // show; once the lock is gone the same Store works.
    void lockedCatalogue()
    {
        LUMIDEX_FILES_ONLY("a lock another program holds on it");
        const QString chosen = picture("a.jpg");
        const QString catalogue = MakeCatalogue(place("cat.mdb"), {Record("/p/1.jpg", 120), Record(chosen, 100)});
        const auto before = ReadRecords(catalogue);
        WindowHarness ui;
        ui.open(catalogue);
        // The filter leaves one record on show, so the counter after the failed store can tell
        // whether the whole table came back.
        ui.filter("lstThumbnailSize", QStringLiteral("120"), "cmdSizeFilter");
        ui.choosePicture(chosen);
        {
            // The lock lasts to the end of this inner block, so the click falls inside it and the
            // checks below run after it is released.
            const WriteLockHolder otherProgram(catalogue);
            ui.click("cmdStore");
        }
        const QStringList shown = ui.messages();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].contains(QStringLiteral("not stored")));
        QVERIFY(IntegrityOk(catalogue));
        const auto after = ReadRecords(catalogue);
        QCOMPARE(after.size(), before.size());
        QCOMPARE(after[1].thumbnailDate, before[1].thumbnailDate);
        // Both records are counted, so the filter is dropped even though nothing was stored, and
        // the window stands on the first of them.
        QCOMPARE(ui.counter(), QStringLiteral("1/2"));
        QCOMPARE(ui.recordButtons(), QStringLiteral("001111"));

        // The picture is still chosen after the failure, so clicking again is enough, and its
        // record, the second, is rewritten.
        ui.click("cmdStore");
        QCOMPARE(ui.messages(), QStringList());
        QCOMPARE(ReadRecords(catalogue)[1].thumbnailDate, Today());
        QCOMPARE(ui.counter(), QStringLiteral("2/2"));
    }

    // Another program stores the same picture while Store waits for the write lock: Store
    // rewrites that record instead of adding a second one beside it.
    void recordStoredMeanwhileByAnotherProgramIsRewritten()
    {
        const QString chosen = picture("a.jpg");
        const QString catalogue = MakeCatalogue(place("cat.mdb"), {Record("/p/1.jpg", 100)});
        WindowHarness ui;
        ui.open(catalogue);
        ui.choosePicture(chosen);
        std::atomic<bool> holding = false;
        QString otherFailure;
        // The other program is played by a thread with its own connection. It stores the picture
        // inside an open transaction, raises the flag and commits half a second later; the click
        // comes in between, when the new record is not yet visible to the window.
        std::thread otherProgram([&] {
            try {
                Database other = DBEngine().OpenDatabase(catalogue);
                Transaction transaction(other);
                // The record is easy to recognise by its 1 x 1 pixels and its single byte of
                // image, so a rewrite by Store can be told from it.
                StoreRecord(other, {chosen, 1, 1, Today(), Today(), 100, QByteArray("x")});
                holding = true;
                // Store opens its record source now and then waits here for the lock.
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                transaction.Commit();
            } catch (const Error& error) {
                otherFailure = error.Description();
                // The flag is raised after a failure too; otherwise the loop below would wait
                // forever.
                holding = true;
            }
        });
        while (!holding)
            std::this_thread::yield();
        ui.click("cmdStore");
        // The thread is joined before any check, because a failing QCOMPARE returns from the
        // function and destroying a thread that was not joined ends the program. The join also
        // makes otherFailure ready to read.
        otherProgram.join();

        QCOMPARE(otherFailure, QString());
        QCOMPARE(ui.messages(), QStringList());
        const auto records = ReadRecords(catalogue);
        // One record from before and one for the picture. Three would mean that Store relied on a
        // search made before it had the lock.
        QCOMPARE(records.size(), 2u);
        QCOMPARE(records[1].imageName, chosen);
        // 400 is the real picture's width, so Store's values replaced the 1 that the other program
        // wrote.
        QCOMPARE(records[1].imageWidth, 400);
        QCOMPARE(ui.counter(), QStringLiteral("2/2"));
    }

    // The disk fills up: one message, every record kept, the catalogue whole.
    void diskFull()
    {
        LUMIDEX_FILES_ONLY("a full disk under it");
        // Declared before the window, the disk is destroyed after it, so the catalogue is closed
        // when the file system is unmounted.
        SmallDisk disk(path("disk"), 1024 * 1024);
        if (!disk.Mounted())
            QSKIP("a small file system cannot be mounted here");
        // The catalogue has to lie on the small disk, so its path is built directly. The picture
        // is written to the ordinary folder and is not affected when the disk is full.
        const QString catalogue = MakeCatalogue(path("disk/cat.mdb"), NumberedRecords(20));
        const auto before = ReadRecords(catalogue);
        WindowHarness ui;
        ui.open(catalogue);
        ui.choosePicture(picture("a.jpg", {1200, 900}));
        // At 1000 the thumbnail measures 1000 x 750, far larger than the usual 100 x 75, so the
        // record needs new space in the file.
        ui.typeStoreSize(QStringLiteral("1000"));
        // The disk is filled last, once the catalogue is open and the picture loaded, so that
        // Store is the step that runs out of space.
        disk.FillLeaving(0);
        ui.click("cmdStore");

        const QStringList shown = ui.messages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains(QStringLiteral("not stored")) && shown[0].contains(QStringLiteral("not enough space")),
                 qPrintable(shown[0]));
        QVERIFY(IntegrityOk(catalogue));
        QCOMPARE(ReadRecords(catalogue).size(), before.size());
        // The window is back on the first of the twenty old records, with nothing counted for the
        // failed store.
        QCOMPARE(ui.counter(), QStringLiteral("1/20"));
    }

    // Run as a user who may only read the catalogue and its folder.
    void readOnlyCatalogue()
    {
        LUMIDEX_FILES_ONLY("a file its user may only read");
        const QString chosen = picture("a.jpg");
        const QString catalogue = MakeCatalogue(place("cat.mdb"), NumberedRecords(3));
        // The two paths are filled in by a single arg call, which does not look for markers inside
        // the inserted text. The steps print the messages twice, once after opening and once after
        // Store.
        const QString output = RunScenarioAsNobody(
            m_dir.path(), QStringLiteral("answer-open \"%1\"\nclick mnuFileOpen\nmessages\n"
                                         "answer-open \"%2\"\nclick cmdSeletImage\nclick cmdStore\nmessages\n"
                                         "show lblCurrentTotalRecords\n")
                              .arg(catalogue, chosen));
        // One message in the whole output, together with the text checked next, means that opening
        // was quiet and that Store reported its failure once.
        QVERIFY2(output.count(QStringLiteral("message caption=")) == 1, qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("The thumbnail was not stored.")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("text=\"1/3\"")), qPrintable(output));
        QVERIFY(IntegrityOk(catalogue));
        QCOMPARE(ReadRecords(catalogue).size(), 3u);
    }
};

// The tests click real widgets and wait for windows to appear, so they need the full application
// object.
QTEST_MAIN(TestStore)
#include "tst_store.moc"
