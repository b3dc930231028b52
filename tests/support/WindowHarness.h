// The real window driven as a person drives it: the file dialog answered from a queue, buttons
// clicked with the mouse, list entries clicked where they are drawn, sizes typed into the
// store-size box, and every message box recorded.
#pragma once

#include "CatalogueFixture.h"
#include "ImageBox.h"
#include "PictureFactory.h"
#include "ScriptedPrompts.h"
#include "frmDataBase.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace lumidex::test {

// The six record buttons in the order the state strings use: First, Previous, Next, Last,
// Delete, Delete All; "1" on, "0" off.
inline constexpr const char* RecordButtons[] = {"cmdMoveFirst", "cmdMovePrevious", "cmdMoveNext",
                                                "cmdMoveLast",  "cmdDelete",       "cmdDeleteAll"};

class WindowHarness {
public:
    WindowHarness() : m_window(std::make_unique<frmDataBase>(prompts))
    {
        m_window->show();
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(m_window.get());
    }

    frmDataBase& window() { return *m_window; }

    template <typename T> T* control(const char* name) const
    {
        T* found = m_window->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control named %s", name);
        return found;
    }

    // File, Open with the dialog answered by `locator`; for a server's address, File, Open
    // Server Catalogue with the prompt answered by it.
    void open(const QString& locator)
    {
        if (IsServer(locator)) {
            prompts.QueuePrompt(locator);
            control<QAction>("mnuFileOpenServer")->trigger();
            return;
        }
        prompts.QueueOpen(locator);
        control<QAction>("mnuFileOpen")->trigger();
    }

    void click(const char* button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }

    // Select Image with the dialog answered by `path` (nullopt: Cancel).
    void choosePicture(std::optional<QString> path)
    {
        prompts.QueueOpen(std::move(path));
        click("cmdSeletImage");
    }

    // Types `text` into the store-size box over what it held.
    void typeStoreSize(const QString& text)
    {
        QLineEdit* edit = control<QComboBox>("lstThumbnailStoreSize")->lineEdit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    // Clicks the first entry of `list` whose text is `entry`, as a person clicks it on screen
    // (after scrolling the list until it shows).
    bool choose(const char* list, const QString& entry)
    {
        const qsizetype row = entries(list).indexOf(entry);
        return row >= 0 && chooseRow(list, static_cast<int>(row));
    }

    bool chooseRow(const char* list, int row)
    {
        auto* box = control<QListView>(list);
        ReadToEnd(*box);
        const QModelIndex item = box->model()->index(row, 0);
        if (!item.isValid())
            return false;
        box->scrollTo(item);
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualRect(item).center());
        return box->currentIndex() == item && box->selectionModel()->isSelected(item);
    }

    // The row selected in `list`, -1 for none.
    int selectedRow(const char* list) const
    {
        const QModelIndexList selected = control<QListView>(list)->selectionModel()->selectedIndexes();
        return selected.isEmpty() ? -1 : selected.first().row();
    }

    // Clicks the entry `entry` of `list`, then the filter button beside it.
    void filter(const char* list, const QString& entry, const char* button)
    {
        if (!choose(list, entry))
            qFatal("cannot choose %s in %s", qPrintable(entry), list);
        click(button);
    }

    // Every entry of `list`, as scrolling it to its end shows them.
    QStringList entries(const char* list) const
    {
        auto* box = control<QListView>(list);
        ReadToEnd(*box);
        QStringList texts;
        for (int row = 0; row < box->model()->rowCount(); ++row)
            texts.append(box->model()->index(row, 0).data().toString());
        return texts;
    }

    // Reads the pages of a list's entries still unread, as its view does when scrolled to its end.
    static void ReadToEnd(QListView& list)
    {
        while (list.model()->canFetchMore({}))
            list.model()->fetchMore({});
    }

    QString counter() const { return control<QLabel>("lblCurrentTotalRecords")->text(); }
    QString message() const { return control<QLabel>("lblMessage")->text(); }
    QString field(const char* box) const { return control<QLineEdit>(box)->text(); }
    QString imageName() const { return control<QPlainTextEdit>("txtImageName")->toPlainText(); }
    bool pictureShown() const { return !control<ImageBox>("ImageBox1")->DisplayedPicture().isNull(); }
    bool enabled(const char* button) const { return control<QPushButton>(button)->isEnabled(); }

    // "001111": the enabled state of the six record buttons.
    QString recordButtons() const
    {
        QString states;
        for (const char* name : RecordButtons)
            states += enabled(name) ? u'1' : u'0';
        return states;
    }

    // The texts of the message boxes shown since the last call.
    QStringList messages()
    {
        QStringList texts;
        for (const ShownMessage& shown : prompts.TakeMessages())
            texts.append(shown.text);
        return texts;
    }

    ScriptedPrompts prompts;

private:
    std::unique_ptr<frmDataBase> m_window;
};

} // namespace lumidex::test
