// Opening catalogue files and running statements on them. Opening checks the file before
// SQLite sees it and only reads from it, so a file that turns out not to be a catalogue is left
// exactly as it was.
#include "Connection.h"

#include "Failure.h"
#include "Schema.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace lumidex {

using namespace engine;
using namespace EngineErrorNumber;

// Wraps SQLite's C interface: opens a file, runs SQL on it and turns failing result codes into
// engine errors. OpenCatalogue checks the path and the file's first bytes, then opens a connection
// and looks through it for the catalogue's tables and application id. A Statement is bound,
// stepped and read column by column; it and a Savepoint only point to their Connection, which must
// outlive their use. Failures go through Connection::Fail, except in the Savepoint destructor,
// which ignores them because it must not throw.
std::shared_ptr<Connection> Connection::Open(const QString& file, std::chrono::milliseconds busyTimeout,
                                             const QString& shownAs)
{
    sqlite3* db = nullptr;
    // No SQLITE_OPEN_CREATE: a missing file is an error, never a new empty database. No
    // SQLITE_OPEN_URI either; the path is absolute, so it is taken literally.
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The handle gets its owner before rc is looked at: SQLite usually returns a handle even when
    // opening fails, and the destructor then closes it when Fail throws.
    std::shared_ptr<Connection> connection(new Connection(db, file, shownAs.isEmpty() ? file : shownAs));
    if (rc != SQLITE_OK)
        connection->Fail(rc);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, static_cast<int>(busyTimeout.count()));
    // Debian builds SQLite to overwrite freed space, which makes deleting many records several
    // times slower; compaction drops freed pages anyway.
    connection->Execute("PRAGMA secure_delete=OFF");
    return connection;
}

Connection::~Connection()
{
    // Statements not yet finalized keep the SQLite handle alive past this call, so one destroyed
    // after its connection can still be finalized. A null handle is a no-op.
    sqlite3_close_v2(m_db);
}

void Connection::Execute(const char* sql)
{
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        Fail(rc);
}

bool Connection::InTransaction() const
{
    // Autocommit is also off inside a Savepoint that stands alone, so this is true there without
    // any BEGIN.
    return sqlite3_get_autocommit(m_db) == 0;
}

void Connection::BeginWrite()
{
    // SQLite may let a transaction begin on a read-only file and refuse only the first write, so
    // the refusal is made here.
    if (sqlite3_db_readonly(m_db, "main") == 1)
        Fail(SQLITE_READONLY);
    Execute("BEGIN IMMEDIATE");
}

void Connection::Fail(int resultCode) const
{
    RaiseSqlite(resultCode, m_shownAs, m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString());
}

namespace {

void CheckIsSqliteFile(const QString& file)
{
    const QFileInfo info(file);
    if (!info.exists())
        Raise(FileNotFound, QStringLiteral("The file %1 does not exist.").arg(Quoted(file)));
    if (info.isDir())
        Raise(NotAFile, QStringLiteral("The path %1 is a folder, not a catalogue file.").arg(Quoted(file)));
    // Devices, pipes and sockets end here, before the open below, which could block on a pipe.
    if (!info.isFile())
        Raise(NotAFile, QStringLiteral("The path %1 is not an ordinary file, so it cannot be a catalogue.").arg(Quoted(file)));
    // SQLite would take an empty file for an empty database and write a schema into it.
    if (info.size() == 0)
        Raise(NotACatalogue, QStringLiteral("The file %1 is empty; it is not a Lumidex catalogue.").arg(Quoted(file)));
    QFile handle(file);
    if (!handle.open(QIODevice::ReadOnly))
        Raise(DiskError, QStringLiteral("The file %1 cannot be opened.").arg(Quoted(file)));
    static constexpr char Magic[] = "SQLite format 3";  // 16 bytes with its terminating zero
    // A file shorter than 16 bytes is refused too: read returns only what there is, and the
    // shorter array compares unequal.
    if (handle.read(sizeof Magic) != QByteArray(Magic, sizeof Magic))
        Raise(NotADatabase, QStringLiteral("The file %1 is not a database.").arg(Quoted(file)));
}

qint64 ReadInteger(Connection& connection, const char* sql)
{
    Statement statement(connection, sql);
    StatementScope scope(statement);
    return statement.Step() ? statement.Int(0) : 0;
}

void CheckIsCatalogue(Connection& connection)
{
    // Table names are unique whatever their case, so the count reaches 2 only when both tables
    // exist; a file with just one gives 1 and is refused, even with the right application id.
    const qint64 tables = ReadInteger(connection,
        "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND lower(name) IN ('tblimages', 'tblthumbnails')");
    const qint64 applicationId = ReadInteger(connection, "PRAGMA application_id");
    if (tables != 2 || applicationId != ApplicationId)
        Raise(NotACatalogue, QStringLiteral("The file %1 is not a Lumidex catalogue.").arg(Quoted(connection.File())));
}

} // namespace

std::shared_ptr<Connection> OpenCatalogue(const QString& path, std::chrono::milliseconds busyTimeout)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    CheckIsSqliteFile(file);
    auto connection = Connection::Open(file, busyTimeout);
    CheckIsCatalogue(*connection);
    return connection;
}

void Statement::Finalize::operator()(sqlite3_stmt* stmt) const
{
    sqlite3_finalize(stmt);
}

Statement::Statement(Connection& connection, const QByteArray& sql) : m_connection(&connection)
{
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement in the text is compiled, since the position of the rest is not
    // asked for.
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

void Statement::Bind(int index, const QVariant& value)
{
    sqlite3_stmt* stmt = m_stmt.get();
    int rc = SQLITE_OK;
    // Only the four stored types are bound as values. Any other, a plain int included, reaches the
    // default and becomes NULL, so callers must convert first.
    switch (value.typeId()) {
    case QMetaType::LongLong:
        rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
        break;
    case QMetaType::Double:
        rc = sqlite3_bind_double(stmt, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; this local array is gone
        // before the statement is stepped.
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
        rc = sqlite3_bind_null(stmt, index);
    }
    if (rc != SQLITE_OK)
        m_connection->Fail(rc);
}

bool Statement::Step()
{
    const int rc = sqlite3_step(m_stmt.get());
    if (rc == SQLITE_ROW)
        return true;
    // The reset comes before raising, so a failed statement holds no lock either; rc already keeps
    // the code to report.
    Reset();
    if (rc != SQLITE_DONE)
        m_connection->Fail(rc);
    return false;
}

void Statement::Reset()
{
    sqlite3_reset(m_stmt.get());
    // A reset alone keeps the bound values. Clearing them makes a parameter left unbound next time
    // NULL instead of the previous record's value.
    sqlite3_clear_bindings(m_stmt.get());
}

qint64 Statement::Int(int column) const
{
    return sqlite3_column_int64(m_stmt.get(), column);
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
        // The text is fetched before its length, so that the length counts UTF-8 bytes; the
        // pointer lasts only until the next step or reset, hence the copy.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
    }
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        return QByteArray(bytes, sqlite3_column_bytes(stmt, column));
    }
    default:
        return {};
    }
}

// m_outermost is read before SAVEPOINT runs; afterwards InTransaction would be true in either
// case.
Savepoint::Savepoint(Connection& connection)
    : m_connection(connection), m_outermost(!connection.InTransaction())
{
    m_connection.Execute("SAVEPOINT lumidex_write");
}

Savepoint::~Savepoint()
{
    if (!m_open)
        return;
    // An outermost savepoint whose release (commit) failed is still a transaction: end it whole.
    sqlite3_exec(m_connection.Handle(),
                 m_outermost ? "ROLLBACK" : "ROLLBACK TO lumidex_write; RELEASE lumidex_write",
                 nullptr, nullptr, nullptr);
}

void Savepoint::Release()
{
    m_connection.Execute("RELEASE lumidex_write");
    // Cleared only after the release succeeded: if Execute throws, m_open stays true and the
    // destructor rolls back.
    m_open = false;
}

} // namespace lumidex
