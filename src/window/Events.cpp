// frmDataBase's construction and its events: every click, list click, menu command, the command
// line's catalogue and the close box run through the handler wrapper, which shows whatever failure
// reaches it and leaves the window where every enabled command works. Everything else of the
// window's shape is in frmDataBase.cpp, which calls nothing of the commands.
#include "frmDataBase.h"

#include "EngineError.h"
#include "ImageError.h"
#include "browse/SelectionListModel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

#include <utility>

namespace lumidex {

frmDataBase::frmDataBase(Prompts& prompts, QWidget* parent)
    : QMainWindow(parent), m_prompts(prompts), cdlOpenFile(prompts, this)
{
    LayOut();
    WireEvents();
    WatchForChanges();
}

void frmDataBase::WireEvents()
{
    const auto onClick = [this](QPushButton* button, void (frmDataBase::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, button, handler] {
            if (SecondClickIgnored(button)) {
                FocusAfterDelete();  // the click's press took the focus there
                return;
            }
            const QPointer<QWidget> focused = QApplication::focusWidget();
            Guarded([this, handler] { (this->*handler)(); });
            AfterButtonCommand(button, focused);
            ForgetUndoOfAnotherCatalogue();
        });
    };
    onClick(cmdMoveFirst, &frmDataBase::cmdMoveFirst_Click);
    onClick(cmdMovePrevious, &frmDataBase::cmdMovePrevious_Click);
    onClick(cmdMoveNext, &frmDataBase::cmdMoveNext_Click);
    onClick(cmdMoveLast, &frmDataBase::cmdMoveLast_Click);
    onClick(cmdDelete, &frmDataBase::cmdDelete_Click);
    onClick(cmdDeleteAll, &frmDataBase::cmdDeleteAll_Click);
    onClick(cmdCompactDatabase, &frmDataBase::cmdCompactDatabase_Click);
    onClick(cmdSeletImage, &frmDataBase::cmdSeletImage_Click);
    onClick(cmdStore, &frmDataBase::cmdStore_Click);
    onClick(cmdSelectImage, &frmDataBase::cmdSelectImage_Click);
    onClick(cmdSizeFilter, &frmDataBase::cmdSizeFilter_Click);
    onClick(cmdExit, &frmDataBase::cmdExit_Click);

    // A list's click is a change of its selection, by mouse or by arrow key; emptying a list
    // also changes the selection but clicks nothing.
    const auto onListClick = [this](QListView* list, void (frmDataBase::*handler)()) {
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, list, handler] {
            if (list->selectionModel()->hasSelection())
                Guarded([this, handler] { (this->*handler)(); });
        });
        // A page that cannot be read is told once the scrolling that asked for it is over.
        connect(&Model(*list), &SelectionListModel::ReadFailed, this,
                [this](const QString& description) { Guarded([this, description] { MsgBox(description); }); },
                Qt::QueuedConnection);
    };
    onListClick(lstImageName, &frmDataBase::lstImageName_Click);
    onListClick(lstThumbnailSize, &frmDataBase::lstThumbnailSize_Click);

    const auto onMenu = [this](QAction* action, void (frmDataBase::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] {
            Guarded([this, handler] { (this->*handler)(); });
            AfterMenuCommand();
        });
    };
    onMenu(mnuFileOpen, &frmDataBase::mnuFileOpen_Click);
    onMenu(mnuFileOpenServer, &frmDataBase::mnuFileOpenServer_Click);
    onMenu(mnuFileRefresh, &frmDataBase::mnuFileRefresh_Click);
    onMenu(mnuFileExie, &frmDataBase::mnuFileExie_Click);
    onMenu(mnuAbout, &frmDataBase::mnuAbout_Click);
    onMenu(mnuViewGrid, &frmDataBase::mnuViewGrid_Click);
    onMenu(mnuFileNew, &frmDataBase::mnuFileNew_Click);
    onMenu(mnuFileAddFolder, &frmDataBase::mnuFileAddFolder_Click);
    onMenu(mnuEditUndo, &frmDataBase::mnuEditUndo_Click);
    onMenu(mnuEditFind, &frmDataBase::mnuEditFind_Click);
    onMenu(mnuEditFindNext, &frmDataBase::mnuEditFindNext_Click);
}

void frmDataBase::GuardedCall(const std::function<void()>& handler)
{
    Guarded(handler);
}

void frmDataBase::OpenCatalogueAtStart(const QByteArray& argument)
{
    Guarded([this, &argument] { OpenCommandLineCatalogue(argument); });
    AfterMenuCommand();
}

template <typename Handler> void frmDataBase::Guarded(Handler&& handler)
{
    ++m_commandsRunning;
    const auto done = qScopeGuard([this] { --m_commandsRunning; });
    QString description;
    bool recordSourceSuspect = true;
    try {
        std::forward<Handler>(handler)();
        return;
    } catch (const ImageError& e) {
        description = e.Description();
        recordSourceSuspect = false;  // the picture control failed; the catalogue is untouched
    } catch (const Error& e) {
        description = e.Description();
        // A busy catalogue refused the step before anything changed: the window stays as it is.
        recordSourceSuspect = e.Number() != EngineErrorNumber::FileLocked;
    } catch (const std::exception& e) {
        description = QString::fromLocal8Bit(e.what());
    } catch (...) {
        description = tr("An unexpected failure ended the command.");
    }
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    unsetCursor();
    ShowFailure(description);
    RecoverAfterFailure(recordSourceSuspect);
}

void frmDataBase::closeEvent(QCloseEvent* event)
{
    // Closing would take the record sources from under the statement: put off until it is over.
    if (m_serverWait) {
        m_closeAfterWait = true;
        event->ignore();
        return;
    }
    if (!m_unloaded)
        Guarded([this] { Form_Unload(); });
    m_unloaded = true;
    event->accept();
}

} // namespace lumidex
