// lumidex-catalogue copy between every pair of stores: every record arrives with its ID, order
// and bytes (gaps in the IDs, hostile names and odd thumbnails included), the next record added
// follows the copied ones, an existing destination is never touched, and a copy killed part-way
// leaves nothing that passes for a whole catalogue.
#include "CatalogueConditions.h"
#include "CatalogueFixture.h"
#include "TestServer.h"
#include "ToolRun.h"

#include "DBEngine.h"
#include "Recordset.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

using namespace lumidex;
using namespace lumidex::test;

namespace {

// Records no catalogue made by the program would hold, but one from anywhere may.
std::vector<FixtureRecord> HostileRecords()
{
    std::vector<FixtureRecord> records = NumberedRecords(40, {60, 100, 200});
    const QDateTime day(QDate(1999, 12, 31), QTime(23, 59, 58));
    // Quotes would break SQL that has the name pasted in, and %1 and %2 would be replaced in a
    // message built by repeated arg() calls.
    records.push_back({QStringLiteral("/p/it's %1 %2 [a] \"q\".jpg"), 10, 20, day, day, 100, {}});
    // The length is given because a QByteArray made from a bare literal would stop at the leading
    // NUL. The 18 bytes are 3 control bytes, 14 characters of text and the literal's own closing
    // NUL.
    records.push_back({QStringLiteral("/p/line\nbreak\ttab.jpg"), 1, 1, day, day, 100, QByteArray("\0\1\2 not a picture", 18)});
    // 32767 is the largest signed 16-bit number. Both dates are missing, the emoji takes two
    // UTF-16 units, and 70,000 bytes of thumbnail do not fit in one database page.
    records.push_back({QStringLiteral("/p/\u00e9t\u00e9 \U0001F600.png"), 32767, 32767, {}, {}, 32767, QByteArray(70'000, 'x')});
    return records;
}

// Takes out every third record, so that the IDs left have gaps a copy must keep.
void MakeGaps(const QString& locator)
{
    Database db = DBEngine().OpenDatabase(locator);
    Recordset rs = db.OpenRecordset(QStringLiteral("Select * from tblImages"));
    // Positions 1, 4, 7 and so on are deleted, so IDs 1, 2, 3, 4, 5 become 1, 3, 4. MoveNext
    // follows a deletion too, which keeps position counting the records as they stood at the
    // start.
    for (int position = 0; !rs.AtEOF(); ++position) {
        if (position % 3 == 1)
            rs.Delete();
        rs.MoveNext();
    }
}

void CompareRecords(const std::vector<FixtureRecord>& copied, const std::vector<FixtureRecord>& source)
{
    // Has to come first: QCOMPARE returns on a mismatch, and the loop would otherwise index past
    // the end of a shorter copy. Comparing index by index checks the order as well.
    QCOMPARE(copied.size(), source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        QCOMPARE(copied[i].id, source[i].id);
        QCOMPARE(copied[i].imageName, source[i].imageName);
        QCOMPARE(copied[i].imageHeight, source[i].imageHeight);
        QCOMPARE(copied[i].imageWidth, source[i].imageWidth);
        QCOMPARE(copied[i].imageDate, source[i].imageDate);
        QCOMPARE(copied[i].thumbnailDate, source[i].thumbnailDate);
        QCOMPARE(copied[i].thumbnailSize, source[i].thumbnailSize);
        QCOMPARE(copied[i].thumbnailImage, source[i].thumbnailImage);
    }
}

// The type and bytes of the name of record `id` in a catalogue file, as SQLite holds them.
QByteArray RawName(const QString& file, qint64 id)
{
    // Goes to SQLite directly, because a name read into a QString could no longer show bytes that
    // are not UTF-8. The file is opened read-only so that looking at it cannot change it.
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> closing(db, &sqlite3_close);
    sqlite3_stmt* statement = nullptr;
    // Gives the storage type, a colon and the untouched bytes, such as text:/p/a.jpg, so a name
    // that arrived as a blob differs from the same bytes held as text.
    sqlite3_prepare_v2(db, "SELECT typeof(ImageName) || ':' || CAST(ImageName AS BLOB) FROM tblImages WHERE ID = ?1", -1,
                       &statement, nullptr);
    // Declared after the closing guard so that it is destroyed before it: sqlite3_close refuses to
    // close a connection that still has an unfinalized statement.
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> finalizing(statement, &sqlite3_finalize);
    sqlite3_bind_int64(statement, 1, id);
    // The empty result covers a missing record and also a failed open or prepare, since stepping a
    // null statement does not return a row.
    if (sqlite3_step(statement) != SQLITE_ROW)
        return {};
    // QByteArray copies the bytes, which belong to the statement and are gone once it is finalized
    // on return.
    return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, 0)), sqlite3_column_bytes(statement, 0));
}

// Whether a copy to `destination` has begun to write: its temporary file, or its tables in the
// schema of `database` (null for a file).
bool CopyBegun(const QString& destination, const TestDatabase* database)
{
    if (!database)
        return !QDir(QFileInfo(destination).path()).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden).isEmpty();
    // Value gives the count as text, so it is compared with "0" rather than with a number. The
    // temporary file of the other case starts with a dot, hence the Hidden flag there.
    return database->Value(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema()")) != u"0";
}

// Where a catalogue of each kind goes for one data row.
class Places {
public:
    // For a file it returns a path and creates nothing, so a destination stays free. Any other
    // kind makes a fresh TestDatabase and returns its address; the name plays no part then.
    QString Make(const QString& kind, const QString& name)
    {
        if (kind == QLatin1String("file"))
            return m_folder.filePath(name + QStringLiteral(".mdb"));
        m_databases.push_back(std::make_unique<TestDatabase>());
        return m_databases.back()->Uri();
    }
    // The database of the latest server Make(), so a test using two has to take the first one's
    // address before making the second. Calling it before any server Make() is undefined, as the
    // vector is empty.
    TestDatabase& LastDatabase() { return *m_databases.back(); }
    QString Folder() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    // Held by pointer so that a database keeps its address when the vector grows; tests keep a
    // pointer to the source's database while they make the destination's.
    std::vector<std::unique_ptr<TestDatabase>> m_databases;
};

} // namespace

// Keeps no state between tests: the copying tests build their own Places, whose folder and
// databases go away with it. Tests that must act while the tool is at work start it through
// QProcess to have its process ID; the others use RunTool.
class ToolCopyTest : public QObject {
    Q_OBJECT

private slots:
    void copiesEverything_data();
    void copiesEverything();
    void refusesAnExistingDestination_data();
    void refusesAnExistingDestination();
    void killedCopyNeverLooksWhole_data();
    void killedCopyNeverLooksWhole();
    void staleTemporariesAreRemoved_data();
    void staleTemporariesAreRemoved();
    void aNameTheServerRefusesStopsTheCopy();
    void aFailedCopyLeavesNothing_data();
    void aFailedCopyLeavesNothing();
    void aHugeThumbnailIsNamedByItsRecord_data();
    void aHugeThumbnailIsNamedByItsRecord();
    void namesKeepTheirBytes_data();
    void namesKeepTheirBytes();
    void copyIsOfOneMoment_data();
    void copyIsOfOneMoment();
    void usage();

private:
    static void AddStorePairs();
};

void ToolCopyTest::AddStorePairs()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("file to file") << "file" << "file";
    QTest::newRow("file to server") << "file" << "server";
    QTest::newRow("server to file") << "server" << "file";
    QTest::newRow("server to server") << "server" << "server";
}

void ToolCopyTest::copiesEverything_data()
{
    AddStorePairs();
}

void ToolCopyTest::copiesEverything()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    // Rows that touch a server ask for one first, so the file to file row still runs where there
    // is none.
    if (from == QLatin1String("server") || to == QLatin1String("server"))
        LUMIDEX_REQUIRE_SERVER();
    Places places;
    // The file names hold %1 and single quotes on purpose: they would be garbled by a message
    // built with repeated arg() calls, or break SQL that has the path pasted in.
    const QString source = MakeCatalogue(places.Make(from, QStringLiteral("source %1")), HostileRecords());
    MakeGaps(source);
    // Read after the gaps are made, so this is the exact state, IDs included, that both the copy
    // and the source are compared with later.
    const std::vector<FixtureRecord> before = ReadRecords(source);
    // A password in the address must not show in anything the command prints.
    QString destination = places.Make(to, QStringLiteral("copy '%1'"));
    if (to == QLatin1String("server"))
        destination += QStringLiteral("&password=s3cret-word");

    const ToolRun run = RunTool({QStringLiteral("copy"), source, destination});
    QVERIFY2(run.exitCode == 0, qPrintable(run.All()));
    QVERIFY2(run.out.contains(QStringLiteral("Copied %1 records").arg(before.size())), qPrintable(run.All()));
    QVERIFY2(!run.All().contains(u"s3cret"), qPrintable(run.All()));
    CompareRecords(ReadRecords(destination), before);
    CompareRecords(ReadRecords(source), before);
    const ToolRun checked = RunTool({QStringLiteral("check"), destination});
    QVERIFY2(checked.exitCode == 0, qPrintable(checked.All()));

    // The next record stored follows the highest copied ID, not the first free one.
    {
        // The inner block ends the recordset and the database before the records are read back.
        Database db = DBEngine().OpenDatabase(destination);
        Recordset rs = db.OpenRecordset(QStringLiteral("Select * from tblImages"));
        rs.AddNew();
        rs.SetFieldValue(QStringLiteral("ImageName"), QStringLiteral("/p/new.jpg"));
        rs.Update();
    }
    const std::vector<FixtureRecord> after = ReadRecords(destination);
    QCOMPARE(after.back().imageName, QStringLiteral("/p/new.jpg"));
    // With IDs 1, 3, 4 copied, the new record may not take the free 2; it has to come after 4.
    QVERIFY(after.back().id > before.back().id);
}

void ToolCopyTest::refusesAnExistingDestination_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("setup");
    QTest::newRow("a file that is no catalogue") << "file" << "";
    QTest::newRow("a catalogue file") << "file" << "catalogue";
    QTest::newRow("a server catalogue") << "server" << "catalogue";
    QTest::newRow("a schema holding a table") << "server" << "CREATE TABLE notes (x int); INSERT INTO notes VALUES (7)";
}

void ToolCopyTest::refusesAnExistingDestination()
{
    QFETCH(QString, to);
    QFETCH(QString, setup);
    if (to == QLatin1String("server"))
        LUMIDEX_REQUIRE_SERVER();
    Places places;
    const QString source = MakeCatalogue(places.Make(QStringLiteral("file"), QStringLiteral("source")), NumberedRecords(5));
    const QString destination = places.Make(to, QStringLiteral("there"));
    QByteArray fileBefore;
    QString serverBefore;
    // A file is filled with plain text, a server schema with the row's SQL; "catalogue" makes a
    // real catalogue of either kind, holding records the source does not have.
    if (setup == QLatin1String("catalogue"))
        MakeCatalogue(destination, NumberedRecords(2, {300}));
    else if (to == QLatin1String("file"))
        QVERIFY(WriteBytes(destination, "my notes, not a catalogue\n"));
    else
        QCOMPARE(places.LastDatabase().Sql(setup), QString());
    if (to == QLatin1String("file"))
        fileBefore = FileBytes(destination);
    else
        serverBefore = places.LastDatabase().Value(QStringLiteral(
            "SELECT string_agg(relname, ',' ORDER BY relname) FROM pg_class WHERE relnamespace = current_schema()::regnamespace"));

    const ToolRun run = RunTool({QStringLiteral("copy"), source, destination});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"already"), qPrintable(run.All()));
    if (to == QLatin1String("file")) {
        QCOMPARE(FileBytes(destination), fileBefore);
        // The source and the untouched destination. Hidden files are counted, so a temporary file
        // left by the refused copy would make three.
        QCOMPARE(QDir(places.Folder()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    } else {
        QCOMPARE(places.LastDatabase().Value(QStringLiteral("SELECT string_agg(relname, ',' ORDER BY relname) FROM pg_class "
                                                            "WHERE relnamespace = current_schema()::regnamespace")),
                 serverBefore);
    }
}

void ToolCopyTest::killedCopyNeverLooksWhole_data()
{
    QTest::addColumn<QString>("to");
    QTest::newRow("to a file") << "file";
    QTest::newRow("to a server") << "server";
}

void ToolCopyTest::killedCopyNeverLooksWhole()
{
    QFETCH(QString, to);
    if (to == QLatin1String("server"))
        LUMIDEX_REQUIRE_SERVER();
    Places places;
    // Many records with 4000 bytes of thumbnail apiece make the copy last long enough to be caught
    // at work.
    std::vector<FixtureRecord> records = NumberedRecords(4000, {60, 100});
    for (FixtureRecord& record : records)
        record.thumbnailImage = QByteArray(4000, 'k');
    const QString source = MakeCatalogue(places.Make(QStringLiteral("file"), QStringLiteral("source")), records);
    const QString destination = places.Make(to, QStringLiteral("copy"));

    // Started directly and not through RunTool, because the test needs the process ID while the
    // copy is still running.
    QProcess copy;
    copy.start(QStringLiteral(LUMIDEX_CATALOGUE_TOOL), {QStringLiteral("copy"), source, destination});
    QVERIFY(copy.waitForStarted());
    // Killed as soon as the copy has begun to write, long before its last batch.
    QElapsedTimer waited;
    waited.start();
    const auto begun = [&] {
        // The source is one file already; a second, hidden ones included, is the copy's own.
        if (to == QLatin1String("file"))
            return QDir(places.Folder()).entryList(QDir::Files | QDir::Hidden).size() > 1;
        return places.LastDatabase().Value(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema()"))
            != QLatin1String("0");
    };
    // Polls every 2 ms, for a minute at most, so that a copy that never starts writing cannot hang
    // the test.
    while (!begun() && copy.state() == QProcess::Running && waited.elapsed() < 60'000)
        QThread::msleep(2);
    QVERIFY2(copy.state() == QProcess::Running, "the copy ended before it could be killed");
    ::kill(static_cast<pid_t>(copy.processId()), SIGKILL);
    QVERIFY(copy.waitForFinished());

    const ToolRun checked = RunTool({QStringLiteral("check"), destination});
    QVERIFY2(checked.exitCode != 0, qPrintable(checked.All()));
    const ToolRun listed = RunTool({QStringLiteral("list"), destination});
    // Reading has to refuse too: a list that printed the records copied so far would pass them off
    // as the whole catalogue.
    QVERIFY2(listed.exitCode != 0, qPrintable(listed.All()));
    // On a server the unfinished tables stand at the destination itself, so check has to recognise
    // them, and as an unfinished copy rather than damage. A file copy works under a temporary
    // name, so the destination's name must not exist at all.
    if (to == QLatin1String("server"))
        QVERIFY2(checked.out.contains(u"INCOMPLETE COPY") && !checked.out.contains(u"DAMAGED"), qPrintable(checked.All()));
    else
        QVERIFY(!QFileInfo::exists(destination));
    QCOMPARE(ReadRecords(source).size(), records.size());
}

void ToolCopyTest::staleTemporariesAreRemoved_data()
{
    QTest::addColumn<QString>("sweeper");
    QTest::newRow("by check") << "check";
    QTest::newRow("by the next copy") << "copy";
}

// A copy killed part-way leaves its temporary file beside the destination; the next check or
// copy of that destination removes it, but never the file of a copy that is still at work.
void ToolCopyTest::staleTemporariesAreRemoved()
{
    QFETCH(QString, sweeper);
    Places places;
    std::vector<FixtureRecord> records = NumberedRecords(4000, {60, 100});
    for (FixtureRecord& record : records)
        record.thumbnailImage = QByteArray(4000, 'k');
    const QString source = MakeCatalogue(places.Make(QStringLiteral("file"), QStringLiteral("source")), records);
    const QString destination = places.Make(QStringLiteral("file"), QStringLiteral("copy"));
    const QDir folder(places.Folder());
    // Wider than the pattern in temporaries: it takes in any side file whose name begins with the
    // temporary prefix, and files that are still empty.
    const auto leftovers = [&] { return folder.entryList({QStringLiteral(".copy.mdb.*")}, QDir::Files | QDir::Hidden); };
    // Those a copy has begun to write, past making and locking them.
    const auto temporaries = [&] {
        const QFileInfoList files = folder.entryInfoList({QStringLiteral(".copy.mdb.*.tmp")}, QDir::Files | QDir::Hidden);
        return std::count_if(files.begin(), files.end(), [](const QFileInfo& file) { return file.size() > 0; });
    };
    // Starts a copy and waits until the given number of temporary files hold data. The number
    // includes files of earlier copies: 1 for the first, 2 for the second while the first one's
    // file is still there. False means the copy did not start or has ended.
    const auto startCopy = [&](QProcess& copy, std::ptrdiff_t temporariesWhenBegun) {
        copy.start(QStringLiteral(LUMIDEX_CATALOGUE_TOOL), {QStringLiteral("copy"), source, destination});
        if (!copy.waitForStarted())
            return false;
        QElapsedTimer waited;
        waited.start();
        while (temporaries() < temporariesWhenBegun && copy.state() != QProcess::NotRunning && waited.elapsed() < 60'000)
            QThread::msleep(1);
        return copy.state() == QProcess::Running;
    };

    // This copy is stopped, not killed: it stays alive with its temporary file open, so the sweep
    // has to tell it from a dead one although neither makes progress.
    QProcess living;
    QVERIFY(startCopy(living, 1));
    ::kill(static_cast<pid_t>(living.processId()), SIGSTOP);
    // Noted before the second copy starts, so it holds the living copy's files alone.
    const QStringList livingFiles = leftovers();
    QProcess killed;
    QVERIFY(startCopy(killed, 2));
    ::kill(static_cast<pid_t>(killed.processId()), SIGKILL);
    QVERIFY(killed.waitForFinished());
    // Both files have to be there before the sweep; otherwise finding one afterwards would prove
    // nothing.
    QCOMPARE(temporaries(), 2);

    const bool byCheck = sweeper == QLatin1String("check");
    const ToolRun swept = RunTool(byCheck ? QStringList{sweeper, destination} : QStringList{sweeper, source, destination});
    // check ends with 1 because the destination does not exist yet, while copy ends with 0 because
    // it makes it.
    QVERIFY2(swept.exitCode == (byCheck ? 1 : 0), qPrintable(swept.All()));
    // The killed copy's file is gone and the stopped one's is still there; a sweeping copy has to
    // have cleared away its own as well.
    QCOMPARE(leftovers(), livingFiles);

    ::kill(static_cast<pid_t>(living.processId()), SIGCONT);
    QVERIFY(living.waitForFinished(60'000));
    // The living copy finishes, or finds the next copy's destination already there.
    QCOMPARE(living.exitCode(), byCheck ? 0 : 1);
    // Holds in both rows: the living copy either turned its temporary file into the destination or
    // removed it when it found the name taken.
    QCOMPARE(leftovers(), QStringList());
    // Whichever copy supplied the destination, the result has to be a whole database.
    QVERIFY2(IntegrityOk(destination), qPrintable(QString::fromUtf8(living.readAllStandardError())));
}

// A file may hold a name with NUL in it; a server's text cannot. The copy stops with the reason
// and removes the tables it made, never storing a shortened name.
void ToolCopyTest::aNameTheServerRefusesStopsTheCopy()
{
    LUMIDEX_REQUIRE_SERVER();
    Places places;
    std::vector<FixtureRecord> records = NumberedRecords(3);
    records.push_back({QStringLiteral("/p/nul") + QChar(0) + QStringLiteral("end.jpg"), 1, 1, {}, {}, 100, {}});
    const QString source = MakeCatalogue(places.Make(QStringLiteral("file"), QStringLiteral("source")), records);
    const QString destination = places.Make(QStringLiteral("server"), QStringLiteral("copy"));

    const ToolRun run = RunTool({QStringLiteral("copy"), source, destination});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"NUL"), qPrintable(run.All()));
    // Three numbered records come first, so the one with the NUL has ID 4.
    QVERIFY2(run.err.contains(u"ID 4"), qPrintable(run.All()));
    // Counts indexes and sequences along with tables, so 0 means that nothing at all is left in
    // the schema.
    QCOMPARE(places.LastDatabase().Value(
                 QStringLiteral("SELECT count(*) FROM pg_class WHERE relnamespace = current_schema()::regnamespace")),
             QStringLiteral("0"));
    QCOMPARE(ReadRecords(source).size(), records.size());
}

void ToolCopyTest::aFailedCopyLeavesNothing_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("cause");
    QTest::newRow("damaged file to a server") << "file" << "server" << "damaged";
    QTest::newRow("damaged file to a file") << "file" << "file" << "damaged";
    QTest::newRow("server lost, copying to it") << "file" << "server" << "lost";
    QTest::newRow("server lost, copying from it") << "server" << "file" << "lost";
}

// A copy that fails part-way says why and removes what it made: no temporary file, no half-made
// tables on a server.
void ToolCopyTest::aFailedCopyLeavesNothing()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, cause);
    LUMIDEX_REQUIRE_SERVER();
    Places places;
    std::vector<FixtureRecord> records = NumberedRecords(3000, {60, 100});
    for (FixtureRecord& record : records)
        record.thumbnailImage = QByteArray(4000, 'd');
    QString source = MakeCatalogue(places.Make(from, QStringLiteral("source")), records);
    // Taken straight after the source is made, because LastDatabase() means another database once
    // a server destination has been added.
    const TestDatabase* sourceDatabase = from == QLatin1String("server") ? &places.LastDatabase() : nullptr;
    QString destination = places.Make(to, QStringLiteral("copy"));
    const TestDatabase* destinationDatabase = to == QLatin1String("server") ? &places.LastDatabase() : nullptr;
    // The damage lies in a leaf page of the source's thumbnails, which the copy meets while it
    // reads records.
    if (cause == QLatin1String("damaged"))
        ScribbleLeafPage(source, "tblThumbnails", PagePart::Header);
    // The server drops the copy's connection to it, found by its name.
    const TestDatabase* lost = cause == QLatin1String("lost") ? (sourceDatabase ? sourceDatabase : destinationDatabase) : nullptr;
    // The test for lost matters in the damaged rows: there lost is null, and so is
    // destinationDatabase when copying to a file, so a bare comparison would match and add the
    // option to a file path.
    const QString copyDestination = destination + (lost && lost == destinationDatabase ? QStringLiteral("&application_name=lost") : QString());
    const QString copySource = source + (lost && lost == sourceDatabase ? QStringLiteral("&application_name=lost") : QString());
    // Lost in the middle of a transaction (between two writes the copy would simply connect again
    // and go on); a source in the middle of sending a batch, so that its end cuts a message short.
    const QString midway = lost == sourceDatabase ? QStringLiteral("wait_event = 'ClientWrite'")
                                                  : QStringLiteral("(backend_xid IS NOT NULL OR state = 'idle in transaction')");

    QProcess copy;
    copy.start(QStringLiteral(LUMIDEX_CATALOGUE_TOOL), {QStringLiteral("copy"), copySource, copyDestination});
    QVERIFY(copy.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (!CopyBegun(destination, destinationDatabase) && copy.state() == QProcess::Running && waited.elapsed() < 60'000)
        QThread::msleep(1);
    if (lost) {
        const auto pid = static_cast<pid_t>(copy.processId());
        // The copy is frozen before the server is asked, so the state seen still holds when the
        // connection is ended. If the moment is wrong, it runs for about a millisecond and is
        // frozen again.
        for (;;) {
            ::kill(pid, SIGSTOP);
            QVERIFY2(copy.state() == QProcess::Running && waited.elapsed() < 60'000, "the copy ended before its server could be lost");
            if (lost->Value(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'lost' AND ")
                            + midway)
                == u"1")
                break;
            ::kill(pid, SIGCONT);
            QThread::msleep(1);
        }
        // Done while the copy is still stopped, so it wakes to a connection that is already gone.
        // The "t" is how PostgreSQL writes true: at least one backend was told to end.
        QCOMPARE(lost->Value(QStringLiteral("SELECT count(pg_terminate_backend(pid)) > 0 FROM pg_stat_activity "
                                            "WHERE application_name = 'lost'")),
                 QStringLiteral("t"));
        ::kill(pid, SIGCONT);
    }
    QVERIFY(copy.waitForFinished(120'000));
    const QString output = QString::fromUtf8(copy.readAllStandardOutput() + copy.readAllStandardError());
    QVERIFY2(copy.exitCode() == 1, qPrintable(output));
    QVERIFY2(output.contains(lost ? u"was lost" : u"damaged"), qPrintable(output));
    if (destinationDatabase) {
        QCOMPARE(destinationDatabase->Value(
                     QStringLiteral("SELECT count(*) FROM pg_class WHERE relnamespace = current_schema()::regnamespace")),
                 QStringLiteral("0"));
    } else {
        // The pattern covers the destination's own name and the hidden temporary names built
        // around it, so neither a half copy nor a leftover passes.
        QCOMPARE(QDir(places.Folder()).entryList({QStringLiteral("*copy.mdb*")}, QDir::Files | QDir::Hidden), QStringList());
    }
}

void ToolCopyTest::aHugeThumbnailIsNamedByItsRecord_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("sql");
    QTest::newRow("from a server") << "server"
                                   << "UPDATE tblThumbnails SET ThumbnailImage = repeat('x', 268435457)::bytea WHERE ID = 2";
    // 268435457 bytes is 256 MiB, 268435456, plus one. The server's SQL builds the value with
    // repeat and SQLite's with zeroblob, so the test itself need not hold or send it.
    QTest::newRow("from a file") << "file" << "UPDATE tblThumbnails SET ThumbnailImage = zeroblob(268435457) WHERE ID = 2";
}

// A thumbnail larger than a catalogue file holds, stored by another program, stops a copy to a
// file with the record it is in, not with a fault of the file being made.
void ToolCopyTest::aHugeThumbnailIsNamedByItsRecord()
{
    QFETCH(QString, from);
    QFETCH(QString, sql);
    if (from == QLatin1String("server"))
        LUMIDEX_REQUIRE_SERVER();
    Places places;
    const QString source = MakeCatalogue(places.Make(from, QStringLiteral("source")), NumberedRecords(3));
    ExecSql(source, sql);
    const QString destination = places.Make(QStringLiteral("file"), QStringLiteral("copy"));

    const ToolRun run = RunTool({QStringLiteral("copy"), source, destination});
    QCOMPARE(run.exitCode, 1);
    // The message has to blame record 2 of the source; a mention of copy.mdb would send the user
    // to a file that is not at fault.
    QVERIFY2(run.err.contains(u"ID 2") && !run.err.contains(u"copy.mdb"), qPrintable(run.All()));
    QCOMPARE(QDir(places.Folder()).entryList({QStringLiteral("*copy.mdb*")}, QDir::Files | QDir::Hidden), QStringList());
}

void ToolCopyTest::namesKeepTheirBytes_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QByteArray>("hex");
    // Whether the destination can store the name; where it cannot, the copy has to fail and not
    // alter it.
    QTest::addColumn<bool>("held");
    QTest::newRow("not UTF-8, to a file") << "file" << QByteArray("2F702F636166E92EFF6A7067") << true;
    QTest::newRow("not UTF-8, to a server") << "server" << QByteArray("2F702F636166E92EFF6A7067") << false;
    QTest::newRow("a byte order mark, through a server") << "server" << QByteArray("EFBBBF2F702F626F6D2E6A7067") << true;
}

// A name that is not UTF-8, which only another program writes into a file, arrives in a file byte
// for byte, never as replacement characters; a server, whose text cannot hold it, refuses it
// naming its record. A name a server holds comes back from it byte for byte, a leading byte order
// mark included.
void ToolCopyTest::namesKeepTheirBytes()
{
    QFETCH(QString, to);
    QFETCH(QByteArray, hex);
    QFETCH(bool, held);
    if (to == QLatin1String("server"))
        LUMIDEX_REQUIRE_SERVER();
    Places places;
    const QString source = MakeCatalogue(places.Make(QStringLiteral("file"), QStringLiteral("source")), NumberedRecords(3));
    // CAST to TEXT relabels the bytes without checking them, so SQLite holds a text value that
    // need not be valid UTF-8.
    ExecSql(source, QStringLiteral("UPDATE tblImages SET ImageName = CAST(X'%1' AS TEXT) WHERE ID = 2").arg(QString::fromLatin1(hex)));
    const QByteArray name = "text:" + QByteArray::fromHex(hex);
    // Makes sure the source really holds these bytes as text before the copy is judged by them.
    QCOMPARE(RawName(source, 2), name);
    const QString destination = places.Make(to, QStringLiteral("copy"));

    const ToolRun run = RunTool({QStringLiteral("copy"), source, destination});
    if (!held) {
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(u"ID 2") && run.err.contains(u"UTF-8"), qPrintable(run.All()));
    } else {
        QVERIFY2(run.exitCode == 0, qPrintable(run.All()));
        QString file = destination;
        // RawName reads catalogue files, so a name on a server is checked by copying the catalogue
        // back into a second file and looking there.
        if (to == QLatin1String("server")) {
            file = places.Make(QStringLiteral("file"), QStringLiteral("back"));
            const ToolRun back = RunTool({QStringLiteral("copy"), destination, file});
            QVERIFY2(back.exitCode == 0, qPrintable(back.All()));
        }
        QCOMPARE(RawName(file, 2), name);
        // The neighbouring record shows that an ordinary name comes through the same journey
        // unchanged.
        QCOMPARE(RawName(file, 3), RawName(source, 3));
    }
    QCOMPARE(RawName(source, 2), name);
}

void ToolCopyTest::copyIsOfOneMoment_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("from a file") << "file" << "server";
    QTest::newRow("from a server") << "server" << "file";
}

// Another program empties the source and stores new records while the copy runs: the copy holds
// the source as it was when the copy began, not a mixture.
void ToolCopyTest::copyIsOfOneMoment()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    LUMIDEX_REQUIRE_SERVER();
    Places places;
    std::vector<FixtureRecord> records = NumberedRecords(3000, {60, 100});
    for (FixtureRecord& record : records)
        record.thumbnailImage = QByteArray(4000, 'm');
    const QString source = MakeCatalogue(places.Make(from, QStringLiteral("source")), records);
    // The state the copy has to hold, read before the copy starts and so before the other program
    // changes anything.
    const std::vector<FixtureRecord> before = ReadRecords(source);
    const QString destination = places.Make(to, QStringLiteral("copy"));
    const TestDatabase* destinationDatabase = to == QLatin1String("server") ? &places.LastDatabase() : nullptr;

    QProcess copy;
    copy.start(QStringLiteral(LUMIDEX_CATALOGUE_TOOL), {QStringLiteral("copy"), source, destination});
    QVERIFY(copy.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (!CopyBegun(destination, destinationDatabase) && copy.state() == QProcess::Running && waited.elapsed() < 60'000)
        QThread::msleep(1);
    // Held still once it has begun, so that the other program's changes land in its middle.
    const auto pid = static_cast<pid_t>(copy.processId());
    ::kill(pid, SIGSTOP);
    // Checked before the thread exists, so a failure here can return without leaving a thread to
    // join.
    QVERIFY2(copy.state() == QProcess::Running, "the copy ended before its source could be changed");

    // changed and failure are plain variables: the thread writes them and the test reads them
    // after join(). ended is atomic because it is polled while the thread still runs.
    bool changed = false;
    QString failure;
    std::atomic<bool> ended = false;
    std::thread other([&] {
        // An exception leaving a thread's function ends the whole program, so its text is kept for
        // the check after the join.
        try {
            // The long wait lets the writer outlast the copy's hold on a source file instead of
            // giving up with a lock error.
            const DBEngine engine(std::chrono::minutes(2));
            Database db = engine.OpenDatabase(source);
            Recordset rs = db.OpenRecordset(QStringLiteral("Select * from tblImages"));
            rs.DeleteAll();
            for (int i = 0; i < 6; ++i) {
                rs.AddNew();
                rs.SetFieldValue(QStringLiteral("ImageName"), QStringLiteral("/p/added %1.jpg").arg(i));
                rs.Update();
            }
            changed = true;
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        ended = true;
    });
    // A server takes the changes at once; a file's writer waits for the copy's read to end.
    waited.restart();
    // Bounded at two seconds because a file's writer may be waiting for the very copy that is
    // stopped here; without the limit neither would move on.
    while (!ended && waited.elapsed() < 2000)
        QThread::msleep(5);
    ::kill(pid, SIGCONT);
    // The result is kept and checked after join(): a QVERIFY failing in between would return with
    // the thread still joinable, and destroying such a std::thread ends the program.
    const bool finished = copy.waitForFinished(120'000);
    other.join();
    QVERIFY(finished);
    const QString output = QString::fromUtf8(copy.readAllStandardOutput() + copy.readAllStandardError());
    QVERIFY2(copy.exitCode() == 0, qPrintable(output));
    QVERIFY2(failure.isEmpty() && changed, qPrintable(failure));
    QVERIFY2(output.contains(QStringLiteral("Copied %1 records").arg(before.size())), qPrintable(output));
    CompareRecords(ReadRecords(destination), before);
    // The six added records and none of the old ones, which shows that the other program's changes
    // did reach the source.
    QCOMPARE(ReadRecords(source).size(), std::size_t(6));
}

void ToolCopyTest::usage()
{
    // No arguments, one, an empty destination and one too many: all are faults of the command line
    // and give 2.
    QCOMPARE(RunTool({QStringLiteral("copy")}).exitCode, 2);
    QCOMPARE(RunTool({QStringLiteral("copy"), QStringLiteral("a.mdb")}).exitCode, 2);
    QCOMPARE(RunTool({QStringLiteral("copy"), QStringLiteral("a.mdb"), QString()}).exitCode, 2);
    QCOMPARE(RunTool({QStringLiteral("copy"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}).exitCode, 2);
    const QTemporaryDir folder;
    const ToolRun missing = RunTool({QStringLiteral("copy"), folder.filePath(QStringLiteral("none.mdb")),
                                     folder.filePath(QStringLiteral("copy.mdb"))});
    // The command line is well formed but the source is missing, which is a failure of the work
    // and gives 1. No destination may be left behind by it.
    QCOMPARE(missing.exitCode, 1);
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("copy.mdb"))));
}

QTEST_MAIN(ToolCopyTest)
#include "tst_tool_copy.moc"
