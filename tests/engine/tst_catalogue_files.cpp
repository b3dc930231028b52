// Catalogue files: opening every kind of file that is not a catalogue (and leaving it as it
// was), creating catalogues, compacting, locks held by another connection, a read-only file
// written to by an unprivileged user, and a disk that fills up. The last two run this binary
// again in a child process (under setpriv, or writing to a small tmpfs) with LUMIDEX_ENGINE_CHILD
// naming the case.
#include "CatalogueConditions.h"
#include "EngineTestSupport.h"

#include <QDir>
#include <QUrl>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

using namespace lumidex;
using namespace lumidex::test;
using namespace lumidex::EngineErrorNumber;

namespace {

// Runs SQL on a file with a raw connection that stays open (and keeps its locks) until destroyed.
class RawConnection {
public:
    // The default flags create the file when it is absent, which lets a test build a foreign
    // database in one line. An unnamed RawConnection closes at the end of its statement, so its
    // locks are gone by the next line.
    explicit RawConnection(const QString& path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    }
    // Closing rolls back a transaction that is still open. The lock test depends on this: its
    // changes are not committed and vanish when the connection goes out of scope.
    ~RawConnection() { sqlite3_close_v2(m_db); }
    // Takes several statements separated by semicolons and stops at the first that fails, so true
    // means all of them ran.
    bool Exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    // Reads just the first column of each row, which is why the queries join their values with ||.
    // A NULL in any joined part makes the whole row come out as an empty string.
    QStringList Strings(const char* sql)
    {
        QStringList rows;
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return rows;
    }

private:
    sqlite3* m_db = nullptr;
};

// --- child cases -----------------------------------------------------------------------------

// Returns the failures of a child case as text; empty when all went as expected.
QString Expect(const QString& what, const std::optional<EngineError>& raised, int number, const QString& file)
{
    // The checks go from coarse to fine and the first failure is the one reported. The result is
    // text because a child case runs outside QtTest and cannot use its macros; an empty result
    // adds nothing to the collected failures.
    if (!raised)
        return what + ": no error\n";
    if (raised->Number() != number)
        return QStringLiteral("%1: error %2 (%3)\n").arg(what).arg(raised->Number()).arg(raised->Description());
    // Only the last part of the path is looked for, so a message may give the name with or without
    // its folder.
    if (!raised->Description().contains(QFileInfo(file).fileName()))
        return QStringLiteral("%1: the description does not name the file: %2\n").arg(what, raised->Description());
    return {};
}

// The file holds two records and this user may not write to it. Opening and reading must work,
// while each kind of write must be refused with ReadOnly.
QString ReadOnlyChild(const QString& path)
{
    QString failures;
    // The inner Raised calls take the refusals that are expected. Whatever reaches this outer one
    // comes from opening, reading or preparing the record, and is a failure.
    const auto opened = Raised([&] {
        Database db = DBEngine().OpenDatabase(path);
        Recordset rs = db.OpenRecordset("Select * from tblImages");
        if (rs.FieldValue("ImageName").toString() != PictureName(1))
            failures += "the first record cannot be read\n";
        rs.AddNew();
        rs.SetFieldValue("ImageName", "/new.jpg");
        failures += Expect("Update", Raised([&] { rs.Update(); }), ReadOnly, path);
        // The refused Update leaves the new record pending; it is dropped so that Delete is tried
        // on a stored record.
        rs.CancelUpdate();
        failures += Expect("Delete", Raised([&] { rs.Delete(); }), ReadOnly, path);
        // Beginning the transaction is what must fail, so constructing the object is the whole
        // test.
        failures += Expect("Transaction", Raised([&] { Transaction transaction(db); }), ReadOnly, path);
        if (rs.RecordCount() != 2)
            failures += "the record count changed\n";
    });
    if (opened)
        failures += "opening failed: " + opened->Description() + "\n";
    return failures;
}

// `folder` is a file system of 400 KiB and `source` lies outside it with 40 images of 20000 bytes.
// That is 800000 bytes against 409600, so the copy runs out of room.
QString DiskFullChild(const QString& folder, const QString& source)
{
    QString failures;
    const QString copy = folder + "/copy.mdb";
    failures += Expect("CompactDatabase", Raised([&] { DBEngine().CompactDatabase(source, copy); }), DiskFull, copy);
    // Besides being untidy, a partial copy would take the space that the next step needs for its
    // own catalogue.
    if (QFileInfo::exists(copy))
        failures += "the partial copy was left behind\n";

    const QString full = folder + "/full.mdb";
    DBEngine().CreateCatalogue(full);
    Database db = DBEngine().OpenDatabase(full);
    Recordset rs = db.OpenRecordset("Select * from tblImages");
    std::optional<EngineError> raised;
    int stored = 0;
    // `stored` is raised once more after the attempt that failed. If the attempt with stored = 6
    // fails, the loop ends with 7, and 7 - 1 = 6 records (0 to 5) are in the file. The limit of
    // 200 is far beyond what fits: nine images of 48 KiB already exceed 400 KiB.
    for (; stored < 200 && !raised; ++stored) {
        rs.AddNew();
        rs.SetFieldValue("ImageName", PictureName(stored));
        rs.SetFieldValue("ThumbnailImage", QByteArray(48 * 1024, char('a' + stored % 26)));
        raised = Raised([&] { rs.Update(); });
    }
    failures += Expect("Update", raised, DiskFull, full);
    // A failed Update must keep the record's values, so that the caller can try again or cancel.
    if (!rs.EditPending())
        failures += "the failed record is no longer pending\n";
    rs.CancelUpdate();
    // Both are closed first, so the count and the integrity check below describe the file itself
    // and not the state of an open recordset.
    rs.Close();
    db.Close();
    if (qsizetype(ReadRecords(full).size()) != stored - 1)
        failures += QStringLiteral("%1 records stored, %2 in the file\n").arg(stored - 1).arg(ReadRecords(full).size());
    if (!IntegrityOk(full))
        failures += "the catalogue failed its integrity check\n";

    // With the last bytes taken, a new catalogue cannot be made and leaves nothing behind.
    QFile filler(folder + "/filler");
    filler.open(QIODevice::WriteOnly);
    // QFile buffers what it is given, so a full disk may show up only at the flush; both results
    // are needed to end the loop.
    while (filler.write(QByteArray(4096, '\0')) == 4096 && filler.flush()) {
    }
    filler.close();
    const QString created = folder + "/new.mdb";
    failures += Expect("CreateCatalogue", Raised([&] { DBEngine().CreateCatalogue(created); }), DiskFull, created);
    // The listing is sorted by name, which fixes the order of the expected list. Hidden files are
    // included so that a leftover journal or temporary file is found as well.
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    if (left != QStringList{"filler", "full.mdb"})
        failures += "files left: " + left.join(u' ') + "\n";
    return failures;
}

// Fills a catalogue under a file size limit: writes fail with EFBIG, an input/output error that
// is not a full disk. Once the limit is lifted the catalogue holds exactly the stored records.
QString FileLimitChild(const QString& folder)
{
    QString failures;
    const QString path = folder + "/limited.mdb";
    // Created before the limit is set, so the later failure can come only from storing records.
    DBEngine().CreateCatalogue(path);
    // By default this signal ends the process. When it is ignored, the write that crosses the
    // limit returns EFBIG and the engine gets to report it.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlim_t unlimited = limit.rlim_cur;
    // Only the soft limit is lowered, because a process may raise that again up to its hard limit.
    // At 300 KiB at most nine images of 32 KiB fit, so the loop fails long before 100.
    limit.rlim_cur = 300 * 1024;
    setrlimit(RLIMIT_FSIZE, &limit);
    int stored = 0;
    {
        Database db = DBEngine().OpenDatabase(path);
        Recordset rs = db.OpenRecordset("Select * from tblImages");
        std::optional<EngineError> raised;
        for (; stored < 100 && !raised; ++stored) {
            rs.AddNew();
            rs.SetFieldValue("ImageName", PictureName(stored));
            rs.SetFieldValue("ThumbnailImage", QByteArray(32 * 1024, 'z'));
            raised = Raised([&] { rs.Update(); });
        }
        // The failed record is not cancelled here. The recordset and the database go out of scope
        // with it still pending, and the count below shows that it did not reach the file.
        failures += Expect("Update", raised, DiskError, path);
    }
    limit.rlim_cur = unlimited;
    setrlimit(RLIMIT_FSIZE, &limit);
    const qint32 count = DBEngine().OpenDatabase(path).OpenRecordset("Select * from tblImages").RecordCount();
    // As in the disk-full case, the last attempt counted in `stored` is the one that failed.
    if (count != stored - 1)
        failures += QStringLiteral("%1 records stored, %2 in the file\n").arg(stored - 1).arg(count);
    if (!IntegrityOk(path))
        failures += "the catalogue failed its integrity check\n";
    return failures;
}

int RunChildCase(const QByteArray& which)
{
    // Written and flushed before anything else, so that even after a crash the parent can tell a
    // case that failed from a child that could not be started.
    std::fputs("child-started\n", stdout);
    std::fflush(stdout);
    // Names the catalogue itself for "readonly", and a folder to work in for the other two cases.
    const QString path = qEnvironmentVariable("LUMIDEX_ENGINE_CHILD_PATH");
    QString failures;
    try {
        if (which == "readonly")
            failures = ReadOnlyChild(path);
        else if (which == "filelimit")
            failures = FileLimitChild(path);
        else
            failures = DiskFullChild(path, qEnvironmentVariable("LUMIDEX_ENGINE_CHILD_SOURCE"));
    } catch (const std::exception& error) {
        // An exception that got this far cut the case short, so the text the case had collected is
        // lost and this message stands alone.
        failures = QStringLiteral("unexpected error: %1").arg(QString::fromUtf8(error.what()));
    }
    // The parent shows standard error as the reason when the exit code is not 0.
    std::fputs(failures.toUtf8().constData(), stderr);
    return failures.isEmpty() ? 0 : 1;
}

// The child case got as far as running this binary's own code.
bool Reached(const ChildRun& child) { return child.out.contains(QStringLiteral("child-started")); }

} // namespace

class tst_CatalogueFiles : public QObject {
    Q_OBJECT

private:
    // Shared by all cases of this run. Cases that compare folder listings use a QTemporaryDir of
    // their own, since files of other cases would appear here.
    QTemporaryDir m_dir;
    int m_files = 0;
    // Counts up before use, so the first path ends in f1.mdb and none is handed out twice. The
    // file does not exist yet, as creating and compacting require.
    QString NewPath() { return m_dir.filePath(QStringLiteral("f%1.mdb").arg(++m_files)); }

private slots:
    void refusesWhatIsNotACatalogue_data();
    void refusesWhatIsNotACatalogue();
    void workspaces();
    void fileUrls_data();
    void fileUrls();
    void createCatalogue();
    void createRefusesExistingOrMissingFolder();
    void compactShrinksAndChecks();
    void compactRefusals_data();
    void compactRefusals();
    void lockedByAnotherConnection();
    void readOnlyFileAsUnprivilegedUser();
    void diskFull();
    void writeErrorUnderFileSizeLimit();
};

// The errors separate two situations. NotADatabase is for bytes SQLite cannot read; NotACatalogue
// is for a readable database with the wrong contents, and a zero-byte file belongs there because
// SQLite takes it for an empty database.
void tst_CatalogueFiles::refusesWhatIsNotACatalogue_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    QTest::newRow("missing") << "missing" << FileNotFound;
    QTest::newRow("folder") << "folder" << NotAFile;
    QTest::newRow("zero bytes") << "zero" << NotACatalogue;
    QTest::newRow("text file") << "text" << NotADatabase;
    QTest::newRow("short file") << "short" << NotADatabase;
    QTest::newRow("damaged") << "damaged" << NotADatabase;
    QTest::newRow("SQLite without tblImages") << "other" << NotACatalogue;
    QTest::newRow("wrong application id") << "appid" << NotACatalogue;
    QTest::newRow("tblImages alone") << "nothumbnails" << NotACatalogue;
    QTest::newRow("URI-looking name") << "uri" << FileNotFound;
}

void tst_CatalogueFiles::refusesWhatIsNotACatalogue()
{
    QFETCH(QString, kind);
    QFETCH(int, error);
    QTemporaryDir folder;
    QString path = folder.filePath("picked.mdb");
    if (kind == u"folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == u"zero") {
        QVERIFY(WriteBytes(path, {}));
    } else if (kind == u"text") {
        QVERIFY(WriteBytes(path, QByteArray("These are my holiday notes.\n").repeated(50)));
    } else if (kind == u"short") {
        QVERIFY(WriteBytes(path, "SQLite"));
    } else if (kind == u"damaged") {
        // The length 16 is given so that the closing zero byte counts: 15 characters and the zero
        // form SQLite's header text. The file thus begins correctly and is nonsense from there on.
        QVERIFY(WriteBytes(path, QByteArray("SQLite format 3", 16) + QByteArray(8192, '\x5a')));
    } else if (kind == u"other") {
        // The connection closes with this statement, so no lock or journal is left when the folder
        // is listed below.
        QVERIFY(RawConnection(path).Exec("CREATE TABLE notes (x TEXT); INSERT INTO notes VALUES ('keep me')"));
    } else if (kind == u"appid") {
        MakeCatalogue(path, NumberedRecords(2));
        // The tables and records are those of a proper catalogue, so the application id alone must
        // be enough for refusal.
        QVERIFY(RawConnection(path).Exec("PRAGMA application_id = 1"));
    } else if (kind == u"nothumbnails") {
        // The reverse case: the id is right and tblImages is there, but tblThumbnails is missing.
        QVERIFY(RawConnection(path).Exec("CREATE TABLE tblImages (ID INTEGER PRIMARY KEY, ImageName TEXT);"
                                         "PRAGMA application_id = 0x4C554D58"));
    } else if (kind == u"uri") {
        MakeCatalogue(path, NumberedRecords(1));
        // Read as an SQLite URI, this text would open the catalogue just made. Taken as a plain
        // file name it matches nothing, and that is the answer wanted.
        path = "file:" + path + "?mode=ro";
    }
    const QByteArray before = FileBytes(path);
    // Taken just before the open, with hidden files, so that a file created or left behind by the
    // refusal shows as a difference.
    const QStringList filesBefore = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const auto raised = Raised([&] { DBEngine().OpenDatabase(path); });
    // Has to come before the lines below, which read the error's number and text.
    QVERIFY(raised);
    QCOMPARE(raised->Number(), error);
    QVERIFY2(raised->Description().contains(QFileInfo(path).fileName()), qPrintable(raised->Description()));
    QCOMPARE(FileBytes(path), before);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), filesBefore);
}

void tst_CatalogueFiles::fileUrls_data()
{
    // {P}: the catalogue's path percent-encoded as a file manager writes it; {F}: its folder as it is.
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("error");  // 0: the catalogue opens

    QTest::newRow("no host") << "file://{P}" << 0;
    QTest::newRow("localhost") << "file://localhost{P}" << 0;
    QTest::newRow("capitals") << "FILE://LOCALHOST{P}" << 0;
    QTest::newRow("unencoded space") << "file://{F}/plain name.mdb" << 0;
    QTest::newRow("missing file") << "file://{F}/gone%20away.mdb" << FileNotFound;
    QTest::newRow("one slash is a name") << "file:{F}/plain name.mdb" << FileNotFound;
    QTest::newRow("another computer") << "file://server{P}" << InvalidLocator;
    QTest::newRow("user and password") << "file://me:secret@server{P}" << InvalidLocator;
    QTest::newRow("password and localhost") << "file://me:secret@localhost{P}" << InvalidLocator;
    QTest::newRow("query") << "file://{P}?mode=ro" << InvalidLocator;
    QTest::newRow("fragment") << "file://{P}#x" << InvalidLocator;
    QTest::newRow("broken percent") << "file://{F}/plain%2name.mdb" << InvalidLocator;
    QTest::newRow("percent at the end") << "file://{F}/plain name.mdb%" << InvalidLocator;
    QTest::newRow("zero byte") << "file://{F}/plain name.mdb%00.x" << InvalidLocator;
    QTest::newRow("not UTF-8") << "file://{F}/caf%E9.mdb" << InvalidLocator;
    QTest::newRow("no path") << "file://localhost" << InvalidLocator;
}

// A file:// URL, as a file manager or a drag and drop gives it, names the file it stands for;
// one that names no file of this computer is refused, naming no secret and touching nothing.
void tst_CatalogueFiles::fileUrls()
{
    QFETCH(QString, url);
    QFETCH(int, error);

    QTemporaryDir folder;
    const QString odd = folder.filePath("a b%20#?ü[1].mdb");
    MakeCatalogue(odd, NumberedRecords(2));
    MakeCatalogue(folder.filePath("plain name.mdb"), NumberedRecords(2));
    // What a wrong decoding would open instead.
    MakeCatalogue(folder.filePath(QString::fromUtf8("caf\xEF\xBF\xBD.mdb")), NumberedRecords(2));
    url.replace("{P}", QString::fromLatin1(QUrl::toPercentEncoding(odd, "/")));
    url.replace("{F}", folder.path());
    const QStringList filesBefore = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const DBEngine engine;
    if (error == 0) {
        Database db = engine.OpenDatabase(url);
        QVERIFY2(QFileInfo::exists(db.Name()), qPrintable(db.Name()));
        QVERIFY(db.Name() == odd || db.Name() == folder.filePath("plain name.mdb"));
        QCOMPARE(db.OpenRecordset("Select * from tblImages").RecordCount(), 2);
        QVERIFY(engine.Exists(url));
        QCOMPARE(engine.SizeInBytes(url), QFileInfo(db.Name()).size());
        db.Close();
    } else {
        const auto raised = Raised([&] { engine.OpenDatabase(url); });
        QVERIFY(raised);
        QCOMPARE(raised->Number(), error);
        QVERIFY2(!raised->Description().contains("secret"), qPrintable(raised->Description()));
        QVERIFY(!engine.Exists(url));
        if (error == InvalidLocator)
            QVERIFY_RAISES(engine.CreateCatalogue(url), InvalidLocator);
    }
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), filesBefore);
}

void tst_CatalogueFiles::workspaces()
{
    const QString path = MakeCatalogue(NewPath(), NumberedRecords(2));
    const DBEngine engine;
    // Index 0 is the workspace used below; 1 is already out of range.
    QVERIFY_RAISES(engine.Workspaces(1), ItemNotFound);
    Database db = engine.Workspaces(0).OpenDatabase(path);
    QCOMPARE(db.Name(), QFileInfo(path).absoluteFilePath());
    QCOMPARE(db.OpenRecordset("Select * from tblImages", dbOpenDynaset).RecordCount(), 2);
    QVERIFY_RAISES(db.OpenRecordset("Select * from tblImages", 4), OperationNotSupported);
}

// Checks the new file through a separate read-only SQLite connection, so a mistake that the engine
// made both in writing and in reading would still show.
void tst_CatalogueFiles::createCatalogue()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("new.mdb");
    DBEngine().CreateCatalogue(path);
    // The new catalogue must be a single file, with no journal or temporary file beside it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"new.mdb"});
    RawConnection raw(path, SQLITE_OPEN_READONLY);
    // Compares the complete list, so an extra table or index fails as surely as a missing one.
    QCOMPARE(raw.Strings("SELECT type || ' ' || name FROM sqlite_schema ORDER BY name"),
             (QStringList{"table tblImages", "index tblImages_ImageName_ThumbnailSize", "index tblImages_ThumbnailSize",
                          "table tblThumbnails"}));
    // Each string is name, type, not-null flag and key position: "ImageName TEXT 1 0" is required
    // and not part of the key. The column called notnull is quoted because it is also an SQL
    // keyword.
    QCOMPARE(raw.Strings("SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || pk FROM pragma_table_info('tblImages')"),
             (QStringList{"ID INTEGER 0 1", "ImageName TEXT 1 0", "ImageHeight INTEGER 0 0", "ImageWidth INTEGER 0 0",
                          "ImageDate DATETIME 0 0", "ThumbnailDate DATETIME 0 0", "ThumbnailSize INTEGER 0 0"}));
    // The key refers to tblImages through ID, and deleting an image is declared to delete its
    // thumbnail too.
    QCOMPARE(raw.Strings("SELECT \"table\" || ' ' || \"from\" || ' ' || on_delete FROM pragma_foreign_key_list('tblThumbnails')"),
             QStringList{"tblImages ID CASCADE"});
    // SQLite answers in decimal, so the expected number is converted in the same way.
    QCOMPARE(raw.Strings("PRAGMA application_id"), QStringList{QString::number(0x4C554D58)});
    QCOMPARE(raw.Strings("PRAGMA user_version"), QStringList{"1"});
    // Rollback journal mode: the journal is removed after each transaction, so a closed catalogue
    // can be copied as one file.
    QCOMPARE(raw.Strings("PRAGMA journal_mode"), QStringList{"delete"});
    // The Database is a temporary that ends with this statement, so the recordset must stay usable
    // after the object that opened it is gone.
    Recordset rs = DBEngine().OpenDatabase(path).OpenRecordset("Select * from tblImages");
    QCOMPARE(rs.RecordCount(), 0);
}

void tst_CatalogueFiles::createRefusesExistingOrMissingFolder()
{
    QTemporaryDir folder;
    const QString existing = folder.filePath("notes.mdb");
    QVERIFY(WriteBytes(existing, "not to be overwritten"));
    QVERIFY_RAISES(DBEngine().CreateCatalogue(existing), DatabaseExists);
    QCOMPARE(FileBytes(existing), QByteArray("not to be overwritten"));
    // A missing folder must be reported, not created; the listing below shows that nothing was
    // added.
    QVERIFY_RAISES(DBEngine().CreateCatalogue(folder.filePath("missing/new.mdb")), FileNotFound);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"notes.mdb"});
}

void tst_CatalogueFiles::compactShrinksAndChecks()
{
    std::vector<FixtureRecord> records = NumberedRecords(120, {60, 100});
    // Neighbouring records get different letters, so images that were swapped or shifted by one
    // would be noticed.
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].thumbnailImage = QByteArray(6000, char('A' + i % 26));
    const QString source = MakeCatalogue(NewPath(), records);
    {
        Database db = DBEngine().OpenDatabase(source);
        Recordset rs = db.OpenRecordset("Select * from tblImages where ThumbnailSize = 60");
        // Each Delete shrinks the recordset until it is empty. MoveFirst returns to an existing
        // record whatever position the last Delete left.
        while (rs.RecordCount() > 0) {
            rs.MoveFirst();
            rs.Delete();
        }
    }
    // Read after the block has closed the recordset and the database, so no later write of theirs
    // can change the bytes.
    const QByteArray sourceBytes = FileBytes(source);
    const QString copy = NewPath();
    DBEngine().CompactDatabase(source, copy);
    QCOMPARE(FileBytes(source), sourceBytes);
    // Half of the images are gone, but SQLite normally keeps freed pages in the file. A copy below
    // two thirds of the source's size shows that those pages were left out.
    QVERIFY(QFileInfo(copy).size() < QFileInfo(source).size() * 2 / 3);
    QVERIFY(IntegrityOk(copy));
    const auto expected = ReadRecords(source);
    const auto compacted = ReadRecords(copy);
    QCOMPARE(compacted.size(), 60u);
    // The ids must survive as well: renumbering would leave the remaining records complete but
    // change how they are identified.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(compacted[i].id, expected[i].id);
        QCOMPARE(compacted[i].imageName, expected[i].imageName);
        QCOMPARE(compacted[i].thumbnailImage, expected[i].thumbnailImage);
    }
    QCOMPARE(DBEngine().OpenDatabase(copy).OpenRecordset("Select * from tblImages").RecordCount(), 60);
}

void tst_CatalogueFiles::compactRefusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    QTest::newRow("destination exists") << "exists" << DatabaseExists;
    QTest::newRow("source missing") << "missing" << FileNotFound;
    QTest::newRow("source not a catalogue") << "other" << NotACatalogue;
    QTest::newRow("destination folder missing") << "nofolder" << FileNotFound;
}

// Begins with a valid source and a free destination, and each row then spoils one of the two, so
// the expected error has a single cause.
void tst_CatalogueFiles::compactRefusals()
{
    QFETCH(QString, kind);
    QFETCH(int, error);
    QTemporaryDir folder;
    QString source = MakeCatalogue(folder.filePath("source.mdb"), NumberedRecords(3));
    QString destination = folder.filePath("copy.mdb");
    if (kind == u"exists")
        QVERIFY(WriteBytes(destination, "already here"));
    else if (kind == u"missing")
        source = folder.filePath("gone.mdb");
    else if (kind == u"nofolder")
        destination = folder.filePath("missing/copy.mdb");
    else if (kind == u"other")
        QVERIFY(RawConnection(source).Exec("PRAGMA application_id = 7"));
    const QByteArray sourceBytes = FileBytes(source);
    const QStringList filesBefore = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QVERIFY_RAISES(DBEngine().CompactDatabase(source, destination), error);
    QCOMPARE(FileBytes(source), sourceBytes);
    // Guards against a partial copy, a new folder or a temporary file left by the refused call.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), filesBefore);
    if (kind == u"exists")
        QCOMPARE(FileBytes(destination), QByteArray("already here"));
}

void tst_CatalogueFiles::lockedByAnotherConnection()
{
    const QString path = MakeCatalogue(NewPath(), NumberedRecords(3));
    const DBEngine engine(std::chrono::milliseconds(200));
    {
        RawConnection other(path);
        // An exclusive lock keeps readers out as well, so even opening the catalogue must fail. It
        // ends with the block, when `other` closes and its change is rolled back.
        QVERIFY(other.Exec("BEGIN EXCLUSIVE; UPDATE tblImages SET ImageWidth = 1"));
        const auto raised = Raised([&] { engine.OpenDatabase(path); });
        QVERIFY(raised);
        QCOMPARE(raised->Number(), FileLocked);
        QVERIFY(raised->Description().contains(QFileInfo(path).fileName()));
    }
    Database db = engine.OpenDatabase(path);
    Recordset rs = db.OpenRecordset("Select * from tblImages");
    {
        RawConnection other(path);
        // An immediate transaction bars other writers but still lets readers in, so from here on
        // reading must work while every write is refused.
        QVERIFY(other.Exec("BEGIN IMMEDIATE; UPDATE tblImages SET ImageWidth = 2"));
        QCOMPARE(rs.FieldValue("ImageName").toString(), PictureName(1));  // reading still works
        rs.AddNew();
        rs.SetFieldValue("ImageName", "/waiting.jpg");
        QVERIFY_RAISES(rs.Update(), FileLocked);
        QVERIFY(rs.EditPending());
        // The braces matter: Transaction(db) standing as a statement would declare a new variable
        // called db and begin nothing.
        QVERIFY_RAISES(Transaction{db}, FileLocked);
        // Puts the position on the last of three records, 2 counted from zero. A refused Delete
        // that dropped the record or moved on would change the count or the position checked
        // below.
        rs.MoveLast();
        QVERIFY_RAISES(rs.Delete(), FileLocked);
        QCOMPARE(rs.RecordCount(), 3);
        QCOMPARE(rs.AbsolutePosition(), 2);
    }
    // The lock went with the block above, and the same recordset must now be able to write without
    // being opened again. One record is added and one deleted, so three remain.
    rs.AddNew();
    rs.SetFieldValue("ImageName", "/waiting.jpg");
    rs.Update();
    rs.Delete();
    QCOMPARE(ReadRecords(path).size(), 3u);
    QVERIFY(IntegrityOk(path));
}

void tst_CatalogueFiles::readOnlyFileAsUnprivilegedUser()
{
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (setpriv.isEmpty())
        QSKIP("setpriv is not installed, so the case cannot run as an unprivileged user");
    QTemporaryDir folder;
    const QString path = MakeCatalogue(folder.filePath("readonly.mdb"), NumberedRecords(2));
    // QTemporaryDir gives access to its owner alone, so another user could not even reach the
    // file. The others get reading and entering but no writing, which also prevents a journal
    // beside the catalogue.
    QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                     | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    // Root ignores these permission bits, so the check has to be made as another user.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = FileBytes(path);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LUMIDEX_ENGINE_CHILD", "readonly");
    environment.insert("LUMIDEX_ENGINE_CHILD_PATH", path);
    const ChildRun child = RunAsNobody(QCoreApplication::applicationFilePath(), {}, environment);
    // Failure to start says nothing about the engine, for example when the other user cannot reach
    // this binary, so the case is skipped. Once the marker has appeared, any failure counts.
    if (!Reached(child))
        QSKIP(qPrintable("the unprivileged child could not start: " + child.err));
    QVERIFY2(child.exitCode == 0, qPrintable(child.err));
    QCOMPARE(FileBytes(path), before);
}

void tst_CatalogueFiles::diskFull()
{
    std::vector<FixtureRecord> records = NumberedRecords(40);
    // The 40 images make 800000 bytes, about twice what the small disk holds. Only their size
    // matters, so they are all alike.
    for (auto& record : records)
        record.thumbnailImage = QByteArray(20000, 'x');
    const QString source = MakeCatalogue(NewPath(), records);
    QTemporaryDir mountPoint;
    // Declared after mountPoint, so it is destroyed before the folder it is mounted on is removed.
    const SmallDisk disk(mountPoint.path(), 400 * 1024);
    if (!disk.Mounted())
        QSKIP("a small tmpfs cannot be mounted here (needs root)");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LUMIDEX_ENGINE_CHILD", "diskfull");
    environment.insert("LUMIDEX_ENGINE_CHILD_PATH", mountPoint.path());
    environment.insert("LUMIDEX_ENGINE_CHILD_SOURCE", source);
    const ChildRun child = RunChild(QCoreApplication::applicationFilePath(), {}, environment);
    // This child runs as the same user, so a failed start is an error here and not a reason to
    // skip.
    QVERIFY(Reached(child));
    QVERIFY2(child.exitCode == 0, qPrintable(child.err));
    // The failed compacting must not have harmed its source either.
    QVERIFY(IntegrityOk(source));
}

// The limit applies to a whole process, so it is set in a child; in this one it would also hit the
// files of the other cases and the test's own output.
void tst_CatalogueFiles::writeErrorUnderFileSizeLimit()
{
    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LUMIDEX_ENGINE_CHILD", "filelimit");
    environment.insert("LUMIDEX_ENGINE_CHILD_PATH", folder.path());
    const ChildRun child = RunChild(QCoreApplication::applicationFilePath(), {}, environment);
    QVERIFY(Reached(child));
    QVERIFY2(child.exitCode == 0, qPrintable(child.err));
}

int main(int argc, char** argv)
{
    const QByteArray child = qgetenv("LUMIDEX_ENGINE_CHILD");
    // Decided before any application object or test exists, because the same binary serves as
    // parent and child. An empty variable counts as unset and runs the normal tests; otherwise the
    // child's result becomes the exit code.
    if (!child.isEmpty())
        return RunChildCase(child);
    QCoreApplication application(argc, argv);
    tst_CatalogueFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_catalogue_files.moc"
