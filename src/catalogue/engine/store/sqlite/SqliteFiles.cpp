// File-system steps of making catalogue files.
#include "store/sqlite/SqliteFiles.h"

#include "Failure.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace lumidex::engine::sqlite {

using namespace EngineErrorNumber;

namespace {

// Callers use constData() of the returned temporary within the same call expression; keeping that
// pointer any longer would leave it dangling.
QByteArray Native(const QString& file)
{
    return QFile::encodeName(file);
}

} // namespace

// O_EXCL makes the test and the creation one step, so of two programs only one gets true. False
// means just that the name is taken, even by a dangling link; other failures raise. The new file
// is empty and closed.
bool CreateExclusive(const QString& file, const QString& shownAs)
{
    const int fd = ::open(Native(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST)
        return false;
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        Raise(ReadOnly, QStringLiteral("The file %1 cannot be created: its folder cannot be written to.").arg(Quoted(shownAs)));
    if (fd < 0)
        Raise(errno == ENOSPC ? DiskFull : DiskError, QStringLiteral("The file %1 cannot be created.").arg(Quoted(shownAs)));
    ::close(fd);
    return true;
}

void SyncToDisk(const QString& file, const QString& shownAs)
{
    // Reading rights are enough, as fsync flushes the file and not just what this descriptor
    // wrote.
    const int fd = ::open(Native(file).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    // Saved now because close() may overwrite errno.
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        Raise(error == ENOSPC ? DiskFull : DiskError,
              QStringLiteral("The file %1 could not be written to disk.").arg(Quoted(shownAs)));
}

// Takes the path of a file and syncs the folder it lies in, so that a new name there lasts through
// a power cut.
void SyncFolder(const QString& file)
{
    const int fd = ::open(Native(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);  // best effort: some file systems do not sync folders
        ::close(fd);
    }
}

// Unless told to keep it, removes the file and the rollback journal SQLite puts beside it. A name
// that is not there makes unlink fail, which is ignored.
FileInTheMaking::~FileInTheMaking()
{
    if (m_keep)
        return;
    ::unlink(Native(m_file).constData());
    ::unlink(Native(m_file + QStringLiteral("-journal")).constData());
}

void RefuseExisting(const QFileInfo& target)
{
    // exists() follows links and is false for a dangling one, hence the second test.
    if (target.exists() || target.isSymLink())
        Raise(DatabaseExists, QStringLiteral("The file %1 already exists.").arg(Quoted(target.absoluteFilePath())));
    if (!target.dir().exists())
        Raise(FileNotFound, QStringLiteral("The folder %1 does not exist.").arg(Quoted(target.absolutePath())));
}

QString TemporaryName(const QFileInfo& target)
{
    // Joined, not arg()-chained: a name holding "%1" must stay as it is.
    const QString random = QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    // Stays in the target's folder because link() cannot cross file systems. For cat.db and the
    // random value 255 the name is .cat.db.00000000000000ff.tmp.
    return target.dir().filePath(u'.' + target.fileName() + u'.' + random + QStringLiteral(".tmp"));
}

// The temporary keeps its own name beside the new one, and removing it later leaves the target
// intact. Contents are not synced here, so that has to happen before.
void PutInPlace(const QString& temporary, const QFileInfo& target)
{
    // link() puts the finished file in place only if nothing is there yet.
    if (::link(Native(temporary).constData(), Native(target.absoluteFilePath()).constData()) != 0) {
        if (errno == EEXIST)
            RefuseExisting(target);
        Raise(errno == ENOSPC ? DiskFull : DiskError,
              QStringLiteral("The file %1 cannot be created.").arg(Quoted(target.absoluteFilePath())));
    }
    SyncFolder(target.absoluteFilePath());
}

} // namespace lumidex::engine::sqlite
