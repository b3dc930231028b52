// The mapping from SQLite result codes to the engine's error numbers and user-facing texts.
#include "Failure.h"

#include <QDir>

#include <sqlite3.h>

namespace lumidex::engine {

void Raise(int number, const QString& description)
{
    throw EngineError(number, description);
}

QString Quoted(const QString& file)
{
    return QStringLiteral("'%1'").arg(QDir::toNativeSeparators(file));
}

void RaiseSqlite(int resultCode, const QString& file, const QString& detail)
{
    using namespace EngineErrorNumber;
    const QString name = Quoted(file);
    switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        Raise(FileLocked, QStringLiteral("The file %1 is in use by another program. Try again when it has finished.").arg(name));
    case SQLITE_FULL:
        Raise(DiskFull, QStringLiteral("There is not enough space on the disk to write to the file %1.").arg(name));
    case SQLITE_READONLY:
        Raise(ReadOnly, QStringLiteral("The file %1 is read-only, so it cannot be changed.").arg(name));
    case SQLITE_NOTADB:
        Raise(NotADatabase, QStringLiteral("The file %1 is not a database.").arg(name));
    case SQLITE_CORRUPT:
        Raise(NotADatabase, QStringLiteral("The file %1 is damaged and cannot be read.").arg(name));
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        Raise(DiskError, QStringLiteral("The file %1 cannot be opened.").arg(name));
    case SQLITE_NOMEM:
        Raise(DiskError, QStringLiteral("There is not enough memory to work on the file %1.").arg(name));
    case SQLITE_IOERR:
        Raise(DiskError, QStringLiteral("A disk error occurred while reading or writing the file %1.").arg(name));
    default:
        Raise(DiskError, QStringLiteral("The file %1 could not be read or written (%2).")
                             .arg(name, detail.isEmpty() ? QString::fromUtf8(sqlite3_errstr(resultCode)) : detail));
    }
}

} // namespace lumidex::engine
