// The real window driven as a person drives it, for the browsing tests: the file dialog answered
// from a queue, buttons clicked with the mouse, list entries clicked where they are drawn, and
// every message box recorded. Also raw SQLite access for catalogues another program wrote.
#pragma once

#include "CatalogueFixture.h"
#include "ImageBox.h"
#include "ScriptedPrompts.h"
#include "frmDataBase.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <sqlite3.h>

#include <memory>

namespace lumidex::test {

// The six record buttons in the order the state strings use: First, Previous, Next, Last,
// Delete, Delete All; "1" on, "0" off.
inline constexpr const char* RecordButtons[] = {"cmdMoveFirst", "cmdMovePrevious", "cmdMoveNext",
                                                "cmdMoveLast",  "cmdDelete",       "cmdDeleteAll"};

class BrowseHarness {
public:
    BrowseHarness() : m_window(std::make_unique<frmDataBase>(prompts))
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

    // File, Open with the dialog answered by `path`.
    void open(const QString& path)
    {
        prompts.QueueOpen(path);
        control<QAction>("mnuFileOpen")->trigger();
    }

    void click(const char* button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }

    // Clicks the first entry of `list` whose text is `entry`, as a person clicks it on screen.
    bool choose(const char* list, const QString& entry)
    {
        const QList<QListWidgetItem*> items = control<QListWidget>(list)->findItems(entry, Qt::MatchExactly);
        return !items.isEmpty() && chooseRow(list, control<QListWidget>(list)->row(items.first()));
    }

    bool chooseRow(const char* list, int row)
    {
        auto* box = control<QListWidget>(list);
        QListWidgetItem* item = box->item(row);
        if (!item)
            return false;
        box->scrollToItem(item);
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(item).center());
        return box->currentItem() == item && item->isSelected();
    }

    QStringList entries(const char* list) const
    {
        auto* box = control<QListWidget>(list);
        QStringList texts;
        for (int row = 0; row < box->count(); ++row)
            texts.append(box->item(row)->text());
        return texts;
    }

    QString counter() const { return control<QLabel>("lblCurrentTotalRecords")->text(); }
    QString message() const { return control<QLabel>("lblMessage")->text(); }
    QString field(const char* box) const { return control<QLineEdit>(box)->text(); }
    QString imageName() const { return control<QPlainTextEdit>("txtImageName")->toPlainText(); }
    bool pictureShown() const { return !control<ImageBox>("ImageBox1")->DisplayedPicture().isNull(); }

    // "001111": the enabled state of the six record buttons.
    QString recordButtons() const
    {
        QString states;
        for (const char* name : RecordButtons)
            states += control<QPushButton>(name)->isEnabled() ? u'1' : u'0';
        return states;
    }

    ScriptedPrompts prompts;

private:
    std::unique_ptr<frmDataBase> m_window;
};

// Runs SQL on a catalogue file directly, as another program would have written it.
inline void ExecSql(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> guard(db, &sqlite3_close);
    if (opened != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(path));
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error);
        sqlite3_free(error);
        qFatal("SQL failed: %s", qPrintable(text));
    }
}

// A record with every field set and the thumbnail given (shared, so many records cost nothing).
inline FixtureRecord Record(const QString& name, qint16 size, const QByteArray& thumbnail = {})
{
    FixtureRecord record;
    record.imageName = name;
    record.imageHeight = 480;
    record.imageWidth = 640;
    record.imageDate = QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    record.thumbnailDate = QDateTime(QDate(2024, 6, 7), QTime(0, 0));
    record.thumbnailSize = size;
    record.thumbnailImage = thumbnail;
    return record;
}

} // namespace lumidex::test
