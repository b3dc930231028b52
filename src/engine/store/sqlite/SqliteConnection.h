// The SQLite side of a catalogue file: one open connection, prepared statements that reset
// themselves, and the mapping of SQLite's result codes to the engine's errors. Private to the
// SQLite store.
#pragma once

#include "Schema.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <chrono>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace lumidex::engine::sqlite {

// Raises the error that matches an SQLite result code met while working on `file`, with the
// code as its cause. `detail` is SQLite's own message, kept for failures a user cannot act on.
[[noreturn]] void RaiseSqlite(int resultCode, const QString& file, const QString& detail = {});

// Sets a connection up for a file from anywhere, as SQLite's guidance for untrusted database
// files says: defensive mode, an untrusted schema, no extension loading, and bounds on the size
// of a value and of a statement.
void Harden(sqlite3* db);

class Connection {
public:
    // Opens an existing SQLite file read-write (read-only when its permissions say so); never
    // creates one. `file` must be absolute, so that SQLite never reads it as a URI. Errors name
    // `shownAs` when given: the file the user knows, for one still under a temporary name.
    static std::unique_ptr<Connection> Open(const QString& file, std::chrono::milliseconds busyTimeout,
                                            const QString& shownAs = {});
    // Opens a private scratch file of the program's own, made empty by the caller: no other
    // program shares it, so it waits for no lock and keeps no journal.
    static std::unique_ptr<Connection> OpenScratch(const QString& file);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    sqlite3* Handle() const { return m_db; }
    const QString& File() const { return m_file; }
    const QString& ShownAs() const { return m_shownAs; }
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
    // The column's SQLite type (SQLITE_INTEGER ... SQLITE_NULL) and its bytes as stored: a text's
    // own bytes, which need not be UTF-8.
    int Type(int column) const;
    QByteArray Bytes(int column) const;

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

} // namespace lumidex::engine::sqlite
