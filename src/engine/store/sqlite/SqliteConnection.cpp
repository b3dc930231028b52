// Connections to SQLite files, statements on them, and SQLite's result codes as engine errors.
#include "store/sqlite/SqliteConnection.h"

#include "Failure.h"
#include "store/Store.h"

#include <sqlite3.h>

#include <QCoreApplication>

namespace lumidex::engine::sqlite {

using namespace EngineErrorNumber;

namespace {

// Raises the error `number` with `text` in the user's language, the file's name filled in.
struct RaiseNamed {
    const QString& name;
    int resultCode;

    [[noreturn]] void operator()(int number, const char* text) const
    {
        Raise(number, QCoreApplication::translate("Engine", text).arg(name), resultCode);
    }
};

} // namespace

// Raises for whatever code it is given, primary or extended, and never returns, so the cases need
// no break. `detail` is used only for codes without a message of their own.
void RaiseSqlite(int resultCode, const QString& file, const QString& detail)
{
    const QString name = Quoted(file);
    const RaiseNamed raise{name, resultCode};
    // Tested before the mask below, which would make this extended code a plain SQLITE_READONLY:
    // 1032 & 0xff is 8.
    if (resultCode == SQLITE_READONLY_DBMOVED)
        raise(ReadOnly, QT_TRANSLATE_NOOP("Engine", "The file %1 was moved, replaced or deleted by another program while it was "
                                       "open, so nothing was changed in it. Open it again to work on it."));
    // The low byte is the primary code, so an extended code gets its family's message: 266, a
    // failed read, & 0xff is 10, SQLITE_IOERR.
    switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        raise(FileLocked, QT_TRANSLATE_NOOP("Engine", "The file %1 is in use by another program. Try again when it has finished."));
    case SQLITE_FULL:
        raise(DiskFull, QT_TRANSLATE_NOOP("Engine", "There is not enough space on the disk to write to the file %1."));
    case SQLITE_READONLY:
        raise(ReadOnly, QT_TRANSLATE_NOOP("Engine", "The file %1 is read-only, so it cannot be changed."));
    case SQLITE_NOTADB:
        raise(NotADatabase, QT_TRANSLATE_NOOP("Engine", "The file %1 is not a database."));
    case SQLITE_CORRUPT:
        raise(NotADatabase, QT_TRANSLATE_NOOP("Engine", "The file %1 is damaged and cannot be read."));
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        raise(DiskError, QT_TRANSLATE_NOOP("Engine", "The file %1 cannot be opened."));
    case SQLITE_NOMEM:
        raise(DiskError, QT_TRANSLATE_NOOP("Engine", "There is not enough memory to work on the file %1."));
    case SQLITE_IOERR:
        raise(DiskError, QT_TRANSLATE_NOOP("Engine", "A disk error occurred while reading or writing the file %1."));
    case SQLITE_TOOBIG:
        Raise(DiskError,
              QCoreApplication::translate("Engine", "The file %1 holds a value larger than %2 MB, which this program does not read or write.")
                  .arg(name, QString::number(MaxValueBytes >> 20)),
              resultCode);
    default:
        // Both markers are filled in one arg() call, so a %2 inside the file's name is not taken
        // for a marker.
        Raise(DiskError, QCoreApplication::translate("Engine", "The file %1 could not be read or written (%2).")
                             .arg(name, detail.isEmpty() ? QString::fromUtf8(sqlite3_errstr(resultCode)) : detail),
              resultCode);
    }
}

// Call this before the file's content is used: its schema could hold views or triggers that call
// functions with side effects. The settings belong to the connection, not to the file, so each new
// connection needs them again.
void Harden(sqlite3* db)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_enable_load_extension(db, 0);  // neither through the C interface nor from SQL
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, MaxValueBytes);
    // Our statements are short and carry their values as parameters.
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, 1 << 20);
}

std::unique_ptr<Connection> Connection::Open(const QString& file, std::chrono::milliseconds busyTimeout,
                                             const QString& shownAs)
{
    sqlite3* db = nullptr;
    // No SQLITE_OPEN_CREATE: a missing file is an error, never a new empty database. No
    // SQLITE_OPEN_URI either; the path is absolute, so it is taken literally.
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // Takes the handle before the result is looked at: SQLite usually gives one even when opening
    // fails, it holds the error message, and it must be closed, which the destructor does when
    // Fail raises.
    std::unique_ptr<Connection> connection(new Connection(db, file, shownAs.isEmpty() ? file : shownAs));
    if (rc != SQLITE_OK)
        connection->Fail(rc);
    Harden(db);
    // From here on results carry the extended codes by which RaiseSqlite recognises a moved file.
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, static_cast<int>(busyTimeout.count()));
    // Debian builds SQLite to overwrite freed space, which makes deleting many records several
    // times slower; compaction drops freed pages anyway.
    connection->Execute("PRAGMA secure_delete=OFF");
    return connection;
}

// The file must exist already, since Open makes none; an empty file counts as an empty database.
// Without syncing, its content may not survive a power cut, so this is only for files that can be
// thrown away.
std::unique_ptr<Connection> Connection::OpenScratch(const QString& file)
{
    std::unique_ptr<Connection> connection = Open(file, std::chrono::milliseconds(0));
    connection->Execute("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE");
    return connection;
}

Connection::~Connection()
{
    // Unlike sqlite3_close, this accepts statements not yet finalized and frees the connection
    // after the last of them.
    sqlite3_close_v2(m_db);
}

void Connection::Execute(const char* sql)
{
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        Fail(rc);
}

// Also false once SQLite itself has rolled back, as it may on a full disk or an I/O error.
bool Connection::InTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

void Connection::BeginWrite()
{
    // SQLite can open a write-protected file read-only without an error, so the refusal comes
    // here, before any work. The message for this code uses no detail, so it does not matter that
    // sqlite3_errmsg may describe an earlier call.
    if (sqlite3_db_readonly(m_db, "main") == 1)
        Fail(SQLITE_READONLY);
    // Takes the write lock at once, so that a busy file is met here and not halfway through the
    // transaction's work.
    Execute("BEGIN IMMEDIATE");
}

void Connection::Fail(int resultCode) const
{
    RaiseSqlite(resultCode, m_shownAs, m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString());
}

void Statement::Finalize::operator()(sqlite3_stmt* stmt) const
{
    sqlite3_finalize(stmt);
}

Statement::Statement(Connection& connection, const QByteArray& sql) : m_connection(&connection)
{
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(connection.Handle(), sql.constData(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    m_stmt.reset(stmt);
    if (rc != SQLITE_OK)
        connection.Fail(rc);
}

void Statement::Bind(int index, qint64 value)
{
    const int rc = sqlite3_bind_int64(m_stmt.get(), index, value);
    if (rc != SQLITE_OK)
        m_connection->Fail(rc);
}

// Parameters count from 1, result columns from 0. The value's type picks the storage class; an
// empty or null QString is stored as empty text, not as NULL.
void Statement::Bind(int index, const QVariant& value)
{
    sqlite3_stmt* stmt = m_stmt.get();
    int rc = SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::LongLong:
        rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
        break;
    case QMetaType::Double:
        rc = sqlite3_bind_double(stmt, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since this local array is gone before the
        // statement runs.
        const QByteArray bytes = value.toByteArray();
        // A non-null pointer keeps an empty picture an empty blob rather than NULL.
        rc = sqlite3_bind_blob64(stmt, index, bytes.isEmpty() ? "" : bytes.constData(),
                                 static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QString: {
        const QByteArray text = value.toString().toUtf8();
        rc = sqlite3_bind_text64(stmt, index, text.isEmpty() ? "" : text.constData(),
                                 static_cast<sqlite3_uint64>(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    default:
        if (const StoredText* text = AsStoredText(value)) {
            // The bytes as they came, UTF-8 or not: SQLite keeps a text's bytes as given.
            rc = sqlite3_bind_text64(stmt, index, text->bytes.isEmpty() ? "" : text->bytes.constData(),
                                     static_cast<sqlite3_uint64>(text->bytes.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else {
            // An invalid QVariant ends here, which is how KeepFile's missing values become NULL.
            rc = sqlite3_bind_null(stmt, index);
        }
    }
    if (rc != SQLITE_OK)
        m_connection->Fail(rc);
}

bool Statement::Step()
{
    const int rc = sqlite3_step(m_stmt.get());
    if (rc == SQLITE_ROW)
        return true;
    // Reset at the end of the rows as well as on failure, which ends the statement's read and lets
    // it run again. sqlite3_reset keeps the failed step's error, so Fail still finds its message.
    Reset();
    if (rc != SQLITE_DONE)
        m_connection->Fail(rc);
    return false;
}

void Statement::Reset()
{
    sqlite3_reset(m_stmt.get());
    // Resetting alone would keep the old values; cleared parameters are NULL, so they must be
    // bound again before the next run.
    sqlite3_clear_bindings(m_stmt.get());
}

qint64 Statement::Int(int column) const
{
    return sqlite3_column_int64(m_stmt.get(), column);
}

int Statement::Type(int column) const
{
    return sqlite3_column_type(m_stmt.get(), column);
}

// NULL and an empty value both give an empty array; Type tells them apart.
QByteArray Statement::Bytes(int column) const
{
    // Asked for as a blob, SQLite hands over a text's bytes unconverted.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_stmt.get(), column));
    return QByteArray(bytes, sqlite3_column_bytes(m_stmt.get(), column));
}

QVariant Statement::Value(int column) const
{
    sqlite3_stmt* stmt = m_stmt.get();
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        // Bytes that are not valid UTF-8 become replacement characters here; Bytes keeps them,
        // which is why KeepFile reads texts through it.
        return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
    }
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        return QByteArray(bytes, sqlite3_column_bytes(stmt, column));
    }
    default:
        // NULL becomes an invalid QVariant, which Bind turns back into NULL.
        return {};
    }
}

} // namespace lumidex::engine::sqlite
