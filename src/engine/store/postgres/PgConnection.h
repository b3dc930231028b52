// libpq behind RAII, in the engine's terms: a connection that names itself by server and
// database (never by password), results that free themselves, statements whose every value is
// a bound parameter, and one place where server failures become EngineErrors. Each call to the
// server counts one round trip, so the benchmark can print what a command costs.
#pragma once

#include "ServerLocator.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;

namespace lumidex::engine::pg {

// Whether a statement reads or changes the catalogue: a refusal of a change is said as "cannot be
// changed by this user", a refusal to read as "cannot be read".
enum class Access { Read, Write };

class Result {
public:
    explicit Result(pg_result* result);
    Result(Result&&) noexcept = default;
    Result& operator=(Result&&) noexcept = default;
    int Rows() const;
    int Columns() const;
    bool IsNull(int row, int column) const;
    // The value in the engine's stored form: qint64 for integers, QString for text and for
    // dates ('yyyy-MM-ddTHH:mm:ss'), QByteArray for bytea, an invalid QVariant for NULL. Reads
    // text and binary results alike.
    QVariant Value(int row, int column) const;
    // The same, but a text as a StoredText of the very bytes the server sent (a date in the
    // engine's text form), for a copy that must compare bytes.
    QVariant StoredValue(int row, int column) const;
    qint64 Int(int row, int column) const;
    QString Text(int row, int column) const;
    bool Bool(int row, int column) const;
    // Rows changed by an INSERT, UPDATE or DELETE.
    qint64 Affected() const;

private:
    friend class PgConnection;
    pg_result* Raw() const { return m_result.get(); }
    struct Clear {
        void operator()(pg_result* result) const;
    };
    std::unique_ptr<pg_result, Clear> m_result;
};

// The values of one statement, in the order of their $n. Text goes as text for the server to
// type by context; bytes go binary, so thumbnails are never escaped.
class Params {
public:
    Params& Null();
    Params& Int(qint64 value);
    Params& Text(const QString& value);
    // Text given as its UTF-8 bytes, sent as they are.
    Params& TextBytes(const QByteArray& value);
    Params& Bytes(const QByteArray& value);
    // A stored-form value (as Result::Value gives): qint64, double, QString, StoredText, QByteArray
    // or null.
    Params& Stored(const QVariant& value);
    int Count() const { return static_cast<int>(m_values.size()); }

private:
    friend class PgConnection;
    std::vector<QByteArray> m_values;
    std::vector<bool> m_null;
    std::vector<int> m_binary;
};

using ServerWaitHook = std::function<void(bool waiting)>;

class PgConnection {
public:
    // Connects and makes the locator's schema (if any) the search path. Raises ServerUnavailable,
    // LoginFailed, FileNotFound (no such database or schema) or NotACatalogue (a database that is
    // not UTF-8), naming server and database. `whileWaiting` runs with true about ten times a
    // second while a statement waits for the server's answer, and with false when it has come.
    explicit PgConnection(const ServerLocator& locator, ServerWaitHook whileWaiting = {});
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;
    ~PgConnection();

    Result Exec(const QByteArray& sql, const Params& params = {}, Access access = Access::Read,
                bool binaryResult = false);
    // Several statements without parameters in one round trip (BEGIN, COMMIT, VACUUM, DDL); the
    // answer of the last one.
    Result Run(const QByteArray& sql, Access access = Access::Read);

    // Sends a statement without waiting for its answer (libpq's pipeline mode), so that a run of
    // them costs one round trip instead of one each. Drain() waits for every answer and returns
    // them in order; it raises the first failure once all answers are in. Exec and Run drain
    // first and drop the answers: whoever queues must drain when the answers matter.
    void Queue(const QByteArray& sql, const Params& params = {}, Access access = Access::Write);
    std::vector<Result> Drain();
    int Queued() const { return m_queued; }
    // The transaction has met a failure and can only be rolled back.
    bool TransactionFailed() const;

    // "the catalogue 'dbname' (schema 'x') on the server 'host:port'", for every message.
    const QString& Named() const { return m_named; }
    const QString& Server() const { return m_server; }
    const QString& DatabaseName() const { return m_database; }
    const QString& Schema() const { return m_schema; }
    // The schema's object id: the catalogue's own number for advisory locks.
    qint64 SchemaId() const { return m_schemaId; }
    bool InTransaction() const;
    // The server process of this session, as a notification names its sender.
    int BackendPid() const;
    // The senders of the notifications on `channel` that have arrived since the last call, read
    // without waiting (a frozen server has simply sent none). ServerUnavailable once the
    // connection has gone.
    std::vector<int> TakeNotifications(const QByteArray& channel);
    // After the server went away: connects again, outside a transaction only. Raises as the
    // constructor does when the server is still gone.
    void Reconnect();
    bool Broken() const;
    qint64 RoundTrips() const { return m_roundTrips; }

    [[noreturn]] void Fail(const pg_result* result, Access access) const;

private:
    void Connect();
    // Raises NotACatalogue for a database whose encoding is not UTF-8; makes the client's UTF-8.
    void RequireUtf8();
    void SelectSchema();
    [[noreturn]] void FailConnect() const;
    // Waits until libpq holds a whole answer, sending what it still holds meanwhile, and gives the
    // statement up when the server stops answering.
    void Await();
    // The answer to what was sent, as PQexec gives it: the first failure, else the last result.
    Result Collect();
    // Asked after a silence: whether the server answers a second connection and still has this
    // one's session (or refuses that connection: it answers). Its statement is then at work
    // (waiting for a lock, a long VACUUM), or its answer is on the way, for the session ends when
    // the server closes its end.
    bool StillWorking() const;
    // Cancels the statement without waiting for the server, closes the connection and raises
    // ServerUnavailable.
    [[noreturn]] void StoppedAnswering();

    ServerLocator m_locator;
    struct Finish {
        void operator()(pg_conn* connection) const;
    };
    std::unique_ptr<pg_conn, Finish> m_connection;
    // How long the server may send nothing before a statement is looked into (LUMIDEX_SERVER_TIMEOUT).
    std::chrono::milliseconds m_silence;
    ServerWaitHook m_whileWaiting;
    QString m_server;
    QString m_database;
    QString m_schema;
    QString m_named;
    qint64 m_schemaId = 0;
    qint64 m_roundTrips = 0;
    int m_queued = 0;
    Access m_queuedAccess = Access::Read;
};

} // namespace lumidex::engine::pg
