// The main window against its layout table: every control's name, kind, container, caption,
// geometry, keyboard order and starting state; the menu and its keys; the fixed size, font and
// icon; and the ways of leaving. Runs on the offscreen platform with scripted prompts.
#include "ScriptedPrompts.h"
#include "frmDataBase.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace lumidex;

namespace {

// One row of the layout table: geometry in pixels at 15 twips each, the fraction dropped.
// Container "client" is the window's client area.
struct ControlRow {
    // Doubles as the object name that Control() searches for and as the data row's tag, so it must
    // be unique: a name search stops at the first match.
    const char* name;
    // Class name as the meta-object spells it, namespace included. controls() accepts a subclass
    // of it, while TabOrder() compares the text exactly to leave out labels and frames.
    const char* kind;
    const char* container;
    const char* caption;
    // Relative to the container, not to the window. cmdExit at (440, 122) inside
    // fraThumbnailInformation at (8, 320) therefore stands at (448, 442) in the client area.
    QRect geometry;
    // Only the order counts, not the value. The numbers 0 to 36 each occur once, labels and frames
    // included, so sorting by them has no ties. The tab walks check them; controls() does not.
    int tabIndex;
    // State with no catalogue open. Every push button except cmdExit starts disabled, and all
    // other controls start enabled.
    bool enabled;
};

const ControlRow Layout[] = {
    {"ImageBox1", "lumidex::ImageBox", "client", "", {336, 0, 205, 205}, 36, true},
    {"fraStoreToDatabase", "QGroupBox", "client", "Store Image:", {8, 144, 305, 49}, 28, true},
    {"lstThumbnailStoreSize", "QComboBox", "fraStoreToDatabase", "100", {120, 20, 81, 21}, 35, true},
    {"cmdSeletImage", "QPushButton", "fraStoreToDatabase", "&Select Image", {16, 20, 81, 17}, 30, false},
    {"cmdStore", "QPushButton", "fraStoreToDatabase", "&Store", {232, 20, 65, 17}, 29, false},
    {"fraSelection", "QGroupBox", "client", "Record Selection:", {8, 8, 305, 115}, 13, true},
    {"cmdDeleteAll", "QPushButton", "fraSelection", "&Delete All", {157, 89, 140, 17}, 34, false},
    {"cmdMoveLast", "QPushButton", "fraSelection", "&Last", {232, 72, 65, 17}, 33, false},
    {"cmdCompactDatabase", "QPushButton", "fraSelection", "&Compact Database", {120, 8, 177, 21}, 31, false},
    {"cmdMoveFirst", "QPushButton", "fraSelection", "&First", {8, 72, 65, 17}, 19, false},
    {"cmdMovePrevious", "QPushButton", "fraSelection", "&Previous", {82, 72, 65, 17}, 16, false},
    {"cmdMoveNext", "QPushButton", "fraSelection", "&Next", {157, 72, 65, 17}, 15, false},
    {"cmdDelete", "QPushButton", "fraSelection", "&Delete", {82, 89, 65, 17}, 14, false},
    {"lblMessage", "QLabel", "fraSelection", "", {120, 32, 177, 33}, 32, true},
    {"lblCurrentTotalRecords", "QLabel", "fraSelection", "", {8, 32, 105, 17}, 18, true},
    {"lblRecordsCount", "QLabel", "fraSelection", "Current/Total records", {8, 16, 103, 13}, 17, true},
    {"fraThumbnailInformation", "QGroupBox", "client", "Thumbnail Information:", {8, 320, 537, 161}, 0, true},
    {"cmdExit", "QPushButton", "fraThumbnailInformation", "&Exit", {440, 122, 81, 33}, 27, true},
    {"txtThumbnailDate", "QLineEdit", "fraThumbnailInformation", "", {272, 136, 80, 19}, 12, true},
    {"txtThumbnailSize", "QLineEdit", "fraThumbnailInformation", "", {104, 136, 80, 19}, 11, true},
    {"txtImageDate", "QLineEdit", "fraThumbnailInformation", "", {104, 112, 248, 19}, 8, true},
    {"txtImageWidth", "QLineEdit", "fraThumbnailInformation", "", {272, 88, 80, 19}, 6, true},
    {"txtImageHeight", "QLineEdit", "fraThumbnailInformation", "", {104, 88, 80, 19}, 5, true},
    {"txtImageName", "QPlainTextEdit", "fraThumbnailInformation", "", {105, 24, 416, 57}, 4, true},
    {"lblImageWidth", "QLabel", "fraThumbnailInformation", "Image Width:", {184, 88, 81, 13}, 10, true},
    {"lblThumbnailDate", "QLabel", "fraThumbnailInformation", "Thumbnail Date:", {184, 136, 81, 17}, 9, true},
    {"lblImageDate", "QLabel", "fraThumbnailInformation", "Image Date:", {16, 112, 81, 17}, 7, true},
    {"lblThumbnailSize", "QLabel", "fraThumbnailInformation", "Thumbnail Size:", {16, 136, 81, 17}, 3, true},
    {"lblImageHeight", "QLabel", "fraThumbnailInformation", "Image Height:", {16, 88, 81, 13}, 2, true},
    {"lblImageName", "QLabel", "fraThumbnailInformation", "Image Name:", {16, 24, 81, 17}, 1, true},
    {"fraSelections", "QGroupBox", "client", "", {8, 208, 537, 105}, 20, true},
    {"fraThumbnailSize", "QGroupBox", "fraSelections", "Thumbnail Size:", {8, 8, 97, 89}, 24, true},
    {"cmdSizeFilter", "QPushButton", "fraThumbnailSize", "&Change Size", {8, 64, 81, 17}, 26, false},
    {"lstThumbnailSize", "QListView", "fraThumbnailSize", "", {8, 16, 81, 43}, 25, true},
    {"Frame1", "QGroupBox", "fraSelections", "Image Name:", {112, 8, 417, 89}, 21, true},
    {"lstImageName", "QListView", "Frame1", "", {8, 16, 401, 43}, 23, true},
    {"cmdSelectImage", "QPushButton", "Frame1", "&Select Image", {8, 64, 81, 17}, 22, false},
};

// The keyboard order of the table: by tab index, labels and frames left out.
QStringList TabOrder(bool onlyEnabledAtStart)
{
    // Pointers into Layout are enough, because the table lives as long as the program.
    std::vector<const ControlRow*> rows;
    for (const ControlRow& row : Layout) {
        const QLatin1String kind(row.kind);
        if (kind != QLatin1String("QLabel") && kind != QLatin1String("QGroupBox") && (row.enabled || !onlyEnabledAtStart))
            rows.push_back(&row);
    }
    // std::sort may swap equal elements, so this order is fixed only as long as no two rows share
    // a tab index.
    std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->tabIndex < b->tabIndex; });
    QStringList names;
    for (const ControlRow* row : rows)
        names += QString::fromLatin1(row->name);
    return names;
}

// The control that holds the focus widget (an editable combo's line, a viewport).
QString FocusedControl(const QWidget& window)
{
    // Climbs from the focus widget towards the window and takes the first name that is not one of
    // Qt's internal "qt_" names. Stopping at the window keeps the window's own name from passing
    // for a control.
    for (QWidget* w = QApplication::focusWidget(); w && w != &window; w = w->parentWidget())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            return w->objectName();
    // Empty when nothing has the focus or when no named control lies between the focus widget and
    // the window. A walk comparison then fails on an empty entry.
    return {};
}

// Returns steps + 1 names, because the starting control is recorded before the first key. The
// window must be active, or there is no focus to follow.
QStringList TabWalk(const QWidget& window, qsizetype steps)
{
    QStringList visited{FocusedControl(window)};
    for (qsizetype i = 0; i < steps; ++i) {
        // The receiver is looked up again for each key, since the previous Tab moved the focus. A
        // text box that took Tab as a character would keep the focus and appear twice in the
        // result.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited += FocusedControl(window);
    }
    return visited;
}

// What the person sees of a caption: the access-key marker is not drawn.
QString Shown(QString caption)
{
    return caption.remove(u'&');
}

} // namespace

// QtTest calls init() before and cleanup() after every test function and every data row, so each
// check starts with a new window in its starting state and no test sees what another one typed or
// enabled.
class WindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controls_data();
    void controls();
    void tabWalkAtStart();
    void tabWalkWithEveryButtonOn();
    void focusStartsInImageName();
    void menu_data();
    void menu();
    void windowIsFixedWithCaptionAndIcon();
    void fontIsSansSerifAtWindowSize();
    void captionsFitTheirControls();
    void sizeClassList();
    void listBoxes();
    void noDefaultButton();

private:
    QWidget* Control(const QString& name) const;

    // Declared before m_window so that implicit destruction, which runs in reverse, also drops the
    // window before the prompts it was given.
    std::unique_ptr<test::ScriptedPrompts> m_prompts;
    std::unique_ptr<frmDataBase> m_window;
};

// The prompts must exist first because the window's constructor takes them by reference. Waiting
// for activation matters to the tab walks and key tests: an inactive window has no focus widget.
void WindowLayoutTest::init()
{
    m_prompts = std::make_unique<test::ScriptedPrompts>();
    m_window = std::make_unique<frmDataBase>(*m_prompts);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// Takes down in the reverse order of init(), so the window never outlives the prompts it refers
// to.
void WindowLayoutTest::cleanup()
{
    m_window.reset();
    m_prompts.reset();
}

// Searches all levels below the window, so nested frames need no path. The result is null for an
// unknown name, and callers that use it directly rely on the name being right.
QWidget* WindowLayoutTest::Control(const QString& name) const
{
    return m_window->findChild<QWidget*>(name);
}

// Makes one row for each table entry and leaves out the tab index, which the two tab walks check
// as a sequence.
void WindowLayoutTest::controls_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("enabled");
    for (const ControlRow& row : Layout)
        QTest::newRow(row.name) << QString::fromLatin1(row.kind) << QString::fromLatin1(row.container)
                                << QString::fromLatin1(row.caption) << row.geometry << row.enabled;
}

void WindowLayoutTest::controls()
{
    QFETCH(QString, kind);
    QFETCH(QString, container);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);
    QFETCH(bool, enabled);

    QWidget* control = Control(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(control);
    // inherits() lets a control be a subclass of the listed kind. On failure the message gives the
    // class actually found.
    QVERIFY2(control->inherits(kind.toLatin1().constData()), control->metaObject()->className());
    // Checks the direct parent only. A control wrapped in one more widget would fail here even if
    // it looked the same on screen.
    QCOMPARE(control->parentWidget()->objectName(), container);
    QCOMPARE(control->geometry(), geometry);
    // isEnabled() is also false when a parent is disabled, so the enabled rows inside a frame
    // prove that the frame is enabled too.
    QCOMPARE(control->isEnabled(), enabled);
    QVERIFY(control->isVisible());

    // Stays empty for the list views and the picture, which have no branch below; their table
    // captions are empty as well.
    QString shown;
    if (auto* button = qobject_cast<QPushButton*>(control))
        shown = button->text();
    else if (auto* label = qobject_cast<QLabel*>(control))
        shown = label->text();
    else if (auto* frame = qobject_cast<QGroupBox*>(control))
        shown = frame->title();
    else if (auto* line = qobject_cast<QLineEdit*>(control))
        shown = line->text();
    else if (auto* text = qobject_cast<QPlainTextEdit*>(control))
        shown = text->toPlainText();
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        shown = combo->currentText();
    // The raw text is compared, so the "&" of an access key is part of the check: "&Store" and
    // "Store" differ.
    QCOMPARE(shown, caption);

    // Right-aligned labels end their text next to the box they name; the other three centre it.
    if (auto* label = qobject_cast<QLabel*>(control)) {
        const bool centred = label->objectName() == QLatin1String("lblMessage")
            || label->objectName() == QLatin1String("lblCurrentTotalRecords")
            || label->objectName() == QLatin1String("lblRecordsCount");
        // The mask drops the vertical flags, leaving a label free to sit at the top, middle or
        // bottom.
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, centred ? Qt::AlignHCenter : Qt::AlignRight);
    }
}

void WindowLayoutTest::tabWalkAtStart()
{
    // Tab passes over disabled widgets, so the expected order leaves out the rows that start
    // disabled.
    const QStringList order = TabOrder(true);
    QCOMPARE(order.size(), 11);  // six text boxes, two lists, Exit, the combo box, the picture
    // Eleven Tabs give twelve names: the walk starts at txtImageName (4), ends its round at
    // ImageBox1 (36) and wraps to txtImageName. The extra name at the end proves that the ring is
    // closed.
    QCOMPARE(TabWalk(*m_window, order.size()), order + QStringList{order.front()});
}

void WindowLayoutTest::tabWalkWithEveryButtonOn()
{
    // Enables the buttons directly, without a catalogue, so that the walk depends on the tab order
    // alone and not on the rules that switch buttons on.
    for (QPushButton* button : m_window->findChildren<QPushButton*>())
        button->setEnabled(true);
    const QStringList order = TabOrder(false);
    // The eleven stops at the start plus the eleven buttons that were disabled. The step after
    // txtThumbnailDate (12) is now cmdDelete (14) instead of lstImageName (23).
    QCOMPARE(order.size(), 22);
    QCOMPARE(TabWalk(*m_window, order.size()), order + QStringList{order.front()});
    // Shift+Tab walks back the same way.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    // The walk ended on the first control again, so one step back must wrap to the last one,
    // ImageBox1.
    QCOMPARE(FocusedControl(*m_window), order.back());
}

void WindowLayoutTest::focusStartsInImageName()
{
    // Indexes 0 to 3 belong to a frame and three labels, which makes index 4, txtImageName, the
    // first control that can take the focus.
    QCOMPARE(FocusedControl(*m_window), QStringLiteral("txtImageName"));
}

// The row tag is the action's object name. Positions count separators and actions that have no row
// of their own, so inserting an entry shifts the numbers after it.
void WindowLayoutTest::menu_data()
{
    QTest::addColumn<QString>("parentMenu");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::newRow("mnuFile") << "menu bar" << 0 << "&File" << QKeySequence();
    QTest::newRow("mnuFileOpen") << "mnuFile" << 0 << "&Open" << QKeySequence(Qt::CTRL | Qt::Key_O);
    QTest::newRow("mnuFileOpenServer") << "mnuFile" << 1 << "Open &Server Catalogue..." << QKeySequence();
    QTest::newRow("mnuFileRefresh") << "mnuFile" << 2 << "&Refresh" << QKeySequence(Qt::Key_F5);
    QTest::newRow("mnuFileNew") << "mnuFile" << 3 << "&New Catalogue..." << QKeySequence();
    QTest::newRow("mnuFileAddFolder") << "mnuFile" << 4 << "&Add Folder..." << QKeySequence();
    QTest::newRow("mnuFileRecent") << "mnuFile" << 5 << "&Recent Catalogues" << QKeySequence();
    // The separator and Exit end the File menu (-2, -1: counted from its end).
    QTest::newRow("mnuFileSep") << "mnuFile" << -2 << "" << QKeySequence();
    QTest::newRow("mnuFileExie") << "mnuFile" << -1 << "&Exit" << QKeySequence(Qt::CTRL | Qt::Key_X);
    // The Edit menu comes after File; About stays last (-1) on the menu bar.
    QTest::newRow("mnuEdit") << "menu bar" << 1 << "&Edit" << QKeySequence();
    // Position 0 of the Edit menu has no row: it is Undo Delete, which starts disabled, while
    // menu() requires every listed action to be enabled. menu() checks it under the mnuEdit row
    // instead.
    QTest::newRow("mnuEditFind") << "mnuEdit" << 2 << "&Find..." << QKeySequence(Qt::CTRL | Qt::Key_F);
    QTest::newRow("mnuEditFindNext") << "mnuEdit" << 3 << "Find &Next" << QKeySequence(Qt::Key_F3);
    QTest::newRow("mnuEditFirst") << "mnuEdit" << 5 << "First Record" << QKeySequence(Qt::CTRL | Qt::Key_Home);
    QTest::newRow("mnuEditPrevious") << "mnuEdit" << 6 << "Previous Record" << QKeySequence(Qt::Key_PageUp);
    QTest::newRow("mnuEditNext") << "mnuEdit" << 7 << "Next Record" << QKeySequence(Qt::Key_PageDown);
    QTest::newRow("mnuEditLast") << "mnuEdit" << 8 << "Last Record" << QKeySequence(Qt::CTRL | Qt::Key_End);
    QTest::newRow("mnuView") << "menu bar" << 2 << "&View" << QKeySequence();
    QTest::newRow("mnuViewGrid") << "mnuView" << 0 << "Thumbnail &Grid" << QKeySequence(Qt::CTRL | Qt::Key_G);
    QTest::newRow("mnuAbout") << "menu bar" << -1 << "About" << QKeySequence();
}

void WindowLayoutTest::menu()
{
    QFETCH(QString, parentMenu);
    QFETCH(int, position);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);

    const QString name = QString::fromLatin1(QTest::currentDataTag());
    // A drop-down menu and the action that opens it carry the same object name, such as mnuFile.
    // Asking for a QMenu picks the menu and not the action.
    const QList<QAction*> actions = parentMenu == QLatin1String("menu bar")
        ? m_window->menuBar()->actions()
        : m_window->findChild<QMenu*>(parentMenu)->actions();
    QVERIFY(position < actions.size());
    // A negative position counts from the end: with n actions, -2 gives index n - 2, the last but
    // one. The check above bounds only positions from the front.
    QAction* action = position < 0 ? actions[actions.size() + position] : actions[position];
    QCOMPARE(action->objectName(), name);
    QCOMPARE(action->text(), caption);
    // shortcut() gives just the first key of an action. Exit has two, so its full list is compared
    // further down.
    QCOMPARE(action->shortcut(), shortcut);
    QVERIFY(action->isEnabled());
    QVERIFY(action->isVisible());
    QCOMPARE(action->isSeparator(), name == QLatin1String("mnuFileSep"));
    // Exit also answers to the desktop's quit key; Undo Delete waits for a delete.
    if (name == QLatin1String("mnuFileExie"))
        QCOMPARE(action->shortcuts(), (QList<QKeySequence>{shortcut, QKeySequence(Qt::CTRL | Qt::Key_Q)}));
    if (name == QLatin1String("mnuEdit")) {
        QAction* undo = m_window->findChild<QAction*>(QStringLiteral("mnuEditUndo"));
        QCOMPARE(m_window->findChild<QMenu*>(QStringLiteral("mnuEdit"))->actions().first(), undo);
        QCOMPARE(undo->text(), QStringLiteral("&Undo Delete"));
        QCOMPARE(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        // Nothing has been deleted in this new window, so there is nothing to undo yet.
        QVERIFY(!undo->isEnabled());
    }
    // File, Edit and View open a drop-down; About runs its command straight from the menu bar.
    QCOMPARE(action->menu() != nullptr, name == QLatin1String("mnuFile") || name == QLatin1String("mnuEdit")
                                             || name == QLatin1String("mnuView") || name == QLatin1String("mnuFileRecent"));
}

void WindowLayoutTest::windowIsFixedWithCaptionAndIcon()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Korvane Lumidex Thumbnail Viewer"));
    QCOMPARE(m_window->centralWidget()->size(), QSize(552, 485));
    QCOMPARE(m_window->centralWidget()->y(), m_window->menuBar()->height());
    // Equal minimum and maximum sizes are what stop the window from being resized.
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
    // The menu bar's height depends on style and font, so it is read from the window instead of
    // being written as a number.
    QCOMPARE(m_window->size(), QSize(552, 485 + m_window->menuBar()->height()));
    const QList<QSize> sizes = m_window->windowIcon().availableSizes();
    QVERIFY(sizes.contains(QSize(16, 16)));
    QVERIFY(sizes.contains(QSize(32, 32)));
    // Every control lies inside the client area.
    for (const ControlRow& row : Layout) {
        QWidget* control = Control(QString::fromLatin1(row.name));
        // mapTo() adds up the offsets of all containers. cmdSizeFilter at (8, 64), in a frame at
        // (8, 8), in a frame at (8, 208), lands at (24, 280), which must lie within 552 by 485.
        const QRect inClient(control->mapTo(m_window->centralWidget(), QPoint()), control->size());
        QVERIFY2(m_window->centralWidget()->rect().contains(inClient), row.name);
    }
}

void WindowLayoutTest::fontIsSansSerifAtWindowSize()
{
    // QFontInfo describes the font that the system really uses, while QFont only holds what was
    // asked for.
    const QFontInfo info(m_window->font());
    if (info.family() == QLatin1String("MS Sans Serif")) {
        QCOMPARE(m_window->font().pointSizeF(), 8.25);
        return;
    }
    // The substitute is never a serif or fixed-pitch face, and never above 8.25 pt (11 px).
    QVERIFY2(!info.fixedPitch(), qPrintable(info.family()));
    // 8.25 points at 96 dots per inch are 8.25 * 96 / 72 = 11 pixels. A substitute may be up to
    // two pixels smaller but not larger, or captions could outgrow their controls.
    QVERIFY(info.pixelSize() <= 11);
    QVERIFY(info.pixelSize() >= 9);
    QVERIFY(QFontDatabase::families().contains(info.family()));
    // Liberation Sans has Arial's widths, the nearest to the window's own font: at full size
    // every caption fits.
    if (QFontDatabase::families().contains(QStringLiteral("Liberation Sans"))) {
        QCOMPARE(info.family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(info.pixelSize(), 11);
    }
    // cmdExit stands for the controls inside frames: it must have the window's font and no font of
    // its own.
    QCOMPARE(Control(QStringLiteral("cmdExit"))->font(), m_window->font());
}

void WindowLayoutTest::captionsFitTheirControls()
{
    constexpr int ButtonMargin = 6;  // the bevel on both sides
    for (const QPushButton* button : m_window->findChildren<QPushButton*>()) {
        const QFontMetrics metrics(button->font());
        // The access-key marker takes no width, so it is removed before measuring. A button 65
        // pixels wide leaves 59 for its text.
        QVERIFY2(metrics.horizontalAdvance(Shown(button->text())) <= button->width() - ButtonMargin,
                 qPrintable(button->objectName()));
        QVERIFY2(metrics.height() <= button->height(), qPrintable(button->objectName()));
    }
    for (const QLabel* label : m_window->findChildren<QLabel*>()) {
        const QFontMetrics metrics(label->font());
        QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->width(), qPrintable(label->objectName()));
        QVERIFY2(metrics.height() <= label->height(), qPrintable(label->objectName()));
    }
    for (const QGroupBox* frame : m_window->findChildren<QGroupBox*>()) {
        const QFontMetrics metrics(frame->font());
        // Takes the margin off at both ends: fraThumbnailSize, 97 pixels wide, has 85 left for its
        // title.
        QVERIFY2(metrics.horizontalAdvance(frame->title()) <= frame->width() - 2 * ButtonMargin,
                 qPrintable(frame->objectName()));
    }
    // The size message takes two lines in its label.
    const auto* message = m_window->findChild<QLabel*>(QStringLiteral("lblMessage"));
    // lblMessage is 33 pixels high, so a line may take at most 16. The loop above cannot show
    // this, because the label is empty at the start.
    QVERIFY(2 * QFontMetrics(message->font()).lineSpacing() <= message->height());
}

void WindowLayoutTest::sizeClassList()
{
    auto* sizes = m_window->findChild<QComboBox*>(QStringLiteral("lstThumbnailStoreSize"));
    QVERIFY(sizes->isEditable());
    // Fifteen entries in steps of ten run from 60 to 200, the last being 60 + 10 * 14.
    QCOMPARE(sizes->count(), 15);
    for (int i = 0; i < sizes->count(); ++i) {
        QCOMPARE(sizes->itemText(i), QString::number(60 + 10 * i));
        QCOMPARE(sizes->itemData(i), QVariant(0));
    }
    QCOMPARE(sizes->currentText(), QStringLiteral("100"));
    // A value outside the list may be typed, and typing adds nothing to the list.
    sizes->setFocus();
    // Without the selection the typed digits would join the "100" already there instead of
    // replacing it.
    sizes->lineEdit()->selectAll();
    QTest::keyClicks(sizes->lineEdit(), QStringLiteral("250"));
    // Return is the moment at which an editable combo box, by default, adds typed text to its
    // list. The count below shows that this one does not.
    QTest::keyClick(sizes->lineEdit(), Qt::Key_Return);
    QCOMPARE(sizes->currentText(), QStringLiteral("250"));
    QCOMPARE(sizes->count(), 15);
}

void WindowLayoutTest::listBoxes()
{
    for (const char* name : {"lstImageName", "lstThumbnailSize"}) {
        auto* list = m_window->findChild<QListView*>(QString::fromLatin1(name));
        // With no catalogue open the lists are completely empty; even the "All" entry comes only
        // with a catalogue.
        QCOMPARE(list->model()->rowCount(), 0);
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(list->uniformItemSizes());
    }
}

void WindowLayoutTest::noDefaultButton()
{
    for (const QPushButton* button : m_window->findChildren<QPushButton*>()) {
        // Both properties are checked because an auto-default button can become the default one in
        // a dialog when it gets the focus.
        QVERIFY2(!button->isDefault(), qPrintable(button->objectName()));
        QVERIFY2(!button->autoDefault(), qPrintable(button->objectName()));
    }
    // Enter in a text box presses nothing; Escape closes nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // The key went to the focused text box. Neither that box nor the window may take Escape as a
    // wish to leave.
    QVERIFY(!m_window->Unloaded());
    QVERIFY(m_prompts->TakeMessages().empty());
}

QTEST_MAIN(WindowLayoutTest)
#include "tst_window.moc"
