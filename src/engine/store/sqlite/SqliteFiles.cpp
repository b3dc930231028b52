// File-system steps of making catalogue files.
#include "store/sqlite/SqliteFiles.h"

#include "Failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <utility>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumidex::engine::sqlite {

using namespace EngineErrorNumber;

namespace {

QByteArray Native(const QString& file)
{
    return QFile::encodeName(file);
}

// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int Get() const { return m_fd; }
    int Release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// The folder's own lock: shared while a temporary file is made and locked, exclusive while
// leftovers are swept, so that a sweep never sees a new file before its maker has locked it.
Descriptor LockFolder(const QString& folder, int how)
{
    Descriptor fd(::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0 && ::flock(fd.Get(), how) != 0)
        return Descriptor(-1);
    return Descriptor(fd.Release());
}

// ".NAME.<16 hex digits>.tmp", as TemporaryName makes them for `target`.
bool IsTemporaryOf(const QString& name, const QFileInfo& target)
{
    const QString prefix = u'.' + target.fileName() + u'.';
    const QLatin1StringView suffix(".tmp");
    if (name.size() != prefix.size() + 16 + suffix.size() || !name.startsWith(prefix) || !name.endsWith(suffix))
        return false;
    const QStringView digits = QStringView(name).sliced(prefix.size(), 16);
    return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit() || (c >= u'a' && c <= u'f'); });
}

} // namespace

bool CreateExclusive(const QString& file, const QString& shownAs)
{
    const int fd = ::open(Native(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST)
        return false;
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        Raise(ReadOnly, QCoreApplication::translate("Engine", "The file %1 cannot be created: its folder cannot be written to.").arg(Quoted(shownAs)));
    if (fd < 0)
        Raise(errno == ENOSPC ? DiskFull : DiskError, QCoreApplication::translate("Engine", "The file %1 cannot be created.").arg(Quoted(shownAs)));
    ::close(fd);
    return true;
}

void SyncToDisk(const QString& file, const QString& shownAs)
{
    const int fd = ::open(Native(file).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        Raise(error == ENOSPC ? DiskFull : DiskError,
              QCoreApplication::translate("Engine", "The file %1 could not be written to disk.").arg(Quoted(shownAs)));
}

void SyncFolder(const QString& file)
{
    const int fd = ::open(Native(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);  // best effort: some file systems do not sync folders
        ::close(fd);
    }
}

FileInTheMaking::FileInTheMaking(const QFileInfo& target)
{
    const Descriptor folder = LockFolder(target.absolutePath(), LOCK_SH);
    for (;;) {
        m_file = TemporaryName(target);
        m_lock = ::open(Native(m_file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_lock >= 0 || errno != EEXIST)
            break;
    }
    if (m_lock < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        Raise(ReadOnly, QCoreApplication::translate("Engine", "The file %1 cannot be created: its folder cannot be written to.")
                            .arg(Quoted(target.absoluteFilePath())));
    if (m_lock < 0)
        Raise(errno == ENOSPC ? DiskFull : DiskError,
              QCoreApplication::translate("Engine", "The file %1 cannot be created.").arg(Quoted(target.absoluteFilePath())));
    ::flock(m_lock, LOCK_EX);
}

FileInTheMaking::~FileInTheMaking()
{
    if (!m_keep) {
        ::unlink(Native(m_file).constData());
        ::unlink(Native(m_file + QStringLiteral("-journal")).constData());
    }
    if (m_lock >= 0)
        ::close(m_lock);
}

void RemoveStaleTemporaries(const QFileInfo& target)
{
    // Swept only when no file is being made there this instant; the next sweep takes the rest.
    const Descriptor folder = LockFolder(target.absolutePath(), LOCK_EX | LOCK_NB);
    if (folder.Get() < 0)
        return;
    const QStringList names = target.dir().entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!IsTemporaryOf(name, target))
            continue;
        const QString file = target.dir().filePath(name);
        const Descriptor held(::open(Native(file).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened {}, named {};
        // Locked by a living maker, or no longer the file listed: left alone.
        if (held.Get() < 0 || ::flock(held.Get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(held.Get(), &opened) != 0
            || ::lstat(Native(file).constData(), &named) != 0 || opened.st_ino != named.st_ino || opened.st_dev != named.st_dev)
            continue;
        ::unlink(Native(file + QStringLiteral("-journal")).constData());
        ::unlink(Native(file).constData());
    }
}

void RefuseExisting(const QFileInfo& target)
{
    if (target.exists() || target.isSymLink())
        Raise(DatabaseExists, QCoreApplication::translate("Engine", "The file %1 already exists.").arg(Quoted(target.absoluteFilePath())));
    if (!target.dir().exists())
        Raise(FileNotFound, QCoreApplication::translate("Engine", "The folder %1 does not exist.").arg(Quoted(target.absolutePath())));
}

QString TemporaryName(const QFileInfo& target)
{
    // Joined, not arg()-chained: a name holding "%1" must stay as it is.
    const QString random = QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    return target.dir().filePath(u'.' + target.fileName() + u'.' + random + QStringLiteral(".tmp"));
}

void PutInPlace(const QString& temporary, const QFileInfo& target)
{
    // link() puts the finished file in place only if nothing is there yet.
    if (::link(Native(temporary).constData(), Native(target.absoluteFilePath()).constData()) != 0) {
        if (errno == EEXIST)
            RefuseExisting(target);
        Raise(errno == ENOSPC ? DiskFull : DiskError,
              QCoreApplication::translate("Engine", "The file %1 cannot be created.").arg(Quoted(target.absoluteFilePath())));
    }
    SyncFolder(target.absoluteFilePath());
}

} // namespace lumidex::engine::sqlite
