// A combo box as a screen reader meets it, named by its accessible name. On this desktop Qt
// names a combo box by the text in it ("100, combo box"), which says nothing of what the box is
// for; here a box given an accessible name is named by that, with its text as its value, and one
// without is named by its text as before. It keeps its parts (the list that pops up and, in an
// editable box, the line typed into) and its actions.
#pragma once

#include <QAccessibleWidget>

class QComboBox;

namespace lumidex {

class NamedComboBoxAccessible final : public QAccessibleWidget {
public:
    explicit NamedComboBoxAccessible(QComboBox* box);

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString& action) const override;

private:
    QComboBox* Box() const;
};

// For QAccessible::installFactory, before any combo box exists (Qt keeps the first interface it
// makes for an object, and makes one as soon as a box announces a change): the interface above
// for a QComboBox, none for anything else.
QAccessibleInterface* NamedComboBoxFactory(const QString& className, QObject* object);

} // namespace lumidex
