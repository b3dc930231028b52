// lumidex-scenario: drives the real main window on Qt's offscreen platform from a scenario, one
// step a line, and prints what the scenario asks to see. Only the person is scripted: the file
// dialog answers from a queue and message boxes are recorded instead of waiting for OK.
//
// Protocol (stable: other checks compare its output byte for byte; extend it, never change it)
//
// Input: one step a line; a line starting with '#' is a comment, as is the rest of a line after a
// lone '#' (so "#2" stays an argument); arguments are separated by blanks;
// an argument may be double-quoted, with the escapes \r \n \t \" \\. "$TMP" in any argument
// stands for a fresh temporary folder of the run; "$CATALOGUE" for a catalogue of the run: the
// file $TMP/catalogue.mdb, or with LUMIDEX_SCENARIO_STORE=server a schema of its own on the test
// server (LUMIDEX_TEST_PGHOST), so that one scenario runs against either store.
//
//   answer-open PATH | answer-open cancel   queue the next file dialog's answer
//   answer-prompt TEXT | answer-prompt cancel   queue the next text prompt's answer
//   open-catalogue LOCATOR   File, Open of a file, or File, Open Server Catalogue of an address,
//                            with the answer queued
//   click NAME            press a button, trigger a menu item, focus a text box; nothing when disabled
//   key SEQUENCE          send keys (e.g. Ctrl+O, Tab, Shift+Tab) to the focus widget
//   type NAME TEXT        replace the text of a text box or of the combo box
//   choose NAME TEXT      select the entry with that text in a list (or the combo) and click it
//   choose NAME #N        likewise the entry of 0-based row N
//   show NAME | show frmDataBase | show focus | show state
//   messages              the message boxes shown since the last `messages`
//   quit-state            running or ended
//   close-window          close the window as its close box does
//   grab PATH             save a PNG picture of the window as it is drawn now
// Setup steps (real files for the window to open):
//   make-catalogue PATH N [SIZE...]   a catalogue of N numbered records, size classes cycling
//   make-record PATH NAME SIZE        append one record (the catalogue is made when missing)
//   make-picture PATH WIDTH HEIGHT [FORMAT]   a picture file (format from the suffix by default)
//   make-file PATH TEXT               a plain file
//   remove PATH                       delete a file (a missing one is not an error)
//   locale NAME                       the default locale from now on (e.g. de_DE)
//   count-records PATH                prints `records N`, read from the file (or the server)
//                                     without the engine
// The thumbnail grid (View, Thumbnail Grid):
//   grid-open                the menu item, then the grid window set to 640 x 480 with tiles of
//                            100 pixels, so that what it shows does not depend on a saved size
//   grid-select N            choose the tile of 0-based row N, as a click does
//   grid-key SEQUENCE        send keys to the grid's list (Right, PgDown, End, Return, letters)
//   grid-meanwhile delete N  another program deletes the record of 0-based row N of the whole
//                            table (ID order), unseen by the window: the grid finds it gone
//   grid-meanwhile spoil N   another program stores bytes that are no picture as its thumbnail
//   show grid                grid caption="..." selected=N tiles=N first=["name",...]
//       the first visible tiles' file names in order, up to 8; "-" for a record the catalogue
//       lost and "?" for a tile whose bytes are no picture, before its name
//   timing on|off                     from then on (until off), each step writes "timing T begin
//                                     STEP [NAME]" and "timing T end STEP [NAME] MS" to standard
//                                     error around itself (the step and control only; T the
//                                     monotonic clock in ms, as other processes read it)
//   wait-while-file PATH              waits while PATH exists (a harness holds the window so)
//
// Output, one line each; every text double-quoted with the same escapes as the input, and the
// run's temporary folder written as $TMP (once it is used, the run's catalogue as $CATALOGUE)
// wherever it appears:
//   show of a button, label or frame:  NAME text="&Store" enabled=0   (caption as written)
//   show of a text box:                NAME text="..." enabled=1
//   show of a menu item:               NAME text="&Open" enabled=1   (the separator's text is "-")
//   show of a list box or the combo:   NAME text="..." enabled=1 items=["a","b"] selected=N
//       a list's text is its selected entry ("" and selected=-1 when none); the combo's text is
//       its edit text and selected is the row of the entry equal to that text, -1 when none
//   show ImageBox1:                    ImageBox1 text="" enabled=1 picture=WxH | picture=none
//   show frmDataBase:                  frmDataBase caption="..."
//   show focus:                        focus name="..."   ("" when no control has the focus)
//   show state:                        lCurrentRecord=N lTotalRecords=N vDatabaseName="..." bReopenDatabase=0
//   messages:                          message caption="..." icon=none text="..."   or   messages none
//       (icon is none, information, warning or critical)
//   quit-state:                        running | ended
//   count-records:                     records N
//
// Errors (unknown step or name, wrong arguments, a file dialog with no answer queued, reported
// as "unexpected file dialog", a text prompt likewise, "unexpected prompt") go to standard error with the line number; the exit code is 2.
//
// `lumidex-scenario --check FILE` runs the steps above a line `---expected---` and compares the
// output with the lines below it; a difference is printed and the exit code is 1.
#include "CatalogueFixture.h"
#include "PictureFactory.h"
#include "ScenarioText.h"
#include "ScriptedPrompts.h"
#include "TestServer.h"
#include "frmDataBase.h"
#include "grid/GridWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

using namespace lumidex;
using namespace lumidex::scenario;

namespace {

// A failure of the scenario itself (not of the program under test).
struct ScenarioError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The system's monotonic clock (CLOCK_MONOTONIC on Linux), which a harness reads too.
long long MonotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

[[noreturn]] void Fail(const QString& message)
{
    throw ScenarioError(message.toStdString());
}

class Driver {
public:
    Driver(frmDataBase& window, test::ScriptedPrompts& prompts, std::function<void(const QString&)> print)
        : m_window(window), m_prompts(prompts), m_output(std::move(print))
    {
        if (!m_tmp.isValid())
            Fail(QStringLiteral("cannot make a temporary folder"));
        // The recent catalogues go to a settings file of the run's own: $TMP/lumidex.conf.
        m_window.RememberIn(std::make_unique<QSettings>(m_tmp.filePath(QStringLiteral("lumidex.conf")), QSettings::IniFormat));
    }

    void Run(const QStringList& words);

private:
    using Step = void (Driver::*)(const QStringList&);
    static const std::map<QString, std::pair<Step, std::pair<int, int>>>& Steps();

    QObject* Named(const QString& name) const;
    QWidget* Widget(const QString& name) const;

    void AnswerOpen(const QStringList& a);
    void AnswerPrompt(const QStringList& a);
    void Click(const QStringList& a);
    void DoubleClick(const QStringList& a);
    void Key(const QStringList& a);
    void Type(const QStringList& a);
    void Choose(const QStringList& a);
    void Show(const QStringList& a);
    void Messages(const QStringList& a);
    void QuitState(const QStringList& a);
    void CloseWindow(const QStringList& a);
    void Grab(const QStringList& a);
    void MakeCatalogue(const QStringList& a);
    void MakeRecord(const QStringList& a);
    void DeleteRecords(const QStringList& a);
    void ShowFile(const QStringList& a);
    void MakePicture(const QStringList& a);
    void MakeFile(const QStringList& a);
    void Remove(const QStringList& a);
    void Locale(const QStringList& a);
    void CountRecords(const QStringList& a);
    void GridOpen(const QStringList& a);
    void GridSelect(const QStringList& a);
    void GridKey(const QStringList& a);
    void GridMeanwhile(const QStringList& a);
    GridWindow& Grid() const;
    // Waits until the grid has read every page its visible tiles asked for.
    void SettleGrid() const;
    QString ShowGrid();
    void Timing(const QStringList& a);
    void WaitWhileFile(const QStringList& a);

    QString ShowControl(const QString& name) const;
    // Prints a line with the run's temporary folder written back as $TMP, so that expected
    // output does not depend on where the folder was made.
    void Print(const QString& line) const
    {
        QString shown = line;
        if (!m_catalogue.isEmpty())
            shown.replace(m_catalogue, QStringLiteral("$CATALOGUE"));
        m_output(shown.replace(m_tmp.path(), QStringLiteral("$TMP")));
    }
    // The run's catalogue, made known to Print from its first use on.
    const QString& Catalogue();
    bool OnServer(const QString& locator) const { return m_server && locator.startsWith(m_server->Uri()); }
    void OpenCatalogue(const QStringList& a);

    frmDataBase& m_window;
    test::ScriptedPrompts& m_prompts;
    std::function<void(const QString&)> m_output;
    QTemporaryDir m_tmp;
    QString m_catalogue;
    std::optional<test::TestDatabase> m_server;
    bool m_timing = false;
};

const QString& Driver::Catalogue()
{
    if (!m_catalogue.isEmpty())
        return m_catalogue;
    if (qEnvironmentVariable("LUMIDEX_SCENARIO_STORE") != QLatin1String("server")) {
        m_catalogue = m_tmp.filePath(QStringLiteral("catalogue.mdb"));
        return m_catalogue;
    }
    if (test::TestServerFolder().isEmpty())
        Fail(QStringLiteral("LUMIDEX_SCENARIO_STORE=server needs a test server (LUMIDEX_TEST_PGHOST)"));
    m_server.emplace();
    m_catalogue = m_server->Uri();
    return m_catalogue;
}

const std::map<QString, std::pair<Driver::Step, std::pair<int, int>>>& Driver::Steps()
{
    // step -> handler, fewest and most arguments (-1: no limit)
    static const std::map<QString, std::pair<Step, std::pair<int, int>>> steps{
        {QStringLiteral("answer-open"), {&Driver::AnswerOpen, {1, 1}}},
        {QStringLiteral("answer-prompt"), {&Driver::AnswerPrompt, {1, 1}}},
        {QStringLiteral("open-catalogue"), {&Driver::OpenCatalogue, {1, 1}}},
        {QStringLiteral("click"), {&Driver::Click, {1, 1}}},
        {QStringLiteral("double-click"), {&Driver::DoubleClick, {1, 1}}},
        {QStringLiteral("key"), {&Driver::Key, {1, 1}}},
        {QStringLiteral("type"), {&Driver::Type, {2, 2}}},
        {QStringLiteral("choose"), {&Driver::Choose, {2, 2}}},
        {QStringLiteral("show"), {&Driver::Show, {1, 1}}},
        {QStringLiteral("messages"), {&Driver::Messages, {0, 0}}},
        {QStringLiteral("quit-state"), {&Driver::QuitState, {0, 0}}},
        {QStringLiteral("close-window"), {&Driver::CloseWindow, {0, 0}}},
        {QStringLiteral("grab"), {&Driver::Grab, {1, 1}}},
        {QStringLiteral("make-catalogue"), {&Driver::MakeCatalogue, {2, -1}}},
        {QStringLiteral("make-record"), {&Driver::MakeRecord, {3, 4}}},
        {QStringLiteral("delete-records"), {&Driver::DeleteRecords, {1, 1}}},
        {QStringLiteral("make-picture"), {&Driver::MakePicture, {3, 4}}},
        {QStringLiteral("make-file"), {&Driver::MakeFile, {2, 2}}},
        {QStringLiteral("remove"), {&Driver::Remove, {1, 1}}},
        {QStringLiteral("locale"), {&Driver::Locale, {1, 1}}},
        {QStringLiteral("count-records"), {&Driver::CountRecords, {1, 1}}},
        {QStringLiteral("grid-open"), {&Driver::GridOpen, {0, 0}}},
        {QStringLiteral("grid-select"), {&Driver::GridSelect, {1, 1}}},
        {QStringLiteral("grid-key"), {&Driver::GridKey, {1, 1}}},
        {QStringLiteral("grid-meanwhile"), {&Driver::GridMeanwhile, {2, 2}}},
        {QStringLiteral("timing"), {&Driver::Timing, {1, 1}}},
        {QStringLiteral("wait-while-file"), {&Driver::WaitWhileFile, {1, 1}}},
        {QStringLiteral("show-file"), {&Driver::ShowFile, {1, 1}}},
    };
    return steps;
}

void Driver::Run(const QStringList& words)
{
    const auto found = Steps().find(words.front());
    if (found == Steps().end())
        Fail(QStringLiteral("unknown step '%1'").arg(words.front()));
    QStringList arguments = words.mid(1);
    const auto [fewest, most] = found->second.second;
    if (arguments.size() < fewest || (most >= 0 && arguments.size() > most))
        Fail(QStringLiteral("wrong number of arguments for '%1'").arg(words.front()));
    for (QString& argument : arguments) {
        if (argument.contains(QLatin1String("$CATALOGUE")))
            argument.replace(QStringLiteral("$CATALOGUE"), Catalogue());
        argument.replace(QStringLiteral("$TMP"), m_tmp.path());
    }
    // Timed steps are named by their step and control only: an address may hold a password.
    const QString timed = words.front() == QLatin1String("click") || words.front() == QLatin1String("choose")
                              ? words.front() + u' ' + arguments.value(0)
                              : words.front();
    const bool timing = m_timing;
    QElapsedTimer clock;
    if (timing) {
        std::fprintf(stderr, "timing %lld begin %s\n", MonotonicMs(), qPrintable(timed));
        std::fflush(stderr);
        clock.start();
    }
    (this->*found->second.first)(arguments);
    QCoreApplication::processEvents();
    if (timing) {
        std::fprintf(stderr, "timing %lld end %s %.3f\n", MonotonicMs(),
                     qPrintable(timed), static_cast<double>(clock.nsecsElapsed()) / 1e6);
        std::fflush(stderr);
    }
    if (m_prompts.UnexpectedDialogShown())
        Fail(QStringLiteral("unexpected file dialog"));
    if (m_prompts.UnexpectedPromptShown())
        Fail(QStringLiteral("unexpected prompt"));
}

QObject* Driver::Named(const QString& name) const
{
    if (name == m_window.objectName())
        return &m_window;
    if (auto* action = m_window.findChild<QAction*>(name))
        return action;
    if (auto* widget = m_window.findChild<QWidget*>(name, Qt::FindChildrenRecursively))
        return widget;
    Fail(QStringLiteral("no control named '%1'").arg(name));
}

QWidget* Driver::Widget(const QString& name) const
{
    auto* widget = qobject_cast<QWidget*>(Named(name));
    if (!widget)
        Fail(QStringLiteral("'%1' is not a control of the window").arg(name));
    return widget;
}

void Driver::AnswerOpen(const QStringList& a)
{
    if (a[0] == QLatin1String("cancel"))
        m_prompts.QueueOpen(std::nullopt);
    else
        m_prompts.QueueOpen(a[0]);
}

void Driver::AnswerPrompt(const QStringList& a)
{
    if (a[0] == QLatin1String("cancel"))
        m_prompts.QueuePrompt(std::nullopt);
    else
        m_prompts.QueuePrompt(a[0]);
}

void Driver::OpenCatalogue(const QStringList& a)
{
    const bool server = a[0].startsWith(QLatin1String("postgresql:")) || a[0].startsWith(QLatin1String("postgres:"));
    if (server)
        m_prompts.QueuePrompt(a[0]);
    else
        m_prompts.QueueOpen(a[0]);
    Click({server ? QStringLiteral("mnuFileOpenServer") : QStringLiteral("mnuFileOpen")});
}

void Driver::Click(const QStringList& a)
{
    QObject* target = Named(a[0]);
    if (auto* action = qobject_cast<QAction*>(target)) {
        // A menu title only opens its drop-down; an item runs its command.
        if (action->isEnabled() && !action->menu() && !action->isSeparator())
            action->trigger();
        return;
    }
    auto* widget = qobject_cast<QWidget*>(target);
    if (!widget->isEnabled())
        return;
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QComboBox*>(widget)
        || qobject_cast<QListView*>(widget))
        widget->setFocus(Qt::MouseFocusReason);
    else
        QTest::mouseClick(widget, Qt::LeftButton);
}

void Driver::DoubleClick(const QStringList& a)
{
    // A double click is two clicks in quick succession; the second comes as soon as the first
    // one's command has ended, as it does when a command is shorter than the double-click time.
    Click(a);
    Click(a);
}

void Driver::Key(const QStringList& a)
{
    const QKeySequence sequence(a[0]);
    if (sequence.isEmpty())
        Fail(QStringLiteral("unknown key sequence '%1'").arg(a[0]));
    for (int i = 0; i < sequence.count() && !m_window.Unloaded(); ++i) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &m_window;
        const QKeyCombination keys = sequence[i];
        QTest::keyClick(target, keys.key(), keys.keyboardModifiers());
    }
}

void Driver::Type(const QStringList& a)
{
    QWidget* widget = Widget(a[0]);
    if (!widget->isEnabled())
        return;
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        line->setText(a[1]);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(widget))
        text->setPlainText(a[1]);
    else if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->isEditable())
        combo->setEditText(a[1]);
    else
        Fail(QStringLiteral("'%1' takes no typing").arg(a[0]));
}

// Every entry of a selection list, reading the pages still unread as scrolling to its end does.
QStringList ListEntries(QListView& list)
{
    QAbstractItemModel& model = *list.model();
    while (model.canFetchMore({}))
        model.fetchMore({});
    QStringList entries;
    for (int row = 0; row < model.rowCount(); ++row)
        entries += model.index(row, 0).data().toString();
    return entries;
}

// "#N" picks the 0-based row; any other text the first entry with exactly that text.
int EntryRow(const QStringList& entries, const QString& wanted)
{
    if (wanted.startsWith(u'#')) {
        bool ok = false;
        const int row = wanted.mid(1).toInt(&ok);
        if (ok && row >= 0 && row < entries.size())
            return row;
    } else if (const auto row = entries.indexOf(wanted); row >= 0) {
        return int(row);
    }
    Fail(QStringLiteral("no entry '%1'").arg(wanted));
}

void Driver::Choose(const QStringList& a)
{
    QWidget* widget = Widget(a[0]);
    if (auto* list = qobject_cast<QListView*>(widget)) {
        const QModelIndex item = list->model()->index(EntryRow(ListEntries(*list), a[1]), 0);
        if (!list->isEnabled())
            return;
        list->scrollTo(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        QStringList entries;
        for (int i = 0; i < combo->count(); ++i)
            entries += combo->itemText(i);
        const int row = EntryRow(entries, a[1]);
        if (combo->isEnabled())
            combo->setCurrentIndex(row);
    } else {
        Fail(QStringLiteral("'%1' has no entries to choose").arg(a[0]));
    }
}

QString ItemsAndSelection(const QStringList& items, int selected)
{
    QStringList quoted;
    for (const QString& item : items)
        quoted += Quoted(item);
    return QStringLiteral(" items=[%1] selected=%2").arg(quoted.join(u','), QString::number(selected));
}

QString Enabled(bool enabled)
{
    return QStringLiteral(" enabled=%1").arg(enabled ? 1 : 0);
}

QString Driver::ShowControl(const QString& name) const
{
    QObject* target = Named(name);
    if (auto* action = qobject_cast<QAction*>(target))
        return name + QStringLiteral(" text=") + Quoted(action->isSeparator() ? QStringLiteral("-") : action->text())
            + Enabled(action->isEnabled());
    auto* widget = qobject_cast<QWidget*>(target);
    const QString head = name + QStringLiteral(" text=");
    if (auto* list = qobject_cast<QListView*>(widget)) {
        const QStringList items = ListEntries(*list);
        const QModelIndexList selected = list->selectionModel()->selectedIndexes();
        const int row = selected.isEmpty() ? -1 : selected.front().row();
        return head + Quoted(row < 0 ? QString() : items[row]) + Enabled(list->isEnabled()) + ItemsAndSelection(items, row);
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items += combo->itemText(i);
        return head + Quoted(combo->currentText()) + Enabled(combo->isEnabled())
            + ItemsAndSelection(items, int(items.indexOf(combo->currentText())));
    }
    if (auto* box = qobject_cast<ImageBox*>(widget)) {
        const QImage picture = box->DisplayedPicture();
        const QString shown = picture.isNull() ? QStringLiteral("none")
                                               : QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height());
        return head + Quoted(QString()) + Enabled(box->isEnabled()) + QStringLiteral(" picture=") + shown;
    }
    QString text;
    if (auto* button = qobject_cast<QPushButton*>(widget))
        text = button->text();
    else if (auto* label = qobject_cast<QLabel*>(widget))
        text = label->text();
    else if (auto* frame = qobject_cast<QGroupBox*>(widget))
        text = frame->title();
    else if (auto* line = qobject_cast<QLineEdit*>(widget))
        text = line->text();
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        text = edit->toPlainText();
    else
        Fail(QStringLiteral("'%1' is not a control of the window").arg(name));
    return head + Quoted(text) + Enabled(widget->isEnabled());
}

// The control a focus widget belongs to: an inner part (a combo's edit line, a viewport) is
// reported as the control that holds it.
QString FocusName(const frmDataBase& window)
{
    for (QWidget* w = QApplication::focusWidget(); w && w != &window; w = w->parentWidget())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            return w->objectName();
    return {};
}

void Driver::Show(const QStringList& a)
{
    const QString& name = a[0];
    if (name == QLatin1String("state"))
        Print(QStringLiteral("lCurrentRecord=%1 lTotalRecords=%2 vDatabaseName=%3 bReopenDatabase=%4")
                    .arg(QString::number(m_window.CurrentRecord()), QString::number(m_window.TotalRecords()),
                         Quoted(m_window.DatabaseName()), QString::number(m_window.ReopenDatabase() ? 1 : 0)));
    else if (name == QLatin1String("focus"))
        Print(QStringLiteral("focus name=") + Quoted(FocusName(m_window)));
    else if (name == m_window.objectName())
        Print(name + QStringLiteral(" caption=") + Quoted(m_window.windowTitle()));
    else if (name == QLatin1String("grid"))
        Print(ShowGrid());
    else
        Print(ShowControl(name));
}

QString IconName(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QStringLiteral("information");
    case MessageIcon::Warning: return QStringLiteral("warning");
    case MessageIcon::Critical: return QStringLiteral("critical");
    case MessageIcon::None: break;
    }
    return QStringLiteral("none");
}

void Driver::Messages(const QStringList&)
{
    const std::vector<test::ShownMessage> messages = m_prompts.TakeMessages();
    if (messages.empty())
        Print(QStringLiteral("messages none"));
    for (const test::ShownMessage& m : messages)
        Print(QStringLiteral("message caption=%1 icon=%2 text=%3").arg(Quoted(m.caption), IconName(m.icon), Quoted(m.text)));
}

void Driver::QuitState(const QStringList&)
{
    Print(m_window.Unloaded() ? QStringLiteral("ended") : QStringLiteral("running"));
}

void Driver::CloseWindow(const QStringList&)
{
    m_window.close();
}

void Driver::Grab(const QStringList& a)
{
    if (!m_window.grab().save(a[0], "PNG"))
        Fail(QStringLiteral("cannot write the picture '%1'").arg(a[0]));
}

int Number(const QString& text, const char* what)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        Fail(QStringLiteral("%1 '%2' is not a whole number").arg(QString::fromLatin1(what), text));
    return value;
}

void MakeParent(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
}

void Driver::MakeCatalogue(const QStringList& a)
{
    std::vector<qint16> sizes;
    for (const QString& size : a.mid(2))
        sizes.push_back(qint16(Number(size, "size class")));
    if (sizes.empty())
        sizes.push_back(100);
    if (OnServer(a[0])) {
        const QString dropped = m_server->Sql(QStringLiteral("DROP TABLE IF EXISTS \"tblThumbnails\", \"tblImages\", "
                                                             "\"tblCatalogue\""));
        if (!dropped.isEmpty())
            Fail(dropped);
    } else {
        MakeParent(a[0]);
        QFile::remove(a[0]);
    }
    test::MakeCatalogue(a[0], test::NumberedRecords(Number(a[1], "record count"), sizes));
}

// The raw connection of the setup steps: they write and read the file as another program
// would, without the engine under test.
using RawDb = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;
using RawStmt = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

RawDb OpenRaw(const QString& path, int flags)
{
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    RawDb db(raw, sqlite3_close_v2);
    if (opened != SQLITE_OK)
        Fail(QStringLiteral("cannot open '%1' with SQLite").arg(path));
    return db;
}

RawStmt PrepareRaw(sqlite3* db, const char* sql, const QString& path)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        Fail(QStringLiteral("'%1': %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db))));
    return RawStmt(raw, sqlite3_finalize);
}

void StepRaw(sqlite3* db, sqlite3_stmt* stmt, const QString& path)
{
    if (sqlite3_step(stmt) != SQLITE_DONE)
        Fail(QStringLiteral("'%1': %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db))));
}

void AppendRecord(const QString& path, const test::FixtureRecord& record)
{
    const RawDb db = OpenRaw(path, SQLITE_OPEN_READWRITE);
    const QString date = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss");
    const QByteArray name = record.imageName.toUtf8();
    const QByteArray imageDate = record.imageDate.toString(date).toUtf8();
    const QByteArray thumbnailDate = record.thumbnailDate.toString(date).toUtf8();
    const QByteArray thumbnail = record.thumbnailImage.isEmpty() ? test::ThumbnailBytes() : record.thumbnailImage;
    sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr);
    // ID NULL: the next one SQLite gives.
    const RawStmt image = PrepareRaw(db.get(),
        "INSERT INTO tblImages (ImageName, ImageHeight, ImageWidth, ImageDate, ThumbnailDate, ThumbnailSize, ID) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)", path);
    if (record.id > 0)
        sqlite3_bind_int64(image.get(), 7, record.id);
    sqlite3_bind_text(image.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(image.get(), 2, record.imageHeight);
    sqlite3_bind_int(image.get(), 3, record.imageWidth);
    sqlite3_bind_text(image.get(), 4, imageDate.constData(), int(imageDate.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(image.get(), 5, thumbnailDate.constData(), int(thumbnailDate.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(image.get(), 6, record.thumbnailSize);
    StepRaw(db.get(), image.get(), path);
    const RawStmt picture = PrepareRaw(db.get(), "INSERT INTO tblThumbnails (ID, ThumbnailImage) VALUES (?, ?)", path);
    sqlite3_bind_int64(picture.get(), 1, sqlite3_last_insert_rowid(db.get()));
    sqlite3_bind_blob(picture.get(), 2, thumbnail.constData(), int(thumbnail.size()), SQLITE_TRANSIENT);
    StepRaw(db.get(), picture.get(), path);
    sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
}

void Driver::MakeRecord(const QStringList& a)
{
    test::FixtureRecord record = test::NumberedRecords(1, {qint16(Number(a[2], "size class"))}).front();
    record.imageName = a[1];
    record.id = a.size() > 3 ? Number(a[3], "ID") : 0;
    if (OnServer(a[0])) {
        if (m_server->Value(QStringLiteral("SELECT to_regclass('\"tblImages\"') IS NOT NULL")) != QLatin1String("t"))
            test::MakeCatalogue(a[0]);
        test::AppendServerRecord(a[0], record);
        return;
    }
    MakeParent(a[0]);
    if (!QFileInfo::exists(a[0]))
        test::MakeCatalogue(a[0]);
    AppendRecord(a[0], record);
}

void Driver::DeleteRecords(const QStringList& a)
{
    if (OnServer(a[0])) {
        const QString failure = m_server->Sql(QStringLiteral("DELETE FROM \"tblImages\""));
        if (!failure.isEmpty())
            Fail(failure);
        return;
    }
    const RawDb db = OpenRaw(a[0], SQLITE_OPEN_READWRITE);
    if (sqlite3_exec(db.get(), "DELETE FROM tblThumbnails; DELETE FROM tblImages", nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(QStringLiteral("'%1': %2").arg(a[0], QString::fromUtf8(sqlite3_errmsg(db.get()))));
}

void Driver::ShowFile(const QStringList& a)
{
    QFile file(a[0]);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        Fail(QStringLiteral("cannot read '%1'").arg(a[0]));
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            Print(QStringLiteral("line ") + Quoted(QString::fromUtf8(line)));
    }
}

void Driver::MakePicture(const QStringList& a)
{
    const QByteArray format = (a.size() > 3 ? a[3] : QFileInfo(a[0]).suffix()).toLower().toLatin1();
    MakeParent(a[0]);
    test::WritePicture(a[0], QSize(Number(a[1], "width"), Number(a[2], "height")),
                       format.isEmpty() ? "jpg" : format.constData());
}

void Driver::MakeFile(const QStringList& a)
{
    MakeParent(a[0]);
    QFile file(a[0]);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(a[1].toUtf8()) < 0)
        Fail(QStringLiteral("cannot write '%1'").arg(a[0]));
}

void Driver::Remove(const QStringList& a)
{
    QFile::remove(a[0]);
}

void Driver::Locale(const QStringList& a)
{
    QLocale::setDefault(QLocale(a[0]));
}

void Driver::CountRecords(const QStringList& a)
{
    if (OnServer(a[0])) {
        Print(QStringLiteral("records %1").arg(m_server->Value(QStringLiteral("SELECT count(*) FROM \"tblImages\""))));
        return;
    }
    const RawDb db = OpenRaw(a[0], SQLITE_OPEN_READONLY);
    const RawStmt count = PrepareRaw(db.get(), "SELECT COUNT(*) FROM tblImages", a[0]);
    if (sqlite3_step(count.get()) != SQLITE_ROW)
        Fail(QStringLiteral("cannot count the records of '%1'").arg(a[0]));
    Print(QStringLiteral("records %1").arg(sqlite3_column_int64(count.get(), 0)));
}

GridWindow& Driver::Grid() const
{
    GridWindow* grid = m_window.ThumbnailGrid();
    if (!grid || !grid->isVisible())
        Fail(QStringLiteral("the thumbnail grid is not open"));
    return *grid;
}

void Driver::GridOpen(const QStringList&)
{
    Click({QStringLiteral("mnuViewGrid")});
    GridWindow& grid = Grid();
    grid.resize(640, 480);
    grid.SetTileSize(100);
    QCoreApplication::processEvents();
    SettleGrid();
}

void Driver::SettleGrid() const
{
    GridWindow& grid = Grid();
    QListView& view = grid.View();
    const QDeadlineTimer deadline(10000);
    do {
        // Asking for the visible rows' state asks for their pages, as painting them would.
        view.doItemsLayout();
        for (int row = 0; row < grid.Model().rowCount(); ++row) {
            const QModelIndex index = grid.Model().index(row);
            if (!view.viewport()->rect().intersects(view.visualRect(index)))
                continue;
            index.data(GridModel::StateRole);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    } while (!grid.Model().Idle() && !deadline.hasExpired());
    if (!grid.Model().Idle())
        Fail(QStringLiteral("the thumbnail grid read no tiles"));
}

void Driver::GridSelect(const QStringList& a)
{
    GridWindow& grid = Grid();
    const int row = Number(a[0], "row");
    if (row < 0 || row >= grid.Model().rowCount())
        Fail(QStringLiteral("no tile %1").arg(row));
    QListView& view = grid.View();
    view.scrollTo(grid.Model().index(row));
    QCoreApplication::processEvents();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(grid.Model().index(row)).center());
}

void Driver::GridKey(const QStringList& a)
{
    const QKeySequence sequence(a[0]);
    if (sequence.isEmpty())
        Fail(QStringLiteral("unknown key sequence '%1'").arg(a[0]));
    QListView& view = Grid().View();
    for (int i = 0; i < sequence.count(); ++i) {
        SettleGrid();
        QTest::keyClick(&view, sequence[i].key(), sequence[i].keyboardModifiers());
    }
}

void Driver::GridMeanwhile(const QStringList& a)
{
    const QString row = QString::number(Number(a[1], "row"));
    QString sql;
    if (a[0] == QLatin1String("delete"))
        sql = QStringLiteral("DELETE FROM tblImages WHERE ID = (SELECT ID FROM tblImages ORDER BY ID LIMIT 1 OFFSET %1)");
    else if (a[0] == QLatin1String("spoil"))
        sql = QStringLiteral("UPDATE tblThumbnails SET ThumbnailImage = CAST('no picture here' AS BLOB) WHERE ID = "
                             "(SELECT ID FROM tblImages ORDER BY ID LIMIT 1 OFFSET %1)");
    else
        Fail(QStringLiteral("grid-meanwhile takes delete or spoil, not '%1'").arg(a[0]));
    sql = sql.arg(row);
    if (OnServer(Catalogue())) {
        static const QRegularExpression names(QStringLiteral("\\b(tblImages|tblThumbnails|ThumbnailImage|ID)\\b"));
        sql.replace(names, QStringLiteral("\"\\1\"")).replace(QStringLiteral("AS BLOB"), QStringLiteral("AS bytea"));
        if (const QString failure = m_server->Sql(sql); !failure.isEmpty())
            Fail(failure);
        return;
    }
    const RawDb db = OpenRaw(Catalogue(), SQLITE_OPEN_READWRITE);
    const RawStmt change = PrepareRaw(db.get(), sql.toUtf8().constData(), Catalogue());
    if (sqlite3_step(change.get()) != SQLITE_DONE)
        Fail(QStringLiteral("another program could not change '%1'").arg(Catalogue()));
}

QString Driver::ShowGrid()
{
    SettleGrid();
    GridWindow& grid = Grid();
    QListView& view = grid.View();
    QStringList names;
    for (int row = 0; row < grid.Model().rowCount() && names.size() < 8; ++row) {
        const QModelIndex index = grid.Model().index(row);
        if (!view.viewport()->rect().intersects(view.visualRect(index)))
            continue;
        const auto state = GridModel::TileState(index.data(GridModel::StateRole).toInt());
        const QString name = index.data(Qt::DisplayRole).toString();
        names += state == GridModel::TileState::Missing ? QStringLiteral("-")
                 : state == GridModel::TileState::NoPicture ? Quoted(QStringLiteral("?") + name)
                                                             : Quoted(name);
    }
    const QModelIndex current = view.currentIndex();
    return QStringLiteral("grid caption=%1 selected=%2 tiles=%3 first=[%4]")
        .arg(Quoted(grid.windowTitle()), QString::number(current.isValid() && view.selectionModel()->isSelected(current) ? current.row() : -1),
             QString::number(grid.Model().rowCount()), names.join(u','));
}

void Driver::Timing(const QStringList& a)
{
    if (a[0] != QLatin1String("on") && a[0] != QLatin1String("off"))
        Fail(QStringLiteral("timing is 'on' or 'off'"));
    m_timing = a[0] == QLatin1String("on");
}

// A harness holds the window between two commands (while it fails a server over, say) by
// keeping a file; the window goes on repainting meanwhile.
void Driver::WaitWhileFile(const QStringList& a)
{
    const QDeadlineTimer limit(std::chrono::minutes(5));
    while (QFileInfo::exists(a[0])) {
        if (limit.hasExpired())
            Fail(QStringLiteral("'%1' is still there after 5 minutes").arg(a[0]));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
}

struct Script {
    QStringList steps;
    std::optional<QStringList> expected;  // only with --check
};

Script ReadScript(const QString& path, bool check)
{
    QFile file;
    const bool opened = path.isEmpty() ? file.open(stdin, QIODevice::ReadOnly) : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened)
        Fail(QStringLiteral("cannot read '%1'").arg(path));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    Script script;
    const auto divider = lines.indexOf(QStringLiteral("---expected---"));
    script.steps = divider < 0 ? lines : lines.mid(0, divider);
    if (check) {
        if (divider < 0)
            Fail(QStringLiteral("no ---expected--- line in '%1'").arg(path));
        QStringList expected = lines.mid(divider + 1);
        while (!expected.isEmpty() && expected.back().isEmpty())
            expected.removeLast();
        script.expected = expected;
    }
    return script;
}

// Prints where the output first differs from the expectation, then the whole output.
int Compare(const QStringList& expected, const QStringList& actual)
{
    if (expected == actual)
        return 0;
    qsizetype line = 0;
    while (line < expected.size() && line < actual.size() && expected[line] == actual[line])
        ++line;
    const auto at = [](const QStringList& lines, qsizetype i) { return i < lines.size() ? lines[i] : QStringLiteral("<end of output>"); };
    std::fprintf(stdout, "output differs at line %lld\n  expected: %s\n  actual:   %s\n--- whole output ---\n%s\n",
                 static_cast<long long>(line + 1), qPrintable(at(expected, line)), qPrintable(at(actual, line)),
                 qPrintable(actual.join(u'\n')));
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings (the grid's size and place) of this run alone: none read from or left behind.
    const QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool check = arguments.removeAll(QStringLiteral("--check")) > 0;

    test::ScriptedPrompts prompts;
    frmDataBase window(prompts);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        QApplication::setActiveWindow(&window);

    QStringList output;
    qsizetype lineNumber = 0;
    try {
        const Script script = ReadScript(arguments.value(0), check);
        Driver driver(window, prompts, [&output, check](const QString& line) {
            output += line;
            if (!check) {
                std::fprintf(stdout, "%s\n", line.toUtf8().constData());
                std::fflush(stdout);
            }
        });
        for (const QString& line : script.steps) {
            ++lineNumber;
            const QStringList words = Words(line);
            if (!words.isEmpty())
                driver.Run(words);
        }
        return script.expected ? Compare(*script.expected, output) : 0;
    } catch (const std::exception& e) {
        if (check && !output.isEmpty())
            std::fprintf(stdout, "%s\n", output.join(u'\n').toUtf8().constData());
        std::fprintf(stderr, "lumidex-scenario: line %lld: %s\n", static_cast<long long>(lineNumber), e.what());
        return 2;
    }
}
