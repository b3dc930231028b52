// An open catalogue and its transactions. A Database and its record sources share one
// Connection; it closes when the last of them lets go.
#include "Database.h"

#include "Failure.h"
#include "RecordsetImpl.h"

#include <sqlite3.h>

namespace lumidex {

using namespace engine;
using namespace EngineErrorNumber;

namespace {

Connection& Live(const std::shared_ptr<Connection>& connection)
{
    if (!connection)
        Raise(ObjectClosed, QStringLiteral("The catalogue has been closed."));
    return *connection;
}

} // namespace

Database::Database(std::shared_ptr<Connection> connection) : m_connection(std::move(connection)) {}
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::~Database() = default;

Recordset Database::OpenRecordset(const QString& query, int type)
{
    Live(m_connection);
    if (type != dbOpenDynaset)
        Raise(OperationNotSupported, QStringLiteral("Record sources can only be opened as dynasets."));
    return Recordset(std::make_unique<Recordset::Impl>(m_connection, ParseQuery(query)));
}

void Database::Close()
{
    Live(m_connection);
    m_connection.reset();
}

QString Database::Name() const
{
    return Live(m_connection).File();
}

Transaction::Transaction(Database& database) : m_connection(database.m_connection)
{
    // IMMEDIATE takes the write lock now, so a catalogue locked by another program fails here
    // rather than halfway through the writes.
    Live(m_connection).BeginWrite();
    m_open = true;
}

Transaction::Transaction(Recordset& recordset)
{
    if (!recordset.d)
        Raise(ObjectClosed, QStringLiteral("The record source has been closed."));
    m_connection = recordset.d->connection;
    m_connection->BeginWrite();
    m_open = true;
}

Transaction::~Transaction()
{
    if (m_open)
        sqlite3_exec(m_connection->Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit()
{
    if (!m_open)
        Raise(ObjectClosed, QStringLiteral("The transaction has already ended."));
    m_connection->Execute("COMMIT");
    m_open = false;
}

} // namespace lumidex
