// The real window driven as a person drives it, for the store, delete and compact tests: the file
// dialog answered from a queue, buttons clicked with the mouse, sizes typed into the store-size
// box, every message box recorded. Also what another program does to a catalogue meanwhile:
// hold its write lock, or run the program as a user who may only read it.
#pragma once

#include "CatalogueFixture.h"
#include "ImageBox.h"
#include "PictureFactory.h"
#include "ScriptedPrompts.h"
#include "frmDataBase.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <memory>

namespace lumidex::test {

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

    void open(const QString& path)
    {
        prompts.QueueOpen(path);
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

    // Clicks the entry `entry` of `list` where it is drawn, then the filter button beside it.
    void filter(const char* list, const QString& entry, const char* button)
    {
        auto* box = control<QListWidget>(list);
        const QList<QListWidgetItem*> items = box->findItems(entry, Qt::MatchExactly);
        if (items.isEmpty())
            qFatal("no entry %s in %s", qPrintable(entry), list);
        box->scrollToItem(items.first());
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(items.first()).center());
        click(button);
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
    QString imageName() const { return control<QPlainTextEdit>("txtImageName")->toPlainText(); }
    bool enabled(const char* button) const { return control<QPushButton>(button)->isEnabled(); }

    // "001111": First, Previous, Next, Last, Delete, Delete All; "1" on.
    QString recordButtons() const
    {
        QString states;
        for (const char* name : {"cmdMoveFirst", "cmdMovePrevious", "cmdMoveNext", "cmdMoveLast", "cmdDelete", "cmdDeleteAll"})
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

// Another program in the middle of a write: it holds the catalogue's write lock until destroyed.
class WriteLockHolder {
public:
    explicit WriteLockHolder(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("cannot lock %s", qPrintable(path));
    }
    ~WriteLockHolder()
    {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
    WriteLockHolder(const WriteLockHolder&) = delete;
    WriteLockHolder& operator=(const WriteLockHolder&) = delete;

private:
    sqlite3* m_db = nullptr;
};

// A folder on a file system of its own, `bytes` large, for a disk that fills up; Mounted() is
// false where the tests may not mount one. Unmounted, with everything on it, when destroyed.
class SmallDisk {
public:
    SmallDisk(const QString& folder, qint64 bytes) : m_folder(folder)
    {
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(bytes);
        m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return m_mounted; }

    // Fills the disk until only `left` bytes (or less) stay free.
    void FillLeaving(qint64 left) const
    {
        QFile filler(QDir(m_folder).filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::Append))
            qFatal("cannot write the filler");
        const QByteArray block(4096, 'x');
        while (Free() > left && filler.write(block) == block.size())
            filler.flush();
    }

    qint64 Free() const
    {
        struct statvfs state {};
        ::statvfs(QFile::encodeName(m_folder).constData(), &state);
        return static_cast<qint64>(state.f_bavail) * static_cast<qint64>(state.f_frsize);
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

// A folder any user may read but only its owner (root, running the tests) may change.
inline void MakeReadableToAll(const QString& folder)
{
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        QFile::setPermissions(QDir(folder).filePath(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                               QFile::ReadOther);
}

// Runs the scenario driver on `steps` as the unprivileged user "nobody", for whom the files made
// by the tests are read-only (running as root, the tests could write any file) except
// `writableFile`, which anyone may write though its folder stays closed. Returns what it printed.
inline QString RunScenarioAsNobody(const QString& folder, const QString& steps, const QString& writableFile = {})
{
    const QString script = QDir(folder).filePath(QStringLiteral("steps.scn"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly) || file.write(steps.toUtf8()) < 0)
        qFatal("cannot write %s", qPrintable(script));
    file.close();
    MakeReadableToAll(folder);
    if (!writableFile.isEmpty())
        QFile::setPermissions(writableFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                                                QFile::ReadOther | QFile::WriteOther);
    QProcess driver;
    driver.setProcessChannelMode(QProcess::SeparateChannels);
    driver.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                             QStringLiteral("--clear-groups"), QStringLiteral(LUMIDEX_SCENARIO), script});
    if (!driver.waitForFinished(60000))
        qFatal("the scenario driver did not finish");
    return QString::fromUtf8(driver.readAllStandardOutput());
}

} // namespace lumidex::test
