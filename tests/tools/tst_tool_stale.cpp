// `stale` and `refresh` on real catalogues and real pictures that the tests then change, move,
// spoil or delete: each kind of stale record is found and named, --deep finds what the quick
// check cannot, names with placeholders, quotes, brackets and control characters select and
// print only themselves, refresh stores what add stores, never prunes a picture it merely cannot
// read or reach (a disk unmounted, a folder closed to the user, a link that leads nowhere), and a
// refresh killed at any moment leaves a sound catalogue.
#include "CatalogueConditions.h"
#include "PictureFactory.h"
#include "ToolRun.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <memory>

using namespace lumidex::test;

namespace {

// The same sides swapped: a picture rewritten from one to the other has a new pixel size, and
// comparing width with height is enough to tell old from new.
constexpr QSize Landscape(120, 80);
constexpr QSize Portrait(80, 120);

// Creates the folders on the way and overwrites an existing picture, which therefore gets today as
// its modification date. The format is passed explicitly and does not follow the name, so PNG data
// can be put under a .jpg name.
bool Solid(const QString& path, QSize size, QColor colour, const char* format = "jpg")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, format);
}

// Setting the time needs an open file, and ReadWrite opens it without emptying it, so the content
// stays and only the date changes.
bool SetModified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
}

// Output that is not a JSON array gives an empty array and so reads as a list without stale
// records.
QJsonArray JsonOf(const ToolRun& run)
{
    return QJsonDocument::fromJson(run.out.toUtf8()).array();
}

// "name@size" of each stale record the JSON lists, name without its folder.
QStringList NamesAtSizes(const QJsonArray& stale)
{
    QStringList names;
    for (const QJsonValue& value : stale) {
        const QString name = value[QLatin1String("ImageName")].toString();
        // "/gone/x%2.jpg" at size 100 becomes "x%2.jpg@100". A name without a slash stays whole,
        // because lastIndexOf gives -1 and the part taken then starts at 0. The text is joined
        // with + because arg() would treat the %1 or %2 in a name as its own markers.
        names.append(name.mid(name.lastIndexOf(QLatin1Char('/')) + 1) + QLatin1Char('@') +
                     QString::number(value[QLatin1String("ThumbnailSize")].toInt()));
    }
    return names;
}

// Decodes and encodes again, which yields different bytes for what is still the same picture.
QByteArray Reencoded(const QByteArray& jpeg, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(QImage::fromData(jpeg));
    return bytes;
}

} // namespace

// Most tests follow one course: write pictures, store them with the tool's own add, change
// something on disk, then compare what stale reports with what refresh does. Exit statuses carry
// much of the proof: stale gives 1 when it lists a record; refresh gives 1 for a failure and 3
// when something was merely out of reach.
class tst_tool_stale : public QObject {
    Q_OBJECT

private slots:
    void init();
    void findsEachKindOfStaleRecord_data();
    void findsEachKindOfStaleRecord();
    void deepFindsWhatTheQuickCheckCannot_data();
    void deepFindsWhatTheQuickCheckCannot();
    void selectsOnlyTheNamedRecords_data();
    void selectsOnlyTheNamedRecords();
    void printsControlCharactersEscaped();
    void refusesBadArgumentsAndChangesNothing_data();
    void refusesBadArgumentsAndChangesNothing();
    void helpSaysWhatEachCommandFinds_data();
    void helpSaysWhatEachCommandFinds();
    void refreshStoresWhatAddStores();
    void refreshOptions_data();
    void refreshOptions();
    void refreshRewritesOnlyTheFirstOfTwoEqualKeys();
    void pictureTheUserMayNotReadIsNeverPruned_data();
    void pictureTheUserMayNotReadIsNeverPruned();
    void diskNamedInFstabButNotMountedIsNeverPruned_data();
    void diskNamedInFstabButNotMountedIsNeverPruned();
    void killedRefreshLeavesASoundCatalogue();
    void refreshBesideAnAddKeepsBoth();

private:
    // Needs the folder that init makes, so the _data functions hold relative names and the tests
    // complete them.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // A catalogue holding `pictures` stored by `add` at `sizeClass`.
    QString addedCatalogue(const QStringList& pictures, int sizeClass = 100)
    {
        const QString catalogue = MakeCatalogue(path("c.mdb"));
        // Storing through the tool itself gives the records the dates, sizes and thumbnails that a
        // later check compares with. A failed add returns an empty string, which the caller has to
        // test for.
        const ToolRun run = RunTool(QStringList{"add", catalogue, "--size", QString::number(sizeClass)} + pictures);
        return run.exitCode == 0 ? catalogue : QString();
    }

    // Replaced by init before each row; destroying the old object deletes the old folder, pictures
    // and catalogue included.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_tool_stale::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The text in `change` selects the branches of the test, so a new word needs a branch there as
// well. Where `state` is empty, the record must not be reported at all.
void tst_tool_stale::findsEachKindOfStaleRecord_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("state");   // empty: not stale
    QTest::addColumn<QString>("reason");

    QTest::newRow("untouched") << "a.jpg" << "none" << "" << "";
    QTest::newRow("deleted") << "a.jpg" << "delete" << "missing" << "gone";
    // A folder that is now empty could be the mount point of a disk that is away, so the picture
    // counts as unreachable and not as missing. In the next row the disk is demonstrably still
    // mounted, and the same deletion counts as missing.
    QTest::newRow("deleted, the last of its folder") << "a.jpg" << "delete last" << "unreachable" << "is empty";
    QTest::newRow("deleted, the last on a disk still mounted") << "a.jpg" << "delete last on a mounted disk" << "missing"
                                                               << "gone";
    QTest::newRow("its folder deleted") << "album/a.jpg" << "delete folder" << "missing" << "album is gone";
    QTest::newRow("on a disk unmounted since") << "a.jpg" << "unmount" << "unreachable" << "not mounted";
    QTest::newRow("in a folder of a disk unmounted since") << "album/a.jpg" << "unmount" << "unreachable" << "not mounted";
    QTest::newRow("on a disk unmounted beside one still mounted, its folder removed")
        << "disk/a.jpg" << "unmount beside another" << "unreachable" << "where disks are mounted";
    QTest::newRow("a link into a disk unmounted since") << "a.jpg" << "link into unmounted disk" << "unreachable"
                                                        << "not mounted";
    // A broken link among the folders leaves open where the picture is, so it is unreachable. In
    // the next row the picture itself is a broken link in a readable folder, and that counts as
    // missing.
    QTest::newRow("a link on the way that leads nowhere") << "album/a.jpg" << "folder link moved" << "unreachable"
                                                          << "leads nowhere";
    QTest::newRow("a link to a deleted file") << "a.jpg" << "dangling link" << "missing" << "gone";
    QTest::newRow("modified another day") << "a.jpg" << "older" << "changed" << "modified 2001-02-03";
    QTest::newRow("new pixel size") << "a.jpg" << "turn" << "changed" << "now 80 x 120, stored 120 x 80";
    QTest::newRow("text written over it") << "a.jpg" << "text" << "unreadable" << "not a picture";
    QTest::newRow("emptied") << "a.jpg" << "empty" << "unreadable" << "not a picture";
    QTest::newRow("a folder in its place") << "a.jpg" << "folder" << "unreadable" << "folder";
    QTest::newRow("a pipe in its place") << "a.jpg" << "pipe" << "unreadable" << "not a regular file";
    // The day and the pixel size are still those stored, and the quick check does not mind that
    // the data no longer suits the extension.
    QTest::newRow("a PNG under its JPEG name") << "a.jpg" << "png" << "" << "";
    // The slash in the closing tag splits this name: everything before it becomes a folder, and
    // the picture itself is called script>.jpg.
    QTest::newRow("hostile name, modified") << "x%1 %2 'q' \"d\" [b] <script>alert(1)</script>.jpg" << "older"
                                            << "changed" << "modified 2001-02-03";
}

// Takes one record through the whole course: stale as text and as JSON, a plain refresh, stale
// again, then refresh --prune. The expected state alone determines the exit statuses and whether
// the record survives.
void tst_tool_stale::findsEachKindOfStaleRecord()
{
    QFETCH(QString, fileName);
    QFETCH(QString, change);
    QFETCH(QString, state);
    QFETCH(QString, reason);

    const QString picture = path("pictures/" + fileName);
    // Real disks (tmpfs), mounted while the picture is stored; `disk` is unmounted before the
    // check unless the picture is deleted from it, `other` stays.
    const QMap<QString, QString> diskAt{
        {"unmount", "pictures"}, {"link into unmounted disk", "disk"}, {"unmount beside another", "pictures/disk"},
        {"delete last on a mounted disk", "pictures"}};
    // Held by pointer so that the disk can be unmounted in the middle of the test by resetting it;
    // whatever is still mounted goes when the function ends.
    std::unique_ptr<SmallDisk> disk;
    std::unique_ptr<SmallDisk> other;
    if (diskAt.contains(change)) {
        disk = std::make_unique<SmallDisk>(path(diskAt[change]), 16 << 20);
        if (change == "unmount beside another")
            other = std::make_unique<SmallDisk>(path("pictures/other"), 1 << 20);
        if (!disk->Mounted() || (other && !other->Mounted()))
            QSKIP("this system lets the tests mount no tmpfs");
    }
    // Only the link has a place among the pictures; the file itself lies on the disk, so
    // unmounting leaves the link behind with nothing to point at.
    if (change == "link into unmounted disk") {
        QVERIFY(Solid(path("disk/a.jpg"), Landscape, Qt::darkCyan));
        QVERIFY(QDir().mkpath(path("pictures")));
        QVERIFY(QFile::link(path("disk/a.jpg"), picture));
    } else if (change == "folder link moved") {
        // Linked before the picture is written, so Solid writes through the link and the stored
        // name leads over it.
        QVERIFY(QDir().mkpath(path("elsewhere/album")));
        QVERIFY(QDir().mkpath(path("pictures")));
        QVERIFY(QFile::link(path("elsewhere/album"), path("pictures/album")));
        QVERIFY(Solid(picture, Landscape, Qt::darkCyan));
    } else {
        QVERIFY(Solid(picture, Landscape, Qt::darkCyan));
    }
    // Something else beside the picture, as there usually is: a folder left empty looks like the
    // mount point of a disk that is not mounted.
    if (!change.startsWith("delete last"))
        QVERIFY(WriteBytes(path("pictures/notes.txt"), "not a picture\n"));
    const QString catalogue = addedCatalogue({picture});
    QVERIFY(!catalogue.isEmpty());
    if (change == "delete" || change.startsWith("delete last")) {
        QVERIFY(QFile::remove(picture));
    } else if (change == "delete folder") {
        // The notes file keeps the pictures folder from being empty, so the missing album in it
        // can be taken as deleted.
        QVERIFY(QDir(path("pictures/album")).removeRecursively());
    } else if (diskAt.contains(change)) {
        // Unmounting leaves the bare folder. Where the disk was mounted on the pictures folder,
        // the notes file was on the disk as well, so that folder is now empty.
        disk.reset();
        // As a desktop removes the folder it made for a disk once the disk is unmounted.
        if (change == "unmount beside another")
            QVERIFY(QDir().rmdir(path("pictures/disk")));
        QVERIFY(!QFileInfo::exists(picture));
    } else if (change == "folder link moved") {
        // Moves the target and leaves the link alone, so the folder link now leads nowhere
        // although the picture still exists under another path.
        QVERIFY(QFile::rename(path("elsewhere"), path("moved")));
    } else if (change == "dangling link") {
        QVERIFY(QFile::rename(picture, path("moved.jpg")));
        QVERIFY(QFile::link(path("nowhere.jpg"), picture));
    } else if (change == "older") {
        // Only the date differs now; content and pixel size are still those that were stored.
        QVERIFY(SetModified(picture, QDateTime(QDate(2001, 2, 3), QTime(12, 0))));
    } else if (change == "turn") {
        QVERIFY(Solid(picture, Portrait, Qt::darkCyan));
    } else if (change == "text") {
        QVERIFY(WriteBytes(picture, "not a picture at all\n"));
    } else if (change == "empty") {
        QVERIFY(WriteBytes(picture, ""));
    } else if (change == "folder") {
        QVERIFY(QFile::remove(picture));
        QVERIFY(QDir().mkpath(picture));
    } else if (change == "pipe") {
        QVERIFY(QFile::remove(picture));
        // Opening a pipe for reading blocks until somebody writes to it, so a check that simply
        // opened the file would hang here.
        QCOMPARE(::mkfifo(QFile::encodeName(picture).constData(), 0600), 0);
    } else if (change == "png") {
        QVERIFY(Solid(picture, Landscape, Qt::darkCyan, "png"));
    }
    const QByteArray before = FileBytes(catalogue);

    const ToolRun plain = RunTool({"stale", catalogue});
    const ToolRun json = RunTool({"stale", catalogue, "--json"});
    // Finding something stale is reported through status 1, so a script can test for it without
    // reading the text.
    QCOMPARE(plain.exitCode, state.isEmpty() ? 0 : 1);
    QCOMPARE(json.exitCode, plain.exitCode);
    const QJsonArray stale = JsonOf(json);
    QCOMPARE(stale.size(), state.isEmpty() ? 0 : 1);
    if (!state.isEmpty()) {
        QCOMPARE(stale[0][QLatin1String("State")].toString(), state);
        QCOMPARE(stale[0][QLatin1String("ImageName")].toString(), picture);
        QVERIFY2(stale[0][QLatin1String("Reason")].toString().contains(reason), qPrintable(json.out));
        // The state is padded to 10 characters, so "missing" is followed by three spaces and then
        // the two of the format. Both values go into a single arg() call, which does not look for
        // markers in the text it has inserted; the hostile name holds %1 and %2.
        QVERIFY2(plain.out.contains(QStringLiteral(" %1  %2: ").arg(state.leftJustified(10), picture)), qPrintable(plain.out));
    }
    QVERIFY2(plain.out.contains(state.isEmpty() ? "None of the 1 records checked is stale." : "1 of 1 records checked are stale"),
             qPrintable(plain.out));
    // stale only reads: after both runs the catalogue must still be the same, byte for byte.
    QCOMPARE(FileBytes(catalogue), before);

    // Refresh mends what changed, keeps what is gone, fails on what it cannot read and says
    // what it could not reach.
    const int refreshStatus = state == "unreadable" ? 1 : state == "unreachable" ? 3 : 0;
    const ToolRun refresh = RunTool({"refresh", catalogue});
    QVERIFY2(refresh.exitCode == refreshStatus, qPrintable(refresh.All()));
    if (state == "unreachable")
        QVERIFY2(refresh.out.contains("unreachable 1 in") && refresh.out.contains("  unreachable " + picture + " at size 100: "),
                 qPrintable(refresh.out));
    const QJsonArray after = JsonOf(RunTool({"stale", catalogue, "--json"}));
    // Only a changed record is mended by the refresh; missing, unreadable and unreachable ones
    // must still be reported afterwards.
    QCOMPARE(after.size(), state.isEmpty() || state == "changed" ? 0 : 1);
    QVERIFY(IntegrityOk(catalogue));

    // Only a picture certainly gone loses its record to --prune.
    const ToolRun prune = RunTool({"refresh", catalogue, "--prune"});
    QVERIFY2(prune.exitCode == refreshStatus, qPrintable(prune.All()));
    // The record may go in exactly one state. Losing it when the picture is unreadable or
    // unreachable would throw away a thumbnail whose picture may come back.
    QCOMPARE(ReadRecords(catalogue).size(), std::size_t(state == "missing" ? 0 : 1));
    QVERIFY(IntegrityOk(catalogue));
}

// In every row the day and the pixel size are left as stored, so the quick check has nothing to go
// by and only --deep, which looks at the content, can tell the rows apart.
void tst_tool_stale::deepFindsWhatTheQuickCheckCannot_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("deepState");  // empty: not stale
    QTest::addColumn<QString>("reason");

    QTest::newRow("untouched") << "none" << "" << "";
    QTest::newRow("edited the day it was stored") << "edit" << "changed" << "content changed";
    QTest::newRow("made brighter the day it was stored") << "brighter" << "changed" << "content changed";
    QTest::newRow("a small patch painted over") << "patch" << "changed" << "content changed";
    // The stored thumbnail has other bytes but shows the same picture, so comparing bytes is not
    // enough: small differences from encoding must not count as a change.
    QTest::newRow("stored thumbnail with other encoding noise") << "noisy thumbnail" << "" << "";
    QTest::newRow("stored thumbnail not a picture") << "garbage thumbnail" << "changed" << "cannot be read";
    QTest::newRow("picture cut short after its header") << "cut" << "unreadable" << "incomplete";
}

void tst_tool_stale::deepFindsWhatTheQuickCheckCannot()
{
    QFETCH(QString, change);
    QFETCH(QString, deepState);
    QFETCH(QString, reason);

    const QString picture = WritePicture(path("photo.jpg"), {320, 240});
    const QString added = addedCatalogue({picture});
    QVERIFY(!added.isEmpty());
    std::vector<FixtureRecord> records = ReadRecords(added);
    QCOMPARE(records.size(), std::size_t(1));
    if (change == "edit") {
        QImage image(picture);
        // Blackens the left half. The temporary painter is gone at the end of the statement, so
        // the drawing is finished before the image is saved.
        QPainter(&image).fillRect(0, 0, 160, 240, Qt::black);
        QVERIFY(image.save(picture, "jpg"));
    } else if (change == "brighter" || change == "patch") {
        QImage image(picture);
        QPainter painter(&image);
        if (change == "patch") {
            // 48 x 48 is 2304 of the 76800 pixels, about 3 percent, so a difference averaged over
            // the whole picture would hardly notice it.
            painter.fillRect(200, 20, 48, 48, Qt::white);
        } else {
            // Plus adds 24 to each channel and stops at 255, so the whole picture shifts a little
            // while its shapes stay.
            painter.setCompositionMode(QPainter::CompositionMode_Plus);
            painter.fillRect(image.rect(), QColor(24, 24, 24));
        }
        // This painter would live to the end of the block, so it is ended by hand before the image
        // is saved.
        painter.end();
        QVERIFY(image.save(picture, "jpg"));
    } else if (change == "noisy thumbnail") {
        records[0].thumbnailImage = Reencoded(records[0].thumbnailImage, 40);
    } else if (change == "garbage thumbnail") {
        records[0].thumbnailImage = "<svg onload=alert(1)>";
    } else if (change == "cut") {
        // The first half still holds the header with the pixel size, which satisfies the quick
        // check; the missing image data only shows when the picture is decoded.
        QVERIFY(WriteBytes(picture, FileBytes(picture).left(int(QFileInfo(picture).size() / 2))));
    }
    // The catalogue is built anew from the records read back, because two of the changes are made
    // to a stored thumbnail and not to the picture. The dates stored by add are carried over.
    QVERIFY(QFile::remove(added));
    const QString catalogue = MakeCatalogue(path("c.mdb"), records);

    // Shows first that the quick check finds nothing; otherwise the deep result below would prove
    // little.
    QCOMPARE(RunTool({"stale", catalogue}).exitCode, 0);
    const ToolRun deep = RunTool({"stale", catalogue, "--deep", "--json"});
    QVERIFY2(deep.exitCode == (deepState.isEmpty() ? 0 : 1), qPrintable(deep.out));
    const QJsonArray stale = JsonOf(deep);
    QCOMPARE(stale.size(), deepState.isEmpty() ? 0 : 1);
    if (!deepState.isEmpty()) {
        QCOMPARE(stale[0][QLatin1String("State")].toString(), deepState);
        QVERIFY2(stale[0][QLatin1String("Reason")].toString().contains(reason), qPrintable(deep.out));
    }
}

// The expected names stand in catalogue order. --name matches the whole name as a pattern: * also
// spans slashes, ? is one character, and a set in brackets is one character out of it.
void tst_tool_stale::selectsOnlyTheNamedRecords_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("listed");

    // The catalogue also holds /gone/x100.jpg as a decoy: if %2 were filled with the size 100 on
    // the way, that record would be chosen instead.
    QTest::newRow("%2 in the name") << QStringList{"--name", "/gone/x%2.jpg"} << QStringList{"x%2.jpg@100", "x%2.jpg@60"};
    QTest::newRow("%2 at one size") << QStringList{"--name", "/gone/x%2.jpg", "--size", "100"} << QStringList{"x%2.jpg@100"};
    QTest::newRow("%1 in the name") << QStringList{"--name", "/gone/x%1.jpg"} << QStringList{"x%1.jpg@100"};
    QTest::newRow("%L1 in the name") << QStringList{"--name", "/gone/x%L1.jpg"} << QStringList{"x%L1.jpg@100"};
    QTest::newRow("brackets are a set") << QStringList{"--name", "/gone/x[1].jpg"} << QStringList{"x1.jpg@100"};
    // A set containing only [ stands for the bracket itself, and the closing bracket after the 1
    // then needs no escape.
    QTest::newRow("a bracket itself") << QStringList{"--name", "/gone/x[[]1].jpg"} << QStringList{"x[1].jpg@100"};
    QTest::newRow("single quote") << QStringList{"--name", "*O'Hara*"} << QStringList{"O'Hara.jpg@100"};
    QTest::newRow("double quote") << QStringList{"--name", "/gone/a\"b.jpg"} << QStringList{"a\"b.jpg@60"};
    QTest::newRow("star spans folders") << QStringList{"--name", "*.jpg", "--size", "60"} << QStringList{"x%2.jpg@60", "a\"b.jpg@60"};
    // x1.jpg alone has a single character between x and the extension; x%2 has two and x[1] has
    // three.
    QTest::newRow("one character") << QStringList{"--name", "/gone/x?.jpg"} << QStringList{"x1.jpg@100"};
    QTest::newRow("letter case counts") << QStringList{"--name", "/GONE/*"} << QStringList{};
    // If the quotes ended the value in a query, the condition would be true for every record and
    // all nine would be listed. The empty list shows that the text is compared as a name.
    QTest::newRow("criteria text is a name") << QStringList{"--name", "' OR '1'='1"} << QStringList{};
    QTest::newRow("no record of that size") << QStringList{"--size", "7"} << QStringList{};
    // --name-like is the spelling of a pattern; --name above is its old spelling, kept as it was.
    QTest::newRow("like: star spans folders") << QStringList{"--name-like", "*.jpg", "--size", "60"}
                                              << QStringList{"x%2.jpg@60", "a\"b.jpg@60"};
    QTest::newRow("like: brackets are a set") << QStringList{"--name-like", "/gone/x[1].jpg"} << QStringList{"x1.jpg@100"};
    QTest::newRow("like: a bracket itself") << QStringList{"--name-like", "/gone/x[[]1].jpg"} << QStringList{"x[1].jpg@100"};
    QTest::newRow("like: %2 in the name") << QStringList{"--name-like", "/gone/x%2.jpg"}
                                          << QStringList{"x%2.jpg@100", "x%2.jpg@60"};
    QTest::newRow("like: criteria text is a name") << QStringList{"--name-like", "\" OR \"1\"=\"1"} << QStringList{};
}

void tst_tool_stale::selectsOnlyTheNamedRecords()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, listed);

    // No picture exists, so every record chosen is listed as missing.
    const QString catalogue = MakeCatalogue(
        path("c.mdb"), {Record("/gone/x100.jpg", 100), Record("/gone/x%2.jpg", 100), Record("/gone/x%1.jpg", 100),
                        Record("/gone/x%L1.jpg", 100), Record("/gone/x1.jpg", 100), Record("/gone/x[1].jpg", 100),
                        Record("/gone/O'Hara.jpg", 100), Record("/gone/x%2.jpg", 60), Record("/gone/a\"b.jpg", 60)});
    const ToolRun run = RunTool(QStringList{"stale", catalogue, "--json"} + options);
    // An empty selection is no error: nothing chosen means nothing stale, and so status 0.
    QCOMPARE(run.exitCode, listed.isEmpty() ? 0 : 1);
    QCOMPARE(NamesAtSizes(JsonOf(run)), listed);
}

void tst_tool_stale::printsControlCharactersEscaped()
{
    // The names hold a line break, an escape sequence, a tab with a carriage return, DEL and a
    // control character from the range above 0x7f, since a filter that knows only the codes below
    // 0x20 would miss the last two.
    const QStringList names{"/gone/line\nbreak.jpg", "/gone/esc\x1b[31mred.jpg", "/gone/tab\t\r.jpg",
                            QStringLiteral("/gone/del\u007f c1\u009b.jpg")};
    std::vector<FixtureRecord> records;
    for (const QString& name : names)
        records.push_back(Record(name, 100));
    const QString catalogue = MakeCatalogue(path("c.mdb"), records);

    const ToolRun plain = RunTool({"stale", catalogue});
    QCOMPARE(plain.exitCode, 1);
    const QStringList lines = plain.out.split('\n', Qt::SkipEmptyParts);
    // Four records and the summary give five lines. A line break printed raw would split its
    // record and make it six.
    QCOMPARE(lines.size(), names.size() + 1);
    for (const char* shown : {"/gone/line\\nbreak.jpg", "/gone/esc\\x1b[31mred.jpg", "/gone/tab\\t\\r.jpg",
                                 "/gone/del\\x7f c1\\x9b.jpg"})
        QVERIFY2(plain.out.contains(shown), qPrintable(plain.out));
    QVERIFY(!plain.out.contains(QChar(0x1b)));
    QCOMPARE(NamesAtSizes(JsonOf(RunTool({"stale", catalogue, "--json"}))).size(), names.size());
    // Escaping is for the text output only. JSON has to give back the stored name itself, line
    // break included, so that a program can use it.
    QCOMPARE(JsonOf(RunTool({"stale", catalogue, "--json"}))[0][QLatin1String("ImageName")].toString(), names[0]);
}

void tst_tool_stale::refusesBadArgumentsAndChangesNothing_data()
{
    QTest::addColumn<QStringList>("arguments");  // CAT: a catalogue, TEXT: a text file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("named");

    QTest::newRow("unclosed set") << QStringList{"stale", "CAT", "--name", "x[ab"} << 2 << "x[ab";
    QTest::newRow("unclosed set, new spelling") << QStringList{"stale", "CAT", "--name-like", "x[ab"} << 2
                                                << "--name-like x[ab";
    QTest::newRow("both spellings") << QStringList{"stale", "CAT", "--name", "*", "--name-like", "*"} << 2 << "once";
    QTest::newRow("size not a number") << QStringList{"stale", "CAT", "--size", "big"} << 2 << "big";
    QTest::newRow("size twice") << QStringList{"stale", "CAT", "--size", "60", "--size", "100"} << 2 << "once";
    QTest::newRow("stale of two files") << QStringList{"stale", "CAT", "CAT"} << 2 << "too many";
    QTest::newRow("refresh with a pattern") << QStringList{"refresh", "CAT", "--name", "*"} << 2 << "name";
    QTest::newRow("stale of no catalogue") << QStringList{"stale", "TEXT"} << 1 << "notes.txt";
    QTest::newRow("refresh of no catalogue") << QStringList{"refresh", "TEXT", "--prune"} << 1 << "notes.txt";
    // The name is relative and belongs to no file, so the row also shows that refresh does not
    // create the catalogue it was asked to read.
    QTest::newRow("refresh of a missing file") << QStringList{"refresh", "absent.mdb"} << 1 << "absent.mdb";
}

void tst_tool_stale::refusesBadArgumentsAndChangesNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, named);

    const QString catalogue = MakeCatalogue(path("c.mdb"), {Record("/gone/a.jpg", 100)});
    const QString text = path("notes.txt");
    QVERIFY(WriteBytes(text, "a list of pictures\n"));
    // Taken before the run, so that the comparison below covers any write, even one that leaves
    // the records as they were.
    const QByteArray before = FileBytes(catalogue);
    arguments.replaceInStrings(QRegularExpression("^CAT$"), catalogue);
    arguments.replaceInStrings(QRegularExpression("^TEXT$"), text);

    const ToolRun run = RunTool(arguments, m_dir->path());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(named), qPrintable(run.err));
    QCOMPARE(FileBytes(catalogue), before);
    QCOMPARE(FileBytes(text), QByteArray("a list of pictures\n"));
    QVERIFY(!QFileInfo::exists(path("absent.mdb")));
}

void tst_tool_stale::helpSaysWhatEachCommandFinds_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("says");

    QTest::newRow("stale") << "stale" << QStringList{"Usage: lumidex-catalogue stale FILE [--name PATTERN] [--size N] [--deep] [--json]",
                                                     "edited on the day its thumbnail was", "--deep finds it", "Exit status 0"};
    QTest::newRow("stale's name options") << "stale" << QStringList{"--name-like PATTERN only records whose whole name matches",
                                                                  "--name PATTERN the old spelling of --name-like",
                                                                  "deprecated"};
    QTest::newRow("refresh") << "refresh" << QStringList{"Usage: lumidex-catalogue refresh FILE [--deep] [--prune] [--dry-run]",
                                                         "rules of 'add'", "never taken for gone", "write nothing"};
}

void tst_tool_stale::helpSaysWhatEachCommandFinds()
{
    QFETCH(QString, command);
    QFETCH(QStringList, says);

    const ToolRun run = RunTool({command, "--help"});
    QCOMPARE(run.exitCode, 0);
    // Joins the wrapped lines of the help with single spaces, so a phrase is found wherever the
    // line breaks fall.
    const QString text = run.out.simplified();
    for (const QString& words : says)
        QVERIFY2(text.contains(words), qPrintable(run.out));
    QVERIFY(RunTool({"--help"}).out.contains(QStringLiteral("  %1 FILE").arg(command)));
}

// Refreshes one catalogue after changes on disk, fills a second one by add from the pictures as
// they are now, and compares the two field by field. Any difference would mean that the two
// commands follow different rules.
void tst_tool_stale::refreshStoresWhatAddStores()
{
    const QString a = path("p/a.jpg");
    const QString b = path("p/b.jpg");
    const QString c = path("p/c.jpg");
    const QString d = path("p/d.jpg");
    for (const QString& picture : {a, b, c, d})
        QVERIFY(Solid(picture, Landscape, Qt::darkRed));
    QString catalogue = addedCatalogue({a, b, c, d});
    // Adds b a second time at another size class, so the catalogue holds a, b, c and d at 100 and
    // then b at 60, in places 0 to 4.
    QCOMPARE(RunTool({"add", catalogue, "--size", "60", b}).exitCode, 0);
    QVERIFY(Solid(b, Portrait, Qt::darkBlue));
    QVERIFY(QFile::remove(c));
    QVERIFY(SetModified(d, QDateTime(QDate(2001, 2, 3), QTime(23, 59))));

    const ToolRun refresh = RunTool({"refresh", catalogue});
    QCOMPARE(refresh.exitCode, 0);
    // The three are b at both sizes and d; a is unchanged. The deleted c is in none of these
    // numbers and has a line of its own.
    QVERIFY2(refresh.out.contains("Refreshed 3, pruned 0, unchanged 1, failed 0"), qPrintable(refresh.out));
    QVERIFY2(refresh.out.contains("1 records are of pictures that are gone"), qPrintable(refresh.out));
    QVERIFY2(refresh.out.contains("refreshed " + b + " at size 60: now 80 x 120"), qPrintable(refresh.out));

    // The records a fresh add stores for the same pictures, in the same places.
    const QString byAdd = MakeCatalogue(path("add.mdb"));
    // A name that does not exist makes add end with 1. After the next add, which ends with 0, the
    // places 0 to 2 must hold a, b and d.
    QCOMPARE(RunTool({"add", byAdd, a, b, c + ".none", d}).exitCode, 1);
    QCOMPARE(RunTool({"add", byAdd, a, b, d}).exitCode, 0);
    QCOMPARE(RunTool({"add", byAdd, "--size", "60", b}).exitCode, 0);
    const std::vector<FixtureRecord> refreshed = ReadRecords(catalogue);
    const std::vector<FixtureRecord> added = ReadRecords(byAdd);
    QCOMPARE(ImageNames(refreshed), (QStringList{a, b, c, d, b}));
    // Pairs of places in the two catalogues. The second one never held c, so from d onwards its
    // places are one lower; place 2 of the first has no partner.
    const std::vector<std::pair<int, int>> same{{0, 0}, {1, 1}, {3, 2}, {4, 3}};
    for (const auto& [mine, theirs] : same) {
        QCOMPARE(refreshed[std::size_t(mine)].imageName, added[std::size_t(theirs)].imageName);
        QCOMPARE(refreshed[std::size_t(mine)].imageWidth, added[std::size_t(theirs)].imageWidth);
        QCOMPARE(refreshed[std::size_t(mine)].imageHeight, added[std::size_t(theirs)].imageHeight);
        QCOMPARE(refreshed[std::size_t(mine)].imageDate, added[std::size_t(theirs)].imageDate);
        QCOMPARE(refreshed[std::size_t(mine)].thumbnailDate, added[std::size_t(theirs)].thumbnailDate);
        QCOMPARE(refreshed[std::size_t(mine)].thumbnailSize, added[std::size_t(theirs)].thumbnailSize);
        QCOMPARE(refreshed[std::size_t(mine)].thumbnailImage, added[std::size_t(theirs)].thumbnailImage);
    }
    // The file was modified at 23:59, but the record holds the day at midnight: the time of day is
    // dropped and not rounded up to the next day.
    QCOMPARE(refreshed[3].imageDate, QDateTime(QDate(2001, 2, 3), QTime(0, 0)));

    QCOMPARE(NamesAtSizes(JsonOf(RunTool({"stale", catalogue, "--json"}))), QStringList{"c.jpg@100"});
    const ToolRun prune = RunTool({"refresh", catalogue, "--prune"});
    // Only c goes. The four others were brought up to date by the first refresh, so a second one
    // must find nothing to do.
    QVERIFY2(prune.out.contains("Refreshed 0, pruned 1, unchanged 4, failed 0"), qPrintable(prune.out));
    QCOMPARE(RunTool({"stale", catalogue}).exitCode, 0);
    QCOMPARE(ImageNames(ReadRecords(catalogue)), (QStringList{a, b, d, b}));
    QVERIFY(IntegrityOk(catalogue));
}

// Of the four pictures, a is always unchanged and d always fails. The edited b counts as unchanged
// unless --deep is given, and c goes only with --prune. A dry run reports the same work but must
// leave everything stale.
void tst_tool_stale::refreshOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("staleAfter");
    QTest::addColumn<bool>("writes");

    QTest::newRow("plain") << QStringList{} << "Refreshed 0, pruned 0, unchanged 2, failed 1"
                           << QStringList{"b.jpg@100", "c.jpg@100", "d.jpg@100"} << false;
    QTest::newRow("deep") << QStringList{"--deep"} << "Refreshed 1, pruned 0, unchanged 1, failed 1"
                          << QStringList{"c.jpg@100", "d.jpg@100"} << true;
    QTest::newRow("prune") << QStringList{"--prune"} << "Refreshed 0, pruned 1, unchanged 2, failed 1"
                           << QStringList{"b.jpg@100", "d.jpg@100"} << true;
    QTest::newRow("deep prune dry run") << QStringList{"--deep", "--prune", "--dry-run"}
                                        << "Would refresh 1 and prune 1; unchanged 1, failed 1"
                                        << QStringList{"b.jpg@100", "c.jpg@100", "d.jpg@100"} << false;
}

void tst_tool_stale::refreshOptions()
{
    QFETCH(QStringList, options);
    QFETCH(QString, summary);
    QFETCH(QStringList, staleAfter);
    QFETCH(bool, writes);

    // a untouched, b edited the day it was stored, c gone, d no longer a picture.
    const QStringList pictures{path("p/a.jpg"), path("p/b.jpg"), path("p/c.jpg"), path("p/d.jpg")};
    for (const QString& picture : pictures)
        QVERIFY(Solid(picture, Landscape, Qt::darkGreen));
    const QString catalogue = addedCatalogue(pictures);
    // Another colour with the same size on the same day: only --deep can see this.
    QVERIFY(Solid(pictures[1], Landscape, Qt::yellow));
    QVERIFY(QFile::remove(pictures[2]));
    // The text begins with the signature of a GIF, so a glance at the first bytes would take it
    // for a picture; only reading on shows that it is none.
    QVERIFY(WriteBytes(pictures[3], "GIF89a, or so it says"));
    const QByteArray before = FileBytes(catalogue);

    const ToolRun refresh = RunTool(QStringList{"refresh", catalogue} + options);
    // The unreadable d makes every row end with 1, the dry run included.
    QCOMPARE(refresh.exitCode, 1);
    QVERIFY2(refresh.out.contains(summary), qPrintable(refresh.out));
    QVERIFY2(refresh.out.contains("failed " + pictures[3] + " at size 100: "), qPrintable(refresh.out));
    QCOMPARE(FileBytes(catalogue) != before, writes);
    // Asks with --deep in every row, so b stays listed wherever refresh did not rewrite it.
    QCOMPARE(NamesAtSizes(JsonOf(RunTool({"stale", catalogue, "--deep", "--json"}))), staleAfter);
    QVERIFY(IntegrityOk(catalogue));
}

// Records 0 and 2 share both name and size. The first is brought up to date, and the second is
// reported as failed and left alone. other.jpg does not exist, and without --prune it is in none
// of the four numbers.
void tst_tool_stale::refreshRewritesOnlyTheFirstOfTwoEqualKeys()
{
    const QString picture = path("p/twice.jpg");
    QVERIFY(Solid(picture, Portrait, Qt::magenta));
    const QString catalogue = MakeCatalogue(path("c.mdb"), {Record(picture, 100), Record(path("p/other.jpg"), 100),
                                                            Record(picture, 100)});

    const ToolRun refresh = RunTool({"refresh", catalogue});
    QCOMPARE(refresh.exitCode, 1);
    QVERIFY2(refresh.out.contains("Refreshed 1, pruned 0, unchanged 0, failed 1"), qPrintable(refresh.out));
    QVERIFY2(refresh.out.contains("record 1 holds the same picture"), qPrintable(refresh.out));
    const std::vector<FixtureRecord> records = ReadRecords(catalogue);
    QCOMPARE(records.size(), std::size_t(3));
    // The picture is 80 pixels wide, while the fixture record says 640, so the width shows which
    // of the two records was rewritten.
    QCOMPARE(records[0].imageWidth, qint16(80));
    QCOMPARE(records[2].imageWidth, qint16(640));
}

void tst_tool_stale::pictureTheUserMayNotReadIsNeverPruned_data()
{
    QTest::addColumn<QString>("picture");  // inside the folder "private"
    QTest::addColumn<bool>("there");        // whether the picture is there
    QTest::addColumn<bool>("passable");     // whether others may pass "private" (never list it)
    QTest::addColumn<QString>("reason");

    QTest::newRow("a folder on the way closed") << "private/closed.jpg" << true << false << "Permission denied";
    // The folder may be passed, so the system does say that the file does not exist. Since the
    // folder cannot be listed, that answer is not enough to call the picture gone.
    QTest::newRow("gone from a folder that may not be listed")
        << "private/closed.jpg" << false << true << "private cannot be read: Permission denied";
    QTest::newRow("its folder gone from a folder that may not be listed")
        << "private/sub/closed.jpg" << false << true << "private cannot be read: Permission denied";
}

void tst_tool_stale::pictureTheUserMayNotReadIsNeverPruned()
{
    QFETCH(QString, picture);
    QFETCH(bool, there);
    QFETCH(bool, passable);
    QFETCH(QString, reason);

    // Tests run as root, who may read any file: stale and refresh run as "nobody", for whom the
    // picture's folder is closed, or may be passed but not listed. The catalogue's own folder,
    // where a picture is gone, is open to everyone.
    picture = path(picture);
    // Either way the folder is left with something in it, so the result does not come from the
    // rule about empty folders.
    QVERIFY(there ? Solid(picture, Landscape, Qt::gray) : WriteBytes(path("private/notes.txt"), "not a picture\n"));
    const QString open = path("open");
    QVERIFY(QDir().mkpath(open));
    // The second record is a control: its picture is certainly gone from a folder open to
    // everyone, so --prune must remove it in the same run that spares the first.
    const QString catalogue = MakeCatalogue(open + "/c.mdb", {Record(picture, 100), Record(open + "/gone.jpg", 100)});
    const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::WriteOther |
                     QFile::ExeOther;
    // Other users may pass the temporary folder but not list it. Without that right, nobody could
    // not even reach the catalogue.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther));
    // Write access for others on this folder and on the catalogue is needed because the refresh
    // that prunes runs as nobody.
    QVERIFY(QFile::setPermissions(open, all));
    QVERIFY(QFile::setPermissions(catalogue, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther));
    QVERIFY(QFile::setPermissions(path("private"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       (passable ? QFile::ExeOther : QFile::Permissions())));

    const ChildRun stale = RunAsNobody(QStringLiteral(LUMIDEX_CATALOGUE_TOOL), {"stale", catalogue});
    QVERIFY(stale.finished);
    QCOMPARE(stale.exitCode, 1);
    QVERIFY2(stale.out.contains("unreachable  " + picture + ": ") && stale.out.contains(reason),
             qPrintable(stale.out + stale.err));
    const ChildRun refresh = RunAsNobody(QStringLiteral(LUMIDEX_CATALOGUE_TOOL), {"refresh", catalogue, "--prune"});
    QVERIFY(refresh.finished);
    QVERIFY2(refresh.exitCode == 3, qPrintable(refresh.out + refresh.err));
    // Pruned 1 is the control record and unreachable 1 is the picture behind the closed folder;
    // one number without the other would not show that the two are told apart.
    QVERIFY2(refresh.out.contains("Refreshed 0, pruned 1, unchanged 0, failed 0, unreachable 1"),
             qPrintable(refresh.out + refresh.err));
    QCOMPARE(ImageNames(ReadRecords(catalogue)), QStringList{picture});
}

void tst_tool_stale::diskNamedInFstabButNotMountedIsNeverPruned_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("removed");  // what is deleted once the picture is stored
    QTest::addColumn<QString>("disk");     // where /etc/fstab mounts a disk
    QTest::addColumn<QString>("state");

    // The notes file stays in the disk's folder, so the folder is not empty and nothing is mounted
    // there. The entry in fstab is the only sign that the picture may be on a disk that is away.
    QTest::newRow("in the disk's folder") << "my disk/a.jpg" << "my disk/a.jpg" << "my disk" << "unreachable";
    QTest::newRow("in a folder on the disk") << "my disk/album/a.jpg" << "my disk/album" << "my disk" << "unreachable";
    QTest::newRow("beside the disk's folder") << "pictures/a.jpg" << "pictures/a.jpg" << "my disk" << "missing";
}

// The tool runs in a mount namespace of its own, where a table of the test's own is mounted over
// /etc/fstab; nothing is mounted where it names a disk.
void tst_tool_stale::diskNamedInFstabButNotMountedIsNeverPruned()
{
    QFETCH(QString, picture);
    QFETCH(QString, removed);
    QFETCH(QString, disk);
    QFETCH(QString, state);
    // Inside a chroot "/" is no mount point, so no namespace can make its mounts private.
    const ChildRun probe = RunChild(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("true")});
    // The namespace is tried out before any files are made, so a system that does not allow it
    // skips the test and does not fail it.
    if (!probe.finished || probe.exitCode != 0)
        QSKIP(qPrintable(QStringLiteral("no mount namespace of its own here: ") + probe.err));

    picture = path(picture);
    QVERIFY(Solid(picture, Landscape, Qt::darkGray));
    QVERIFY(WriteBytes(path(disk + "/notes.txt"), "not a picture\n"));
    QVERIFY(WriteBytes(path("pictures/notes.txt"), "not a picture\n"));
    const QString catalogue = addedCatalogue({picture});
    QVERIFY(!catalogue.isEmpty());
    // A row deletes either the picture alone or the album holding it, and Qt has separate calls
    // for files and folders.
    QVERIFY(QFileInfo(path(removed)).isDir() ? QDir(path(removed)).removeRecursively() : QFile::remove(path(removed)));
    const QString fstab = path("fstab");
    // The fields of fstab are separated by blanks, so a space in the mount point has to be written
    // as \040. The tool must decode it to recognise "my disk".
    QVERIFY(WriteBytes(fstab, "/dev/disk/by-label/photos " + QFile::encodeName(path(disk)).replace(" ", "\\040") +
                                  " ext4 noauto,nofail 0 2\n"));
    // sh receives the table as $0 and the tool with its arguments as $@. The bind mount exists
    // only in this namespace, so the system's own table is untouched. With && the tool does not
    // run if the mount fails, and exec makes its exit status that of the whole command.
    const auto inNamespace = [&](const QStringList& arguments) {
        return RunChild(QStringLiteral("unshare"),
                        QStringList{"--mount", "sh", "-c", "mount --bind \"$0\" /etc/fstab && exec \"$@\"", fstab,
                                    QStringLiteral(LUMIDEX_CATALOGUE_TOOL)} + arguments);
    };

    const ChildRun stale = inNamespace({"stale", catalogue});
    QVERIFY(stale.finished);
    QVERIFY2(stale.out.contains(QStringLiteral(" %1  %2: ").arg(state.leftJustified(10), picture)), qPrintable(stale.out + stale.err));
    // The message has to name the mount point with its real space, not in the escaped form of the
    // table.
    if (state == "unreachable")
        QVERIFY2(stale.out.contains("/etc/fstab mounts at " + path(disk) + ", which is not mounted"), qPrintable(stale.out));
    const ChildRun refresh = inNamespace({"refresh", catalogue, "--prune"});
    QVERIFY(refresh.finished);
    QVERIFY2(refresh.exitCode == (state == "unreachable" ? 3 : 0), qPrintable(refresh.out + refresh.err));
    QCOMPARE(ReadRecords(catalogue).size(), std::size_t(state == "missing" ? 0 : 1));
}

// Stores 150 pictures, turns them all, and kills the refresh after its first printed result. What
// is left must consist of whole batches, and a second refresh must finish exactly the remainder.
void tst_tool_stale::killedRefreshLeavesASoundCatalogue()
{
    constexpr int Pictures = 150;
    QStringList pictures;
    for (int i = 0; i < Pictures; ++i) {
        // Pads the number to three digits, p007, so that the order by name is also the order by
        // number.
        pictures.append(path(QStringLiteral("p/p%1.jpg").arg(i, 3, 10, QLatin1Char('0'))));
        QVERIFY(Solid(pictures.last(), Landscape, Qt::darkYellow));
    }
    const QString catalogue = addedCatalogue({path("p")});
    QVERIFY(!catalogue.isEmpty());
    for (const QString& picture : pictures)
        QVERIFY(Solid(picture, Portrait, Qt::darkYellow));

    // Each record is named once its batch is committed: kill the refresh once a batch is named,
    // while the next is being made or written.
    QProcess tool;
    tool.start(QStringLiteral(LUMIDEX_CATALOGUE_TOOL), {"refresh", catalogue});
    QByteArray printed;
    // Collects the output, since a word may arrive split over two reads. The loop ends at the
    // first refreshed record, or when the tool ends or stays silent for 30 seconds; the check
    // after the kill catches those last two.
    while (!printed.contains("refreshed ") && tool.waitForReadyRead(30'000))
        printed += tool.readAllStandardOutput();
    // On Unix this is SIGKILL, which a program cannot catch, so the tool gets no chance to tidy up
    // or finish its batch.
    tool.kill();
    tool.waitForFinished();
    QVERIFY(printed.contains("refreshed "));

    QCOMPARE(RunTool({"check", catalogue}).exitCode, 0);
    const std::vector<FixtureRecord> records = ReadRecords(catalogue);
    QCOMPARE(records.size(), std::size_t(Pictures));
    int turned = 0;
    for (const FixtureRecord& record : records) {
        // Each record is whole: old size with the old thumbnail, or new size with the new one.
        const QImage thumbnail = QImage::fromData(record.thumbnailImage);
        // Width and height come from the record and the shape from its thumbnail. If only one of
        // them had been written, one would be upright and the other flat.
        QCOMPARE(record.imageWidth > record.imageHeight, thumbnail.width() > thumbnail.height());
        turned += record.imageWidth < record.imageHeight ? 1 : 0;
    }
    // Batches are of 50 records, so 50, 100 or 150 may be turned, depending on how far the tool
    // got. A number such as 73 would mean that part of a batch was stored.
    QVERIFY2(turned >= 50 && (turned % 50 == 0 || turned == Pictures), qPrintable(QString::number(turned)));

    const ToolRun rest = RunTool({"refresh", catalogue});
    QCOMPARE(rest.exitCode, 0);
    // If 50 were turned before the kill, this run must refresh 100 and find 50 unchanged: nothing
    // is done twice and nothing is left out.
    QVERIFY2(rest.out.contains(QStringLiteral("Refreshed %1, pruned 0, unchanged %2").arg(Pictures - turned).arg(turned)),
             qPrintable(rest.out));
    QCOMPARE(RunTool({"stale", catalogue}).exitCode, 0);
}

void tst_tool_stale::refreshBesideAnAddKeepsBoth()
{
    // Two programs on one catalogue, started together: a refresh of 100 changed pictures and an
    // add of 100 new ones. Whichever waits for the other's lock, every record of both is stored.
    constexpr int Each = 100;
    QStringList old;
    for (int i = 0; i < Each; ++i) {
        old.append(path(QStringLiteral("old/p%1.jpg").arg(i, 3, 10, QLatin1Char('0'))));
        QVERIFY(Solid(old.last(), Landscape, Qt::darkMagenta));
        QVERIFY(Solid(path(QStringLiteral("new/n%1.jpg").arg(i, 3, 10, QLatin1Char('0'))), Landscape, Qt::darkBlue));
    }
    const QString catalogue = addedCatalogue({path("old")});
    QVERIFY(!catalogue.isEmpty());
    // Turned after they were stored, so each of the 100 old records is stale when the two programs
    // start.
    for (const QString& picture : old)
        QVERIFY(Solid(picture, Portrait, Qt::darkMagenta));

    QProcess add;
    QProcess refresh;
    // Both are started before either is waited for, so they really compete for the catalogue. Run
    // one after the other, they would prove nothing about locking.
    add.start(QStringLiteral(LUMIDEX_CATALOGUE_TOOL), {"add", catalogue, path("new")});
    refresh.start(QStringLiteral(LUMIDEX_CATALOGUE_TOOL), {"refresh", catalogue});
    QVERIFY(add.waitForFinished(60'000));
    QVERIFY(refresh.waitForFinished(60'000));
    QVERIFY2(add.exitCode() == 0, add.readAllStandardError().constData());
    // Read once and kept, because reading empties the buffer and the text is needed for the
    // failure message and for the pattern below.
    const QString refreshed = QString::fromUtf8(refresh.readAllStandardOutput());
    QVERIFY2(refresh.exitCode() == 0, qPrintable(refreshed + refresh.readAllStandardError()));
    // The new records add stored before refresh read the catalogue count as unchanged.
    QVERIFY2(refreshed.contains(QRegularExpression(QStringLiteral("Refreshed %1, pruned 0, unchanged [0-9]+, failed 0").arg(Each))),
             qPrintable(refreshed.right(300)));

    QVERIFY(IntegrityOk(catalogue));
    // 100 refreshed and 100 added. Fewer would mean that one program had overwritten what the
    // other stored.
    QCOMPARE(ReadRecords(catalogue).size(), std::size_t(2 * Each));
    // The number alone does not show that the old records were really renewed; with no stale
    // record left, both programs' work is there.
    QCOMPARE(RunTool({"stale", catalogue}).exitCode, 0);
}

QTEST_MAIN(tst_tool_stale)
#include "tst_tool_stale.moc"
