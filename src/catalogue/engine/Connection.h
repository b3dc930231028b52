// The SQLite side of the engine: one open connection (shared by a Database and the record
// sources opened from it), prepared statements that reset themselves, and savepoints that let a
// record write join an outer transaction. Private to the engine.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <chrono>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace lumidex {

class Connection {
public:
    // Opens an existing SQLite file read-write (read-only when its permissions say so); never
    // creates one. `file` must be absolute, so that SQLite never reads it as a URI. Errors name
    // `shownAs` when given: the file the user knows, for one still under a temporary name.
    static std::shared_ptr<Connection> Open(const QString& file, std::chrono::milliseconds busyTimeout,
                                            const QString& shownAs = {});
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    sqlite3* Handle() const { return m_db; }
    const QString& File() const { return m_file; }
    void Execute(const char* sql);
    bool InTransaction() const;
    // Starts a transaction that holds the write lock from its start; ReadOnly at once for a
    // file this connection cannot write.
    void BeginWrite();
    [[noreturn]] void Fail(int resultCode) const;

private:
    Connection(sqlite3* db, QString file, QString shownAs)
        : m_db(db), m_file(std::move(file)), m_shownAs(std::move(shownAs)) {}
    sqlite3* m_db;
    QString m_file;
    QString m_shownAs;
};

// Opens `path` after making sure it is a catalogue; raises FileNotFound, NotAFile,
// NotADatabase or NotACatalogue otherwise, without writing anything to the file.
std::shared_ptr<Connection> OpenCatalogue(const QString& path, std::chrono::milliseconds busyTimeout);

// A prepared statement. Values go in and come out as "stored" variants: qint64, double,
// QString, QByteArray or an invalid QVariant for NULL.
class Statement {
public:
    Statement() = default;
    Statement(Connection& connection, const QByteArray& sql);
    explicit operator bool() const { return m_stmt != nullptr; }

    void Bind(int index, const QVariant& value);
    void Bind(int index, qint64 value);
    // True with a row to read; false when done (the statement is then reset). Raises on failure.
    bool Step();
    void Reset();
    void Run() { Step(); Reset(); }
    qint64 Int(int column) const;
    QVariant Value(int column) const;

private:
    struct Finalize {
        void operator()(sqlite3_stmt* stmt) const;
    };
    Connection* m_connection = nullptr;
    std::unique_ptr<sqlite3_stmt, Finalize> m_stmt;
};

// Resets a statement when a read of it ends, also by an exception, so that no half-read
// statement keeps the file locked.
class StatementScope {
public:
    explicit StatementScope(Statement& statement) : m_statement(statement) {}
    StatementScope(const StatementScope&) = delete;
    StatementScope& operator=(const StatementScope&) = delete;
    ~StatementScope() { m_statement.Reset(); }

private:
    Statement& m_statement;
};

// Groups the statements of one record write: on its own it is a transaction; inside an outer
// Transaction it nests. Rolled back unless released.
class Savepoint {
public:
    explicit Savepoint(Connection& connection);
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    ~Savepoint();
    void Release();

private:
    Connection& m_connection;
    bool m_outermost;
    bool m_open = true;
};

} // namespace lumidex
