// An open catalogue file, and the transaction that groups writes on it. A Database and the
// record sources opened from it share one SQLite connection, which closes when the last of
// them is closed or destroyed.
#pragma once

#include "Recordset.h"

#include <QString>

#include <memory>

namespace lumidex {

class Connection;

inline constexpr int dbOpenDynaset = 2;

class Database {
public:
    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;
    ~Database();

    // Accepts "Select [DISTINCT] <*|columns> FROM tblImages [WHERE <condition>]". Raises
    // QuerySyntax, UnknownColumn or NotACatalogue for a text it cannot turn into a query.
    Recordset OpenRecordset(const QString& query, int type = dbOpenDynaset);
    void Close();
    QString Name() const;

private:
    friend class Workspace;
    friend class DBEngine;
    friend class Transaction;
    explicit Database(std::shared_ptr<Connection> connection);
    std::shared_ptr<Connection> m_connection;
};

// Rolls back unless committed: every write between construction and Commit() lands together or
// not at all.
class Transaction {
public:
    explicit Transaction(Database& database);
    explicit Transaction(Recordset& recordset);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    void Commit();

private:
    std::shared_ptr<Connection> m_connection;
    bool m_open = false;
};

} // namespace lumidex
