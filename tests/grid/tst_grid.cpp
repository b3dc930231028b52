// The thumbnail grid on the real window over real catalogues: Enter opens the picture file or
// says once that it is gone; the grid window remembers its place and tile size and closing it
// changes nothing in the form; the tiles as assistive technology reads them; and another program
// deleting and adding records while the grid scrolls costs no message box and no crash. Runs on
// catalogue files and, as tst_grid.server, on the test server.
#include "TestServer.h"
#include "WindowHarness.h"
#include "grid/GridWindow.h"

#include <QAccessible>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSettings>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace lumidex;
using namespace lumidex::test;

namespace {

// Runs `sql` on the catalogue as another program would.
void Raw(const QString& locator, const QString& sql)
{
    if (IsServer(locator)) {
        QCOMPARE(CatalogueSql(locator, sql), QString());
        return;
    }
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open_v2(locator.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

GridWindow& OpenGrid(WindowHarness& session)
{
    session.control<QAction>("mnuViewGrid")->trigger();
    GridWindow* grid = session.window().ThumbnailGrid();
    if (!grid)
        qFatal("View, Thumbnail Grid made no grid");
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(grid);
    return *grid;
}

// Waits until the tiles in view have been read, as painting them asks for them.
bool Settle(GridWindow& grid)
{
    const QDeadlineTimer deadline(10000);
    do {
        QListView& view = grid.View();
        for (int row = 0; row < grid.Model().rowCount(); ++row) {
            const QModelIndex index = grid.Model().index(row);
            if (view.viewport()->rect().intersects(view.visualRect(index)))
                index.data(GridModel::StateRole);
        }
        QTest::qWait(10);
    } while (!grid.Model().Idle() && !deadline.hasExpired());
    return grid.Model().Idle();
}

} // namespace

class GridTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { QSettings(QStringLiteral("Korvane"), QStringLiteral("lumidex")).clear(); }
    void enterOpensThePictureFile();
    void remembersPlaceAndTileSize();
    void tilesAsAssistiveTechnologyReadsThem();
    void anotherProgramChangesTheCatalogueWhileScrolling();
    void frozenServerHoldsUpNothing();

private:
    QTemporaryDir m_dir;
};

void GridTest::enterOpensThePictureFile()
{
    const QString picture = m_dir.filePath(QStringLiteral("here.jpg"));
    WritePicture(picture, QSize(40, 30));
    std::vector<FixtureRecord> records = NumberedRecords(3);
    records[0].imageName = picture;
    records[1].imageName = m_dir.filePath(QStringLiteral("gone %1 <b>.jpg"));
    const QString catalogue = MakeCatalogue(CatalogueLocation(m_dir.path(), QStringLiteral("open.mdb")), records);
    WindowHarness session;
    session.open(catalogue);
    GridWindow& grid = OpenGrid(session);
    QVERIFY(Settle(grid));
    QListView& view = grid.View();
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Return);
    QCOMPARE(session.prompts.FilesOpened(), std::vector<QString>{picture});
    QVERIFY(session.prompts.TakeMessages().empty());

    QTest::keyClick(&view, Qt::Key_Right);
    QCOMPARE(session.control<QLabel>("lblCurrentTotalRecords")->text(), QStringLiteral("2/3"));
    QTest::keyClick(&view, Qt::Key_Return);
    const std::vector<ShownMessage> messages = session.prompts.TakeMessages();
    QCOMPARE(messages.size(), std::size_t(1));
    QCOMPARE(messages[0].text, QStringLiteral("The picture file %1 no longer exists.").arg(records[1].imageName));
    QCOMPARE(session.prompts.FilesOpened().size(), std::size_t(1));
}

void GridTest::remembersPlaceAndTileSize()
{
    const QString catalogue = MakeCatalogue(CatalogueLocation(m_dir.path(), QStringLiteral("settings.mdb")), NumberedRecords(5));
    QRect placed;
    {
        WindowHarness session;
        session.open(catalogue);
        session.click("cmdMoveNext");
        GridWindow& grid = OpenGrid(session);
        QCOMPARE(grid.windowTitle(), QStringLiteral("Thumbnail Grid - %1").arg(session.window().DatabaseName()));
        QCOMPARE(grid.View().currentIndex().row(), 1);
        const int before = grid.TileSize();
        QTest::keyClick(&grid.View(), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(grid.TileSize(), before + 16);
        QTest::keyClick(&grid.View(), Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(&grid.View(), Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(grid.TileSize(), before - 16);
        grid.findChild<QSlider*>(QStringLiteral("sldTileSize"))->setValue(1000);
        QCOMPARE(grid.TileSize(), GridWindow::LargestTile);
        grid.findChild<QSlider*>(QStringLiteral("sldTileSize"))->setValue(180);
        grid.resize(500, 420);
        placed = grid.geometry();
        grid.close();
        QCOMPARE(session.control<QLabel>("lblCurrentTotalRecords")->text(), QStringLiteral("2/5"));
        QCOMPARE(session.control<QPlainTextEdit>("txtImageName")->toPlainText(), PictureName(2));
        QVERIFY(session.control<QPushButton>("cmdMoveNext")->isEnabled());
        session.click("cmdMoveNext");
        QCOMPARE(session.control<QLabel>("lblCurrentTotalRecords")->text(), QStringLiteral("3/5"));
        QVERIFY(session.prompts.TakeMessages().empty());
    }
    WindowHarness session;
    session.open(catalogue);
    GridWindow& grid = OpenGrid(session);
    QCOMPARE(grid.TileSize(), 180);
    QCOMPARE(grid.size(), placed.size());
}

// One item per tile, named by the file name and described with the size class and pixel size.
void GridTest::tilesAsAssistiveTechnologyReadsThem()
{
    std::vector<FixtureRecord> records = NumberedRecords(4, {60, 120});
    records[2].imageName = QStringLiteral("/p/<b>bold %1 \"q\".jpg");
    const QString catalogue = MakeCatalogue(CatalogueLocation(m_dir.path(), QStringLiteral("a11y.mdb")), records);
    WindowHarness session;
    session.open(catalogue);
    GridWindow& grid = OpenGrid(session);
    QVERIFY(Settle(grid));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&grid.View());
    QVERIFY(list);
    QCOMPARE(list->childCount(), 4);
    QAccessibleInterface* tile = list->child(2);
    QVERIFY(tile);
    QCOMPARE(tile->text(QAccessible::Name), QStringLiteral("<b>bold %1 \"q\".jpg"));
    QCOMPARE(tile->text(QAccessible::Description),
             QStringLiteral("size 60, %1 x %2 pixels, %3")
                 .arg(QString::number(records[2].imageWidth), QString::number(records[2].imageHeight), records[2].imageName));
    const QString tip = grid.Model().index(2).data(Qt::ToolTipRole).toString();
    QVERIFY2(tip.contains(QStringLiteral("&lt;b&gt;bold %1 &quot;q&quot;.jpg")), qPrintable(tip));
}

// Another program deletes and adds records while the grid pages through them: deleted records
// show nothing, nothing asks the person anything, and the form still moves to a chosen tile.
void GridTest::anotherProgramChangesTheCatalogueWhileScrolling()
{
    const QString catalogue = MakeCatalogue(CatalogueLocation(m_dir.path(), QStringLiteral("busy.mdb")), NumberedRecords(1500));
    WindowHarness session;
    session.open(catalogue);
    GridWindow& grid = OpenGrid(session);
    QListView& view = grid.View();
    view.setFocus();
    for (int round = 0; round < 12; ++round) {
        Raw(catalogue, QStringLiteral("DELETE FROM tblImages WHERE ID % 7 = %1 AND ID > %2").arg(round % 7).arg(round * 100));
        Raw(catalogue, QStringLiteral("INSERT INTO tblImages (ImageName, ThumbnailSize) VALUES ('/added/%1.jpg', 100)").arg(round));
        for (int page = 0; page < 3; ++page) {
            QTest::keyClick(&view, Qt::Key_PageDown);
            QTest::qWait(5);
        }
    }
    QVERIFY(Settle(grid));
    int missing = 0;
    for (int row = 0; row < grid.Model().rowCount(); ++row) {
        const QModelIndex index = grid.Model().index(row);
        if (view.viewport()->rect().intersects(view.visualRect(index))
            && GridModel::TileState(index.data(GridModel::StateRole).toInt()) == GridModel::TileState::Missing) {
            ++missing;
            QCOMPARE(grid.Model().flags(index), Qt::NoItemFlags);
        }
    }
    QVERIFY(missing > 0);
    QVERIFY(session.prompts.TakeMessages().empty());
    QCOMPARE(grid.Model().rowCount(), 1500);  // the record source as opened, until it is opened anew
    session.click("cmdMoveFirst");
    QCOMPARE(session.control<QLabel>("lblCurrentTotalRecords")->text(), QStringLiteral("1/1500"));
}

// The grid reads on its own connection and thread: with the server frozen (every process of it
// stopped, as a hung host looks), scrolling to tiles not read yet and closing the grid window
// still return at once, long before the server's time limit, and nothing is asked of the person.
// (Choosing a tile would move the form, which reads its record as the navigation buttons do.)
void GridTest::frozenServerHoldsUpNothing()
{
    if (!TestStoreIsServer())
        QSKIP("a frozen server is a server's");
    qputenv("LUMIDEX_SERVER_TIMEOUT", "60");
    OwnServer server;
    QVERIFY(server.Started());
    const QString catalogue = server.CatalogueUri(QStringLiteral("frozen"));
    QVERIFY(!catalogue.isEmpty());
    MakeCatalogue(catalogue, NumberedRecords(600));
    WindowHarness session;
    session.open(catalogue);
    GridWindow& grid = OpenGrid(session);
    QVERIFY(Settle(grid));
    ServerFreeze freeze(server);
    QVERIFY(freeze.Freeze());
    QElapsedTimer clock;
    clock.start();
    grid.View().scrollToBottom();
    QTest::qWait(300);
    const QModelIndex last = grid.Model().index(grid.Model().rowCount() - 1);
    QCOMPARE(GridModel::TileState(last.data(GridModel::StateRole).toInt()), GridModel::TileState::Loading);
    grid.close();
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(session.prompts.TakeMessages().empty());
    freeze.Thaw();
    OpenGrid(session);
    grid.View().scrollToBottom();
    QVERIFY(Settle(grid));
    QCOMPARE(GridModel::TileState(last.data(GridModel::StateRole).toInt()), GridModel::TileState::Shown);
    qunsetenv("LUMIDEX_SERVER_TIMEOUT");
}

QTEST_MAIN(GridTest)
#include "tst_grid.moc"
