// `add` on real folders: the records it writes are the window's records, a second run rewrites
// instead of duplicating, unreadable files are skipped and named, folders are walked in name
// order, bad arguments change nothing, and a killed run keeps every batch it finished.
#include "CatalogueConditions.h"
#include "ToolRun.h"
#include "WindowHarness.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <utility>

using namespace lumidex;
using namespace lumidex::test;

namespace {

// Checks the `add` command end to end: a test writes real pictures and a catalogue into a
// temporary folder, runs the tool as a child process, then compares its exit code, its printed
// lines and the records read back. The helpers supply what a plain tool run cannot: the same store
// done through the window as a reference, files whose names Qt cannot express, and arguments that
// are not UTF-8. The exit codes checked are 0 when nothing was skipped, 3 when some files were
// skipped but others stored, 1 when the run failed or stored nothing, and 2 for a malformed
// command line. A failed QVERIFY or QCOMPARE inside a helper returns from that helper alone, so a
// test that must not go on after one asks QTest::currentTestFailed().
void CompareExceptId(const FixtureRecord& actual, const FixtureRecord& expected)
{
    QCOMPARE(actual.imageName, expected.imageName);
    QCOMPARE(actual.imageHeight, expected.imageHeight);
    QCOMPARE(actual.imageWidth, expected.imageWidth);
    QCOMPARE(actual.imageDate, expected.imageDate);
    QCOMPARE(actual.thumbnailDate, expected.thumbnailDate);
    QCOMPARE(actual.thumbnailSize, expected.thumbnailSize);
    // Two missing thumbnails would compare equal, so one side is required to have content before
    // the two are compared.
    QVERIFY(!actual.thumbnailImage.isEmpty());
    QCOMPARE(actual.thumbnailImage, expected.thumbnailImage);
}

// Opens `catalogue` in the real window, chooses `picture` with Select Image at `sizeClass` and
// presses Store, as a person does.
void StoreWithWindow(const QString& catalogue, const QString& picture, int sizeClass)
{
    WindowHarness ui;
    // The harness waits for the window too but drops the result; here a window that never appears
    // fails the test before any click is sent to it.
    QVERIFY(QTest::qWaitForWindowExposed(&ui.window()));
    ui.open(catalogue);
    // The size class has to be in the box before Store is pressed, so that the window stores at
    // the same size the tool was given.
    ui.control<QComboBox>("lstThumbnailStoreSize")->setCurrentText(QString::number(sizeClass));
    ui.choosePicture(picture);
    ui.click("cmdStore");
    // Any message box recorded since the window opened, whether from opening, choosing or storing,
    // fails the step with its cause still close by.
    QVERIFY(ui.messages().isEmpty());
    // An answer still queued means a file dialog that should have opened did not, so the window
    // never took the catalogue or the picture.
    QVERIFY(!ui.prompts.AnswersLeft());
}

// A file under a name given as raw bytes, which need not be valid UTF-8. Qt cannot name such a
// file, so removing its folder would leave both behind: it removes itself.
class RawNamedFile {
public:
    // Creates the file at once through POSIX calls, which take the name as bytes. The constructor
    // cannot report a failure, so the caller has to check Written().
    RawNamedFile(QByteArray name, const QByteArray& bytes) : m_name(std::move(name))
    {
        const int fd = ::open(m_name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // A short write counts as a failure, as a truncated picture would be skipped for its
        // content and not for its name.
        m_written = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
        // The order of the operands matters: close() runs for every open descriptor, even when the
        // write fell short, and m_written is looked at last so that the earlier failure is kept.
        m_written = fd >= 0 && ::close(fd) == 0 && m_written;
    }
    // A copy would unlink the same name when it goes, taking the file away while the other object
    // still stands for it.
    RawNamedFile(const RawNamedFile&) = delete;
    RawNamedFile& operator=(const RawNamedFile&) = delete;
    // Runs when the test function returns, which is before init() or the end of the program
    // removes the temporary folder, so that the folder is empty of names Qt cannot delete.
    ~RawNamedFile() { ::unlink(m_name.constData()); }
    bool Written() const { return m_written; }

private:
    QByteArray m_name;
    bool m_written = false;
};

// The tool run by the shell, so that an argument can carry bytes that are not UTF-8: each of
// `printfArguments` is expanded by printf (octal escapes such as \351) before the tool sees it.
ToolRun RunToolWithRawArguments(const QStringList& printfArguments)
{
    // With `sh -c script tool` the tool's path arrives as $0. The exec replaces the shell by the
    // tool, so the exit status read below is the tool's own.
    QString script = QStringLiteral("exec \"$0\"");
    // For {"add", "/t/c.mdb"} the script becomes: exec "$0" "$(printf 'add')" "$(printf
    // '/t/c.mdb')". An argument must therefore hold no single quote, and a percent sign or
    // backslash in it is read by printf. The double quotes keep an argument with spaces in one
    // piece.
    for (qsizetype i = 0; i < printfArguments.size(); ++i)
        script += QStringLiteral(" \"$(printf '%1')\"").arg(printfArguments[i]);
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral(LUMIDEX_CATALOGUE_TOOL)});
    ToolRun run;
    // A run that hangs or crashes keeps the exit code -1 of a fresh ToolRun, which matches none of
    // the codes the tests expect.
    if (!shell.waitForFinished(60'000) || shell.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = shell.exitCode();
    run.out = QString::fromUtf8(shell.readAllStandardOutput());
    run.err = QString::fromUtf8(shell.readAllStandardError());
    return run;
}

} // namespace

// Qt Test runs the private slots as tests. A `_data` slot is called once, before init() has made
// the folder for its first row, so the rows hold relative names or placeholders and the test
// function turns them into paths.
class tst_tool_add : public QObject {
    Q_OBJECT

private slots:
    void init();
    void storesTheRecordTheWindowStores_data();
    void storesTheRecordTheWindowStores();
    void secondRunRewritesEveryRecord();
    void samePictureTwiceInOneRunIsStoredOnce();
    void rewritesOnlyTheFirstOfTwoEqualKeys();
    void namesFindOnlyThemselves_data();
    void namesFindOnlyThemselves();
    void skipsAndNamesUnreadableFiles_data();
    void skipsAndNamesUnreadableFiles();
    void namesThatAreNotUtf8AreSkippedAndCounted();
    void nonUtf8NameGivenDirectlyIsSkipped();
    void everyFileSkippedIsAFailure();
    void namedPipeIsSkippedNotWaitedFor();
    void controlCharactersInNamesStayOnOneLine();
    void walksFoldersInNameOrder();
    void namesPicturesAsAFileDialogDoes_data();
    void namesPicturesAsAFileDialogDoes();
    void refusesBadArgumentsAndChangesNothing_data();
    void refusesBadArgumentsAndChangesNothing();
    void unwritableCatalogueStopsTheRunUnchanged();
    void killedRunKeepsFinishedBatches();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Writes a picture under the test's folder and returns its path, which the tests also use as
    // the expected name of its record. Missing folders are made first, so "pictures/a/y/x.png"
    // needs no preparation.
    QString picture(const QString& name, QSize size = {320, 240}, const char* format = "jpg", bool alpha = false)
    {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        return WritePicture(path(name), size, format, alpha);
    }

    // Held by pointer so that init() can replace it; the folder being replaced is removed with its
    // contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Called before every test function and every data row, so none of them sees the pictures or
// catalogues of another.
void tst_tool_add::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_tool_add::storesTheRecordTheWindowStores_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<int>("sizeClass");
    QTest::addColumn<bool>("alreadyStored");

    QTest::newRow("landscape JPEG") << "wide.jpg" << QSize(640, 480) << "jpg" << false << 100 << false;
    QTest::newRow("portrait PNG with alpha") << "tall.png" << QSize(300, 500) << "png" << true << 60 << false;
    QTest::newRow("quote in the name") << "O'Hara's.jpg" << QSize(800, 600) << "jpg" << false << 200 << false;
    // At 50 by 20 both sides are below the size class of 100, so tool and window must agree on
    // what to do when there is nothing to shrink.
    QTest::newRow("picture smaller than the size") << "tiny.gif" << QSize(50, 20) << "gif" << false << 100 << false;
    // Seeds both catalogues with an older record of the same picture; the test still expects one
    // record at the end, so a store that appended would be caught.
    QTest::newRow("rewrite of an older record") << "again.jpg" << QSize(400, 400) << "jpg" << false << 100 << true;
}

void tst_tool_add::storesTheRecordTheWindowStores()
{
    QFETCH(QString, fileName);
    QFETCH(QSize, size);
    QFETCH(QString, format);
    QFETCH(bool, alpha);
    QFETCH(int, sizeClass);
    QFETCH(bool, alreadyStored);

    const QString source = picture(QStringLiteral("pictures/") + fileName, size, qPrintable(format), alpha);
    std::vector<FixtureRecord> earlier;
    if (alreadyStored)
        earlier.push_back({source, 1, 2, QDateTime(QDate(2001, 1, 1), QTime()), QDateTime(QDate(2001, 1, 2), QTime()),
                           static_cast<qint16>(sizeClass), {}, 0});
    // Both catalogues start from the same records, so a difference afterwards can come only from
    // who did the storing.
    const QString byTool = MakeCatalogue(path("tool.mdb"), earlier);
    const QString byWindow = MakeCatalogue(path("window.mdb"), earlier);

    const ToolRun run = RunTool({"add", byTool, "--size", QString::number(sizeClass), source});
    QCOMPARE(run.exitCode, 0);
    StoreWithWindow(byWindow, source, sizeClass);
    // A check that failed inside StoreWithWindow has only left that helper; without this the test
    // would go on to read a catalogue that may hold no new record.
    if (QTest::currentTestFailed())
        return;

    const std::vector<FixtureRecord> toolRecords = ReadRecords(byTool);
    const std::vector<FixtureRecord> windowRecords = ReadRecords(byWindow);
    // The counts are checked first because front() on an empty vector is undefined.
    QCOMPARE(toolRecords.size(), std::size_t(1));
    QCOMPARE(windowRecords.size(), std::size_t(1));
    CompareExceptId(toolRecords.front(), windowRecords.front());
    // Tool and window could agree on a wrong size, so the stored size is also held against the
    // picture that was really written.
    QCOMPARE(toolRecords.front().imageWidth, qint16(size.width()));
    QCOMPARE(toolRecords.front().imageHeight, qint16(size.height()));
}

void tst_tool_add::secondRunRewritesEveryRecord()
{
    picture("pictures/a.jpg");
    picture("pictures/b.png", {200, 300}, "png");
    const QString changed = picture("pictures/c.jpg", {100, 100});
    const QString catalogue = MakeCatalogue(path("c.mdb"));

    QCOMPARE(RunTool({"add", catalogue, path("pictures")}).exitCode, 0);
    const std::vector<FixtureRecord> first = ReadRecords(catalogue);
    QCOMPARE(first.size(), std::size_t(3));

    // The file keeps its name but changes from 100x100 to 500x250, so the second run has to read
    // the picture again and not merely find its record.
    WritePicture(changed, {500, 250});
    const ToolRun again = RunTool({"add", catalogue, path("pictures")});
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.out.contains("Added 0, rewritten 3, skipped 0"), qPrintable(again.out));

    const std::vector<FixtureRecord> second = ReadRecords(catalogue);
    QCOMPARE(second.size(), first.size());
    for (std::size_t i = 0; i < second.size(); ++i) {
        // Equal IDs show that a record was updated in place; deleting and adding it again would
        // leave the same count and names but could not go unnoticed here.
        QCOMPARE(second[i].id, first[i].id);
        QCOMPARE(second[i].imageName, first[i].imageName);
    }
    // Index 2 is c.jpg, since the folder is stored in name order: a.jpg, b.png, c.jpg.
    QCOMPARE(second[2].imageWidth, qint16(500));
    QCOMPARE(second[2].imageHeight, qint16(250));
    QVERIFY(second[2].thumbnailImage != first[2].thumbnailImage);
}

void tst_tool_add::samePictureTwiceInOneRunIsStoredOnce()
{
    const QString one = picture("pictures/one.jpg");
    const QString catalogue = MakeCatalogue(path("c.mdb"));

    // The picture is reached three times: by name, through its folder and by name again. The first
    // visit adds it and the other two find the record just made, hence 1 added and 2 rewritten.
    const ToolRun run = RunTool({"add", catalogue, one, path("pictures"), one});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("Added 1, rewritten 2, skipped 0"), qPrintable(run.out));
    QCOMPARE(ImageNames(ReadRecords(catalogue)), QStringList{one});
}

void tst_tool_add::rewritesOnlyTheFirstOfTwoEqualKeys()
{
    const QString source = picture("pictures/twice.jpg", {640, 480});
    const QDateTime old(QDate(2003, 3, 3), QTime());
    // Record 0 belongs to another picture, while records 1 and 2 share one key. The differing
    // sizes 1 and 2 tell the twins apart afterwards.
    const QString catalogue = MakeCatalogue(path("c.mdb"), {{"/elsewhere/other.jpg", 7, 7, old, old, 100, {}, 0},
                                                            {source, 1, 1, old, old, 100, {}, 0},
                                                            {source, 2, 2, old, old, 100, {}, 0}});
    const std::vector<FixtureRecord> before = ReadRecords(catalogue);

    QCOMPARE(RunTool({"add", catalogue, source}).exitCode, 0);

    const std::vector<FixtureRecord> after = ReadRecords(catalogue);
    QCOMPARE(after.size(), std::size_t(3));
    QCOMPARE(after[0].thumbnailImage, before[0].thumbnailImage);
    // The first twin takes the real width of 640; the second must keep its 2 and its thumbnail, so
    // a rewrite that touched each matching record would fail below.
    QCOMPARE(after[1].imageWidth, qint16(640));
    QVERIFY(after[1].thumbnailDate != old);
    QCOMPARE(after[2].imageWidth, qint16(2));
    QCOMPARE(after[2].thumbnailImage, before[2].thumbnailImage);
}

void tst_tool_add::namesFindOnlyThemselves_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("decoy");   // another picture's record a name must not reach
    QTest::addColumn<bool>("stored");     // the picture has a record already, to be rewritten

    // The decoy is the name that results if a marker inside the file name is filled in with the
    // size class: with size 100, "x%2.jpg" would turn into "x100.jpg" and reach the wrong record.
    QTest::newRow("%2 beside a picture at the size class") << "x%2.jpg" << "x100.jpg" << false;
    QTest::newRow("%1") << "y%1.jpg" << "y100.jpg" << false;
    QTest::newRow("%L1") << "z%L1.jpg" << "z100.jpg" << false;
    // Both markers filled with 100 give "w100100.jpg". The picture also has a record already, so
    // the search must find that one and not the decoy.
    QTest::newRow("%1 and %2, stored before") << "w%1%2.jpg" << "w100100.jpg" << true;
    QTest::newRow("a quote and %2") << "o'%2.jpg" << "o'100.jpg" << true;
    // From here on the decoy is the name with its special characters left out, as a search that
    // dropped or misread them would see it.
    QTest::newRow("both quotes, stored before") << "it's \"q\".jpg" << "its q.jpg" << true;
    QTest::newRow("brackets and parentheses") << "[a] (b).jpg" << "a b.jpg" << true;
    QTest::newRow("a percent sign alone") << "100%.jpg" << "100.jpg" << true;
}

// The key search finds a picture's own record and nothing else, whatever its name holds, in the
// tool and in the window alike.
void tst_tool_add::namesFindOnlyThemselves()
{
    QFETCH(QString, fileName);
    QFETCH(QString, decoy);
    QFETCH(bool, stored);

    const QString source = picture(QStringLiteral("pictures/") + fileName);
    const QDateTime old(QDate(2003, 3, 3), QTime());
    // The decoy exists only as a record, with no file behind it. Its size of 7 shows whether a
    // store has written over it.
    std::vector<FixtureRecord> earlier{{path(QStringLiteral("pictures/") + decoy), 7, 7, old, old, 100, {}, 0}};
    if (stored)
        earlier.push_back({source, 1, 1, old, old, 100, {}, 0});
    const QString byTool = MakeCatalogue(path("tool.mdb"), earlier);
    const QString byWindow = MakeCatalogue(path("window.mdb"), earlier);
    // Reading one catalogue is enough, as both were made from the same records; the loop below
    // compares both with it.
    const std::vector<FixtureRecord> before = ReadRecords(byTool);

    const ToolRun run = RunTool({"add", byTool, "--size", "100", source});
    QVERIFY2(run.exitCode == 0, qPrintable(run.All()));
    StoreWithWindow(byWindow, source, 100);
    if (QTest::currentTestFailed())
        return;

    for (const QString& catalogue : {byTool, byWindow}) {
        const std::vector<FixtureRecord> after = ReadRecords(catalogue);
        // Two records are right in either case: the decoy plus the picture's own, which is added
        // when `stored` is false and rewritten when it is true.
        QCOMPARE(after.size(), std::size_t(2));
        QCOMPARE(after[0].imageName, before[0].imageName);
        QCOMPARE(after[0].imageWidth, qint16(7));
        QCOMPARE(after[0].thumbnailImage, before[0].thumbnailImage);
        QCOMPARE(after[1].imageName, source);
        // 320 is the default width picture() gives, in place of the 1 an earlier record was seeded
        // with.
        QCOMPARE(after[1].imageWidth, qint16(320));
        // before[1] exists only when the picture had a record to start with, so the condition also
        // guards the index.
        if (stored)
            QCOMPARE(after[1].id, before[1].id);
    }
}

void tst_tool_add::skipsAndNamesUnreadableFiles_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("text under a picture's name") << "notes.jpg" << QByteArray("just some words\n");
    QTest::newRow("empty file") << "empty.png" << QByteArray();
    // The length is given because the bytes include zeros: without it QByteArray would stop at the
    // first one and keep 4 bytes instead of 11.
    QTest::newRow("JPEG header only") << "cut.jpg" << QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11);
    // A file without a picture's suffix still counts as skipped, so the folder walk is not
    // expected to pass over it silently.
    QTest::newRow("not a picture at all") << "readme.txt" << QByteArray("Lumidex\n");
}

void tst_tool_add::skipsAndNamesUnreadableFiles()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);

    // Comes before WriteBytes because picture() is what creates the folder. A good picture beside
    // the bad file shows that the run goes on and is what makes the exit code 3 and not 1.
    const QString good = picture("pictures/good.jpg");
    const QString bad = path("pictures/") + fileName;
    QVERIFY(WriteBytes(bad, bytes));
    const QString catalogue = MakeCatalogue(path("c.mdb"));

    const ToolRun run = RunTool({"add", catalogue, path("pictures")});
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.out.contains("Added 1, rewritten 0, skipped 1"), qPrintable(run.out));
    QVERIFY2(run.out.contains("skipped " + bad + ": "), qPrintable(run.out));
    QCOMPARE(ImageNames(ReadRecords(catalogue)), QStringList{good});
}

// Such a name cannot be a record's name; each one is still a file the user asked for.
void tst_tool_add::namesThatAreNotUtf8AreSkippedAndCounted()
{
    const QString first = picture("pictures/a.jpg");
    const QString last = picture("pictures/z.jpg");
    // The folder's name is taken as bytes so that the invalid ones can be appended without passing
    // through a QString, which could not hold them.
    const QByteArray folder = QFile::encodeName(path("pictures"));
    // The content is a copy of a readable picture, so the name is the one possible reason for
    // skipping the file.
    const RawNamedFile accented(folder + "/caf\xE9.jpg", FileBytes(first));
    const RawNamedFile binary(folder + "/\xFF\xFE.jpg", FileBytes(first));
    QVERIFY(accented.Written() && binary.Written());
    const QString catalogue = MakeCatalogue(path("c.mdb"));

    const ToolRun run = RunTool({"add", catalogue, path("pictures")});
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.out.contains("Added 2, rewritten 0, skipped 2"), qPrintable(run.out));
    for (const char* shown : {"/caf\\xe9.jpg: its name is not valid UTF-8", "/\\xff\\xfe.jpg: its name is not valid UTF-8"})
        QVERIFY2(run.out.count(QLatin1String(shown)) == 2, qPrintable(run.out));  // its own line and the summary's
    QCOMPARE(ImageNames(ReadRecords(catalogue)), (QStringList{first, last}));
}

void tst_tool_add::nonUtf8NameGivenDirectlyIsSkipped()
{
    const QString good = picture("pictures/good.jpg");
    const QByteArray raw = QFile::encodeName(path("pictures")) + "/caf\xE9.jpg";
    const RawNamedFile accented(raw, FileBytes(good));
    QVERIFY(accented.Written());
    const QString catalogue = MakeCatalogue(path("c.mdb"));

    // The C++ literal "\\351" reaches printf as \351, which is octal for 3*64 + 5*8 + 1 = 233, or
    // 0xE9: the byte in the name of the file made above.
    const ToolRun run = RunToolWithRawArguments({"add", catalogue, good, path("pictures") + "/caf\\351.jpg"});
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.out.contains("Added 1, rewritten 0, skipped 1"), qPrintable(run.All()));
    QVERIFY2(run.out.contains("not valid UTF-8"), qPrintable(run.out));
    QCOMPARE(ImageNames(ReadRecords(catalogue)), QStringList{good});
}

void tst_tool_add::everyFileSkippedIsAFailure()
{
    QVERIFY(QDir().mkpath(path("pictures")));
    QVERIFY(WriteBytes(path("pictures/a.jpg"), "not a picture"));
    QVERIFY(WriteBytes(path("pictures/b.png"), QByteArray()));
    // Two existing records give the comparison at the end something to lose.
    const QString catalogue = MakeCatalogue(path("c.mdb"), NumberedRecords(2));
    const QByteArray before = FileBytes(catalogue);

    const ToolRun run = RunTool({"add", catalogue, path("pictures")});
    // With nothing stored the code is 1, where one good picture among the skipped files would have
    // made it 3.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.contains("Added 0, rewritten 0, skipped 2"), qPrintable(run.out));
    // Comparing the bytes also catches a write that would leave the records looking the same.
    QCOMPARE(FileBytes(catalogue), before);
}

// Opening a pipe to read waits for a writer that never comes: a pipe is no picture, whether
// named or met in a folder.
void tst_tool_add::namedPipeIsSkippedNotWaitedFor()
{
    const QString good = picture("pictures/good.jpg");
    const QString pipe = path("pictures/pipe.jpg");
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0644) == 0);
    const QString catalogue = MakeCatalogue(path("c.mdb"));

    // The pipe is reached by name and again through its folder, yet the summary must count one
    // skipped file. A tool that opened it would block until RunTool gives up after 60 seconds and
    // returns -1.
    const ToolRun run = RunTool({"add", catalogue, pipe, path("pictures")});
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.out.contains("Added 1, rewritten 0, skipped 1"), qPrintable(run.All()));
    QVERIFY2(run.out.contains("skipped " + pipe + ": "), qPrintable(run.out));
    QCOMPARE(ImageNames(ReadRecords(catalogue)), QStringList{good});
}

// A name may hold any byte but '/' and NUL: each picture's line stays one line, and the record
// keeps the name exactly.
void tst_tool_add::controlCharactersInNamesStayOnOneLine()
{
    const QString tricky = picture(QStringLiteral("pictures/two\nlines\tand\x1b[2Jmore.jpg"));
    const QString catalogue = MakeCatalogue(path("c.mdb"));

    const ToolRun run = RunTool({"add", catalogue, path("pictures")});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line for the picture and one for the summary; a newline printed as it stands in the name
    // would make a third.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].endsWith(QStringLiteral("two\\nlines\\tand\\x1b[2Jmore.jpg")), qPrintable(run.out));
    // The escapes belong to the printed line alone: the record must hold the real newline, tab and
    // escape character.
    QCOMPARE(ImageNames(ReadRecords(catalogue)), QStringList{tricky});
}

void tst_tool_add::walksFoldersInNameOrder()
{
    const QString solo = picture("other/solo.jpg");
    // The expected order, with a folder taken at the place of its own name among the files: "a"
    // comes between B.jpg and b.jpg, and inside it the folder y comes before z.jpg.
    const QStringList inFolder{
        picture("pictures/B.jpg"),        // capitals sort before small letters
        picture("pictures/a/y/x.png", {90, 60}, "png"),
        picture("pictures/a/z.jpg"),
        picture("pictures/b.jpg"),
        picture("pictures/c.gif", {40, 40}, "gif"),
    };
    // Left out of the expected list, so the walk must pass over hidden files without storing them.
    picture("pictures/.hidden.jpg");
    const QString catalogue = MakeCatalogue(path("c.mdb"));

    QCOMPARE(RunTool({"add", catalogue, solo, path("pictures")}).exitCode, 0);
    // `solo` comes first because it was given first: names are sorted within a folder, not across
    // the arguments.
    QCOMPARE(ImageNames(ReadRecords(catalogue)), QStringList{solo} + inFolder);
}

void tst_tool_add::namesPicturesAsAFileDialogDoes_data()
{
    QTest::addColumn<QStringList>("given");  // relative to the test's folder
    QTest::addColumn<QString>("stored");
    QTest::newRow("relative file") << QStringList{"pictures/real.jpg"} << "pictures/real.jpg";
    QTest::newRow("folder with a trailing slash") << QStringList{"pictures/"} << "pictures/real.jpg";
    // Two spellings of one picture must end as one name; if either kept its dots or doubled
    // slashes, the test would find two records.
    QTest::newRow("dots and doubled slashes") << QStringList{".//pictures/./real.jpg", "pictures//"} << "pictures/real.jpg";
    QTest::newRow("symbolic link kept, not resolved") << QStringList{"./linked/real.jpg", "linked"} << "linked/real.jpg";
}

void tst_tool_add::namesPicturesAsAFileDialogDoes()
{
    QFETCH(QStringList, given);
    QFETCH(QString, stored);
    picture("pictures/real.jpg");
    QVERIFY(QFile::link(path("pictures"), path("linked")));
    const QString catalogue = MakeCatalogue(path("c.mdb"));

    // Run from the test's folder, so the relative catalogue and picture names resolve there, while
    // the record is expected to hold the absolute path.
    QCOMPARE(RunTool(QStringList{"add", "c.mdb"} + given, m_dir->path()).exitCode, 0);
    QCOMPARE(ImageNames(ReadRecords(catalogue)), QStringList{path(stored)});
}

void tst_tool_add::refusesBadArgumentsAndChangesNothing_data()
{
    QTest::addColumn<QStringList>("arguments");  // CAT: a catalogue, PIC: a picture, TEXT: a text file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("named");

    QTest::newRow("size not a number") << QStringList{"add", "CAT", "--size", "big", "PIC"} << 2 << "big";
    // Thumbnail sizes are stored as qint16, whose largest value is 32767, so 40000 has to be
    // refused and not wrapped to a negative number.
    QTest::newRow("size beyond 16 bits") << QStringList{"add", "CAT", "--size", "40000", "PIC"} << 2 << "40000";
    QTest::newRow("size zero") << QStringList{"add", "CAT", "--size", "0", "PIC"} << 2 << "--size 0";
    QTest::newRow("size given twice") << QStringList{"add", "CAT", "--size", "60", "--size", "80", "PIC"} << 2 << "--size is given 2 times";
    QTest::newRow("no pictures") << QStringList{"add", "CAT"} << 2 << "missing arguments";
    QTest::newRow("unknown option") << QStringList{"add", "CAT", "--sise", "60", "PIC"} << 2 << "sise";
    // The command line is well formed, hence code 1 and not 2. PIC is a good picture, so the
    // unchanged catalogue shows that the missing one is noticed before anything is stored.
    QTest::newRow("missing picture") << QStringList{"add", "CAT", "PIC", "nowhere/lost.jpg"} << 1 << "lost.jpg";
    QTest::newRow("missing catalogue") << QStringList{"add", "absent.mdb", "PIC"} << 1 << "absent.mdb";
    // add never makes a catalogue, and says which command does.
    QTest::newRow("missing catalogue: run new") << QStringList{"add", "absent.mdb", "PIC"} << 1
                                                << "Make it first with lumidex-catalogue new";
    QTest::newRow("not a catalogue") << QStringList{"add", "TEXT", "PIC"} << 1 << "notes.txt";
}

void tst_tool_add::refusesBadArgumentsAndChangesNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, named);

    const QString catalogue = MakeCatalogue(path("c.mdb"), NumberedRecords(2));
    const QString text = path("notes.txt");
    QVERIFY(WriteBytes(text, "a list of pictures\n"));
    const QByteArray catalogueBefore = FileBytes(catalogue);
    // The anchors match whole arguments only, so a path already put in by one replacement is not
    // altered by the next because it happens to contain a placeholder.
    arguments.replaceInStrings(QRegularExpression("^CAT$"), catalogue);
    arguments.replaceInStrings(QRegularExpression("^PIC$"), picture("pictures/p.jpg"));
    arguments.replaceInStrings(QRegularExpression("^TEXT$"), text);

    // Relative names such as absent.mdb resolve in the test's folder, which is where the last
    // check looks for a catalogue made by mistake.
    const ToolRun run = RunTool(arguments, m_dir->path());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(named), qPrintable(run.err));
    QCOMPARE(FileBytes(catalogue), catalogueBefore);
    QCOMPARE(FileBytes(text), QByteArray("a list of pictures\n"));
    QVERIFY(!QFileInfo::exists(path("absent.mdb")));
}

void tst_tool_add::unwritableCatalogueStopsTheRunUnchanged()
{
    // Tests run as root, who may write any file: the tool runs as the unprivileged user
    // "nobody" instead, for whom the catalogue is read-only.
    picture("pictures/a.jpg");
    picture("pictures/b.jpg");
    const QString catalogue = MakeCatalogue(path("c.mdb"), NumberedRecords(3));
    // A temporary folder starts out open to its owner alone. Other users get reading and entering,
    // so "nobody" can reach the pictures and the catalogue, but no writing, so it cannot create
    // files beside the catalogue either.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                     QFile::ReadOther | QFile::ExeOther));
    const QByteArray before = FileBytes(catalogue);

    const ChildRun tool = RunAsNobody(QStringLiteral(LUMIDEX_CATALOGUE_TOOL), {"add", catalogue, path("pictures")});
    QVERIFY(tool.finished);
    QCOMPARE(tool.exitCode, 1);
    QVERIFY2(tool.err.contains(catalogue), qPrintable(tool.err));
    QCOMPARE(FileBytes(catalogue), before);
}

void tst_tool_add::killedRunKeepsFinishedBatches()
{
    // The checks below count in batches of 50, so 130 pictures make two full batches and a last
    // one of 30, which leaves work to interrupt after the first.
    constexpr int Pictures = 130;
    // The numbers are padded to three digits, p000 to p129, so that name order is also number
    // order.
    for (int i = 0; i < Pictures; ++i)
        picture(QStringLiteral("pictures/p%1.jpg").arg(i, 3, 10, QLatin1Char('0')), {640, 480});
    const QString catalogue = MakeCatalogue(path("c.mdb"));

    // The tool names each picture only once its batch is committed: kill it once the first
    // batch is named, while the next one is being made.
    QProcess tool;
    tool.start(QStringLiteral(LUMIDEX_CATALOGUE_TOOL), {"add", catalogue, path("pictures")});
    QByteArray printed;
    // The output is gathered before counting, as a read may end in the middle of a line. The loop
    // also ends when nothing arrives for 30 seconds or the tool exits.
    while (printed.count("added ") < 50 && tool.waitForReadyRead(30'000))
        printed += tool.readAllStandardOutput();
    // On Unix this sends SIGKILL, which the tool cannot catch, so it gets no chance to finish or
    // tidy up its current batch.
    tool.kill();
    // The process must be gone before the catalogue is opened again, or the next commands could
    // meet one still in use.
    tool.waitForFinished();
    // Tells a loop that saw a full batch from one that ended by timeout or an early exit.
    QVERIFY(printed.count("added ") >= 50);

    const ToolRun check = RunTool({"check", catalogue});
    QVERIFY2(check.exitCode == 0, qPrintable(check.All()));
    const qsizetype kept = qsizetype(ReadRecords(catalogue).size());
    // 50 or 100 records are whole batches, and 130 means the tool finished before the kill landed.
    // A count such as 73 would mean part of a batch was kept.
    QVERIFY2(kept >= 50 && (kept % 50 == 0 || kept == Pictures), qPrintable(QString::number(kept)));

    const ToolRun rest = RunTool({"add", catalogue, path("pictures")});
    QCOMPARE(rest.exitCode, 0);
    // With 50 records kept, for example, the second run adds the missing 80 and rewrites those 50,
    // so the interrupted work is completed without duplicates.
    QVERIFY2(rest.out.contains(QStringLiteral("Added %1, rewritten %2").arg(Pictures - kept).arg(kept)), qPrintable(rest.out));
    QCOMPARE(qsizetype(ReadRecords(catalogue).size()), qsizetype(Pictures));
}

// Supplies main() with a QApplication, which the tests that open the real window need.
QTEST_MAIN(tst_tool_add)
#include "tst_tool_add.moc"
