// Compact Database: writes a compacted copy of the open catalogue beside it, checked and synced,
// closes every connection on the catalogue and renames the copy over it in one step, then opens
// the catalogue again. At no moment is the catalogue missing or partial: a failure or a crash
// before the rename leaves it exactly as it was, and one after leaves the compacted copy in place.
#include "frmDataBase.h"
#include "StatusTexts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace lumidex {

namespace {

// Off by default; the compaction benchmark turns it on to see where the time goes.
Q_LOGGING_CATEGORY(lcCompact, "lumidex.compact", QtWarningMsg)

constexpr int FileAccessError = 75;

void LogStep(QElapsedTimer& timer, const char* name)
{
    qCDebug(lcCompact, "%s %.3f ms", name, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    timer.restart();
}

// The hourglass for as long as the command runs, however it ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// In the catalogue's own folder, so that the rename stays on one file system, and hidden under a
// name no catalogue would carry: always longer than the catalogue's own name, so a catalogue
// named like a copy still gets a copy of its own.
QString CompactCopyPath(const QFileInfo& catalogue)
{
    return catalogue.dir().filePath(QLatin1Char('.') + catalogue.fileName() + QStringLiteral(".lumidex-compact"));
}

Error FileSystemError(const QString& what, int errorNumber)
{
    return Error(FileAccessError, QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errorNumber))));
}

void RemoveLeftoverCopy(const QString& copyPath)
{
    const QFileInfo copy(copyPath);
    if ((copy.exists() || copy.isSymLink()) && !QFile::remove(copyPath))
        throw Error(FileAccessError, QStringLiteral("The leftover copy %1 could not be removed.").arg(copyPath));
}

// The copy takes the catalogue's permission bits, so that whoever shared the file still can.
void KeepPermissions(const QString& catalogue, const QString& copyPath)
{
    std::error_code failure;
    const auto permissions = std::filesystem::status(catalogue.toStdString(), failure).permissions();
    if (!failure)
        std::filesystem::permissions(copyPath.toStdString(), permissions, failure);
    if (failure)
        throw FileSystemError(QStringLiteral("The permissions of %1 could not be set").arg(copyPath), failure.value());
}

// rename(2) replaces the catalogue in one step; syncing the folder makes the new name durable.
void ReplaceWithCopy(const QString& copyPath, const QString& catalogue)
{
    if (::rename(QFile::encodeName(copyPath).constData(), QFile::encodeName(catalogue).constData()) != 0)
        throw FileSystemError(QStringLiteral("The compacted copy could not replace %1").arg(catalogue), errno);
    const QString folder = QFileInfo(catalogue).absolutePath();
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        throw FileSystemError(QStringLiteral("The folder %1 could not be opened").arg(folder), errno);
    const int synced = ::fsync(descriptor);
    const int syncError = errno;
    ::close(descriptor);
    if (synced != 0)
        throw FileSystemError(QStringLiteral("The folder %1 could not be synced").arg(folder), syncError);
}

} // namespace

void frmDataBase::cmdCompactDatabase_Click()
{
    const WaitCursor hourglass;
    lblMessage->setText(QStringLiteral("Compacting Thumbnail Database\r\nthis may take several minutes."));
    YieldToWindowSystem();
    const bool compacted = CompactDatabase();
    lblMessage->setText(compacted ? QStringLiteral("Compact Complete") : QStringLiteral("Compact Failed"));
    try {
        lblMessage->setText(DatabaseSizeMessageForFile(vDatabaseName));
    } catch (const Error&) {
        // The file is gone: the outcome text stays.
    }
}

bool frmDataBase::CompactDatabase()
{
    // Every statement and connection on the catalogue goes before the rename: one left open
    // could write into the file that the rename replaces.
    rsImages.reset();
    dbImages.reset();
    wsImages.reset();

    if (!bFileExists(vDatabaseName)) {
        // Nothing left to show or act on: only the commands that do not need records stay on.
        lTotalRecords = 0;
        lCurrentRecord = 0;
        try {
            ClearDatabaseInfo();
        } catch (const Error&) {
            // Its last step, the size of the missing file, cannot be read; the panel is blank.
        }
        ClearSelectionLists();
        for (QPushButton* button : {cmdMoveFirst, cmdMovePrevious, cmdMoveNext, cmdMoveLast, cmdDelete, cmdDeleteAll})
            button->setEnabled(false);
        return false;
    }

    // A catalogue reached through a link is compacted where it really lies; the link stays.
    const QString catalogue = QFileInfo(vDatabaseName).canonicalFilePath();
    const QString copyPath = CompactCopyPath(QFileInfo(catalogue));
    bool replaced = false;
    QElapsedTimer timer;
    timer.start();
    try {
        {
            // The write lock holds off every other writer while the copy is made: a record
            // stored by another program meanwhile would be lost with the file the copy replaces.
            // Nothing is written through it, and it is released before the rename.
            Database holder = Engine().OpenDatabase(catalogue);
            const Transaction writersHeldOff(holder);
            RemoveLeftoverCopy(copyPath);
            YieldToWindowSystem();
            Engine().CompactDatabase(catalogue, copyPath);
            LogStep(timer, "copy, check and sync");
            KeepPermissions(catalogue, copyPath);
        }
        YieldToWindowSystem();
        ReplaceWithCopy(copyPath, catalogue);
        replaced = true;
        YieldToWindowSystem();
        Engine().OpenDatabase(catalogue).Close();
        LogStep(timer, "replace");
    } catch (const Error& error) {
        QFile::remove(copyPath);
        MsgBox(replaced ? QStringLiteral("The catalogue was compacted, but a last step failed.\n\n%1").arg(error.Description())
                        : QStringLiteral("The catalogue was not compacted; it is as it was.\n\n%1").arg(error.Description()));
        bReopenDatabase = true;
        mnuFileOpen_Click();
        return false;
    }
    bReopenDatabase = true;
    mnuFileOpen_Click();
    YieldToWindowSystem();
    LogStep(timer, "reopen");
    return true;
}

bool frmDataBase::bFileExists(const QString& sFileName)
{
    if (sFileName.isEmpty())
        return false;
    const QFileInfo named(sFileName);
    if (named.isFile())
        return true;
    // Otherwise a pattern: true when any file of its folder matches, hidden ones included.
    const QDir folder = named.absoluteDir();
    return !folder.entryList({named.fileName()}, QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive).isEmpty();
}

} // namespace lumidex
