// The program killed at random moments while it compacts the catalogue or deletes all of its
// records: each time the catalogue must still open, pass SQLite's integrity check and hold every
// record that was not deleted (Delete All: all of them or none). The program is the scenario
// driver, running the real window in a child process, killed with SIGKILL.
#include "CatalogueConditions.h"

#include "DBEngine.h"
#include "EngineError.h"
#include "RecordSource.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace lumidex;
using namespace lumidex::test;

namespace {

constexpr int Kills = 50;
constexpr int AtOnce = 4;  // children run side by side to keep the test short
constexpr int RecordCount = 600;
constexpr int MaximumRecordCount = 40000;
constexpr qint64 MinimumCommandMs = 50;

// One run of the program on its own copy of the catalogue: it opens the catalogue, says so, and
// runs the command; it is killed `killAfter` ms after saying so (never, when negative).
class Run {
public:
    Run(const QString& folder, const QString& base, const QString& command, int killAfter)
        : m_catalogue(QDir(folder).filePath(QStringLiteral("cat.mdb")))
    {
        QDir().mkpath(folder);
        QFile::remove(m_catalogue);
        QFile::copy(base, m_catalogue);
        const QString script = QDir(folder).filePath(QStringLiteral("steps.scn"));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(script));
        file.write(QStringLiteral("answer-open \"%1\"\nclick mnuFileOpen\nshow lblCurrentTotalRecords\nclick %2\n"
                                  "show lblCurrentTotalRecords\n")
                       .arg(m_catalogue, command)
                       .toUtf8());
        file.close();
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this, killAfter] {
            if (m_started.isValid())
                return;
            m_started.start();
            if (killAfter >= 0)
                QTimer::singleShot(killAfter, &m_process, [this] { m_process.kill(); });
        });
        QObject::connect(&m_process, &QProcess::finished, [this] { m_duration = m_started.isValid() ? m_started.elapsed() : -1; });
        m_process.setProcessEnvironment(KillableEnvironment(folder));
        m_process.start(QStringLiteral(LUMIDEX_SCENARIO), {script});
    }

    bool Finished() const { return m_process.state() == QProcess::NotRunning; }
    bool Killed() const { return m_process.exitStatus() == QProcess::CrashExit; }
    qint64 Duration() const { return m_duration; }
    const QString& Catalogue() const { return m_catalogue; }

private:
    QString m_catalogue;
    QProcess m_process;
    QElapsedTimer m_started;
    qint64 m_duration = -1;
};

} // namespace

class TestCrash : public QObject {
    Q_OBJECT

private slots:
    void killedInTheMiddle_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("deletes");
        QTest::newRow("Compact Database") << "cmdCompactDatabase" << false;
        QTest::newRow("Delete All") << "cmdDeleteAll" << true;
    }
    void killedInTheMiddle()
    {
        QFETCH(QString, command);
        QFETCH(bool, deletes);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // How long the command takes, from the opened catalogue to the program's end. On a fast
        // machine a small catalogue is done before any kill can fall, so it grows until the
        // command lasts long enough to be killed in the middle.
        const QString base = dir.filePath(QStringLiteral("base.mdb"));
        qint64 duration = 0;
        for (int records = RecordCount; duration < MinimumCommandMs && records <= MaximumRecordCount; records *= 2) {
            QFile::remove(base);
            MakeCatalogue(base, NumberedRecords(records, {100, 120}));
            Run whole(dir.filePath(QStringLiteral("measure")), base, command, -1);
            QVERIFY(QTest::qWaitFor([&] { return whole.Finished(); }, 60000));
            duration = std::max<qint64>(whole.Duration(), 1);
        }
        const auto names = ImageNames(ReadRecords(base));

        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        int killed = 0;
        int completed = 0;
        int emptied = 0;
        for (int first = 0; first < Kills; first += AtOnce) {
            std::vector<std::unique_ptr<Run>> runs;
            for (int i = first; i < std::min(first + AtOnce, Kills); ++i)
                runs.push_back(std::make_unique<Run>(dir.filePath(QStringLiteral("run%1").arg(i % AtOnce)), base, command,
                                                     static_cast<int>(random.bounded(duration))));
            QVERIFY(QTest::qWaitFor([&] { return std::all_of(runs.begin(), runs.end(), [](const auto& run) { return run->Finished(); }); },
                                    60000));
            for (const auto& run : runs) {
                (run->Killed() ? killed : completed) += 1;
                const QString context = QStringLiteral("seed %1, %2").arg(seed).arg(run->Catalogue());
                try {
                    DBEngine().OpenDatabase(run->Catalogue()).OpenRecordset(RecordSourceQuery(std::nullopt, std::nullopt)).Close();
                } catch (const Error& error) {
                    QFAIL(qPrintable(context + QStringLiteral(": ") + error.Description()));
                }
                QVERIFY2(IntegrityOk(run->Catalogue()), qPrintable(context));
                const auto left = ImageNames(ReadRecords(run->Catalogue()));
                emptied += left.empty() ? 1 : 0;
                if (deletes)
                    QVERIFY2(left == names || left.empty(), qPrintable(context + QStringLiteral(": %1 records").arg(left.size())));
                else
                    QVERIFY2(left == names, qPrintable(context));
            }
        }
        qInfo("%s: %d killed, %d ran to the end, %d left empty (command about %lld ms on %lld records, seed %u)",
              qPrintable(command), killed, completed, emptied, static_cast<long long>(duration),
              static_cast<long long>(names.size()), seed);
        QVERIFY(killed > 0);
    }
};

QTEST_MAIN(TestCrash)
#include "tst_crash.moc"
