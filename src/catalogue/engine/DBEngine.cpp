// Opening catalogues, creating empty ones and writing compacted copies. New files are made
// under a temporary name (or created exclusively) so that a half-made catalogue or copy is never
// left where the user would find it, and existing files are never overwritten.
#include "DBEngine.h"

#include "Connection.h"
#include "Failure.h"
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace lumidex {

using namespace engine;
using namespace EngineErrorNumber;

namespace {

QByteArray Native(const QString& file)
{
    return QFile::encodeName(file);
}

// Creates `file` empty, failing if anything exists there; returns false on EEXIST. Errors name
// `shownAs`, the file the user asked for.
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

// SQLite does not sync a file it writes through VACUUM INTO; a copy must be on disk before the
// caller puts it in place of the catalogue.
void SyncToDisk(const QString& file, const QString& shownAs)
{
    const int fd = ::open(Native(file).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        Raise(error == ENOSPC ? DiskFull : DiskError,
              QStringLiteral("The file %1 could not be written to disk.").arg(Quoted(shownAs)));
}

void SyncFolder(const QString& file)
{
    const int fd = ::open(Native(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);  // best effort: some file systems do not sync folders
        ::close(fd);
    }
}

// A file this engine is making; removed (with any journal) unless Keep() is called.
class FileInTheMaking {
public:
    explicit FileInTheMaking(QString file) : m_file(std::move(file)) {}
    FileInTheMaking(const FileInTheMaking&) = delete;
    FileInTheMaking& operator=(const FileInTheMaking&) = delete;
    ~FileInTheMaking()
    {
        if (m_keep)
            return;
        ::unlink(Native(m_file).constData());
        ::unlink(Native(m_file + QStringLiteral("-journal")).constData());
    }
    void Keep() { m_keep = true; }
    const QString& File() const { return m_file; }

private:
    QString m_file;
    bool m_keep = false;
};

void RefuseExisting(const QFileInfo& target)
{
    if (target.exists() || target.isSymLink())
        Raise(DatabaseExists, QStringLiteral("The file %1 already exists.").arg(Quoted(target.absoluteFilePath())));
    if (!target.dir().exists())
        Raise(FileNotFound, QStringLiteral("The folder %1 does not exist.").arg(Quoted(target.absolutePath())));
}

QString TemporaryName(const QFileInfo& target)
{
    return target.dir().filePath(QStringLiteral(".%1.%2.tmp")
                                     .arg(target.fileName())
                                     .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
}

bool IntegrityOk(Connection& connection)
{
    Statement check(connection, "PRAGMA integrity_check");
    StatementScope scope(check);
    return check.Step() && check.Value(0).toString() == QLatin1StringView("ok");
}

void VacuumInto(Connection& source, const QString& destination)
{
    Statement vacuum(source, "VACUUM INTO ?1");
    vacuum.Bind(1, QVariant(destination));
    try {
        vacuum.Run();
    } catch (const EngineError& error) {
        // Running out of room or failing to write concerns the copy, not the catalogue.
        const int rc = sqlite3_extended_errcode(source.Handle()) & 0xff;
        if (rc == SQLITE_FULL || rc == SQLITE_IOERR || rc == SQLITE_CANTOPEN || rc == SQLITE_READONLY)
            RaiseSqlite(rc, destination);
        throw;
    }
}

} // namespace

Database Workspace::OpenDatabase(const QString& path) const
{
    return Database(OpenCatalogue(path, m_busyTimeout));
}

DBEngine::DBEngine(std::chrono::milliseconds busyTimeout) : m_busyTimeout(busyTimeout) {}

Workspace DBEngine::Workspaces(int index) const
{
    if (index != 0)
        Raise(ItemNotFound, QStringLiteral("There is no workspace %1; only workspace 0 exists.").arg(index));
    return Workspace(m_busyTimeout);
}

Database DBEngine::OpenDatabase(const QString& path) const
{
    return Workspaces(0).OpenDatabase(path);
}

void DBEngine::CreateCatalogue(const QString& path) const
{
    const QFileInfo target(QFileInfo(path).absoluteFilePath());
    RefuseExisting(target);
    QString temporary = TemporaryName(target);
    while (!CreateExclusive(temporary, target.absoluteFilePath()))
        temporary = TemporaryName(target);
    FileInTheMaking made(temporary);
    {
        const auto connection = Connection::Open(temporary, m_busyTimeout, target.absoluteFilePath());
        connection->Execute("BEGIN");
        connection->Execute(CreateSchemaSql);
        connection->Execute("COMMIT");
    }
    SyncToDisk(temporary, target.absoluteFilePath());
    // link() puts the finished file in place only if nothing is there yet.
    if (::link(Native(temporary).constData(), Native(target.absoluteFilePath()).constData()) != 0) {
        if (errno == EEXIST)
            RefuseExisting(target);
        Raise(errno == ENOSPC ? DiskFull : DiskError,
              QStringLiteral("The file %1 cannot be created.").arg(Quoted(target.absoluteFilePath())));
    }
    SyncFolder(target.absoluteFilePath());
}

void DBEngine::CompactDatabase(const QString& source, const QString& destination) const
{
    const QFileInfo target(QFileInfo(destination).absoluteFilePath());
    RefuseExisting(target);
    // Made empty and exclusively first (VACUUM INTO accepts an empty file), so that a failure
    // removes only a file this call created.
    if (!CreateExclusive(target.absoluteFilePath(), target.absoluteFilePath()))
        RefuseExisting(target);
    FileInTheMaking copy(target.absoluteFilePath());
    {
        const auto catalogue = OpenCatalogue(source, m_busyTimeout);
        VacuumInto(*catalogue, copy.File());
    }
    {
        const auto compacted = Connection::Open(copy.File(), m_busyTimeout);
        if (!IntegrityOk(*compacted)) {
            Raise(IntegrityFailed, QStringLiteral("The compacted copy of %1 failed its integrity check and was "
                                                  "removed; the catalogue itself is unchanged.")
                                       .arg(Quoted(QFileInfo(source).absoluteFilePath())));
        }
    }
    SyncToDisk(copy.File(), copy.File());
    SyncFolder(copy.File());
    copy.Keep();
}

} // namespace lumidex
