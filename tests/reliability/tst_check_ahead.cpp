// The integrity check a large catalogue file needs before its first write, run ahead on a thread
// of its own once the file is opened. Its verdict may spare the write a second reading of the
// file, never let a damaged file be written: damage found before, during or after it is refused
// as without it, and stopping the engine in the middle of it neither hangs nor crashes.
#include "CatalogueConditions.h"
#include "CatalogueRecords.h"
#include "DBEngine.h"
#include "EngineError.h"
#include "WindowHarness.h"

#include <QDir>
#include <QElapsedTimer>

#include <optional>

using namespace lumidex;
using namespace lumidex::test;

namespace {

ThumbnailRecord NewRecord()
{
    return {QStringLiteral("/pictures/new.jpg"), 1, 1, QDateTime::currentDateTime(), QDateTime::currentDateTime(), 100,
            QByteArray("x")};
}

// The error number of a store of one record, 0 when it was stored.
int StoreThrough(const DBEngine& engine, const QString& catalogue)
{
    try {
        Database database = engine.OpenDatabase(catalogue);
        StoreRecord(database, NewRecord());
        return 0;
    } catch (const Error& error) {
        return error.Number();
    }
}

// Waits for the check ahead as a write would, writing nothing.
void AwaitVerdict(const DBEngine& engine, const QString& catalogue)
{
    Database database = engine.OpenDatabase(catalogue);
    const Transaction waitsForIt(database);
}

} // namespace

class TestCheckAhead : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir.emplace();
        m_catalogue = LargeCatalogue(m_dir->filePath(QStringLiteral("large.mdb")));
    }

    void writeAfterCheckAhead_data()
    {
        QTest::addColumn<QString>("damaged");  // when another program damages the file
        QTest::addColumn<int>("expected");     // the write's error number, 0 when stored
        QTest::newRow("never") << "never" << 0;
        QTest::newRow("before the check") << "before" << int(EngineErrorNumber::IntegrityFailed);
        QTest::newRow("after the check found it sound") << "after" << int(EngineErrorNumber::IntegrityFailed);
    }

    // A write right after the opening waits for the verdict; a file changed since is checked again.
    void writeAfterCheckAhead()
    {
        QFETCH(QString, damaged);
        QFETCH(int, expected);
        if (damaged == QLatin1String("before"))
            ScribbleLeafPage(m_catalogue, "tblThumbnails", PagePart::Header);
        DBEngine engine;
        engine.CheckAhead(m_catalogue);
        if (damaged == QLatin1String("after")) {
            AwaitVerdict(engine, m_catalogue);
            QTest::qWait(50);  // later than the tick of the clock that stamps the file's times
            ScribbleLeafPage(m_catalogue, "tblThumbnails", PagePart::Header);
        }
        const QByteArray before = FileBytes(m_catalogue);
        QCOMPARE(StoreThrough(engine, m_catalogue), expected);
        if (expected != 0)
            QCOMPARE(FileBytes(m_catalogue), before);
        else
            QVERIFY(IntegrityOk(m_catalogue));
    }

    // The engine goes (the window closes) in the middle of a check: it stops the check and
    // waits for its thread, and the file is left as it was.
    void engineStoppedDuringTheCheck()
    {
        const QByteArray before = FileBytes(m_catalogue);
        for (int round = 0; round < 20; ++round) {
            DBEngine engine;
            engine.CheckAhead(m_catalogue);
            if (round % 2)
                engine.CheckAhead(m_catalogue);  // a second opening replaces the first check
        }
        QCOMPARE(FileBytes(m_catalogue), before);
        // A check stopped part-way leaves no write of its engine waiting for it.
        DBEngine engine;
        engine.CheckAhead(m_catalogue);
        engine.CheckAhead(m_catalogue);
        QCOMPARE(StoreThrough(engine, m_catalogue), 0);
    }

    void windowStoresIntoLargeCatalogues_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("sound") << false;
        QTest::newRow("damaged") << true;
    }

    void windowStoresIntoLargeCatalogues()
    {
        QFETCH(bool, damaged);
        if (damaged)
            ScribbleLeafPage(m_catalogue, "tblThumbnails", PagePart::Header);
        WindowHarness ui;
        ui.open(m_catalogue);
        QCOMPARE(ui.messages(), QStringList());
        ui.choosePicture(WritePicture(m_dir->filePath(QStringLiteral("new.jpg")), {64, 48}));
        const QByteArray before = FileBytes(m_catalogue);
        ui.click("cmdStore");
        const QStringList shown = ui.messages();
        if (damaged) {
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.front().contains(QStringLiteral("damaged")), qPrintable(shown.front()));
            QCOMPARE(FileBytes(m_catalogue), before);
        } else {
            QCOMPARE(shown, QStringList());
            QCOMPARE(ui.counter(), QStringLiteral("30/30"));
            QVERIFY(IntegrityOk(m_catalogue));
        }
    }

private:
    std::optional<QTemporaryDir> m_dir;
    QString m_catalogue;
};

QTEST_MAIN(TestCheckAhead)
#include "tst_check_ahead.moc"
