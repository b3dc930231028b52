// The Edit menu and the keys beside the form. Undo Delete puts back what the last Delete or
// Delete All of this window removed; Find and Find Next move to the next record on show whose
// name holds a text. The navigation keys (Page Up, Page Down, Ctrl+Home, Ctrl+End) press the
// button they stand for, as a click would, while the focus is on neither a text box nor a list,
// which keep those keys for themselves; the menu lists them.
#include "frmDataBase.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

namespace lumidex {

namespace {

constexpr QKeyCombination UndoKey(Qt::ControlModifier, Qt::Key_Z);
constexpr QKeyCombination FindKey(Qt::ControlModifier, Qt::Key_F);
constexpr QKeyCombination FindNextKey(Qt::Key_F3);
constexpr QKeyCombination FirstKey(Qt::ControlModifier, Qt::Key_Home);
constexpr QKeyCombination PreviousKey(Qt::Key_PageUp);
constexpr QKeyCombination NextKey(Qt::Key_PageDown);
constexpr QKeyCombination LastKey(Qt::ControlModifier, Qt::Key_End);

// Tells the window's shortcuts that a text box or list wants the navigation keys itself; and
// that Ctrl+Z is Undo Delete while there is a delete to undo, where a text box would take it for
// undoing its own typing, which writes nothing anyway.
class KeysOfTheBoxes final : public QObject {
public:
    KeysOfTheBoxes(QObject* parent, const QAction& undo) : QObject(parent), m_undo(undo) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            const QKeyCombination keys = static_cast<QKeyEvent*>(event)->keyCombination();
            if (keys == FirstKey || keys == PreviousKey || keys == NextKey || keys == LastKey) {
                event->accept();
                return true;
            }
            if (keys == UndoKey && m_undo.isEnabled()) {
                event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QAction& m_undo;
};

QAction* MenuItem(QMenu* menu, const char* name, const char* caption, QKeyCombination key)
{
    QAction* item = menu->addAction(frmDataBase::tr(caption));
    item->setObjectName(QString::fromLatin1(name));
    item->setShortcut(QKeySequence(key));
    return item;
}

} // namespace

void frmDataBase::CreateEditMenu()
{
    QMenu* mnuEdit = menuBar()->addMenu(tr("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuEdit->menuAction()->setObjectName(QStringLiteral("mnuEdit"));
    mnuEditUndo = MenuItem(mnuEdit, "mnuEditUndo", QT_TR_NOOP("&Undo Delete"), UndoKey);
    mnuEditUndo->setEnabled(false);
    mnuEdit->addSeparator()->setObjectName(QStringLiteral("mnuEditSep1"));
    mnuEditFind = MenuItem(mnuEdit, "mnuEditFind", QT_TR_NOOP("&Find..."), FindKey);
    mnuEditFindNext = MenuItem(mnuEdit, "mnuEditFindNext", QT_TR_NOOP("Find &Next"), FindNextKey);
    mnuEdit->addSeparator()->setObjectName(QStringLiteral("mnuEditSep2"));
    const std::pair<QAction*, QPushButton*> moves[] = {
        {MenuItem(mnuEdit, "mnuEditFirst", QT_TR_NOOP("First Record"), FirstKey), cmdMoveFirst},
        {MenuItem(mnuEdit, "mnuEditPrevious", QT_TR_NOOP("Previous Record"), PreviousKey), cmdMovePrevious},
        {MenuItem(mnuEdit, "mnuEditNext", QT_TR_NOOP("Next Record"), NextKey), cmdMoveNext},
        {MenuItem(mnuEdit, "mnuEditLast", QT_TR_NOOP("Last Record"), LastKey), cmdMoveLast}};
    for (const auto& [item, button] : moves) {
        connect(item, &QAction::triggered, button, [button = button] {
            if (button->isEnabled())
                button->click();
        });
    }
    auto* stayHere = new KeysOfTheBoxes(this, *mnuEditUndo);
    for (QWidget* box : std::initializer_list<QWidget*>{
             txtImageName, txtImageHeight, txtImageWidth, txtImageDate, txtThumbnailSize, txtThumbnailDate,
             lstThumbnailStoreSize, lstThumbnailStoreSize->lineEdit(), lstImageName, lstThumbnailSize})
        box->installEventFilter(stayHere);
}

} // namespace lumidex
