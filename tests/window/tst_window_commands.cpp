// The window's own commands on the real window: the menu keys wherever the focus is, every way
// of leaving, About, the handler wrapper, and what a failed File, Open leaves behind.
#include "CatalogueFixture.h"
#include "PictureFactory.h"
#include "ScriptedPrompts.h"
#include "frmDataBase.h"

#include "CatalogueRecords.h"
#include "EngineError.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace lumidex;

namespace {

// The scripted person, who may also make the file dialog fail, as a broken platform would.
class FailingPrompts final : public Prompts {
public:
    // Public so that tests can queue answers and read the recorded dialogs and messages directly.
    // Every call that is not made to fail ends here.
    test::ScriptedPrompts person;
    // Thrown from inside the next file or folder dialog when set. It works once, and an empty
    // function means that the dialog behaves normally.
    std::function<void()> failDialog;

    std::optional<QString> ShowOpen(QWidget* parent, const QString& filter, const QString& initialFile) override
    {
        // The hook is emptied before it runs, because it throws and nothing after the call would
        // be reached. The next dialog then gets the scripted answer again, so a test can go on
        // using the window after the failure.
        if (failDialog)
            std::exchange(failDialog, {})();
        return person.ShowOpen(parent, filter, initialFile);
    }
    std::optional<QString> ShowSave(QWidget* parent, const QString& filter, const QString& initialFile) override
    {
        // Saving shares the failure hook and the answer queue with opening, so an answer given
        // with QueueOpen() serves this dialog too.
        return ShowOpen(parent, filter, initialFile);
    }
    std::optional<QString> ShowFolder(QWidget* parent, const QString& initialFolder) override
    {
        // Folder choices come from the same queue, which is why the Add Folder test queues its
        // folder with QueueOpen(). The filter is recorded as empty.
        return ShowOpen(parent, QString(), initialFolder);
    }
    std::optional<QString> InputBox(QWidget* parent, const QString& prompt, const QString& title,
                                    const QString& initial) override
    {
        return person.InputBox(parent, prompt, title, initial);
    }
    void MsgBox(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon) override
    {
        // Never made to fail: the window reports the failure of a dialog through this very call,
        // and the tests count those messages.
        person.MsgBox(parent, text, caption, icon);
    }
};

// EnabledButtons() returns names in this order and the tests compare whole lists, so expected
// lists must follow it. cmdSelectImage and cmdSeletImage are two different buttons.
const QStringList CommandButtons{
    QStringLiteral("cmdMoveFirst"), QStringLiteral("cmdMovePrevious"), QStringLiteral("cmdMoveNext"),
    QStringLiteral("cmdMoveLast"), QStringLiteral("cmdDelete"), QStringLiteral("cmdDeleteAll"),
    QStringLiteral("cmdSizeFilter"), QStringLiteral("cmdSelectImage"), QStringLiteral("cmdSeletImage"),
    QStringLiteral("cmdStore"), QStringLiteral("cmdCompactDatabase"), QStringLiteral("cmdExit")};

} // namespace

// Each test and each data row gets its own folder, prompts and window from init(). Most tests
// queue an answer, run a command through its action, button or key, and then read back the
// window's state and the messages shown.
class WindowCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ctrlXInATextBoxEndsTheProgram_data();
    void ctrlXInATextBoxEndsTheProgram();
    void ctrlORunsOpenWhereverTheFocusIs_data();
    void ctrlORunsOpenWhereverTheFocusIs();
    void leaving_data();
    void leaving();
    void aboutChangesNothing();
    void cancelledOpenChangesNothing();

    void wrapperShowsOneMessageAndKeepsRunning_data();
    void wrapperShowsOneMessageAndKeepsRunning();
    void wrapperReopensTheCatalogue();
    void wrapperFallsBackToStartWhenTheCatalogueIsGone();

    void failedOpenWithoutEarlierCatalogue_data();
    void failedOpenWithoutEarlierCatalogue();
    void failedOpenGoesBackToEarlierCatalogue();
    void failedOpenOfEarlierCatalogueGoneGoesToStart();
    void openAfterCancelErrorWasSetCancelsQuietly();
    void eachDialogOffersItsOwnKindOfFile();
    void addFolderCancelledKeepsWhatItStored();
    void reopenFlagSkipsTheDialogAndKeepsTheCaption_data();
    void reopenFlagSkipsTheDialogAndKeepsTheCaption();

private:
    // Finds actions as well as widgets, since findChild() works on any QObject. The result is null
    // when the name is unknown or the object is not a W, and callers use it unchecked.
    template <typename W = QWidget> W* Control(const char* name) const
    {
        return m_window->findChild<W*>(QString::fromLatin1(name));
    }
    // The entries of a selection list, as scrolling it to its end shows them.
    int EntryCount(const char* list) const
    {
        // The model may hand out its rows in portions, so rowCount() alone could be too low.
        // Fetching until nothing is left gives the true number, and the fetched rows stay loaded
        // afterwards.
        QAbstractItemModel& model = *Control<QListView>(list)->model();
        while (model.canFetchMore({}))
            model.fetchMore({});
        return model.rowCount();
    }
    QStringList EnabledButtons() const;
    void OpenCatalogue(const QString& path);
    void VerifyStartState() const;

    // Declared first and so destroyed last: the folder and the catalogues in it go away after the
    // window that may have them open.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FailingPrompts> m_prompts;
    std::unique_ptr<frmDataBase> m_window;
};

// The window gets the prompts by reference, so they are made before it. Key tests need the window
// active, since otherwise no widget has the focus.
void WindowCommandsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_prompts = std::make_unique<FailingPrompts>();
    m_window = std::make_unique<frmDataBase>(*m_prompts);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// The window goes first, as it uses the prompts and may have a catalogue open in the folder.
// Resetting the folder last deletes its files when nothing here needs them.
void WindowCommandsTest::cleanup()
{
    m_window.reset();
    m_prompts.reset();
    m_dir.reset();
}

// Collects the names in the order of CommandButtons. All twelve buttons must exist, because the
// lookup is not checked for null.
QStringList WindowCommandsTest::EnabledButtons() const
{
    QStringList enabled;
    for (const QString& name : CommandButtons)
        if (m_window->findChild<QPushButton*>(name)->isEnabled())
            enabled += name;
    return enabled;
}

// The answer must be queued before the action is triggered, because the dialog asks for it while
// trigger() is still running. Success is not checked here: callers look at TotalRecords() or at
// the messages.
void WindowCommandsTest::OpenCatalogue(const QString& path)
{
    m_prompts->person.QueueOpen(path);
    Control<QAction>("mnuFileOpen")->trigger();
}

// Describes a window without a catalogue, as it is after starting and after a failure with nothing
// to go back to. A failed QCOMPARE leaves only this helper, so the calling test is marked as
// failed but runs on.
void WindowCommandsTest::VerifyStartState() const
{
    QCOMPARE(m_window->DatabaseName(), QString());
    QCOMPARE(m_window->CurrentRecord(), 0);
    QCOMPARE(m_window->TotalRecords(), 0);
    QCOMPARE(EnabledButtons(), QStringList{QStringLiteral("cmdExit")});
    // Zero means that the "All" entry is gone too; an open catalogue adds it on top of the names
    // and sizes.
    QCOMPARE(EntryCount("lstImageName"), 0);
    QCOMPARE(EntryCount("lstThumbnailSize"), 0);
    QCOMPARE(Control<QPlainTextEdit>("txtImageName")->toPlainText(), QString());
    for (const char* box : {"txtImageHeight", "txtImageWidth", "txtImageDate", "txtThumbnailDate", "txtThumbnailSize"})
        QCOMPARE(Control<QLineEdit>(box)->text(), QString());
    QCOMPARE(Control<QLabel>("lblCurrentTotalRecords")->text(), QString());
    QCOMPARE(Control<QLabel>("lblMessage")->text(), QString());
    QVERIFY(Control<ImageBox>("ImageBox1")->DisplayedPicture().isNull());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Korvane Lumidex Thumbnail Viewer"));
}

void WindowCommandsTest::ctrlXInATextBoxEndsTheProgram_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("image name") << "txtImageName";
    QTest::newRow("image date") << "txtImageDate";
    QTest::newRow("size class") << "lstThumbnailStoreSize";
}

void WindowCommandsTest::ctrlXInATextBoxEndsTheProgram()
{
    QFETCH(QString, box);
    // With text selected, Ctrl+X would cut it; the window's Exit key must win.
    Control<QPlainTextEdit>("txtImageName")->setPlainText(QStringLiteral("/pictures/a.jpg"));
    Control<QLineEdit>("txtImageDate")->setText(QStringLiteral("1 May 2024"));
    QWidget* target = m_window->findChild<QWidget*>(box);
    // Each kind of text field has its own cut command on Ctrl+X, so a plain text box, a line edit
    // and an editable combo box are all tried.
    target->setFocus();
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
    QVERIFY(m_window->Unloaded());
    QVERIFY(!m_window->isVisible());
    // Unchanged text proves that the key was not also taken as a cut. The controls can still be
    // read because leaving hides the window, while m_window keeps the object alive until
    // cleanup().
    QCOMPARE(Control<QPlainTextEdit>("txtImageName")->toPlainText(), QStringLiteral("/pictures/a.jpg"));
    QCOMPARE(Control<QLineEdit>("txtImageDate")->text(), QStringLiteral("1 May 2024"));
    QCOMPARE(Control<QComboBox>("lstThumbnailStoreSize")->currentText(), QStringLiteral("100"));
    QVERIFY(m_prompts->person.TakeMessages().empty());
}

void WindowCommandsTest::ctrlORunsOpenWhereverTheFocusIs_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("image name box") << "txtImageName";
    QTest::newRow("height box") << "txtImageHeight";
    QTest::newRow("size class box") << "lstThumbnailStoreSize";
    QTest::newRow("Exit button") << "cmdExit";
    QTest::newRow("name list") << "lstImageName";
}

void WindowCommandsTest::ctrlORunsOpenWhereverTheFocusIs()
{
    QFETCH(QString, focus);
    QWidget* target = m_window->findChild<QWidget*>(focus);
    target->setFocus();
    // An empty answer is a cancelled dialog, so the key's effect is seen without opening anything.
    m_prompts->person.QueueOpen(std::nullopt);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    // Exactly one dialog: none would mean that the focused control swallowed the key, and two that
    // the command ran twice.
    QCOMPARE(m_prompts->person.Dialogs().size(), 1u);
    QCOMPARE(m_prompts->person.Dialogs().front().filter, QStringLiteral("Korvane Image Database (*.MDB)|*.Mdb"));
    // The queued answer has been used, which shows that the command really asked for a file.
    QVERIFY(!m_prompts->person.AnswersLeft());
    QVERIFY(!m_window->Unloaded());
}

void WindowCommandsTest::leaving_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Exit button") << "button";
    QTest::newRow("File, Exit") << "menu";
    QTest::newRow("Ctrl+X") << "key";
    QTest::newRow("close box") << "close";
}

void WindowCommandsTest::leaving()
{
    QFETCH(QString, how);
    // Leaving is tried with a catalogue open, the case in which there would be something to ask
    // about or to damage.
    const QString catalogue = test::MakeCatalogue(m_dir->filePath(QStringLiteral("c.mdb")), test::NumberedRecords(3));
    OpenCatalogue(catalogue);
    QCOMPARE(m_window->TotalRecords(), 3);
    if (how == QLatin1String("button"))
        QTest::mouseClick(Control("cmdExit"), Qt::LeftButton);
    else if (how == QLatin1String("menu"))
        Control<QAction>("mnuFileExie")->trigger();
    else if (how == QLatin1String("key"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
    else
        QVERIFY(m_window->close());
    // All four ways must end in the same state: unloaded, hidden and without a message.
    QVERIFY(m_window->Unloaded());
    QVERIFY(!m_window->isVisible());
    QVERIFY(m_prompts->person.TakeMessages().empty());
    // Nothing is asked, and the catalogue is left as it was.
    QCOMPARE(test::ReadRecords(catalogue).size(), 3u);
}

void WindowCommandsTest::aboutChangesNothing()
{
    const QStringList before = EnabledButtons();
    Control<QAction>("mnuAbout")->trigger();
    const std::vector<test::ShownMessage> messages = m_prompts->person.TakeMessages();
    QCOMPARE(messages.size(), 1u);
    QCOMPARE(messages[0].text, QStringLiteral("Korvane Lumidex Thumbnail Datase Viewer V1.0"));
    QCOMPARE(messages[0].caption, QStringLiteral("About:"));
    QCOMPARE(messages[0].icon, MessageIcon::Information);
    QCOMPARE(EnabledButtons(), before);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Korvane Lumidex Thumbnail Viewer"));
    QVERIFY(!m_window->Unloaded());
}

void WindowCommandsTest::cancelledOpenChangesNothing()
{
    // A title that the program never writes serves as a marker: had the cancelled command set the
    // caption, the marker would be gone.
    m_window->setWindowTitle(QStringLiteral("changed"));
    m_prompts->person.QueueOpen(std::nullopt);
    Control<QAction>("mnuFileOpen")->trigger();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("changed"));
    QCOMPARE(m_window->DatabaseName(), QString());
    QCOMPARE(EnabledButtons(), QStringList{QStringLiteral("cmdExit")});
    QVERIFY(m_prompts->person.TakeMessages().empty());
}

void WindowCommandsTest::wrapperShowsOneMessageAndKeepsRunning_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("program error") << 0 << "The dialog broke.";
    QTest::newRow("engine error") << 1 << "The engine broke.";
    QTest::newRow("standard exception") << 2 << "out of something";
}

// An exception from inside a command must not reach the event loop. It has to become one message,
// after which the window is brought back to a known state.
void WindowCommandsTest::wrapperShowsOneMessageAndKeepsRunning()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    // Covers the program's own Error, an EngineError and a plain standard exception. The hook
    // throws before the scripted person is asked, so no answer is queued here.
    m_prompts->failDialog = [kind, text] {
        if (kind == 0)
            throw Error(999, text);
        if (kind == 1)
            throw EngineError(EngineErrorNumber::DiskError, text);
        throw std::runtime_error(text.toStdString());
    };
    // Stands for a command that fails while it shows the wait cursor. The later check that no
    // override cursor is left proves that the cursor is restored on failure.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Control<QAction>("mnuFileOpen")->trigger();
    const std::vector<test::ShownMessage> messages = m_prompts->person.TakeMessages();
    QCOMPARE(messages.size(), 1u);
    QCOMPARE(messages[0].text, text);
    QCOMPARE(messages[0].caption, QStringLiteral("Korvane Thumbnail Database Viewer"));
    QCOMPARE(messages[0].icon, MessageIcon::None);
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!m_window->Unloaded());
    // No catalogue was open before the failure, so there is none to reopen and the starting state
    // is the right result.
    VerifyStartState();
    // Every enabled command still works.
    Control<QAction>("mnuAbout")->trigger();
    QCOMPARE(m_prompts->person.TakeMessages().size(), 1u);
}

void WindowCommandsTest::wrapperReopensTheCatalogue()
{
    const QString catalogue = test::MakeCatalogue(m_dir->filePath(QStringLiteral("c.mdb")), test::NumberedRecords(4));
    OpenCatalogue(catalogue);
    QCOMPARE(m_window->TotalRecords(), 4);
    // Moves to record 2 first. Without this, ending on record 1 would not tell a reopened
    // catalogue from an untouched one.
    QTest::mouseClick(Control("cmdMoveNext"), Qt::LeftButton);
    m_prompts->failDialog = [] { throw EngineError(EngineErrorNumber::DiskError, QStringLiteral("disk trouble")); };
    Control<QAction>("mnuFileOpen")->trigger();
    QCOMPARE(m_prompts->person.TakeMessages().size(), 1u);
    // Re-shown as after its own Open: the first record of the whole table.
    QCOMPARE(m_window->DatabaseName(), catalogue);
    // Back at 1 of 4: the position from before the failure is not kept. On the first record
    // cmdMoveFirst is off, while cmdMoveNext is on because three records follow.
    QCOMPARE(m_window->CurrentRecord(), 1);
    QCOMPARE(m_window->TotalRecords(), 4);
    QCOMPARE(Control<QLabel>("lblCurrentTotalRecords")->text(), QStringLiteral("1/4"));
    QVERIFY(!Control("cmdMoveFirst")->isEnabled());
    QVERIFY(Control("cmdMoveNext")->isEnabled());
}

void WindowCommandsTest::wrapperFallsBackToStartWhenTheCatalogueIsGone()
{
    const QString catalogue = test::MakeCatalogue(m_dir->filePath(QStringLiteral("c.mdb")), test::NumberedRecords(2));
    OpenCatalogue(catalogue);
    QCOMPARE(m_window->TotalRecords(), 2);
    // Takes away the file that the window would go back to, so that the recovery itself fails as
    // well.
    QVERIFY(QFile::remove(catalogue));
    m_prompts->failDialog = [] { throw EngineError(EngineErrorNumber::DiskError, QStringLiteral("disk trouble")); };
    Control<QAction>("mnuFileOpen")->trigger();
    // Two things went wrong, the dialog and the reopening, but the person is told just once.
    QCOMPARE(m_prompts->person.TakeMessages().size(), 1u);
    VerifyStartState();
}

void WindowCommandsTest::failedOpenWithoutEarlierCatalogue_data()
{
    QTest::addColumn<QString>("file");
    // The content also selects the case: the test creates the file only when there is something to
    // write.
    QTest::addColumn<QByteArray>("content");  // empty: the file does not exist
    QTest::newRow("plain text") << "notes.mdb" << QByteArray("not a catalogue\n");
    QTest::newRow("missing") << "gone.mdb" << QByteArray();
}

void WindowCommandsTest::failedOpenWithoutEarlierCatalogue()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    const QString path = m_dir->filePath(file);
    // The braces matter: the file object closes at their end, so the text is on disk before the
    // window tries to open it.
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    OpenCatalogue(path);
    const std::vector<test::ShownMessage> messages = m_prompts->person.TakeMessages();
    QCOMPARE(messages.size(), 1u);
    // The message must carry the full path, so that the person can tell which file was refused.
    QVERIFY2(messages[0].text.contains(path), qPrintable(messages[0].text));
    QCOMPARE(messages[0].caption, QStringLiteral("Korvane Thumbnail Database Viewer"));
    QCOMPARE(messages[0].icon, MessageIcon::None);
    VerifyStartState();
    // A file that is not a catalogue is left exactly as it was.
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    }
}

void WindowCommandsTest::failedOpenGoesBackToEarlierCatalogue()
{
    // The sizes 60 and 100 give the size list two different entries, which the counts below rely
    // on.
    const QString good = test::MakeCatalogue(m_dir->filePath(QStringLiteral("good.mdb")), test::NumberedRecords(3, {60, 100}));
    OpenCatalogue(good);
    QCOMPARE(m_window->TotalRecords(), 3);
    // The buttons right after a good Open are the measure: going back to this catalogue must give
    // exactly the same set.
    const QStringList buttonsAfterOpen = EnabledButtons();
    const QString bad = m_dir->filePath(QStringLiteral("bad.mdb"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a catalogue");
    // Closed by hand because f lives until the end of the test, and unwritten bytes could still be
    // in its buffer when the window reads the file.
    f.close();

    OpenCatalogue(bad);
    const std::vector<test::ShownMessage> messages = m_prompts->person.TakeMessages();
    QCOMPARE(messages.size(), 1u);
    QVERIFY2(messages[0].text.contains(bad), qPrintable(messages[0].text));
    QCOMPARE(m_window->DatabaseName(), good);
    QCOMPARE(m_window->CurrentRecord(), 1);
    QCOMPARE(m_window->TotalRecords(), 3);
    QCOMPARE(EnabledButtons(), buttonsAfterOpen);
    QCOMPARE(Control<QLabel>("lblCurrentTotalRecords")->text(), QStringLiteral("1/3"));
    // The controls must show the first record again, not just the counters, so its name is
    // compared with the one the fixture generates.
    QCOMPARE(Control<QPlainTextEdit>("txtImageName")->toPlainText(), test::NumberedRecords(1).front().imageName);
    QCOMPARE(EntryCount("lstThumbnailSize"), 3);  // All, 60, 100
    QCOMPARE(EntryCount("lstImageName"), 4);      // All and three names
    // The dialog offered the earlier file as its initial name; opening it again works.
    QCOMPARE(m_prompts->person.Dialogs().back().initialFile, good);
    OpenCatalogue(good);
    QVERIFY(m_prompts->person.TakeMessages().empty());
    QCOMPARE(m_window->DatabaseName(), good);
}

void WindowCommandsTest::failedOpenOfEarlierCatalogueGoneGoesToStart()
{
    const QString good = test::MakeCatalogue(m_dir->filePath(QStringLiteral("good.mdb")), test::NumberedRecords(3));
    OpenCatalogue(good);
    QCOMPARE(m_window->TotalRecords(), 3);
    QVERIFY(QFile::remove(good));
    // Neither the new file nor the earlier one exists now. The failed Open gives the single
    // message, and the failed return to the earlier file adds none.
    OpenCatalogue(m_dir->filePath(QStringLiteral("never-there.mdb")));
    QCOMPARE(m_prompts->person.TakeMessages().size(), 1u);
    VerifyStartState();
}

void WindowCommandsTest::openAfterCancelErrorWasSetCancelsQuietly()
{
    // Select Image leaves the shared dialog's CancelError set; a cancelled Open still only ends.
    const QString good = test::MakeCatalogue(m_dir->filePath(QStringLiteral("good.mdb")), test::NumberedRecords(2));
    OpenCatalogue(good);
    m_prompts->person.QueueOpen(std::nullopt);
    QTest::mouseClick(Control("cmdSeletImage"), Qt::LeftButton);
    // Discards whatever the cancelled Select Image reported, so that the empty check below speaks
    // for Open alone.
    m_prompts->person.TakeMessages();
    const QStringList before = EnabledButtons();
    m_prompts->person.QueueOpen(std::nullopt);
    Control<QAction>("mnuFileOpen")->trigger();
    QVERIFY(m_prompts->person.TakeMessages().empty());
    QCOMPARE(m_window->DatabaseName(), good);
    QCOMPARE(m_window->TotalRecords(), 2);
    QCOMPARE(EnabledButtons(), before);
}

// File, Open and Select Image share the dialog, but neither offers the other's file: each
// offers its own last choice, or the folder of it.
void WindowCommandsTest::eachDialogOffersItsOwnKindOfFile()
{
    // Catalogue and picture lie in different folders; in a shared one, a folder offered by the
    // wrong dialog would look right.
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("cats"))));
    const QString catalogue = test::MakeCatalogue(m_dir->filePath(QStringLiteral("cats/c.mdb")), test::NumberedRecords(2));
    const QString picture = m_dir->filePath(QStringLiteral("pics/p.jpg"));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("pics"))));
    test::WritePicture(picture, QSize(40, 30), "jpg");
    OpenCatalogue(catalogue);
    // Gives the initial file of the latest dialog, so it must be called after each command and
    // before the next one.
    const auto offered = [this] { return m_prompts->person.Dialogs().back().initialFile; };
    m_prompts->person.QueueOpen(std::nullopt);
    QTest::mouseClick(Control("cmdSeletImage"), Qt::LeftButton);
    QCOMPARE(offered(), QString());  // no picture chosen yet, and never the catalogue
    m_prompts->person.QueueOpen(picture);
    QTest::mouseClick(Control("cmdSeletImage"), Qt::LeftButton);
    m_prompts->person.QueueOpen(std::nullopt);
    Control<QAction>("mnuFileOpen")->trigger();
    // Only the folder is offered, with its closing slash, because a picture was chosen in between.
    // When Open follows Open directly, the full file name is offered, as
    // failedOpenGoesBackToEarlierCatalogue() checks.
    QCOMPARE(offered(), m_dir->filePath(QStringLiteral("cats/")));  // the catalogue's folder, not the picture
    m_prompts->person.QueueOpen(std::nullopt);
    QTest::mouseClick(Control("cmdSeletImage"), Qt::LeftButton);
    QCOMPARE(offered(), picture);
    m_prompts->person.TakeMessages();
}

// Cancel in Add Folder's progress dialog as soon as it is there: the work stops at a batch's
// end, every record written is whole, the catalogue opens again, and one message says so.
void WindowCommandsTest::addFolderCancelledKeepsWhatItStored()
{
    // There must be far more pictures than are stored before the cancel is noticed, or the work
    // would finish and the check for fewer records would fail.
    constexpr int Pictures = 300;
    const QString catalogue = test::MakeCatalogue(m_dir->filePath(QStringLiteral("c.mdb")), test::NumberedRecords(1));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("pics"))));
    for (int i = 0; i < Pictures; ++i)
        test::WritePicture(m_dir->filePath(QStringLiteral("pics/p%1.png").arg(i, 3, 10, QLatin1Char('0'))), QSize(400, 300), "png");
    OpenCatalogue(catalogue);
    // Set up before the command starts, because trigger() returns only when the work has ended.
    // The timer fires when events are first handled during the work, and the progress dialog must
    // be there by then.
    QTimer::singleShot(0, m_window.get(), [this] {
        auto* progress = m_window->findChild<QProgressDialog*>(QStringLiteral("dlgAddFolder"));
        // A failure here leaves only the lambda: nothing is cancelled, all pictures are stored,
        // and the record count below fails too.
        QVERIFY(progress);
        progress->cancel();
    });
    m_prompts->person.QueueOpen(m_dir->filePath(QStringLiteral("pics")));
    Control<QAction>("mnuFileAddFolder")->trigger();
    const std::vector<test::ShownMessage> messages = m_prompts->person.TakeMessages();
    QCOMPARE(messages.size(), 1u);
    QVERIFY2(messages[0].text.startsWith(QStringLiteral("Add Folder was cancelled.")), qPrintable(messages[0].text));
    const std::vector<test::FixtureRecord> records = test::ReadRecords(catalogue);
    // The catalogue began with one record, so 1 + 300 = 301 would mean that every picture was
    // stored despite the cancel.
    QVERIFY2(records.size() < Pictures + 1u, "the cancel stopped nothing");
    // The first record was there before and is taken off. After k finished batches the file holds
    // 1 + k * BatchSize records, so the remainder is 0, also when k is 0.
    QCOMPARE((records.size() - 1) % BatchSize, 0u);  // whole batches only
    QVERIFY(test::IntegrityOk(catalogue));
    // The window must show the new total, which proves that it read the catalogue again after the
    // cancel.
    QCOMPARE(m_window->TotalRecords(), qint32(records.size()));
}

void WindowCommandsTest::reopenFlagSkipsTheDialogAndKeepsTheCaption_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("recordsAfter");
    QTest::addColumn<QStringList>("enabledAfter");
    // An empty catalogue has nothing to move to, delete or select, but pictures can still be
    // stored and the file compacted.
    QTest::newRow("Delete All") << "cmdDeleteAll" << 0
                                << QStringList{"cmdSeletImage", "cmdStore", "cmdCompactDatabase", "cmdExit"};
    // Compaction keeps all three records and ends on the first one, so just cmdMoveFirst and
    // cmdMovePrevious are missing from the list.
    QTest::newRow("Compact Database") << "cmdCompactDatabase" << 3
                                      << QStringList{"cmdMoveNext", "cmdMoveLast", "cmdDelete", "cmdDeleteAll",
                                                     "cmdSizeFilter", "cmdSelectImage", "cmdSeletImage", "cmdStore",
                                                     "cmdCompactDatabase", "cmdExit"};
}

// Delete All and compaction end by running File, Open with the reopen flag set: the same file
// is reopened without a dialog and the caption is not written.
void WindowCommandsTest::reopenFlagSkipsTheDialogAndKeepsTheCaption()
{
    QFETCH(QString, button);
    QFETCH(int, recordsAfter);
    QFETCH(QStringList, enabledAfter);
    const QString catalogue = test::MakeCatalogue(m_dir->filePath(QStringLiteral("c.mdb")), test::NumberedRecords(3));
    OpenCatalogue(catalogue);
    m_window->setWindowTitle(QStringLiteral("set by hand"));
    // Opening the catalogue has already shown a dialog, so the number from before the click is
    // kept and compared instead of zero.
    const size_t dialogs = m_prompts->person.Dialogs().size();
    QTest::mouseClick(m_window->findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(m_prompts->person.Dialogs().size(), dialogs);
    QVERIFY(!m_prompts->person.UnexpectedDialogShown());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("set by hand"));
    // The flag must be used up by the reopening. If it stayed set, the person's next Open would
    // skip its dialog too.
    QVERIFY(!m_window->ReopenDatabase());
    QCOMPARE(m_window->DatabaseName(), catalogue);
    QCOMPARE(m_window->TotalRecords(), recordsAfter);
    // Records count from 1, and 0 stands for no current record, which is the case after Delete
    // All.
    QCOMPARE(m_window->CurrentRecord(), recordsAfter > 0 ? 1 : 0);
    QCOMPARE(EnabledButtons(), enabledAfter);
}

QTEST_MAIN(WindowCommandsTest)
#include "tst_window_commands.moc"
