// The named combo box: its parts in the order Qt's own combo box gives them, the popup list first
// and the line (of an editable box) second, so that what reads the one reads the other alike.
#include "NamedComboBoxAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

namespace lumidex {

NamedComboBoxAccessible::NamedComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

QComboBox* NamedComboBoxAccessible::Box() const
{
    // The constructor accepts nothing but a QComboBox, so the widget the base holds can be cast
    // without a type check.
    return static_cast<QComboBox*>(widget());
}

QString NamedComboBoxAccessible::text(QAccessible::Text kind) const
{
    switch (kind) {
    case QAccessible::Name:
        // A box named "Size" that shows "100" gives "Size" here and "100" as its value; without an
        // accessible name both are "100".
        return Box()->accessibleName().isEmpty() ? Box()->currentText() : Box()->accessibleName();
    case QAccessible::Value:
        return Box()->currentText();
    default:
        return QAccessibleWidget::text(kind);
    }
}

QAccessible::State NamedComboBoxAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = Box()->isEditable();
    state.expandable = true;
    state.expanded = Box()->view()->isVisible();
    // Set as the opposite of expanded, so that exactly one of the two holds.
    state.collapsed = !state.expanded;
    return state;
}

int NamedComboBoxAccessible::childCount() const
{
    // Must agree with child() and indexOfChild(): the list is at index 0, and index 1 exists only
    // while the box has a line edit.
    return Box()->lineEdit() ? 2 : 1;
}

QAccessibleInterface* NamedComboBoxAccessible::child(int index) const
{
    if (index == 0)
        return QAccessible::queryAccessibleInterface(Box()->view());
    if (index == 1 && Box()->lineEdit())
        return QAccessible::queryAccessibleInterface(Box()->lineEdit());
    return nullptr;
}

int NamedComboBoxAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child)
        return -1;
    // Compares the underlying objects, not the interface pointers, since it is the list or line
    // itself that fixes the index.
    if (child->object() == Box()->view())
        return 0;
    if (Box()->lineEdit() && child->object() == Box()->lineEdit())
        return 1;
    return -1;
}

QStringList NamedComboBoxAccessible::actionNames() const
{
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
}

void NamedComboBoxAccessible::doAction(const QString& action)
{
    if (action != showMenuAction() && action != pressAction()) {
        QAccessibleWidget::doAction(action);
        return;
    }
    // Both actions toggle: either one closes an open list and opens a closed one.
    if (Box()->view()->isVisible())
        Box()->hidePopup();
    else
        Box()->showPopup();
}

QStringList NamedComboBoxAccessible::keyBindingsForAction(const QString& action) const
{
    return action == showMenuAction() ? QStringList{QStringLiteral("Alt+Down")} : QAccessibleWidget::keyBindingsForAction(action);
}

QAccessibleInterface* NamedComboBoxFactory(const QString& className, QObject* object)
{
    auto* box = qobject_cast<QComboBox*>(object);
    // Qt asks with the object's own class name first, then its base classes' names, so a subclass
    // of QComboBox also gets here unless a factory answers for its own name. Null leaves the
    // object to other factories.
    if (className != QLatin1String("QComboBox") || !box)
        return nullptr;
    // Qt's accessibility cache takes ownership of the interface returned.
    return new NamedComboBoxAccessible(box);
}

} // namespace lumidex
