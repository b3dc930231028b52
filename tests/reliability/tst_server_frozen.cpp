// A server that stops answering, as a hung host or a dropped network path looks to a client: every
// process of the test's own server stopped (SIGSTOP) before a command, or while the command waits
// for it (on a lock the test holds, so that the moment is sure). Each command of the window and of
// the companion ends within its deadline with one message naming the server, nothing is written
// once the server goes on, and the catalogue opens again. A statement that only waits long on a
// server that still answers (a lock held past the limit) is no failure. While the window waits it
// shows the hourglass and repaints, and a close asked for meanwhile waits for the command's end.
#include "TestServer.h"
#include "ToolRun.h"
#include "WindowHarness.h"

#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <optional>
#include <thread>

using namespace lumidex;
using namespace lumidex::test;

namespace {

// The limit the tests set (LUMIDEX_SERVER_TIMEOUT, seconds): a statement ends after twice it,
// the silence and the unanswered second connection; a connection after it. A window command
// that fails reopens the catalogue, as after any lost connection, and that waits too.
constexpr int LimitSeconds = 2;
constexpr qint64 StatementMs = 2 * LimitSeconds * 1000;
constexpr qint64 ConnectMs = LimitSeconds * 1000;
constexpr qint64 SlackMs = 2000;
constexpr int Records = 5;

enum class Moment { Before, During, LongLock };

// What the catalogue holds, record by record, thumbnails included.
QStringList Contents(const QString& uri)
{
    QStringList contents;
    for (const FixtureRecord& record : ReadRecords(uri))
        contents << QStringLiteral("%1 %2 %3 %4")
                        .arg(record.id)
                        .arg(record.imageName)
                        .arg(record.thumbnailSize)
                        .arg(QString::fromLatin1(record.thumbnailImage.toBase64()));
    return contents;
}

bool IsWindowCommand(const QString& command)
{
    return command.startsWith(u"cmd") || command == u"Open";
}

// What the window does while a command runs, seen from a timer that fires whenever it lets events
// through: the pointer it shows, and whether a repaint asked for then is made.
class WaitWatch : public QObject {
public:
    WaitWatch(QWidget& window, bool askToClose) : m_window(window)
    {
        window.installEventFilter(this);
        connect(&m_timer, &QTimer::timeout, this, [this, askToClose] {
            const QCursor* cursor = QApplication::overrideCursor();
            hourglass += cursor && cursor->shape() == Qt::WaitCursor;
            if (askToClose && ticks == 0)
                QCoreApplication::postEvent(&m_window, new QCloseEvent);
            ++ticks;
            m_window.update();
        });
        m_timer.start(250);
    }
    ~WaitWatch() override { m_window.removeEventFilter(this); }
    void Stop() { m_timer.stop(); }

    int ticks = 0;
    int hourglass = 0;
    int paints = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint && ticks > 0;
        return false;
    }

private:
    QWidget& m_window;
    QTimer m_timer;
};

} // namespace

class tst_server_frozen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void commandOnAFrozenServer_data();
    void commandOnAFrozenServer();

private:
    // Runs the command: a window's button (or Open) in `harness`, else the companion's.
    void RunCommand(const QString& command, const QString& uri, WindowHarness& harness, ToolRun& run);

    std::optional<OwnServer> m_server;
    QTemporaryDir m_files;
    QString m_picture;
    int m_row = 0;
};

void tst_server_frozen::initTestCase()
{
    LUMIDEX_REQUIRE_SERVER();
    qputenv("LUMIDEX_SERVER_TIMEOUT", QByteArray::number(LimitSeconds));
    m_server.emplace();
    QVERIFY(m_server->Started());
    m_picture = m_files.filePath(QStringLiteral("pictures/new.jpg"));
    QVERIFY(QDir().mkpath(m_files.filePath(QStringLiteral("pictures"))));
    WritePicture(m_picture, QSize(160, 120), "jpg");
}

void tst_server_frozen::cleanupTestCase()
{
    m_server.reset();
}

void tst_server_frozen::commandOnAFrozenServer_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<Moment>("moment");
    QTest::addColumn<qint64>("deadlineMs");  // from the moment the server froze

    const QStringList window{"Open", "cmdMoveNext", "cmdStore", "cmdDelete", "cmdDeleteAll", "cmdCompactDatabase"};
    const QStringList companion{"list", "add", "export", "copy"};
    for (const QString& command : window + companion) {
        // Before: the companion and an opening window meet it at connecting, any other command at a statement.
        const bool reopens = IsWindowCommand(command) && command != u"Open";
        const qint64 statement = StatementMs + (reopens ? ConnectMs : 0);
        QTest::addRow("%s, frozen before", qPrintable(command)) << command << Moment::Before
                                                                << (reopens ? statement : ConnectMs);
        QTest::addRow("%s, frozen during", qPrintable(command)) << command << Moment::During << statement;
    }
    QTest::newRow("cmdMoveNext, lock held past the limit") << "cmdMoveNext" << Moment::LongLock << qint64(0);
    QTest::newRow("cmdStore, lock held past the limit") << "cmdStore" << Moment::LongLock << qint64(0);
    QTest::newRow("list, lock held past the limit") << "list" << Moment::LongLock << qint64(0);
}

void tst_server_frozen::RunCommand(const QString& command, const QString& uri, WindowHarness& harness, ToolRun& run)
{
    if (command == u"Open")
        harness.open(uri);
    else if (IsWindowCommand(command))
        harness.click(qPrintable(command));
    else if (command == u"add")
        run = RunTool({command, uri, m_files.filePath(QStringLiteral("pictures"))});
    else if (command == u"export")
        run = RunTool({command, uri, m_files.filePath(QStringLiteral("export%1").arg(m_row))});
    else if (command == u"copy")
        run = RunTool({command, uri, m_files.filePath(QStringLiteral("copy%1.mdb").arg(m_row))});
    else
        run = RunTool({command, uri});
}

void tst_server_frozen::commandOnAFrozenServer()
{
    QFETCH(QString, command);
    QFETCH(Moment, moment);
    QFETCH(qint64, deadlineMs);

    const QString schema = QStringLiteral("frozen%1").arg(++m_row);
    const QString uri = m_server->CatalogueUri(schema);
    QVERIFY(!uri.isEmpty());
    MakeCatalogue(uri, NumberedRecords(Records));
    const QStringList before = Contents(uri);
    const bool inWindow = IsWindowCommand(command);
    WindowHarness harness;
    if (inWindow && command != u"Open") {
        harness.open(uri);
        harness.choosePicture(m_picture);
        QCOMPARE(harness.messages(), QStringList());
    }

    // Declared after the server, so that the server goes on whatever happens below.
    ServerFreeze freeze(*m_server);
    std::optional<HeldTransaction> lock;
    if (moment != Moment::Before) {
        lock.emplace(*m_server, QStringLiteral("LOCK TABLE %1.\"tblImages\" IN ACCESS EXCLUSIVE MODE").arg(schema));
        QCOMPARE(lock->Failure(), QString());
    }
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> frozenAt{0};
    std::atomic<bool> sawWaiting{false};
    // Waits until the command waits for the lock; then freezes the server, or lets the lock go
    // after three times the limit.
    std::jthread watcher;
    if (moment == Moment::Before)
        QVERIFY(freeze.Freeze());
    else
        watcher = std::jthread([&, this] {
            const QString waiting = QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE application_name = "
                                                   "'lumidex' AND wait_event_type = 'Lock'");
            QElapsedTimer patience;
            patience.start();
            while (m_server->Value(waiting) == u"0" && patience.elapsed() < 30'000)
                QThread::msleep(20);
            sawWaiting = patience.elapsed() < 30'000;
            if (moment == Moment::LongLock) {
                QThread::msleep(3 * LimitSeconds * 1000);
                lock.reset();
                return;
            }
            frozenAt = clock.elapsed();
            freeze.Freeze();
        });
    ToolRun run;
    WaitWatch watch(harness.window(), inWindow && moment == Moment::LongLock);
    RunCommand(command, uri, harness, run);
    const qint64 took = clock.elapsed() - frozenAt;
    watch.Stop();
    if (watcher.joinable())
        watcher.join();
    const QString message = inWindow ? harness.messages().join(QStringLiteral(" | ")) : run.err.trimmed();
    freeze.Thaw();
    lock.reset();

    if (moment != Moment::Before)
        QVERIFY2(sawWaiting, "the command never waited for the lock");
    // The window repaints under the hourglass while it waits, connecting or for an answer.
    if (inWindow) {
        QVERIFY(watch.ticks > 0);
        QCOMPARE(watch.hourglass, watch.ticks);
        QVERIFY(watch.paints > 0);
    }
    if (moment == Moment::LongLock) {
        QCOMPARE(message, QString());
        QVERIFY(inWindow || run.exitCode == 0);
        // The close asked for while it waited comes once the command is over.
        if (inWindow)
            QTRY_VERIFY(!harness.window().isVisible());
        return;
    }
    QVERIFY2(took <= deadlineMs + SlackMs, qPrintable(QStringLiteral("ended %1 ms after the server froze").arg(took)));
    // One message, naming the server, saying what happened.
    QVERIFY2(message.count(u"stopped answering") == 1 && message.contains(m_server->Folder()) && !message.contains(u" | ")
                 && (inWindow || message.count(u'\n') == 0),
             qPrintable(message));
    if (!inWindow)
        QCOMPARE(run.exitCode, 1);

    // Nothing of the command is kept once the server goes on, and the catalogue opens again.
    QCOMPARE(Contents(uri), before);
    if (command == u"copy")
        QVERIFY(!QFile::exists(m_files.filePath(QStringLiteral("copy%1.mdb").arg(m_row))));
    if (inWindow) {
        harness.open(uri);
        QCOMPARE(harness.messages(), QStringList());
        QCOMPARE(harness.window().TotalRecords(), Records);
    } else {
        const ToolRun list = RunTool({QStringLiteral("list"), uri});
        QCOMPARE(list.exitCode, 0);
        QCOMPARE(list.out.count(u'\n'), Records);
    }
}

QTEST_MAIN(tst_server_frozen)
#include "tst_server_frozen.moc"
