// The record source over real catalogues: moves at the ends of 0, 1, 2 and many records,
// after deletes and additions; field types as stored by this and by other programs; writes,
// FindFirst, transactions and what a failed write leaves behind. Runs on catalogue files, or
// with LUMIDEX_TEST_STORE=server on catalogues in schemas of the test server.
#include "CatalogueFixture.h"
#include "EngineTestSupport.h"
#include "RecordSource.h"
#include "TestServer.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include <sqlite3.h>

using namespace lumidex;
using namespace lumidex::test;
using namespace lumidex::EngineErrorNumber;

namespace {

bool OnServer()
{
    // The match is exact and case-sensitive. Any other value, or none, selects catalogue files.
    return qEnvironmentVariable("LUMIDEX_TEST_STORE") == QLatin1String("server");
}

// The schemas of the server catalogues made so far, by their URIs.
std::vector<std::unique_ptr<TestDatabase>>& ServerCatalogues()
{
    // The list owns the schemas, so they outlive the test that made them. It holds pointers so
    // that a reference handed out by ServerCatalogue stays valid when the vector grows and moves
    // its elements.
    static std::vector<std::unique_ptr<TestDatabase>> catalogues;
    return catalogues;
}

TestDatabase& ServerCatalogue(const QString& uri)
{
    // Raw, RawIds and RawCount know a catalogue only by its locator, so the schema behind a URI is
    // looked up here. An unknown URI is a mistake in the test itself and ends the whole run, as
    // there is nothing to return.
    for (const auto& catalogue : ServerCatalogues()) {
        if (catalogue->Uri() == uri)
            return *catalogue;
    }
    qFatal("no server catalogue %s", qPrintable(uri));
}

// Another program's SQL on a server: the same statements with the server's quoting, and the
// file's failing triggers as PostgreSQL writes them.
QString ServerSql(QString sql)
{
    // PostgreSQL folds unquoted names to lower case, so these need quotes. Other column names are
    // not covered: SQL that also runs on a server must quote them itself, as in \"ImageName\".
    // Names already in quotes must not be these three, or they would be quoted twice. The word
    // boundaries leave tblImages_ID_seq alone, since an underscore counts as part of a word.
    static const QRegularExpression names(QStringLiteral("\\b(tblImages|tblThumbnails|ID)\\b"));
    static const QRegularExpression trigger(
        QStringLiteral("^CREATE TRIGGER (\\w+) BEFORE (\\w+) ON (\\w+)(?: WHEN (.+))? BEGIN .*END$"));
    // A trigger needs a function of its own on PostgreSQL, so the statement is taken apart and
    // built anew. For "CREATE TRIGGER fail BEFORE DELETE ON tblImages WHEN old.ID = 4 BEGIN ...
    // END" the parts are fail, DELETE, tblImages and old.ID = 4, and the condition becomes WHEN
    // (old."ID" = 4). The body is not carried over: whatever it says, the new function raises
    // 'injected'.
    if (const auto match = trigger.match(sql); match.hasMatch()) {
        QString when = match.captured(4);
        when = when.isEmpty() ? QString() : QStringLiteral("WHEN (%1) ").arg(when.replace(names, QStringLiteral("\"\\1\"")));
        return QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION 'injected'; "
                              "END$$; CREATE TRIGGER %1 BEFORE %2 ON \"%3\" FOR EACH ROW %4EXECUTE FUNCTION %1()")
            .arg(match.captured(1), match.captured(2), match.captured(3), when);
    }
    return sql.replace(names, QStringLiteral("\"\\1\""));
}

// Runs raw SQL on a catalogue, as another program would.
void Raw(const QString& path, const QString& sql, const QVariant& parameter = {})
{
    // A failed check in this helper returns from the helper only; the calling test runs on, though
    // it is marked as failed. On a server, values cannot be bound, so the SQL has to hold them
    // itself.
    if (IsServer(path)) {
        QVERIFY(!parameter.isValid());
        QCOMPARE(ServerCatalogue(path).Sql(ServerSql(sql)), QString());
        return;
    }
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // SQLite compiles only the first statement of a text, so each call must carry exactly one.
    // Callers that remove a record from both tables therefore call Raw twice.
    QCOMPARE(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK);
    // The value is bound by its own type, so that a number, a real or a text reaches the file as
    // such. An invalid QVariant matches no branch and leaves the parameter unbound, which SQLite
    // reads as NULL; the rows for null values in storedValues_data rely on this.
    if (parameter.typeId() == QMetaType::Double)
        sqlite3_bind_double(stmt, 1, parameter.toDouble());
    else if (parameter.typeId() == QMetaType::LongLong)
        sqlite3_bind_int64(stmt, 1, parameter.toLongLong());
    else if (parameter.typeId() == QMetaType::QString)
        sqlite3_bind_text(stmt, 1, parameter.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
    // The result is kept until the statement and the connection are closed, because a failing
    // QCOMPARE returns at once and would leave the file open. SQLITE_DONE is the only success, so
    // a statement that yields a row fails here.
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    QCOMPARE(rc, SQLITE_DONE);
}

// The IDs `sql` yields, in order.
QList<qint64> RawIds(const QString& path, const char* sql)
{
    if (IsServer(path)) {
        // The server helper gives back a single value, so the IDs are joined to one text such as
        // "1,3,5" and split again below. They come in ID order whatever order the inner query asks
        // for. Without any rows the text has no parts, and skipping empty parts gives an empty
        // list, not one with a 0.
        const QString listed = ServerCatalogue(path).Value(
            QStringLiteral("SELECT string_agg(\"ID\"::text, ',' ORDER BY \"ID\") FROM (%1) AS ids").arg(ServerSql(QString::fromLatin1(sql))));
        QList<qint64> ids;
        for (const QString& id : listed.split(u',', Qt::SkipEmptyParts))
            ids.append(id.toLongLong());
        return ids;
    }
    // A separate read-only connection sees what has been committed to the file, not what the
    // record source under test believes, and it cannot change the file.
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    QList<qint64> ids;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        ids.append(sqlite3_column_int64(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ids;
}

qint64 RawCount(const QString& path, const char* sql)
{
    if (IsServer(path))
        return ServerCatalogue(path).Value(ServerSql(QString::fromLatin1(sql))).toLongLong();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    // A query that yields no row gives -1, so a failure cannot pass for a real count of 0.
    const qint64 count = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return count;
}

} // namespace

class tst_Recordset : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Numbers the catalogue files, so that each call of NewLocator names a fresh one; server
    // catalogues do not use it.
    int m_files = 0;
    // A catalogue file, or a schema of the test server, for the store under test.
    QString NewLocator()
    {
        // Returns only a place, which MakeCatalogue then fills: a file path such as c1.mdb in the
        // temporary directory, or the URI of a new schema. Tests that go through here run on both
        // stores without knowing which one they are on.
        if (!OnServer())
            return m_dir.filePath(QStringLiteral("c%1.mdb").arg(++m_files));
        ServerCatalogues().push_back(std::make_unique<TestDatabase>());
        return ServerCatalogues().back()->Uri();
    }
    QString NewCatalogue(int count, const std::vector<qint16>& sizes = {100})
    {
        // The sizes are used in turn: {60, 100} for six records gives 60 to the odd and 100 to the
        // even ones. With the default all records have size 100.
        return MakeCatalogue(NewLocator(), NumberedRecords(count, sizes));
    }
    // Carries out one step and checks its outcome through CheckState. `added` counts the additions
    // of one test run, so that the records it adds are pic100, pic101 and so on, clear of the
    // numbered ones.
    void RunStep(Recordset& rs, const QString& step, int& added);
    void CheckState(Recordset& rs, const QString& expected);

private slots:
    void cleanupTestCase() { ServerCatalogues().clear(); }
    void cursor_data();
    void cursor();
    void storedValues_data();
    void storedValues();
    void setFieldValue_data();
    void setFieldValue();
    void addNewWritesRecordAndThumbnail();
    void editRewritesOnlyChangedFields();
    void updateRules();
    void failedUpdateStaysPendingAndWritesNothing();
    void deleteRemovesThumbnail();
    void failedDeleteKeepsRecordAndThumbnail();
    void recordDeletedByAnotherProgram();
    void deleteAll_data();
    void deleteAll();
    void keysAtTheEndsOfTheRange();
    void keysByPosition();
    void thumbnailPages();
    void distinctPages_data();
    void distinctPages();
    void findFirst_data();
    void findFirst();
    void findFirstAfterKeyReuse();
    void findNameContaining_data();
    void findNameContaining();
    void findNextFromTheCurrentRecord();
    void putBack_data();
    void putBack();
    void putBackKeepsBytes();
    void transactionRollsBackAndCommits();
    void closeAndMove();
};

// Each step is "operation=expectation". Operations: open first last next prev delete add read
// edit count, findN (FindFirst of record picN; without a match the position stays), goneN
// (another program deletes record N), other (another program adds a record) and reopen (the
// record source opened again). Expectations: "N@P" (record picN at position P), BOF, EOF, EMPTY, DEL, a count
// for "count", or E<number> for an engine error.
void tst_Recordset::cursor_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QStringList>("steps");

    // Steps are parted by single spaces, so no step may contain one.
    const auto row = [](const char* name, int records, const char* steps) {
        QTest::newRow(name) << records << QString::fromLatin1(steps).split(u' ');
    };
    // E3021 is NoCurrentRecord, and E3167 further down is RecordDeleted. On an empty source even
    // the moves to the first and last record raise an error.
    row("empty: every move fails", 0, "open=EMPTY first=E3021 last=E3021 next=E3021 prev=E3021 read=E3021 "
                                     "delete=E3021 edit=E3021 count=0");
    // Moving off either end succeeds once and gives EOF or BOF; a second step the same way is an
    // error and leaves the position where it was, so the opposite step still comes back to the
    // record.
    row("one: both ends", 1, "open=1@0 next=EOF next=E3021 prev=1@0 prev=BOF prev=E3021 next=1@0 last=1@0 first=1@0");
    row("two: walk and back", 2, "open=1@0 next=2@1 next=EOF prev=2@1 prev=1@0 prev=BOF next=1@0 last=2@1");
    row("many: last then first", 7, "open=1@0 last=7@6 prev=6@5 first=1@0 count=7");
    // After a delete there is no current record, but the source remembers the gap. Record 4 moves
    // up from position 3 to 2, and the next step lands on it, not on record 5.
    row("delete in the middle, then next", 5, "next=2@1 next=3@2 delete=DEL read=E3167 count=4 next=4@2 next=5@3 next=EOF");
    row("delete in the middle, then previous", 5, "next=2@1 next=3@2 delete=DEL prev=2@1 prev=1@0");
    row("delete the last record", 5, "last=5@4 delete=DEL count=4 next=EOF prev=4@3");
    // With the first record gone, a step back from the gap leads to BOF, and the step after that
    // to record 2, now at position 0.
    row("delete the first record", 5, "delete=DEL prev=BOF next=2@0 count=4");
    // Once the only record is deleted the state is still DEL; only the following move turns it
    // into plain EMPTY.
    row("delete the only record", 1, "delete=DEL count=0 next=EMPTY first=E3021");
    row("delete twice is refused", 3, "delete=DEL delete=E3167 edit=E3167 next=2@0 delete=DEL first=3@0");
    row("delete every record from the first", 3, "delete=DEL first=2@0 delete=DEL first=3@0 delete=DEL count=0 first=E3021");
    row("add keeps the position", 2, "open=1@0 add=1@0 count=3 last=100@2 prev=2@1");
    // An addition does not become the current record. An empty source was at both ends; now that a
    // record follows, it is at BOF alone, and a step forward reaches the new record.
    row("add to an empty source", 0, "open=EMPTY add=BOF count=1 next=100@0 next=EOF");
    row("add at the end of file", 2, "last=2@1 next=EOF add=EOF prev=100@2");
    row("add after a delete", 3, "next=2@1 delete=DEL add=DEL next=3@1 last=100@2 count=3");
    row("edit stays on the record", 4, "next=2@1 edit=2@1 last=4@3");
    row("find in an empty source", 0, "find1=EMPTY");
    row("find from the end of file", 3, "last=3@2 next=EOF find1=1@0 find3=3@2");
    // Record 2 can no longer be found, and a search without a match leaves even the deleted state
    // as it was. Record 3 is then found at position 1, where the delete has moved it.
    row("find a deleted record", 3, "next=2@1 delete=DEL find2=DEL find3=3@1");
    row("find an added record", 2, "add=1@0 find100=100@2 first=1@0");
    // After the reopening the keys are 1, 2, 4 and 5, so position and key no longer differ by a
    // constant: record 4 is at position 2. This catches code that works out one from the other
    // across a gap.
    row("a gap in the keys", 5, "gone3=1@0 reopen=1@0 next=2@1 next=4@2 last=5@3 count=4 find4=4@2 first=1@0");
    row("a gap, then delete and add", 5, "gone2=1@0 reopen=1@0 next=3@1 delete=DEL next=4@1 add=4@1 last=100@3 count=4");
    row("delete in the middle, then add", 4, "next=2@1 delete=DEL add=DEL last=100@3 find3=3@1 find100=100@3 count=4");
    row("delete at both ends, then add", 4, "delete=DEL last=4@2 delete=DEL add=DEL last=100@2 find2=2@0 count=3");
    // The other program's record takes ID 4 and is not seen here; the source's own addition
    // follows it at position 3. gone4 has to remove that record before the end, because cursor
    // compares the catalogue's record count with that of the record source.
    row("add after another program's addition", 3, "other=1@0 add=1@0 last=100@3 prev=3@2 find100=100@3 gone4=100@3 count=4");
}

void tst_Recordset::CheckState(Recordset& rs, const QString& expected)
{
    // These four states have no current record, so the position is -1 and reading a field must
    // fail. They differ in BOF, AtEOF and the error raised.
    if (expected == u"EMPTY" || expected == u"BOF" || expected == u"EOF" || expected == u"DEL") {
        QCOMPARE(rs.AbsolutePosition(), -1);
        if (expected != u"DEL")
            QCOMPARE(rs.BOF(), expected == u"EMPTY" || expected == u"BOF");
        // In the deleted state both ends are reported only when no records are left. After one of
        // three is deleted BOF and AtEOF are both false; after the last one both are true.
        QCOMPARE(rs.AtEOF(), expected == u"EMPTY" || expected == u"EOF" || (expected == u"DEL" && rs.RecordCount() == 0));
        QVERIFY(expected != u"DEL" || rs.BOF() == (rs.RecordCount() == 0));
        QVERIFY_RAISES(rs.FieldValue("ImageName"), expected == u"DEL" ? RecordDeleted : NoCurrentRecord);
        return;
    }
    // "7@6" means that picture 7 is current at position 6. The name is read as well as the
    // position, since a right position with a wrong key behind it would otherwise go unnoticed.
    const QStringList parts = expected.split(u'@');
    QCOMPARE(parts.size(), 2);
    QCOMPARE(rs.AbsolutePosition(), parts[1].toInt());
    QVERIFY(!rs.BOF());
    QVERIFY(!rs.AtEOF());
    QCOMPARE(rs.FieldValue("ImageName").toString(), PictureName(parts[0].toInt()));
}

void tst_Recordset::RunStep(Recordset& rs, const QString& step, int& added)
{
    const QString op = step.section(u'=', 0, 0);
    const QString expected = step.section(u'=', 1);
    // Errors are caught, not passed on, so that a step can expect one. "count" matches no branch
    // and does nothing here; it is judged further down.
    const auto error = Raised([&] {
        if (op == u"first") rs.MoveFirst();
        else if (op == u"last") rs.MoveLast();
        else if (op == u"next") rs.MoveNext();
        else if (op == u"prev") rs.MovePrevious();
        else if (op == u"delete") rs.Delete();
        else if (op == u"read") rs.FieldValue("ThumbnailSize");
        else if (op.startsWith(u"find")) rs.FindFirst(QStringLiteral("ImageName = '%1'").arg(PictureName(op.mid(4).toInt())));
        else if (op == u"edit") {
            // The new width does not matter. What counts is that a complete edit leaves the source
            // on the same record.
            rs.Edit();
            rs.SetFieldValue("ImageWidth", 1);
            rs.Update();
        } else if (op == u"add") {
            rs.AddNew();
            rs.SetFieldValue("ImageName", PictureName(100 + added++));
            rs.Update();
        }
    });
    // The digit after the E tells an error number such as E3021 from EOF and EMPTY. An expected
    // error ends the step: the state after it is checked only by the steps that follow.
    if (expected.size() > 1 && expected[0] == u'E' && expected[1].isDigit()) {
        QVERIFY2(error, qPrintable(step));
        QCOMPARE(error->Number(), expected.mid(1).toInt());
        return;
    }
    QVERIFY2(!error, qPrintable(step + QStringLiteral(": ") + (error ? error->Description() : QString())));
    if (op == u"count")
        QCOMPARE(rs.RecordCount(), expected.toInt());
    else if (op != u"read")
        CheckState(rs, expected);
}

void tst_Recordset::cursor()
{
    QFETCH(int, records);
    QFETCH(QStringList, steps);
    const QString path = NewCatalogue(records);
    Database db = DBEngine().OpenDatabase(path);
    Recordset rs = db.OpenRecordset("Select * from tblImages");
    int added = 0;
    for (const QString& step : steps) {
        if (step.startsWith(u"open=")) {
            CheckState(rs, step.mid(5));
        } else if (step.startsWith(u"reopen=")) {
            // The keys are read afresh, so records that another program removed are no longer
            // counted and positions close up.
            rs = db.OpenRecordset("Select * from tblImages");
            CheckState(rs, step.mid(7));
        } else if (step.startsWith(u"other=")) {
            // The expected state is the same as before the step: another program's write must not
            // move an open record source.
            Raw(path, QStringLiteral("INSERT INTO tblImages (\"ImageName\") VALUES ('/other/added.jpg')"));
            CheckState(rs, step.mid(6));
        } else if (step.startsWith(u"gone")) {
            // The number is the record's ID, not its position. Expectations hold after both tables
            // have lost the row.
            const QString id = step.mid(4).section(u'=', 0, 0);
            Raw(path, QStringLiteral("DELETE FROM tblThumbnails WHERE ID = ") + id);
            Raw(path, QStringLiteral("DELETE FROM tblImages WHERE ID = ") + id);
            CheckState(rs, step.section(u'=', 1));
        } else {
            RunStep(rs, step, added);
        }
        // A check that fails in CheckState, RunStep or Raw returns only from there. Without this
        // test the remaining steps would run on from a wrong state, and the report would not name
        // the step that failed first.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("at step ") + step));
    }
    QVERIFY(IntegrityOk(path));
    // The source's own count must agree with a fresh reading of the catalogue. So each list of
    // steps has to end with the two in line, by a reopening where another program removed records
    // the source still held.
    QCOMPARE(qint64(ReadRecords(path).size()), qint64(rs.RecordCount()));
}

void tst_Recordset::storedValues_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("expected");

    const QDateTime day(QDate(2023, 2, 28), QTime(13, 14, 15));
    // SQLite stores any kind of value in an ordinary column, so reading has to cope with each. A
    // whole number that fits 16 bits is given as qint16; 70000 does not fit and stays a 64-bit
    // number instead of being cut off.
    QTest::newRow("16-bit") << "ImageHeight" << QVariant(qint64(-32768)) << QVariant::fromValue<qint16>(-32768);
    QTest::newRow("size class") << "ThumbnailSize" << QVariant(qint64(200)) << QVariant::fromValue<qint16>(200);
    QTest::newRow("too big for 16 bits") << "ImageWidth" << QVariant(qint64(70000)) << QVariant(qint64(70000));
    QTest::newRow("real") << "ImageHeight" << QVariant(12.5) << QVariant(12.5);
    QTest::newRow("text in a number column") << "ThumbnailSize" << QVariant(QString("big")) << QVariant(QString("big"));
    // Text in a date column becomes a QDateTime only if it is a real date; a day alone means
    // midnight. Otherwise the text is handed on unchanged: "abcd-05-06" has the shape but no
    // digits, and 30 February does not exist.
    QTest::newRow("date") << "ImageDate" << QVariant(QString("2023-02-28T13:14:15")) << QVariant(day);
    QTest::newRow("day only") << "ThumbnailDate" << QVariant(QString("2023-02-28")) << QVariant(QDateTime(QDate(2023, 2, 28), QTime(0, 0)));
    QTest::newRow("not a date") << "ImageDate" << QVariant(QString("yesterday")) << QVariant(QString("yesterday"));
    QTest::newRow("shaped like a date") << "ImageDate" << QVariant(QString("abcd-05-06")) << QVariant(QString("abcd-05-06"));
    QTest::newRow("impossible day") << "ImageDate" << QVariant(QString("2023-02-30T00:00:00")) << QVariant(QString("2023-02-30T00:00:00"));
    QTest::newRow("number in a date") << "ImageDate" << QVariant(qint64(45000)) << QVariant(qint64(45000));
    QTest::newRow("null date") << "ThumbnailDate" << QVariant() << QVariant();
    QTest::newRow("null number") << "ImageWidth" << QVariant() << QVariant();
    QTest::newRow("non-ASCII name") << "ImageName" << QVariant(QString("/bilder/Äpfel 日本.jpg")) << QVariant(QString("/bilder/Äpfel 日本.jpg"));
}

void tst_Recordset::storedValues()
{
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);
    if (OnServer())
        QSKIP("a server's columns hold values of their own type only");
    const QString path = NewCatalogue(1);
    // A column name cannot be a bound parameter, so it is put into the text; the value is bound
    // and keeps its type.
    Raw(path, QStringLiteral("UPDATE tblImages SET %1 = ?").arg(column), stored);
    Database db = DBEngine().OpenDatabase(path);
    Recordset rs = db.OpenRecordset("Select * from tblImages");
    // The field is asked for in small letters, so each row also shows that names are matched
    // without regard to case.
    const QVariant value = rs.Fields(column.toLower()).Value();
    // The type is compared first, because QVariant holds equal numbers of different types to be
    // equal, and a qint64 in place of a qint16 would pass the second check.
    QCOMPARE(value.typeId(), expected.typeId());
    QCOMPARE(value, expected);
}

void tst_Recordset::setFieldValue_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("readBack");  // invalid with error > 0
    QTest::addColumn<int>("error");

    // Writing is stricter than reading: numbers must fit 16 bits, so 32767 and -32768 pass while
    // 32768 and -32769 raise NumericOverflow. A wider value already in the file can still be read,
    // as storedValues shows.
    QTest::newRow("largest") << "ImageHeight" << QVariant(32767) << QVariant::fromValue<qint16>(32767) << 0;
    QTest::newRow("smallest") << "ThumbnailSize" << QVariant(-32768) << QVariant::fromValue<qint16>(-32768) << 0;
    QTest::newRow("one too big") << "ImageWidth" << QVariant(32768) << QVariant() << NumericOverflow;
    QTest::newRow("one too small") << "ThumbnailSize" << QVariant(-32769) << QVariant() << NumericOverflow;
    QTest::newRow("huge") << "ImageHeight" << QVariant(qint64(1) << 40) << QVariant() << NumericOverflow;
    // 12.5 lies halfway and goes to the even neighbour, 12. Ordinary rounding would give 13.
    QTest::newRow("real rounds to even") << "ImageHeight" << QVariant(12.5) << QVariant::fromValue<qint16>(12) << 0;
    QTest::newRow("text number") << "ThumbnailSize" << QVariant(QString("120")) << QVariant::fromValue<qint16>(120) << 0;
    QTest::newRow("text") << "ThumbnailSize" << QVariant(QString("abc")) << QVariant() << DataTypeConversion;
    QTest::newRow("null") << "ImageWidth" << QVariant() << QVariant() << 0;
    QTest::newRow("date and time") << "ImageDate" << QVariant(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)))
                                   << QVariant(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))) << 0;
    QTest::newRow("day") << "ThumbnailDate" << QVariant(QDate(2024, 12, 31)) << QVariant(QDateTime(QDate(2024, 12, 31), QTime(0, 0))) << 0;
    QTest::newRow("bad date") << "ImageDate" << QVariant(QString("soon")) << QVariant() << DataTypeConversion;
    // The length is given because the first byte is zero and would otherwise end the array. The
    // row shows that picture bytes are kept whole and not treated as text.
    QTest::newRow("thumbnail") << "ThumbnailImage" << QVariant(QByteArray("\x00\xff\xd8", 3)) << QVariant(QByteArray("\x00\xff\xd8", 3)) << 0;
    // An empty picture is a value, not NULL: it has to come back as an empty byte array, not as an
    // invalid QVariant.
    QTest::newRow("empty thumbnail") << "ThumbnailImage" << QVariant(QByteArray("")) << QVariant(QByteArray("")) << 0;
}

void tst_Recordset::setFieldValue()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QVariant, readBack);
    QFETCH(int, error);
    const QString path = NewCatalogue(2);
    Database db = DBEngine().OpenDatabase(path);
    Recordset rs = db.OpenRecordset("Select * from tblImages");
    rs.MoveLast();
    rs.Edit();
    if (error) {
        // A value that cannot be converted is refused when it is set, not at Update, so the error
        // points at the field concerned.
        QVERIFY_RAISES(rs.SetFieldValue(column, value), error);
        return;
    }
    rs.SetFieldValue(column, value);
    QCOMPARE(rs.FieldValue(column), readBack);  // the pending value reads back
    rs.Update();
    // Read through a second connection, so the value comes from the catalogue and not from
    // anything the first record source still holds. The database object is a temporary here; the
    // record source keeps the connection open by itself.
    Recordset again = DBEngine().OpenDatabase(path).OpenRecordset("Select * from tblImages");
    again.MoveLast();
    const QVariant stored = again.FieldValue(column);
    QCOMPARE(stored.typeId(), readBack.typeId());
    QCOMPARE(stored, readBack);
}

void tst_Recordset::addNewWritesRecordAndThumbnail()
{
    const QString path = NewCatalogue(3);
    Database db = DBEngine().OpenDatabase(path);
    Recordset rs = db.OpenRecordset("Select * from tblImages");
    rs.AddNew();
    QVERIFY(rs.EditPending());
    QCOMPARE(rs.FieldValue("ImageHeight"), QVariant());  // a new record starts empty
    const QByteArray picture("jpeg bytes");
    rs.Fields("ThumbnailImage").SetValue(picture);
    rs.SetFieldValue("ImageName", QStringLiteral("/new/O'Hara.jpg"));
    rs.SetFieldValue("ThumbnailSize", 150);
    rs.Update();
    QVERIFY(!rs.EditPending());
    QCOMPARE(rs.RecordCount(), 4);
    // Update after AddNew leaves the source on the record it was on; MoveLast is needed to reach
    // the new one.
    QCOMPARE(rs.AbsolutePosition(), 0);
    rs.MoveLast();
    QCOMPARE(rs.FieldValue("ThumbnailImage").toByteArray(), picture);
    QCOMPARE(rs.Key(), 4);
    // Read back apart from the record source, which shows that the name and the picture, kept in
    // two tables, belong to the same record.
    const auto records = ReadRecords(path);
    QCOMPARE(records.size(), 4u);
    QCOMPARE(records.back().imageName, QStringLiteral("/new/O'Hara.jpg"));
    QCOMPARE(records.back().thumbnailImage, picture);
    QCOMPARE(records.back().thumbnailSize, 150);
}

void tst_Recordset::editRewritesOnlyChangedFields()
{
    const QString path = NewCatalogue(3);
    const auto before = ReadRecords(path);
    Database db = DBEngine().OpenDatabase(path);
    Recordset rs = db.OpenRecordset("Select * from tblImages");
    rs.MoveNext();
    rs.Edit();
    rs.SetFieldValue("ImageWidth", 33);
    QCOMPARE(rs.FieldValue("ImageName").toString(), PictureName(2));  // unchanged fields read through
    rs.Update();
    QCOMPARE(rs.AbsolutePosition(), 1);
    QCOMPARE(rs.FieldValue("ImageWidth"), QVariant::fromValue<qint16>(33));
    // Only the width of record 2 may differ. Its height and picture show that the other columns
    // were not overwritten, and record 1 shows that the write reached one record only.
    const auto after = ReadRecords(path);
    QCOMPARE(after[1].imageWidth, 33);
    QCOMPARE(after[1].imageHeight, before[1].imageHeight);
    QCOMPARE(after[1].thumbnailImage, before[1].thumbnailImage);
    QCOMPARE(after[0].imageWidth, before[0].imageWidth);
}

void tst_Recordset::updateRules()
{
    const QString path = NewCatalogue(2);
    Database db = DBEngine().OpenDatabase(path);
    Recordset rs = db.OpenRecordset("Select * from tblImages");
    // Nothing is pending yet, so writing, cancelling and setting a field all raise the same error.
    // Every change has to begin with Edit or AddNew.
    QVERIFY_RAISES(rs.Update(), UpdateWithoutEdit);
    QVERIFY_RAISES(rs.CancelUpdate(), UpdateWithoutEdit);
    QVERIFY_RAISES(rs.SetFieldValue("ImageName", "x"), UpdateWithoutEdit);
    QVERIFY_RAISES(rs.Fields("NoSuchField"), ItemNotFound);
    rs.Edit();
    rs.SetFieldValue("ImageName", "changed");
    // After the cancel the field reads from the catalogue again and shows the stored name, not
    // "changed".
    rs.CancelUpdate();
    QVERIFY(!rs.EditPending());
    QCOMPARE(rs.FieldValue("ImageName").toString(), PictureName(1));
    rs.Edit();
    rs.SetFieldValue("ImageName", "dropped by the move");
    rs.MoveNext();  // as in DAO, a move drops a pending edit
    QVERIFY(!rs.EditPending());
    QCOMPARE(ReadRecords(path)[0].imageName, PictureName(1));
    rs.Edit();
    // A null name is accepted while the edit is pending and refused only by Update, since a
    // required field may still be filled in before then. An empty name, by contrast, can be
    // stored.
    rs.SetFieldValue("ImageName", QVariant());
    QVERIFY_RAISES(rs.Update(), FieldRequired);
}

void tst_Recordset::failedUpdateStaysPendingAndWritesNothing()
{
    const QString path = NewCatalogue(2);
    Database db = DBEngine().OpenDatabase(path);
    Recordset rs = db.OpenRecordset("Select * from tblImages");
    // Another program's trigger, added while the catalogue is open (opening refuses a file that
    // has one), makes the thumbnail write fail after the record row went in. A server refuses
    // every write to a schema with another program's trigger, so there another program sets the
    // identity back onto the records' IDs: each insert fails on its key.
    if (OnServer())
        Raw(path, "SELECT setval('\"tblImages_ID_seq\"', 1, false)");
    else
        Raw(path, "CREATE TRIGGER fail BEFORE INSERT ON tblThumbnails BEGIN SELECT RAISE(ABORT, 'injected'); END");
    // PostgreSQL does not take back a sequence value when an insert fails. With IDs 1 and 2 in
    // use, the sequence set back to 1 is enough for the two failing inserts of this test; a third
    // would need another record.
    rs.AddNew();
    // The refused Update leaves the new record pending, so the name can be added below and Update
    // tried again without a second AddNew.
    QVERIFY_RAISES(rs.Update(), FieldRequired);  // no ImageName
    rs.SetFieldValue("ImageName", "/half/written.jpg");
    const auto error = Raised([&] { rs.Update(); });
    QVERIFY(error);
    // The caller can correct the values and try again, or cancel. The count stays at 2 because a
    // record joins the source only once it is written.
    QVERIFY(rs.EditPending());
    QCOMPARE(rs.RecordCount(), 2);
    rs.CancelUpdate();
    // Where the thumbnail write failed, the record row was already in; a count of 3 would mean it
    // had been left behind without its thumbnail.
    QCOMPARE(RawCount(path, "SELECT count(*) FROM tblImages"), 2);
    QVERIFY(IntegrityOk(path));

    {   // Inside an outer transaction only the failed record is undone; the rest commits.
        Transaction transaction(db);
        rs.MoveFirst();
        rs.Edit();
        rs.SetFieldValue("ImageWidth", 7);
        rs.Update();
        rs.AddNew();
        rs.SetFieldValue("ImageName", "/half/again.jpg");
        // The failure must undo this record's own writes and no more. If it rolled back the whole
        // transaction, the width of 7 set before would be lost and the check after the block would
        // fail.
        QVERIFY(Raised([&] { rs.Update(); }));
        rs.CancelUpdate();
        transaction.Commit();
    }
    const auto records = ReadRecords(path);
    QCOMPARE(records.size(), 2u);
    QCOMPARE(records[0].imageWidth, 7);
    QVERIFY(IntegrityOk(path));
}

void tst_Recordset::deleteRemovesThumbnail()
{
    const QString path = NewCatalogue(3);
    Database db = DBEngine().OpenDatabase(path);
    Recordset rs = db.OpenRecordset("Select * from tblImages");
    rs.MoveNext();
    rs.Delete();
    QCOMPARE(RawCount(path, "SELECT count(*) FROM tblImages"), 2);
    QCOMPARE(RawCount(path, "SELECT count(*) FROM tblThumbnails"), 2);
    // The totals alone would also be right if some other thumbnail had been removed; this shows it
    // was the one of the deleted record.
    QCOMPARE(RawCount(path, "SELECT count(*) FROM tblThumbnails WHERE ID = 2"), 0);
}

void tst_Recordset::failedDeleteKeepsRecordAndThumbnail()
{
    const QString path = NewCatalogue(3);
    Database db = DBEngine().OpenDatabase(path);
    Recordset rs = db.OpenRecordset("Select * from tblImages");
    // The trigger is added only after the record source is open, because opening refuses a file
    // that has one.
    Raw(path, "CREATE TRIGGER fail BEFORE DELETE ON tblImages BEGIN SELECT RAISE(ABORT, 'injected'); END");
    QVERIFY(Raised([&] { rs.Delete(); }));
    QCOMPARE(rs.RecordCount(), 3);
    QCOMPARE(rs.AbsolutePosition(), 0);  // still on the record it could not delete
    // The thumbnail must still be there even if it was removed before the record's own delete
    // failed: the two go together or not at all.
    QCOMPARE(RawCount(path, "SELECT count(*) FROM tblThumbnails"), 3);
    QVERIFY(IntegrityOk(path));
}

void tst_Recordset::recordDeletedByAnotherProgram()
{
    const QString path = NewCatalogue(3);
    Database db = DBEngine().OpenDatabase(path);
    Recordset rs = db.OpenRecordset("Select * from tblImages");
    Raw(path, "DELETE FROM tblImages WHERE ID = 2");
    // The source still holds the key it read when it was opened, so the move lands on the missing
    // record without an error. Only using the record shows that it is gone, and the source can
    // still move on to record 3.
    rs.MoveNext();
    QVERIFY_RAISES(rs.FieldValue("ImageName"), RecordDeleted);
    QVERIFY_RAISES(rs.Edit(), RecordDeleted);
    QVERIFY_RAISES(rs.Delete(), RecordDeleted);
    rs.MoveNext();
    QCOMPARE(rs.FieldValue("ImageName").toString(), PictureName(3));
}

// Six records of sizes 60 and 100 in turn; another program works on the file after the record
// source opened. Delete All removes exactly the records (and thumbnails) the record source
// holds, all or none: the same whether the engine deletes them one by one or by set.
void tst_Recordset::deleteAll_data()
{
    // `left` lists the IDs expected afterwards in both tables, so each row must keep records and
    // thumbnails in step.
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("otherProgram");
    QTest::addColumn<bool>("inTransaction");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QList<qint64>>("left");
    const QString all = QStringLiteral("Select * from tblImages");
    const QString size100 = QStringLiteral("Select * from tblImages where ThumbnailSize = 100");
    const QStringList none;
    const QList<qint64> everything{1, 2, 3, 4, 5, 6};
    // The trigger lets the other records go and stops at ID 4, which is also among the filtered
    // ones (2, 4 and 6). Record 2 may already be deleted by then and has to come back, with or
    // without a transaction around the call.
    const QStringList failOnFour{QStringLiteral("CREATE TRIGGER fail BEFORE DELETE ON tblImages WHEN old.ID = 4 "
                                                "BEGIN SELECT RAISE(ABORT, 'injected'); END")};
    QTest::newRow("whole table") << all << none << true << false << QList<qint64>{};
    QTest::newRow("whole table, no transaction") << all << none << false << false << QList<qint64>{};
    QTest::newRow("filtered") << size100 << none << true << false << QList<qint64>{1, 3, 5};
    // The new record was not there when the source opened, so it must survive. It gets a thumbnail
    // row too, since the same list, 7, is compared with both tables.
    QTest::newRow("record added by another program")
        << all
        << QStringList{QStringLiteral("INSERT INTO tblImages (\"ImageName\") VALUES ('/other/new.jpg')"),
                       QStringLiteral("INSERT INTO tblThumbnails (ID, \"ThumbnailImage\") VALUES (7, NULL)")}
        << true << false << QList<qint64>{7};
    // The source still holds key 3, so it cannot remove everything it holds, and the call fails as
    // a whole. The five other records stay.
    QTest::newRow("record deleted by another program")
        << all << QStringList{QStringLiteral("DELETE FROM tblThumbnails WHERE ID = 3"), QStringLiteral("DELETE FROM tblImages WHERE ID = 3")}
        << true << true << QList<qint64>{1, 2, 4, 5, 6};
    // The same keys again, given to other records: they go as a delete by key would take them.
    QTest::newRow("keys given again by another program")
        << all
        << QStringList{QStringLiteral("DELETE FROM tblImages WHERE ID >= 5"),
                       QStringLiteral("INSERT INTO tblImages (\"ImageName\") VALUES ('/other/a.jpg')"),
                       QStringLiteral("INSERT INTO tblImages (\"ImageName\") VALUES ('/other/b.jpg')")}
        << true << false << QList<qint64>{};
    QTest::newRow("failure in the middle") << all << failOnFour << true << true << everything;
    QTest::newRow("failure in the middle, no transaction") << all << failOnFour << false << true << everything;
    QTest::newRow("failure in the middle, filtered") << size100 << failOnFour << true << true << everything;
}

void tst_Recordset::deleteAll()
{
    QFETCH(QString, query);
    QFETCH(QStringList, otherProgram);
    QFETCH(bool, inTransaction);
    QFETCH(bool, fails);
    QFETCH(QList<qint64>, left);
    // Only this row depends on an ID being given again, so the others still run on a server.
    if (OnServer() && QByteArray(QTest::currentDataTag()).startsWith("keys given again"))
        QSKIP("a server never gives an ID twice");
    const QString path = NewCatalogue(6, {60, 100});
    Database db = DBEngine().OpenDatabase(path);
    Recordset rs = db.OpenRecordset(query);
    const int count = rs.RecordCount();
    // The source stands on the second record, which shows that DeleteAll takes all its records and
    // not just those from the current one on.
    rs.MoveNext();
    for (const QString& sql : otherProgram)
        Raw(path, sql);
    bool deleteFailed = false;
    {
        // Declared outside the lambda so that it lives to the end of the block, yet filled inside
        // it, so that an error raised when the transaction begins is caught as well. When nothing
        // is committed, leaving the block rolls back, and this has to happen before the IDs are
        // read below.
        std::optional<Transaction> transaction;
        // A server store may check removals sent ahead only when the transaction commits; it
        // refuses another program's trigger when the transaction begins.
        auto failure = Raised([&] {
            if (inTransaction)
                transaction.emplace(rs);
            rs.DeleteAll();
        });
        // Kept apart from `failure`, which may come from the commit alone. In that case DeleteAll
        // itself had succeeded and the source is already empty; only a failure up to that point
        // leaves its count unchanged.
        deleteFailed = failure.has_value();
        if (transaction && !failure)
            failure = Raised([&] { transaction->Commit(); });
        QCOMPARE(failure.has_value(), fails);
    }
    QCOMPARE(RawIds(path, "SELECT ID FROM tblImages ORDER BY ID"), left);
    QCOMPARE(RawIds(path, "SELECT ID FROM tblThumbnails ORDER BY ID"), left);
    // A failed delete leaves the record source as it was.
    QCOMPARE(rs.RecordCount(), deleteFailed ? count : 0);
    if (!fails) {
        QVERIFY(rs.BOF() && rs.AtEOF());
        QVERIFY_RAISES(rs.FieldValue("ImageName"), RecordDeleted);
    }
    QVERIFY(IntegrityOk(path));
}

// Keys at both ends of the 64-bit range, as another program may write them: no run is made of
// them, and an addition after the highest possible key still lands at the end.
void tst_Recordset::keysAtTheEndsOfTheRange()
{
    if (OnServer())
        QSKIP("a server gives its own IDs");
    const QString path = NewCatalogue(3);
    // The lowest and the highest signed 64-bit numbers. Record 2 keeps its ID between them, so the
    // order of the pictures stays 1, 2, 3, while key + 1 at the top, or the difference between the
    // two ends, would overflow.
    Raw(path, "UPDATE tblImages SET ID = -9223372036854775808 WHERE ID = 1");
    Raw(path, "UPDATE tblImages SET ID = 9223372036854775807 WHERE ID = 3");
    Raw(path, "DELETE FROM tblThumbnails");
    Database db = DBEngine().OpenDatabase(path);
    Recordset rs = db.OpenRecordset("Select * from tblImages");
    QCOMPARE(rs.RecordCount(), 3);
    QCOMPARE(rs.FieldValue("ImageName").toString(), PictureName(1));
    rs.MoveLast();
    QCOMPARE(rs.Key(), std::numeric_limits<qint64>::max());
    rs.AddNew();
    rs.SetFieldValue("ImageName", "/after/the/highest.jpg");
    // No higher ID is left, so the new record's ID is below that of record 3. It is still appended
    // at position 3, and from here on the source's keys are not in ascending order.
    rs.Update();
    QCOMPARE(rs.RecordCount(), 4);
    rs.MoveLast();
    QCOMPARE(rs.FieldValue("ImageName").toString(), QStringLiteral("/after/the/highest.jpg"));
    // The search must cope with those unordered keys: record 3 is still at position 2, in front of
    // the addition.
    rs.FindFirst("ImageName = '/pictures/pic00003.jpg'");
    QCOMPARE(rs.AbsolutePosition(), 2);
}

// Read a page at a time, a column's distinct values are exactly those of a DISTINCT record
// source, in its order and with its types, whatever the page size and whatever the values:
// quotes and brackets that could end a statement, texts that sort by bytes, NULL (first in a
// file, last on a server), and in a file values of the wrong kind another program stored.
// The keys by position without a read, as a list and as a run; a position set directly is the
// same record that moves would reach.
void tst_Recordset::keysByPosition()
{
    const QString path = NewCatalogue(5);
    Database db = DBEngine().OpenDatabase(path);
    Recordset rs = db.OpenRecordset("Select * from tblImages");
    QCOMPARE(rs.KeyAt(0), std::optional<qint64>(1));
    QCOMPARE(rs.KeyAt(4), std::optional<qint64>(5));
    QCOMPARE(rs.KeyAt(5), std::nullopt);
    QCOMPARE(rs.KeyAt(-1), std::nullopt);
    rs.SetAbsolutePosition(3);
    QCOMPARE(rs.FieldValue("ImageName").toString(), PictureName(4));
    rs.SetAbsolutePosition(1);
    rs.Delete();
    QCOMPARE(rs.KeyAt(1), std::optional<qint64>(3));
    QCOMPARE(rs.KeyAt(3), std::optional<qint64>(5));
    QCOMPARE(rs.KeyAt(4), std::nullopt);
    QVERIFY_RAISES(rs.SetAbsolutePosition(4), NoCurrentRecord);
    QVERIFY_RAISES(rs.SetAbsolutePosition(-1), NoCurrentRecord);
    rs.SetAbsolutePosition(3);
    QCOMPARE(rs.AbsolutePosition(), 3);
    QCOMPARE(rs.FieldValue("ImageName").toString(), PictureName(5));
    Recordset sizes = db.OpenRecordset("Select DISTINCT ThumbnailSize from tblImages");
    QCOMPARE(sizes.KeyAt(0), std::nullopt);
}

// A page of tiles: the keys the catalogue still holds, each once, in ID order, with the fields a
// tile shows and the stored bytes as they are (also bytes that are no picture); keys another
// program deleted, keys never used and repeated keys change nothing; a long page is one read.
void tst_Recordset::thumbnailPages()
{
    std::vector<FixtureRecord> records = NumberedRecords(2500, {60, 100});
    records[1].thumbnailImage = QByteArrayLiteral("not a picture at all");
    records[3].imageName = QStringLiteral("/pictures/<b>bold</b> %1 \"quoted\" 'single'.jpg");
    const QString path = MakeCatalogue(NewLocator(), records);
    Database db = DBEngine().OpenDatabase(path);
    Raw(path, "DELETE FROM tblImages WHERE ID = 3");
    const std::vector<qint64> asked{5, 1, 3, 2, 4, 99999, 5, -7};
    const std::vector<ThumbnailTile> tiles = db.ReadThumbnails(asked);
    QCOMPARE(tiles.size(), std::size_t(4));
    const std::vector<FixtureRecord> stored = ReadRecords(path);
    const std::array<qint64, 4> ids{1, 2, 4, 5};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const ThumbnailTile& tile = tiles[i];
        const FixtureRecord& record = stored[static_cast<std::size_t>(ids[i]) - (ids[i] > 3 ? 2 : 1)];
        QCOMPARE(tile.id, ids[i]);
        QCOMPARE(tile.imageName.toString(), record.imageName);
        QCOMPARE(tile.imageName.typeId(), QMetaType::QString);
        QCOMPARE(tile.thumbnailSize, QVariant::fromValue<qint16>(record.thumbnailSize));
        QCOMPARE(tile.imageWidth, QVariant::fromValue<qint16>(record.imageWidth));
        QCOMPARE(tile.imageHeight, QVariant::fromValue<qint16>(record.imageHeight));
        QCOMPARE(tile.thumbnail, record.thumbnailImage);
        QVERIFY(!tile.tooLarge);
    }
    QCOMPARE(tiles[1].thumbnail, QByteArrayLiteral("not a picture at all"));

    std::vector<qint64> many;
    for (qint64 key = 2500; key >= 1; --key)
        many.push_back(key);
    const std::vector<ThumbnailTile> page = db.ReadThumbnails(many);
    QCOMPARE(page.size(), std::size_t(2499));
    QCOMPARE(page.front().id, 1);
    QCOMPARE(page.back().id, 2500);
    QVERIFY(db.ReadThumbnails({}).empty());
    Raw(path, "DELETE FROM tblImages");
    QVERIFY(db.ReadThumbnails(asked).empty());
}

// Read a page at a time, a column's distinct values are exactly those of a DISTINCT record
// source, in its order and with its types, whatever the page size and whatever the values:
// quotes and brackets that could end a statement, texts that sort by bytes, NULL (first in a
// file, last on a server), and in a file values of the wrong kind another program stored.
void tst_Recordset::distinctPages_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("otherProgram");
    QTest::addColumn<bool>("filesOnly");
    QTest::addColumn<int>("limit");
    const QStringList plain{"/p/c.jpg", "/p/a.jpg", "/p/b.jpg", "/p/a.jpg", "/p/d.jpg", "/p/e.jpg", "/p/f.jpg"};
    const QStringList hostile{QStringLiteral("/p/q\"uote'.jpg"), QStringLiteral("/p/%1 %2.jpg"), QStringLiteral("/p/[a] (b).jpg"),
                              QStringLiteral("/p/tab\there.jpg"), QStringLiteral("/p/\u00e9t\u00e9.jpg"),
                              QString::fromUtf8("/p/\xf0\x9f\x93\xb7.jpg"), QStringLiteral("/p/Z.jpg"), QStringLiteral("All"),
                              QStringLiteral("/p/a.jpg' OR '1'='1")};
    const QStringList none;
    // The plain names hold six different values. Pages of 1, 2 and 3 divide that evenly, so an
    // empty page has to follow the last full one, while 256 takes everything at once. The three
    // different sizes do not divide evenly into pages of 2 and end with a short page.
    for (const int limit : {1, 2, 3, 256}) {
        const QByteArray suffix = ", pages of " + QByteArray::number(limit);
        QTest::newRow("names" + suffix) << "ImageName" << plain << none << false << limit;
        QTest::newRow("hostile names" + suffix) << "ImageName" << hostile << none << false << limit;
        QTest::newRow("sizes" + suffix) << "ThumbnailSize" << plain << none << false << limit;
        // The column name is in quotes because this row also runs on a server, where ServerSql
        // leaves it untouched.
        QTest::newRow("sizes with NULL" + suffix)
            << "ThumbnailSize" << plain << QStringList{QStringLiteral("UPDATE tblImages SET \"ThumbnailSize\" = NULL WHERE ID IN (2, 5)")}
            << false << limit;
        // SQLite sorts NULL first, then numbers, texts and blobs. With pages of 1 each change from
        // one kind to the next falls between two pages, so the place to go on from has to keep its
        // kind as well as its value.
        QTest::newRow("sizes of every kind" + suffix)
            << "ThumbnailSize" << plain
            << QStringList{QStringLiteral("UPDATE tblImages SET ThumbnailSize = NULL WHERE ID = 1"),
                           QStringLiteral("UPDATE tblImages SET ThumbnailSize = 'big' WHERE ID = 2"),
                           QStringLiteral("UPDATE tblImages SET ThumbnailSize = 1.5 WHERE ID = 3"),
                           QStringLiteral("UPDATE tblImages SET ThumbnailSize = x'00ff' WHERE ID = 4"),
                           QStringLiteral("UPDATE tblImages SET ThumbnailSize = 'Big' WHERE ID = 5")}
            << true << limit;
        // The last statement stores bytes as text that are not valid UTF-8, so the value cannot
        // pass through a QString and back unharmed. Going on from it tests that no value is
        // skipped or repeated.
        QTest::newRow("names of every kind" + suffix)
            << "ImageName" << plain
            << QStringList{QStringLiteral("UPDATE tblImages SET ImageName = x'00ff' WHERE ID = 2"),
                           QStringLiteral("UPDATE tblImages SET ImageName = x'ff' WHERE ID = 3"),
                           QStringLiteral("UPDATE tblImages SET ImageName = CAST(x'2f702fff' AS TEXT) WHERE ID = 6")}
            << true << limit;
    }
}

void tst_Recordset::distinctPages()
{
    QFETCH(QString, column);
    QFETCH(QStringList, names);
    QFETCH(QStringList, otherProgram);
    QFETCH(bool, filesOnly);
    QFETCH(int, limit);
    if (filesOnly && OnServer())
        QSKIP("a server's typed columns hold no values of another kind");
    std::vector<FixtureRecord> records = NumberedRecords(static_cast<int>(names.size()), {100, 60, 200, 60});
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].imageName = names[static_cast<qsizetype>(i)];
    const QString path = MakeCatalogue(NewLocator(), records);
    for (const QString& sql : otherProgram)
        Raw(path, sql);

    Database db = DBEngine().OpenDatabase(path);
    QList<QVariant> expected;
    // The unpaged source is the reference, so the expected order need not be written down for each
    // store, and NULL may come first or last.
    Recordset distinct = db.OpenRecordset(QStringLiteral("Select DISTINCT %1 FROM tblImages").arg(column));
    for (; !distinct.AtEOF(); distinct.MoveNext())
        expected << distinct.FieldValue(column);

    QList<QVariant> paged;
    // No value at all means from the beginning. That is not the same as holding a null QVariant,
    // which means after NULL; mixing them up would start over again at each NULL.
    std::optional<QVariant> after;
    for (int pages = 0;; ++pages) {
        // Pages of one value need one page for each value and an empty one at the end, so the
        // index can at most reach the number of values. If `after` failed to advance, the loop
        // would stop here instead of running for ever.
        QVERIFY(pages <= expected.size());
        const DistinctPage page = db.ReadDistinctPage(column, after, limit);
        QVERIFY(page.values.size() <= std::size_t(limit));
        // A page is the last exactly when it is not full. Six names in pages of 3 give two full
        // pages and then an empty third one, which is the one marked as last.
        QCOMPARE(page.last, page.values.size() < std::size_t(limit));
        paged.append(QList<QVariant>(page.values.begin(), page.values.end()));
        // Taken over even from an empty last page, as the call below the loop uses it again and
        // must still find nothing beyond the end.
        after = page.after;
        if (page.last)
            break;
    }
    QCOMPARE(paged, expected);
    const DistinctPage beyond = db.ReadDistinctPage(column, after, limit);
    QVERIFY(beyond.values.empty() && beyond.last);
    QVERIFY_RAISES(db.ReadDistinctPage(QStringLiteral("ThumbnailImage"), std::nullopt, limit), OperationNotSupported);
    QVERIFY_RAISES(db.ReadDistinctPage(QStringLiteral("NoSuchColumn"), std::nullopt, limit), ItemNotFound);
}

void tst_Recordset::findFirst_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<int>("position");  // -1: no match; -2: CriteriaSyntax
    // Records 1..8 with sizes 60, 100 in turn; records 9 and 10 repeat record 3's name and size.
    QTest::newRow("name and size") << "Select * from tblImages" << "[ImageName]='/pictures/pic00004.jpg' AND [ThumbnailSize]=100" << 3;
    QTest::newRow("first of duplicates") << "Select * from tblImages" << "[ImageName]='/pictures/pic00003.jpg' AND [ThumbnailSize]=60" << 2;
    QTest::newRow("same name, other size") << "Select * from tblImages" << "[ImageName]='/pictures/pic00004.jpg' AND [ThumbnailSize]=60" << -1;
    QTest::newRow("outside the filter") << "Select * from tblImages where ThumbnailSize = 100" << "ImageName = '/pictures/pic00005.jpg'" << -1;
    QTest::newRow("inside the filter") << "Select * from tblImages where ThumbnailSize = 100" << "ImageName = '/pictures/pic00006.jpg'" << 2;
    QTest::newRow("or and not") << "Select * from tblImages" << "NOT (ThumbnailSize = 60) AND (ImageHeight > 484 OR ImageHeight < 482)" << 5;
    QTest::newRow("quote in name") << "Select * from tblImages" << "ImageName = '/pictures/x'' OR ''1''=''1'" << -1;
    QTest::newRow("syntax: unterminated") << "Select * from tblImages" << "[ImageName]='O'Hara.jpg'" << -2;
    QTest::newRow("syntax: empty") << "Select * from tblImages" << "" << -2;
    QTest::newRow("syntax: statement") << "Select * from tblImages" << "ImageName = 'x'; DELETE FROM tblImages" << -2;
    // LIKE takes the catalogue's own pattern characters; SQL's % is a character like any other.
    QTest::newRow("like: percent is itself") << "Select * from tblImages" << "ImageName LIKE '*%*'" << -1;
    QTest::newRow("like: star and question") << "Select * from tblImages" << "ImageName LIKE '*PIC0000?.JPG'" << 0;
    QTest::newRow("syntax: like a number") << "Select * from tblImages" << "ImageName LIKE 5" << -2;
    QTest::newRow("syntax: like a number column") << "Select * from tblImages" << "ThumbnailSize LIKE '1*'" << -2;
    QTest::newRow("syntax: like an open bracket") << "Select * from tblImages" << "ImageName LIKE '*[*'" << -2;
}

void tst_Recordset::findFirst()
{
    QFETCH(QString, query);
    QFETCH(QString, criteria);
    QFETCH(int, position);
    auto records = NumberedRecords(10, {60, 100});
    records[8].imageName = records[9].imageName = records[2].imageName;
    const QString path = MakeCatalogue(NewLocator(), records);
    Database db = DBEngine().OpenDatabase(path);
    Recordset rs = db.OpenRecordset(query);
    // Starts from position 1, which none of the rows expects as a match. A search that wrongly
    // went back to the start, or that did not move when it should have, is therefore noticed.
    rs.MoveNext();
    if (position == -2) {
        QVERIFY_RAISES(rs.FindFirst(criteria), CriteriaSyntax);
        return;
    }
    rs.FindFirst(criteria);
    QCOMPARE(rs.NoMatch(), position < 0);
    QCOMPARE(rs.AbsolutePosition(), position < 0 ? 1 : position);  // no match: the position stays
    QCOMPARE(RawCount(path, "SELECT count(*) FROM tblImages"), 10);
}

void tst_Recordset::findFirstAfterKeyReuse()
{
    // Another program deletes the highest record; this record source's next addition then gets
    // that ID again, so its keys are no longer strictly ascending.
    if (OnServer())
        QSKIP("a server never gives an ID twice");
    const QString path = NewCatalogue(5);
    Database db = DBEngine().OpenDatabase(path);
    Recordset rs = db.OpenRecordset("Select * from tblImages");
    // The source has already read key 5 and keeps it. The highest ID left in the file is 4, so the
    // next addition gets 5 once more and the source's keys become 1, 2, 3, 4, 5, 5.
    Raw(path, "DELETE FROM tblImages WHERE ID = 5");
    rs.AddNew();
    rs.SetFieldValue("ImageName", "/again/five.jpg");
    rs.Update();
    // Six, although the file holds five records: the source still counts the one that the other
    // program removed.
    QCOMPARE(rs.RecordCount(), 6);
    rs.FindFirst("ImageName = '/again/five.jpg'");
    QVERIFY(!rs.NoMatch());
    // The position is not checked, because two entries now share this key; the name read below
    // shows that the new record is reached through it. The search for record 2 then shows that the
    // other positions still hold.
    QCOMPARE(rs.Key(), 5);
    QCOMPARE(rs.FieldValue("ImageName").toString(), QStringLiteral("/again/five.jpg"));
    rs.FindFirst("ImageName = '/pictures/pic00002.jpg'");
    QCOMPARE(rs.AbsolutePosition(), 1);
}

// Names that hold the characters of both pattern languages and quotes: each part finds only the
// names that hold it, letter case aside, and the search runs from the current record on.
void tst_Recordset::findNameContaining_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QList<int>>("found");  // positions, in the order FindFirst, FindNext... give them
    QTest::newRow("percent") << "%" << QList<int>{1};
    QTest::newRow("underscore") << "_" << QList<int>{2};
    QTest::newRow("backslash") << "\\" << QList<int>{3};
    QTest::newRow("single quote") << "O'H" << QList<int>{4};
    QTest::newRow("double quote") << "\"" << QList<int>{5};
    QTest::newRow("star") << "*" << QList<int>{6};
    QTest::newRow("question and hash") << "?#" << QList<int>{7};
    QTest::newRow("bracket") << "[x]" << QList<int>{8};
    QTest::newRow("letter case") << "PLAIN" << QList<int>{0, 9};
    QTest::newRow("percent one") << "%1" << QList<int>{1};
    QTest::newRow("nothing holds it") << "zzz" << QList<int>{};
}

void tst_Recordset::findNameContaining()
{
    QFETCH(QString, part);
    QFETCH(QList<int>, found);
    const QStringList names{"/p/plain.jpg",   "/p/100%1.jpg", "/p/a_b.jpg", "/p/back\\slash.jpg", "/p/O'Hara.jpg",
                            "/p/say \"hi\".jpg", "/p/st*r.jpg", "/p/q?#.jpg", "/p/[x].jpg",  "/P/Plain.JPG"};
    std::vector<FixtureRecord> records;
    for (const QString& name : names)
        records.push_back({name, 1, 1, {}, {}, 100, {}, 0});
    const QString path = MakeCatalogue(NewLocator(), records);
    Database db = DBEngine().OpenDatabase(path);
    Recordset rs = db.OpenRecordset("Select * from tblImages");
    const QString criteria = NameContainsCriteria(part);
    QList<int> positions;
    rs.FindFirst(criteria);
    while (!rs.NoMatch() && positions.size() <= names.size()) {
        positions.append(rs.AbsolutePosition());
        rs.FindNext(criteria);
    }
    QCOMPARE(positions, found);
    // After the last match the position stays on it.
    if (!found.isEmpty())
        QCOMPARE(rs.AbsolutePosition(), found.last());
}

void tst_Recordset::findNextFromTheCurrentRecord()
{
    const QString path = NewCatalogue(6, {60, 100});
    Database db = DBEngine().OpenDatabase(path);
    Recordset rs = db.OpenRecordset("Select * from tblImages where ThumbnailSize = 100");  // records 2, 4, 6
    const QString criteria = NameContainsCriteria(QStringLiteral("pic0000"));
    rs.FindNext(criteria);  // on the first record: the one after it
    QCOMPARE(rs.AbsolutePosition(), 1);
    rs.Delete();            // record 4 goes; record 6 takes its place and is found next
    rs.FindNext(criteria);
    QCOMPARE(rs.Key(), 6);
    rs.FindNext(criteria);
    QVERIFY(rs.NoMatch());
    QCOMPARE(rs.Key(), 6);
}

// Delete or Delete All keeping what they remove, another program's writes meanwhile, then the
// records put back: under their own IDs where free, in record order; a taken ID gives its record
// a new one at the end, and no kept record ever takes the place of another.
void tst_Recordset::putBack_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QStringList>("otherProgram");
    QTest::addColumn<QList<qint64>>("expected");  // the IDs afterwards
    QTest::addColumn<qint64>("renumbered");
    QTest::addColumn<qint64>("firstKey");
    const QString all = QStringLiteral("Select * from tblImages");
    const QStringList none;
    QTest::newRow("delete one") << all << false << none << QList<qint64>{1, 2, 3, 4, 5, 6} << 0LL << 2LL;
    QTest::newRow("delete all") << all << true << none << QList<qint64>{1, 2, 3, 4, 5, 6} << 0LL << 1LL;
    QTest::newRow("delete all, filtered")
        << QStringLiteral("Select * from tblImages where ThumbnailSize = 100") << true << none
        << QList<qint64>{1, 2, 3, 4, 5, 6} << 0LL << 2LL;
    // Another program stores under an ID the undo would want (a file gives the lowest free one
    // after the highest; here it is written outright, as any program may).
    QTest::newRow("an ID taken meanwhile")
        << all << true << QStringList{QStringLiteral("INSERT INTO tblImages (ID, \"ImageName\") VALUES (3, '/other/three.jpg')")}
        << QList<qint64>{1, 2, 3, 4, 5, 6, 7} << 1LL << 1LL;
    QTest::newRow("the first one's ID taken")
        << all << false << QStringList{QStringLiteral("INSERT INTO tblImages (ID, \"ImageName\") VALUES (2, '/other/two.jpg')")}
        << QList<qint64>{1, 2, 3, 4, 5, 6, 7} << 1LL << 7LL;
    QTest::newRow("another program's Delete All")
        << all << false << QStringList{QStringLiteral("DELETE FROM tblThumbnails"), QStringLiteral("DELETE FROM tblImages")}
        << QList<qint64>{2} << 0LL << 2LL;
}

void tst_Recordset::putBack()
{
    QFETCH(QString, query);
    QFETCH(bool, all);
    QFETCH(QStringList, otherProgram);
    QFETCH(QList<qint64>, expected);
    QFETCH(qint64, renumbered);
    QFETCH(qint64, firstKey);
    const QString path = NewCatalogue(6, {60, 100});
    const std::vector<FixtureRecord> before = ReadRecords(path);
    Database db = DBEngine().OpenDatabase(path);
    Recordset rs = db.OpenRecordset(query);
    KeptRecords kept;
    if (all) {
        Transaction transaction(rs);
        rs.DeleteAll(kept);
        transaction.Commit();
    } else {
        rs.MoveNext();
        rs.Delete(kept);
    }
    QCOMPARE(kept.Count(), all ? (query.contains(u'=') ? 3 : 6) : 1);
    for (const QString& sql : otherProgram)
        Raw(path, sql);
    const PutBackOutcome outcome = db.PutBack(kept);
    QCOMPARE(outcome.count, kept.Count());
    QCOMPARE(outcome.renumbered, renumbered);
    QCOMPARE(outcome.firstKey, firstKey);
    QCOMPARE(RawIds(path, "SELECT ID FROM tblImages ORDER BY ID"), expected);
    // Every kept record is back whole, in its order, whatever ID it has now.
    std::vector<FixtureRecord> after = ReadRecords(path);
    std::erase_if(after, [](const FixtureRecord& record) { return record.imageName.startsWith(u"/other/"); });
    QCOMPARE(ImageNames(after).size(), qsizetype(otherProgram.size() == 2 ? 1 : 6));
    for (const FixtureRecord& record : after) {
        const auto original = std::find_if(before.begin(), before.end(),
                                           [&](const FixtureRecord& old) { return old.imageName == record.imageName; });
        QVERIFY(original != before.end());
        QCOMPARE(record.thumbnailImage, original->thumbnailImage);
        QCOMPARE(record.imageDate, original->imageDate);
        QCOMPARE(record.thumbnailSize, original->thumbnailSize);
    }
    QVERIFY(IntegrityOk(path));
}

// What another program stored that this one would never write comes back byte for byte: a name
// that is not UTF-8, a real where a number stands, an empty thumbnail.
void tst_Recordset::putBackKeepsBytes()
{
    if (OnServer())
        QSKIP("a server holds only valid text of its own types");
    const QString path = NewCatalogue(2);
    Raw(path, "UPDATE tblImages SET ImageName = CAST(X'2F70FF2E6A7067' AS TEXT), ImageHeight = 1.5 WHERE ID = 1");
    Raw(path, "UPDATE tblThumbnails SET ThumbnailImage = X'' WHERE ID = 2");
    const auto raw = [&] {
        return RawIds(path, "SELECT ID FROM tblImages WHERE ImageName = CAST(X'2F70FF2E6A7067' AS TEXT) AND "
                            "typeof(ImageHeight) = 'real' AND ImageHeight = 1.5");
    };
    QCOMPARE(raw(), QList<qint64>{1});
    Database db = DBEngine().OpenDatabase(path);
    Recordset rs = db.OpenRecordset("Select * from tblImages");
    // Finding by part of a name does not trip over the byte that is not UTF-8.
    rs.FindFirst(NameContainsCriteria(QStringLiteral(".JPG")));
    QCOMPARE(rs.AbsolutePosition(), 0);
    KeptRecords kept;
    {
        Transaction transaction(rs);
        rs.DeleteAll(kept);
        transaction.Commit();
    }
    QCOMPARE(RawCount(path, "SELECT count(*) FROM tblImages"), 0);
    QCOMPARE(db.PutBack(kept).count, 2);
    QCOMPARE(raw(), QList<qint64>{1});
    QCOMPARE(RawCount(path, "SELECT count(*) FROM tblThumbnails WHERE ID = 2 AND typeof(ThumbnailImage) = 'blob' "
                            "AND length(ThumbnailImage) = 0"),
             1);
}

void tst_Recordset::transactionRollsBackAndCommits()
{
    const QString path = NewCatalogue(4);
    const auto before = ReadRecords(path);
    Database db = DBEngine().OpenDatabase(path);
    Recordset rs = db.OpenRecordset("Select * from tblImages");
    {
        // Begun from the record source here and from the database in the second block. A delete,
        // an edit and an addition are all made within it, so the rollback has to undo each kind of
        // write.
        Transaction transaction(rs);
        rs.Delete();
        rs.MoveFirst();
        rs.Edit();
        rs.SetFieldValue("ImageName", "/renamed.jpg");
        rs.Update();
        rs.AddNew();
        rs.SetFieldValue("ImageName", "/added.jpg");
        rs.Update();
    }   // no Commit: all of it is undone
    const auto after = ReadRecords(path);
    QCOMPARE(after.size(), before.size());
    // The equal count alone could hide the loss of one record and the leftover of another, so
    // names and pictures are compared one by one.
    for (std::size_t i = 0; i < before.size(); ++i) {
        QCOMPARE(after[i].imageName, before[i].imageName);
        QCOMPARE(after[i].thumbnailImage, before[i].thumbnailImage);
    }
    QVERIFY(IntegrityOk(path));
    {
        Transaction transaction(db);
        rs.MoveFirst();
        rs.Delete();
        transaction.Commit();
        // A transaction ends with its commit; a second one is an error and does not pass silently.
        QVERIFY_RAISES(transaction.Commit(), ObjectClosed);
    }
    QCOMPARE(ReadRecords(path).size(), before.size() - 1);
    QVERIFY(IntegrityOk(path));
}

void tst_Recordset::closeAndMove()
{
    const QString path = NewCatalogue(3);
    Database db = DBEngine().OpenDatabase(path);
    Recordset rs = db.OpenRecordset("Select ImageName, ThumbnailSize from tblImages");
    QCOMPARE(rs.ColumnNames(), (QStringList{"ImageName", "ThumbnailSize"}));
    // ImageWidth is a column of the table but was not selected, so the source does not know it.
    QVERIFY_RAISES(rs.FieldValue("ImageWidth"), ItemNotFound);
    db.Close();  // the record source keeps the connection
    QVERIFY_RAISES(db.OpenRecordset("Select * from tblImages"), ObjectClosed);
    QVERIFY_RAISES(db.Name(), ObjectClosed);
    QCOMPARE(rs.FieldValue("imagename").toString(), PictureName(1));
    Recordset moved = std::move(rs);
    // Used after the move on purpose: the emptied source must answer with an engine error like a
    // closed one, not crash.
    QVERIFY_RAISES(rs.MoveNext(), ObjectClosed);
    moved.MoveNext();
    QCOMPARE(moved.FieldValue("ThumbnailSize"), QVariant::fromValue<qint16>(100));
    moved.Close();
    QVERIFY_RAISES(moved.MoveFirst(), ObjectClosed);
    QVERIFY_RAISES(moved.RecordCount(), ObjectClosed);
    // A transaction needs the connection, which a closed record source no longer gives, so it
    // fails as it is made and there is nothing to roll back.
    QVERIFY_RAISES(Transaction{moved}, ObjectClosed);
}

// Needs no display: the tests run with a plain QCoreApplication.
QTEST_GUILESS_MAIN(tst_Recordset)
#include "tst_recordset.moc"
