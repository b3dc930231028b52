// Compact Database racing other programs that write the same catalogue: a second connection
// storing records one by one, and lumidex-catalogue add storing batches. Whatever the order the
// locks fall in, every record a writer was told is stored is there afterwards and the catalogue
// passes its integrity check; a writer may only be told the catalogue is busy.
#include "CatalogueConditions.h"
#include "WindowHarness.h"

#include "CatalogueRecords.h"
#include "DBEngine.h"
#include "EngineError.h"

#include <QProcess>
#include <QSet>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace lumidex;
using namespace lumidex::test;

namespace {

constexpr int Races = 50;

QDateTime Day() { return QDateTime(QDate(2024, 1, 2), QTime()); }

// Another program storing records one at a time, each in its own transaction, until stopped.
class StoringProgram {
public:
    StoringProgram(const QString& catalogue, int race)
    {
        m_thread = std::thread([this, catalogue, race] { Run(catalogue, race); });
    }
    ~StoringProgram() { Stop(); }
    StoringProgram(const StoringProgram&) = delete;
    StoringProgram& operator=(const StoringProgram&) = delete;

    void WaitForStores(int count) const
    {
        while (m_attempts.load() < count && !m_finished.load())
            std::this_thread::yield();
    }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    QStringList Stored() const { return m_stored; }
    QStringList Failures() const { return m_failures; }

private:
    void Run(const QString& catalogue, int race)
    {
        try {
            Database other = DBEngine().OpenDatabase(catalogue);
            // A few stores after the stop too, so that some land right after the compaction.
            for (int i = 0; !m_stop.load() || i % 8 != 0; ++i) {
                const QString name = QStringLiteral("/race%1/%2.jpg").arg(race).arg(i);
                try {
                    StoreRecord(other, {name, 10, 20, Day(), Day(), 100, QByteArray("thumb")});
                    m_stored.append(name);
                } catch (const EngineError& error) {
                    // Being told the catalogue is busy is the one answer a waiting writer may get.
                    if (error.Number() != EngineErrorNumber::FileLocked)
                        m_failures.append(error.Description());
                }
                ++m_attempts;
                // A breath between stores, as a person or a batch has: back-to-back commits
                // would keep the compaction waiting for its lock until it gives up each time.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        } catch (const Error& error) {
            m_failures.append(error.Description());
        }
        m_finished = true;
    }

    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_finished = false;
    std::atomic<int> m_attempts = 0;
    QStringList m_stored;
    QStringList m_failures;
};

// By set: a fast machine stores tens of thousands of records during the races.
QStringList Missing(const QStringList& stored, const QStringList& present)
{
    const QSet<QString> there(present.begin(), present.end());
    QStringList missing;
    for (const QString& name : stored) {
        if (!there.contains(name))
            missing.append(name);
    }
    return missing;
}

} // namespace

class TestCompactRace : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    // The window compacts while a second connection stores: nothing it was told is stored goes.
    void secondConnectionStoringLosesNothing()
    {
        const QString catalogue = MakeCatalogue(path("cat.mdb"), NumberedRecords(40, {100, 120}));
        WindowHarness ui;
        ui.open(catalogue);
        // Half the records deleted, so that each compaction has pages to give back.
        ui.filter("lstThumbnailSize", QStringLiteral("120"), "cmdSizeFilter");
        ui.click("cmdDeleteAll");
        QStringList stored;
        for (int race = 0; race < Races; ++race) {
            StoringProgram other(catalogue, race);
            other.WaitForStores(race % 4);
            ui.click("cmdCompactDatabase");
            other.Stop();
            QVERIFY2(other.Failures().isEmpty(), qPrintable(other.Failures().join(u'\n')));
            stored += other.Stored();
        }
        const QStringList compactFailures = ui.messages();
        for (const QString& message : compactFailures)
            QVERIFY2(message.contains(QStringLiteral("in use by another program")), qPrintable(message));
        QVERIFY(IntegrityOk(catalogue));
        const QStringList present = ImageNames(ReadRecords(catalogue));
        QCOMPARE(Missing(stored, present), QStringList());
        QCOMPARE(present.size(), 20 + stored.size());
    }

    // lumidex-catalogue add stores batches while the window compacts again and again: every
    // picture add reports added is in the catalogue.
    void addOfSeveralBatchesLosesNothing()
    {
        QVERIFY(QDir().mkpath(path("pictures")));
        for (int i = 0; i < 120; ++i)
            WritePicture(path(QStringLiteral("pictures/p%1.png").arg(i, 3, 10, QLatin1Char('0'))), {8, 6}, "png");
        const QString catalogue = MakeCatalogue(path("add.mdb"), NumberedRecords(10));
        WindowHarness ui;
        ui.open(catalogue);

        QProcess add;
        add.start(QStringLiteral(LUMIDEX_CATALOGUE_TOOL), {QStringLiteral("add"), catalogue, path("pictures")});
        QVERIFY(add.waitForStarted());
        while (add.state() != QProcess::NotRunning) {
            ui.click("cmdCompactDatabase");
            add.waitForFinished(5);
        }
        QCOMPARE(add.exitStatus(), QProcess::NormalExit);
        const QString said = QString::fromUtf8(add.readAllStandardOutput() + add.readAllStandardError());
        for (const QString& message : ui.messages())
            QVERIFY2(message.contains(QStringLiteral("in use by another program")), qPrintable(message));
        QVERIFY(IntegrityOk(catalogue));
        const QStringList present = ImageNames(ReadRecords(catalogue));
        QStringList added;
        for (const QString& line : said.split(u'\n')) {
            if (line.startsWith(QStringLiteral("added ")))
                added.append(line.mid(6));
        }
        QVERIFY2(said.contains(QStringLiteral("Added %1,").arg(added.size())), qPrintable(said));
        QCOMPARE(Missing(added, present), QStringList());
        QCOMPARE(present.size(), 10 + added.size());
    }
};

QTEST_MAIN(TestCompactRace)
#include "tst_compact_race.moc"
