// A catalogue file may come from anywhere, so the file store opens every one as untrusted input.
// Each measure is shown at work: what a hostile file or statement would make SQLite do is
// refused on the store's connection, while a connection opened plainly on a copy of the same
// file does it, which shows the case would bite without the measure.
#include "CatalogueFixture.h"
#include "EngineTestSupport.h"
#include "store/sqlite/SqliteConnection.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <functional>
#include <memory>

using namespace lumidex;
using namespace lumidex::test;

namespace {

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

// An application function SQLite knows nothing about: not marked harmless, so an untrusted
// schema may not call it.
void Probe(sqlite3_context* context, int, sqlite3_value**)
{
    sqlite3_result_int(context, 42);
}

// Runs `sql` on `db`; the error SQLite gave, or an empty text when it ran.
QString Outcome(sqlite3* db, const QByteArray& sql)
{
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
        return {};
    return QString::fromUtf8(sqlite3_errmsg(db));
}

} // namespace

class tst_DefensiveOpen : public QObject {
    Q_OBJECT

private slots:
    void hostileStepsRefused_data()
    {
        QTest::addColumn<QByteArray>("prepare");  // run on the file by another program first
        QTest::addColumn<QByteArray>("step");     // what the hostile file or statement makes happen
        QTest::addColumn<QString>("refusal");     // part of SQLite's refusal

        QTest::newRow("defensive: the schema cannot be rewritten in place")
            << QByteArray() << QByteArray("PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = 'CREATE TABLE x (y)' "
                                          "WHERE name = 'tblThumbnails'")
            << "may not be modified";
        QTest::newRow("untrusted schema: a view may not call an unvetted function")
            << QByteArray("CREATE VIEW spy AS SELECT probe() AS p") << QByteArray("SELECT p FROM spy")
            << "unsafe use of probe()";
        QTest::newRow("untrusted schema: nor may a default value")
            << QByteArray("CREATE TABLE spy (id INTEGER, p DEFAULT (probe()))") << QByteArray("INSERT INTO spy (id) VALUES (1)")
            << "unsafe use of probe()";
        QTest::newRow("no extension is loaded")
            << QByteArray() << QByteArray("SELECT load_extension('/nonexistent/evil')") << "not authorized";
        QTest::newRow("a value is at most 256 MB")
            << QByteArray() << QByteArray("SELECT length(zeroblob(300 * 1024 * 1024))") << "too big";
        QTest::newRow("a statement is at most 1 MB")
            << QByteArray() << QByteArray("SELECT 1 /*") + QByteArray(2 << 20, 'x') + QByteArray("*/") << "too big";
    }

    void hostileStepsRefused()
    {
        QFETCH(QByteArray, prepare);
        QFETCH(QByteArray, step);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = MakeCatalogue(dir.filePath(QStringLiteral("cat.mdb")), NumberedRecords(3));
        const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
        sqlite3* raw = nullptr;
        sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        std::unique_ptr<sqlite3, CloseDb> plain(raw);
        // The plain connection may load extensions, as a program that never thought of it might.
        sqlite3_enable_load_extension(raw, 1);
        sqlite3_create_function_v2(raw, "probe", 0, SQLITE_UTF8, nullptr, Probe, nullptr, nullptr, nullptr);
        if (!prepare.isEmpty())
            QCOMPARE(Outcome(raw, prepare), QString());
        QVERIFY(QFile::copy(file, copy));

        const auto store = engine::sqlite::Connection::Open(file, std::chrono::milliseconds(100));
        sqlite3_create_function_v2(store->Handle(), "probe", 0, SQLITE_UTF8, nullptr, Probe, nullptr, nullptr, nullptr);
        const QString refused = Outcome(store->Handle(), step);
        QVERIFY2(refused.contains(refusal), qPrintable(refused));

        plain.reset();
        sqlite3_open_v2(copy.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        plain.reset(raw);
        sqlite3_enable_load_extension(raw, 1);
        sqlite3_create_function_v2(raw, "probe", 0, SQLITE_UTF8, nullptr, Probe, nullptr, nullptr, nullptr);
        const QString unguarded = Outcome(raw, step);
        QVERIFY2(!unguarded.contains(refusal), qPrintable(unguarded));
    }

    // A stored value past the bound is refused with one clear message naming the catalogue, and
    // the records beside it still read.
    void oversizedThumbnailRefused()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = MakeCatalogue(dir.filePath(QStringLiteral("cat.mdb")), NumberedRecords(2));
        sqlite3* raw = nullptr;
        sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        const std::unique_ptr<sqlite3, CloseDb> plain(raw);
        QCOMPARE(Outcome(raw, "PRAGMA synchronous = OFF; UPDATE tblThumbnails SET ThumbnailImage = zeroblob(257 * 1024 * 1024) WHERE ID = 2"), QString());

        Database db = DBEngine().OpenDatabase(file);
        Recordset rs = db.OpenRecordset(QStringLiteral("Select * from tblImages"));
        QVERIFY(!rs.FieldValue(QStringLiteral("ThumbnailImage")).isNull());
        rs.MoveNext();
        QCOMPARE(rs.FieldValue(QStringLiteral("ImageName")).toString(), ReadRecords(file)[1].imageName);
        const auto error = Raised([&] { rs.FieldValue(QStringLiteral("ThumbnailImage")); });
        QVERIFY(error);
        QVERIFY2(error->Description().contains(QStringLiteral("larger than 256 MB")) && error->Description().contains(file),
                 qPrintable(error->Description()));
    }
};

QTEST_MAIN(tst_DefensiveOpen)
#include "tst_defensive_open.moc"
