// new, list, check and export on real catalogue files, and --help on every command: new never
// overwrites, list filters without letting a name change the query, check tells a sound
// catalogue from a damaged or foreign file, export names every file uniquely inside its folder.
#include "CatalogueConditions.h"
#include "PictureFactory.h"
#include "TestServer.h"
#include "ToolRun.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <QTest>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

using namespace lumidex::test;

namespace {

// Overwrites `length` bytes from `offset` with a pattern that is neither zeros nor valid cells.
void Scribble(const QString& path, qint64 offset, qint64 length)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // A write past the end would lengthen the file instead of damaging pages it already has. A
    // failed check here leaves this helper alone, so the calling test has to ask
    // QTest::currentTestFailed().
    QVERIFY(file.size() >= offset + length);
    QVERIFY(file.seek(offset));
    QByteArray junk(length, '\0');
    // The cast keeps the low byte: i = 0 gives 0xA5, i = 1 gives 0xA5 ^ 0x1F = 0xBA, i = 2 gives
    // 0xA5 ^ 0x3E = 0x9B. Neighbouring bytes differ, and a rerun writes the same damage.
    for (qint64 i = 0; i < length; ++i)
        junk[i] = char(0xA5 ^ (i * 31));
    QCOMPARE(file.write(junk), length);
}

// Leaves `path` as a writer killed in the middle of a transaction leaves it: pages changed in
// the file and the journal that undoes them beside it. The writer is a child process that
// ends without committing or closing.
void InterruptWrite(const QString& path)
{
    // The child opens its connection after the fork, since an SQLite connection must not be
    // carried across one. Its calls go unchecked; the parent notices a failure by the missing
    // journal.
    const pid_t child = fork();
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        // With room for two pages in the cache, SQLite has to write changed pages to the file
        // before any commit, saving their old contents in the journal first. With a larger cache
        // the deletions could stay in memory and leave the file untouched.
        sqlite3_exec(db, "PRAGMA cache_size = 2; BEGIN; DELETE FROM tblThumbnails; DELETE FROM tblImages;", nullptr,
                     nullptr, nullptr);
        // _exit skips exit handlers and destructors, and without sqlite3_close there is no
        // rollback, which would undo the changes and remove the journal.
        _exit(0);
    }
    // Once the child is reaped its file locks are gone too, so they cannot disturb what the test
    // does next.
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    // QFileInfo gives size 0 for a file that does not exist, so this covers both a missing and an
    // empty journal; SQLite could undo nothing from either.
    QVERIFY(QFileInfo(path + "-journal").size() > 0);
}

// Makes `file` the kind of file the check case names; "missing" makes nothing.
void PrepareCheckedFile(const QString& kind, const QString& file)
{
    constexpr qint64 PageSize = 4096;
    if (kind == "missing")
        return;
    if (kind == "empty catalogue") {
        MakeCatalogue(file);
    } else if (kind == "text") {
        QVERIFY(WriteBytes(file, "SQLite format 2? no, a shopping list\n"));
    } else if (kind == "foreign") {
        ExecSql(file, "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('hello');");
    } else {
        // Enough records that the table and its indexes span several pages each.
        MakeCatalogue(file, NumberedRecords(300));
        // Here the kind is itself the name of the table or index whose leaf page is overwritten. A
        // kind that no branch matches, such as "sound", leaves the 300 records as they were made.
        if (kind.startsWith("tblImages")) {
            ScribbleLeafPage(file, kind.toUtf8());
        } else if (kind == "header scribbled") {
            // SQLite numbers pages from 1, so offset 4096 * 2 = 8192 is the start of page 3, where
            // a b-tree page keeps its header and the first of its cell pointers.
            Scribble(file, PageSize * 2, 64);
        } else if (kind == "version") {
            ExecSql(file, "PRAGMA user_version = 2");
        } else if (kind == "no thumbnails") {
            ExecSql(file, "DROP TABLE tblThumbnails");
        } else if (kind == "interrupted") {
            InterruptWrite(file);
        }
    }
}

// Four records that the list tests expect under IDs 1 to 4, in this order. Height comes before
// width, so 480, 640 is a picture 640 wide. The first two share a name and differ in size, the
// third has double quotes in its name, and the last has no image date; reordering them changes the
// expected rows.
std::vector<FixtureRecord> ListedRecords()
{
    const QDateTime day(QDate(2024, 1, 2), QTime());
    const QDateTime stored(QDate(2024, 6, 1), QTime());
    return {
        {"/pictures/a.jpg", 480, 640, day, stored, 100, {}, 0},
        {"/pictures/a.jpg", 480, 640, day, stored, 60, {}, 0},
        {"/pictures/say \"cheese\".jpg", 300, 200, day, stored, 100, {}, 0},
        {"/pictures/b.jpg", 10, 20, {}, stored, 60, {}, 0},
    };
}

} // namespace

class tst_tool_commands : public QObject {
    Q_OBJECT

private slots:
    void init();
    void helpOnEveryCommand_data();
    void helpOnEveryCommand();
    void wrongCommandLinesAreRefused_data();
    void wrongCommandLinesAreRefused();
    void newMakesAnEmptySoundCatalogue();
    void newRefusesWhatExists_data();
    void newRefusesWhatExists();
    void listFilters_data();
    void listFilters();
    void listLinesShowEveryField();
    void listKeepsEachRecordOnOneLine_data();
    void listKeepsEachRecordOnOneLine();
    void checkGivesAVerdict_data();
    void checkGivesAVerdict();
    void exportWritesUniqueSafeFiles();
    void exportRefusesAFileAsFolder();
    void exportNamesRecordsWithoutThumbnail();
    void fileUrlsNameTheFile_data();
    void fileUrlsNameTheFile();

private:
    // Absolute path inside the current row's folder; it needs the m_dir that init() makes.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // The test's catalogue: a file in its folder, or in the server run a schema of its own.
    QString place(const QString& name) const { return CatalogueLocation(m_dir->path(), name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_tool_commands::init()
{
    // Qt Test calls init() before each data row as well. Assigning the new folder deletes the
    // previous one with its contents, so a row does not see what another left.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_tool_commands::helpOnEveryCommand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("usage");
    QTest::newRow("program") << QStringList{"--help"} << "Usage: lumidex-catalogue COMMAND";
    // Two rows per command: help asked for alone, and -h after a file name. In the second form
    // export still lacks its folder, so help has to win over a missing argument too.
    for (const char* command : {"new", "add", "list", "check", "export"}) {
        QTest::newRow(command) << QStringList{command, "--help"} << QStringLiteral("Usage: lumidex-catalogue %1 FILE").arg(command);
        QTest::newRow(qPrintable(QStringLiteral("%1 -h among other arguments").arg(command)))
            << QStringList{command, "some.mdb", "-h"} << QStringLiteral("Usage: lumidex-catalogue %1 FILE").arg(command);
    }
}

void tst_tool_commands::helpOnEveryCommand()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, usage);
    const ToolRun run = RunTool(arguments, m_dir->path());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith(usage), qPrintable(run.out));
    // Asking for help must not carry out the command: with "new some.mdb -h" no some.mdb may
    // appear.
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

void tst_tool_commands::wrongCommandLinesAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Text that has to appear on the error stream, so that the user learns what was wrong with the
    // command line.
    QTest::addColumn<QString>("named");
    QTest::newRow("no command") << QStringList{} << "Usage:";
    QTest::newRow("unknown command") << QStringList{"remove", "c.mdb"} << "remove";
    QTest::newRow("new without a file") << QStringList{"new"} << "missing arguments";
    QTest::newRow("new with two files") << QStringList{"new", "a.mdb", "b.mdb"} << "too many arguments";
    QTest::newRow("new with an empty name") << QStringList{"new", ""} << "file name is empty";
    QTest::newRow("list with a bad size") << QStringList{"list", "c.mdb", "--size", "1e9"} << "1e9";
    QTest::newRow("export without a folder") << QStringList{"export", "c.mdb"} << "missing arguments";
    QTest::newRow("check with an unknown option") << QStringList{"check", "--deep", "c.mdb"} << "deep";
}

void tst_tool_commands::wrongCommandLinesAreRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    const ToolRun run = RunTool(arguments, m_dir->path());
    // Exit code 2 marks a command line the tool does not accept; a well-formed command that cannot
    // do its work gives 1 in the tests below.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(named), qPrintable(run.err));
    // Our own words only, never a warning of Qt's classes ("QFileInfo::...: ...").
    QVERIFY2(!run.err.contains(QRegularExpression(QStringLiteral("\\bQ[A-Z]\\w*::"))), qPrintable(run.err));
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

void tst_tool_commands::newMakesAnEmptySoundCatalogue()
{
    const ToolRun made = RunTool({"new", "fresh.mdb"}, m_dir->path());
    QCOMPARE(made.exitCode, 0);
    // The name was given relative to the working folder, yet the message has to show the full
    // path.
    QVERIFY2(made.out.contains(path("fresh.mdb")), qPrintable(made.out));
    QVERIFY(ReadRecords(path("fresh.mdb")).empty());
    const ToolRun checked = RunTool({"check", path("fresh.mdb")});
    QVERIFY2(checked.exitCode == 0, qPrintable(checked.All()));
}

void tst_tool_commands::newRefusesWhatExists_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a catalogue") << "catalogue";
    QTest::newRow("a text file") << "text";
    QTest::newRow("an empty file") << "empty";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a dangling link") << "link";
    QTest::newRow("a missing folder on the way") << "missing folder";
}

void tst_tool_commands::newRefusesWhatExists()
{
    QFETCH(QString, kind);
    QString target = path("target.mdb");
    if (kind == "catalogue")
        MakeCatalogue(target, NumberedRecords(3));
    else if (kind == "text")
        QVERIFY(WriteBytes(target, "my notes\n"));
    else if (kind == "empty")
        QVERIFY(WriteBytes(target, {}));
    else if (kind == "folder")
        QVERIFY(QDir().mkpath(target));
    else if (kind == "link")
        QVERIFY(QFile::link(path("nowhere.mdb"), target));
    else
        target = path("no/such/folder/target.mdb");
    // Taken for all kinds alike. For the folder, the dangling link and the missing folder, the
    // comparison after the run just asks for the same answer as before it.
    const QByteArray before = FileBytes(target);

    const ToolRun run = RunTool({"new", target});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QDir::toNativeSeparators(target)), qPrintable(run.err));
    QCOMPARE(FileBytes(target), before);
    // A plain existence test reports a dangling link as absent, and opening it for writing would
    // create the file it points to. The next line asks likewise that new does not build missing
    // folders on the way.
    QVERIFY(!QFileInfo::exists(path("nowhere.mdb")));
    QVERIFY(!QFileInfo::exists(path("no")));
}

void tst_tool_commands::listFilters_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<qint64>>("ids");
    QTest::newRow("everything") << QStringList{} << QList<qint64>{1, 2, 3, 4};
    QTest::newRow("one size") << QStringList{"--size", "60"} << QList<qint64>{2, 4};
    // Has to select the same records as a plain 60: the blanks are ignored and the half does not
    // turn it into 61.
    QTest::newRow("size typed with spaces and a half") << QStringList{"--size", " 60.5 "} << QList<qint64>{2, 4};
    QTest::newRow("one name") << QStringList{"--name", "/pictures/a.jpg"} << QList<qint64>{1, 2};
    QTest::newRow("name and size") << QStringList{"--name", "/pictures/a.jpg", "--size", "100"} << QList<qint64>{1};
    QTest::newRow("name with double quotes") << QStringList{"--name", "/pictures/say \"cheese\".jpg"} << QList<qint64>{3};
    // Pasted as it is between double quotes, this would read "x" OR ""="", a condition that holds
    // for any record. Taken as a name it matches none, hence the empty list.
    QTest::newRow("name that tries to widen the query")
        << QStringList{"--name", "x\" OR \"\"=\""} << QList<qint64>{};
    // Finding nothing is an answer, not an error: listFilters still expects exit code 0, valid
    // JSON and no lines.
    QTest::newRow("size nobody stored") << QStringList{"--size", "7"} << QList<qint64>{};
}

void tst_tool_commands::listFilters()
{
    QFETCH(QStringList, options);
    QFETCH(QList<qint64>, ids);
    const QString catalogue = MakeCatalogue(place("c.mdb"), ListedRecords());

    const ToolRun json = RunTool(QStringList{"list", catalogue, "--json"} + options);
    QCOMPARE(json.exitCode, 0);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.out.toUtf8(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString() + "\n" + json.out));
    QList<qint64> listed;
    for (const QJsonValue& record : document.array())
        listed.append(record[QLatin1String("ID")].toInteger());
    // Compares order as well as content, so the records have to come by ascending ID.
    QCOMPARE(listed, ids);

    const ToolRun lines = RunTool(QStringList{"list", catalogue} + options);
    QCOMPARE(lines.exitCode, 0);
    // One line feed per record, with no heading or total, so an empty result prints no line.
    QCOMPARE(lines.out.count(QLatin1Char('\n')), ids.size());
}

void tst_tool_commands::listKeepsEachRecordOnOneLine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("newline") << "/p/two\nlines.jpg" << "/p/two\\nlines.jpg";
    QTest::newRow("carriage return") << "/p/back\rover.jpg" << "/p/back\\rover.jpg";
    QTest::newRow("tab") << "/p/a\tb.jpg" << "/p/a\\tb.jpg";
    // The NUL is joined on as a QChar, because a QString made from a plain char literal ends at
    // the first NUL.
    QTest::newRow("NUL") << QStringLiteral("/p/nul") + QChar(0) + QStringLiteral("end.jpg") << "/p/nul\\x00end.jpg";
    QTest::newRow("terminal escape") << "/p/\x1b[2Jclear.jpg" << "/p/\\x1b[2Jclear.jpg";
    QTest::newRow("DEL and a C1 control") << "/p/a\x7F\u0085b.jpg" << "/p/a\\x7f\\x85b.jpg";
    // A terminal that obeys the override draws the rest backwards, so this name would appear as
    // photoexe.jpg and hide its real ending, .exe.
    QTest::newRow("right-to-left override") << QStringLiteral("/p/photo\u202Egpj.exe") << "/p/photo\\u202egpj.exe";
    QTest::newRow("every other direction control")
        << QStringLiteral("/p/\u202Aa\u202Bb\u202Cc\u202Dd\u2066e\u2067f\u2068g\u2069h\u200Ei\u200Fj\u061Ck.jpg")
        << "/p/\\u202aa\\u202bb\\u202cc\\u202dd\\u2066e\\u2067f\\u2068g\\u2069h\\u200ei\\u200fj\\u061ck.jpg";
    QTest::newRow("right-to-left letters untouched") << QStringLiteral("/p/\u05E9\u05DC\u05D5\u05DD.jpg")
                                                     << QStringLiteral("/p/\u05E9\u05DC\u05D5\u05DD.jpg");
    // A backslash already in the name is not doubled, so here a stored backslash followed by n
    // looks like an escaped line feed. The JSON form keeps the two apart.
    QTest::newRow("Windows separators kept") << "C:\\pics\\a.jpg" << "C:\\pics\\a.jpg";
    // The %2 would be taken for a placeholder if the name were put into a format string ahead of
    // another arg() call.
    QTest::newRow("plain letters untouched") << "/p/café 1%2.jpg" << "/p/café 1%2.jpg";
}

void tst_tool_commands::listKeepsEachRecordOnOneLine()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    if (name.contains(QChar(u'\0')))
        LUMIDEX_FILES_ONLY("a name holding NUL, which a server's text refuses");
    const QDateTime day(QDate(2024, 1, 2), QTime());
    const QString catalogue = MakeCatalogue(place("c.mdb"), {{name, 10, 20, day, day, 100, {}, 0}});

    const ToolRun lines = RunTool({"list", catalogue});
    QCOMPARE(lines.exitCode, 0);
    QCOMPARE(lines.out.count(QLatin1Char('\n')), 1);
    QVERIFY2(lines.out.endsWith(QLatin1Char(' ') + shown + QLatin1Char('\n')), qPrintable(lines.out));

    const ToolRun json = RunTool({"list", catalogue, "--json"});
    // JSON has escapes of its own, so parsing it has to give back the stored name exactly, control
    // characters included.
    QCOMPARE(QJsonDocument::fromJson(json.out.toUtf8()).array().at(0)[QLatin1String("ImageName")].toString(), name);
}

void tst_tool_commands::listLinesShowEveryField()
{
    const QString catalogue = MakeCatalogue(place("c.mdb"), ListedRecords());

    const ToolRun lines = RunTool({"list", catalogue});
    QCOMPARE(lines.exitCode, 0);
    const QStringList rows = lines.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 4);
    // simplified() folds the padding between columns into single blanks, so the test does not
    // depend on column widths. The fields are ID, thumbnail size, width x height, image date,
    // thumbnail date and name.
    QCOMPARE(rows[0].simplified(), QStringLiteral("1 100 640x480 2024-01-02 2024-06-01 /pictures/a.jpg"));
    // A missing image date shows as "-", which keeps the number of fields the same for a reader
    // that splits the line at blanks.
    QCOMPARE(rows[3].simplified(), QStringLiteral("4 60 20x10 - 2024-06-01 /pictures/b.jpg"));

    const ToolRun json = RunTool({"list", catalogue, "--json", "--name", "/pictures/say \"cheese\".jpg"});
    const QJsonObject record = QJsonDocument::fromJson(json.out.toUtf8()).array().at(0).toObject();
    QCOMPARE(record["ImageName"].toString(), QStringLiteral("/pictures/say \"cheese\".jpg"));
    QCOMPARE(record["ImageWidth"].toInt(), 200);
    QCOMPARE(record["ImageHeight"].toInt(), 300);
    QCOMPARE(record["ThumbnailSize"].toInt(), 100);
    // JSON carries the time of day too, where the lines stop at the date.
    QCOMPARE(record["ImageDate"].toString(), QStringLiteral("2024-01-02T00:00:00"));
    QCOMPARE(record["ThumbnailDate"].toString(), QStringLiteral("2024-06-01T00:00:00"));
}

void tst_tool_commands::checkGivesAVerdict_data()
{
    // Handed to PrepareCheckedFile. A misspelt kind raises no error there but falls through to a
    // sound catalogue, so a new kind needs its branch as well as its row.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("sound catalogue") << "sound" << 0 << "a sound catalogue";
    QTest::newRow("empty catalogue") << "empty catalogue" << 0 << "a sound catalogue";
    QTest::newRow("middle of a record page overwritten") << "tblImages" << 1 << "DAMAGED";
    QTest::newRow("middle of an index page overwritten") << "tblImages_ImageName_ThumbnailSize" << 1 << "DAMAGED";
    QTest::newRow("a page's header overwritten") << "header scribbled" << 1 << "DAMAGED";
    QTest::newRow("text file") << "text" << 1 << "NOT A CATALOGUE";
    QTest::newRow("another program's SQLite file") << "foreign" << 1 << "NOT A CATALOGUE";
    QTest::newRow("a later format version") << "version" << 1 << "format version";
    QTest::newRow("a missing table") << "no thumbnails" << 1 << "tblThumbnails is missing";
    QTest::newRow("an interrupted write to undo") << "interrupted" << 1 << "interrupted write";
    QTest::newRow("missing file") << "missing" << 1 << "does not exist";
}

void tst_tool_commands::checkGivesAVerdict()
{
    QFETCH(QString, kind);
    QFETCH(int, exitCode);
    QFETCH(QString, verdict);
    const QString file = path("c.mdb");
    PrepareCheckedFile(kind, file);
    // A failed QVERIFY in the helper ends the helper, not this test. Without the return, check
    // would run on a half-prepared file and add a misleading second failure.
    if (QTest::currentTestFailed())
        return;
    const QByteArray before = FileBytes(file);

    const ToolRun run = RunTool({"check", file});
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.All().contains(verdict), qPrintable(run.All()));
    QVERIFY2(run.All().contains(QDir::toNativeSeparators(file)), qPrintable(run.All()));
    // check may look but not repair: in the interrupted case the journal must not have been rolled
    // back into the file.
    QCOMPARE(FileBytes(file), before);
}

void tst_tool_commands::exportWritesUniqueSafeFiles()
{
    const QDateTime day(QDate(2024, 1, 2), QTime());
    // A real PNG with a partly transparent colour (alpha 100 of 255). It is encoded in memory, so
    // no extra file lands in the test folder and upsets the count below.
    const QByteArray png = [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImage image(30, 20, QImage::Format_ARGB32);
        image.fill(QColor(10, 200, 30, 100));
        image.save(&buffer, "PNG");
        return bytes;
    }();
    // Names picked to collide or to lead out of the folder: records 1 and 2 share a file name, 1
    // and 3 the whole name at different sizes, and later ones hold parent-folder steps, Windows
    // separators, a line break or nothing.
    const std::vector<FixtureRecord> records{
        {"/a/photo.jpg", 1, 1, day, day, 100, {}, 0},
        {"/b/photo.jpg", 1, 1, day, day, 100, {}, 0},
        {"/a/photo.jpg", 1, 1, day, day, 200, {}, 0},
        {"/a/see-through.png", 1, 1, day, day, 100, png, 0},
        {"../../../../escape", 1, 1, day, day, 100, {}, 0},
        {"/x/..", 1, 1, day, day, 100, {}, 0},
        {"C:\\Pictures\\..\\..\\windows.jpg", 1, 1, day, day, 100, {}, 0},
        {"/x/line\nbreak.jpg", 1, 1, day, day, 100, {}, 0},
        {"", 1, 1, day, day, 100, {}, 0},
    };
    const QString catalogue = MakeCatalogue(place("c.mdb"), records);
    // Neither deep nor out exists yet, so export has to create both levels.
    const QString out = path("deep/out");

    const ToolRun run = RunTool({"export", catalogue, out});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(QStringLiteral("Wrote %1 thumbnails").arg(records.size())), qPrintable(run.out));

    const std::vector<FixtureRecord> stored = ReadRecords(catalogue);
    // Walks the whole test folder, hidden files included, so a file written beside out is found as
    // well. The catalogue is left out where it is a file; in the server run its location is an
    // address that equals no path here.
    QDirIterator everything(m_dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QSet<QString> files;
    while (everything.hasNext()) {
        const QFileInfo file(everything.next());
        if (file.absoluteFilePath() != catalogue)
            files.insert(file.absoluteFilePath());
    }
    // Two records written to one file name, or a file written above the test folder, would leave
    // fewer files here than there are records.
    QCOMPARE(files.size(), qsizetype(records.size()));
    for (const FixtureRecord& record : stored) {
        // The ID in front keeps the names unique, and the dash in the pattern keeps ID 1 from
        // matching a name that starts with 10.
        const QStringList named = QDir(out).entryList({QStringLiteral("%1-*").arg(record.id)}, QDir::Files);
        QCOMPARE(named.size(), 1);
        const QString name = named.first();
        QVERIFY2(files.contains(QDir(out).absoluteFilePath(name)), qPrintable(name));
        QVERIFY2(!name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\\')), qPrintable(name));
        // Record 5 is named "escape" without any extension and still has to end in "-100.jpg"; the
        // record holding the PNG bytes has to end in "-100.png".
        QVERIFY(name.endsWith(QStringLiteral("-%1.%2").arg(record.thumbnailSize).arg(record.thumbnailImage == png ? "png" : "jpg")));
        QCOMPARE(FileBytes(QDir(out).filePath(name)), record.thumbnailImage);
    }
    // Record 1 gives ID 1, base name photo without its .jpg, and size 100. Record 3 has the same
    // base name and differs by ID and size.
    QVERIFY(QFileInfo::exists(QDir(out).filePath("1-photo-100.jpg")));
    QVERIFY(QFileInfo::exists(QDir(out).filePath("3-photo-200.jpg")));
}

void tst_tool_commands::exportRefusesAFileAsFolder()
{
    const QString catalogue = MakeCatalogue(place("c.mdb"), NumberedRecords(2));
    QVERIFY(WriteBytes(path("out"), "in the way\n"));
    const ToolRun run = RunTool({"export", catalogue, path("out")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QDir::toNativeSeparators(path("out"))), qPrintable(run.err));
    QCOMPARE(FileBytes(path("out")), QByteArray("in the way\n"));
}

// A record without a thumbnail is named on a line of its own, its name escaped as list escapes it:
// a stored name must not break the line or reach the terminal as control codes.
void tst_tool_commands::exportNamesRecordsWithoutThumbnail()
{
    const QString catalogue = MakeCatalogue(
        path("c.mdb"), {Record("/p/a.jpg", 100), Record("/p/line\nbreak\x1b[31m %2.jpg", 100), Record("/p/c.jpg", 100)});
    // Takes away the picture but leaves the record in tblImages, which is the state export has to
    // report.
    ExecSql(catalogue, "DELETE FROM tblThumbnails WHERE ID = 2");
    const ToolRun run = RunTool({"export", catalogue, path("out")});
    // A record without a thumbnail is reported but does not make the export fail.
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(QStringLiteral("Wrote 2 thumbnails")), qPrintable(lines[0]));
    // The %2 has to come through as stored, which it would not if the name were filled into the
    // message before a later arg().
    QCOMPARE(lines[1], QStringLiteral("  record 2 (/p/line\\nbreak\\x1b[31m %2.jpg) has no thumbnail"));
}

void tst_tool_commands::fileUrlsNameTheFile_data()
{
    // {P}: the catalogue's path percent-encoded as a file manager writes it; {F}: the test's folder.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");  // on stdout for 0, on stderr otherwise

    QTest::newRow("list") << QStringList{"list", "file://{P}"} << 0 << "/pictures/say \"cheese\".jpg";
    QTest::newRow("check from localhost") << QStringList{"check", "file://localhost{P}"} << 0 << "a sound catalogue";
    QTest::newRow("new") << QStringList{"new", "file://{F}/new%20one%25.mdb"} << 0 << "new one%.mdb";
    QTest::newRow("stale") << QStringList{"stale", "FILE://{P}", "--size", "7"} << 0 << "";
    QTest::newRow("another computer") << QStringList{"list", "file://server{P}"} << 1 << "another computer";
    QTest::newRow("a password") << QStringList{"list", "file://me:secret@server{P}"} << 1 << "file://server/";
    QTest::newRow("a query") << QStringList{"check", "file://{P}?mode=ro"} << 1 << "query";
    QTest::newRow("new on another computer") << QStringList{"new", "file://server{F}/n.mdb"} << 1 << "another computer";
}

// A file:// URL, as a file manager or a drag and drop gives it, names the same file in every
// command; one that names no file of this computer is refused, and nothing is made.
void tst_tool_commands::fileUrlsNameTheFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    if (IsServer(place("c.mdb")))
        QSKIP("file:// URLs name files");

    const QString catalogue = MakeCatalogue(path("a b#?ü.mdb"), ListedRecords());
    const QByteArray before = FileBytes(catalogue);
    arguments.replaceInStrings("{P}", QString::fromLatin1(QUrl::toPercentEncoding(catalogue, "/")));
    arguments.replaceInStrings("{F}", m_dir->path());
    const ToolRun run = RunTool(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2((exitCode == 0 ? run.out : run.err).contains(says), qPrintable(run.out + run.err));
    QVERIFY2(!run.err.contains("secret"), qPrintable(run.err));
    QCOMPARE(FileBytes(catalogue), before);
    const QStringList made = QDir(m_dir->path()).entryList(QDir::Files);
    QCOMPARE(made, arguments.constFirst() == "new" && exitCode == 0 ? QStringList({"a b#?ü.mdb", "new one%.mdb"})
                                                                     : QStringList{"a b#?ü.mdb"});
}

QTEST_MAIN(tst_tool_commands)
#include "tst_tool_commands.moc"
