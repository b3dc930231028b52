// The test run's PostgreSQL server (started by the pgserver CTest fixture, see tests/pgserver):
// a database of a test's own, dropped when the test ends, and plain SQL run as the server's
// superuser for what an administrator does (roles, grants, damage), outside the engine.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <mutex>
#include <vector>

struct pg_conn;

namespace lumidex::test {

// The socket folder of the test server, empty when the test runs without one.
QString TestServerFolder();
// QSKIPs the calling test when there is no test server.
#define LUMIDEX_REQUIRE_SERVER()                                                         \
    do {                                                                                \
        if (::lumidex::test::TestServerFolder().isEmpty())                              \
            QSKIP("no test server: run through ctest, which starts one (pgserver)");   \
    } while (false)

inline constexpr int PrimaryPort = 5432;
inline constexpr int ReplicaPort = 5433;

// A schema of a test's own on the test server, in a database made for the test program (dropped
// with everything in it, even with clients still connected, when the program ends). Making a
// schema costs far less than making a database, so every data row can have its own.
class TestDatabase {
public:
    TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;
    ~TestDatabase();

    const QString& Name() const { return m_name; }
    const QString& Schema() const { return m_schema; }
    // postgresql:///NAME?host=FOLDER&port=PORT&user=USER&schema=SCHEMA, then `&` and `extra`
    // when given (a schema= there wins).
    QString Uri(const QString& extra = {}, const QString& user = QStringLiteral("postgres"), int port = PrimaryPort) const;
    // The URI libpq itself (psql too) takes: the superuser, the schema as search path.
    QString AdminUri(int port = PrimaryPort) const;
    // Runs `sql` (several statements allowed) as the superuser with the schema as search path;
    // returns the error, empty on success, for QCOMPARE(..., QString()).
    [[nodiscard]] QString Sql(const QString& sql, int port = PrimaryPort) const;
    // The first column of the first row of `sql`, as text; empty for none.
    QString Value(const QString& sql, int port = PrimaryPort) const;
    // Waits until the replica has replayed everything the primary has committed so far. The
    // test server commits without waiting for its log to be written, so the target is where the
    // log is filled up to, not where it has been written.
    [[nodiscard]] bool ReplicaCaughtUp() const;

private:
    QString m_name;
    QString m_schema;
};

// A server of the test's own, for a test that kills and restarts it (the run's shared server stays
// up for the other tests): made as the shared one is, without the replica, and removed with all
// it holds when the object goes. The shared server answers COMMIT before its log is written, for
// speed, so a kill may lose commits it had confirmed; Commits::Durable asks for a server that
// writes first (synchronous_commit = on), as a real one does; Commits::Replicated adds a hot
// standby on ReplicaPort that each commit waits for (a synchronous standby), for a failover.
class OwnServer {
public:
    enum class Commits { Fast, Durable, Replicated };
    explicit OwnServer(Commits commits = Commits::Fast);
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;
    ~OwnServer();

    bool Started() const { return m_started; }
    // The socket folder: host= of an address.
    QString Folder() const;
    // The catalogue address of schema `schema` of database postgres, as the superuser; the
    // schema is made when missing. Empty when it cannot be made.
    QString CatalogueUri(const QString& schema) const;
    // Runs `sql` on the database postgres as the superuser; the error, empty on success.
    [[nodiscard]] QString Sql(const QString& sql) const;
    // The first value `sql` returns on the database postgres, or "error: " and the error.
    QString Value(const QString& sql) const;
    // Ends the server at once, as a crash does (pg_ctl stop -m immediate).
    [[nodiscard]] bool Kill() const;
    // Starts the killed server again on the data it left.
    [[nodiscard]] bool Restart() const;
    // Makes the standby the primary, as a failover does once the primary is killed.
    [[nodiscard]] bool Promote() const;
    // The process ids of the server: its postmaster first, then every process it started.
    std::vector<qint64> Processes() const;

private:
    bool Run(const QString& action, const QStringList& environment = {}) const;
    QString AdminUri() const;

    QTemporaryDir m_parent;
    bool m_started = false;
};

// The test's own server frozen, as a hung host or a dropped network path looks to its clients:
// every process of it stopped (SIGSTOP), until Thaw() or the object goes. Made after the server,
// so that it goes first and the server can be stopped. Freeze() may be called from another
// thread than Thaw().
class ServerFreeze {
public:
    explicit ServerFreeze(const OwnServer& server) : m_server(server) {}
    ServerFreeze(const ServerFreeze&) = delete;
    ServerFreeze& operator=(const ServerFreeze&) = delete;
    ~ServerFreeze() { Thaw(); }
    // False when no process could be stopped.
    bool Freeze();
    void Thaw();

private:
    const OwnServer& m_server;
    std::mutex m_lock;
    std::vector<qint64> m_stopped;
};

// A transaction of the superuser's on the test's own server, left open with what `sql` took in
// it (a lock) until the object goes.
class HeldTransaction {
public:
    HeldTransaction(const OwnServer& server, const QString& sql);
    HeldTransaction(const HeldTransaction&) = delete;
    HeldTransaction& operator=(const HeldTransaction&) = delete;
    ~HeldTransaction();
    // The failure of BEGIN or of `sql`, empty when the transaction holds what it took.
    const QString& Failure() const { return m_failure; }

private:
    struct Finish {
        void operator()(pg_conn* connection) const;
    };
    std::unique_ptr<pg_conn, Finish> m_connection;
    QString m_failure;
};

// The test run's servers reached over TCP on 127.0.0.1 (started by the pgserver_tls fixture, see
// tests/pgserver/pg-tls-test-server): one with TLS whose certificate, signed by the authority in
// ca.crt, is for the host name localhost only, and one without TLS. Members of the role tls_users
// log in over TCP with a password, never on the socket; the superuser reaches both servers
// through their sockets in `folder`.
struct TlsServers {
    QString folder;  // empty when the test runs without them
    int tlsPort = 0;
    int plainPort = 0;

    static TlsServers OfThisRun();
    QString File(const QString& name) const { return folder + u'/' + name; }
    // Runs `sql` on the database postgres of the server at `port` as the superuser; the error,
    // empty on success.
    [[nodiscard]] QString Sql(int port, const QString& sql) const;
    // The schema of the test program's catalogue on both servers, and the name of its login role
    // (a member of tls_users): programs running at once each have their own.
    static QString Schema();
    // Makes that role, with the password PasswordWithSecret, and that catalogue, with `records`
    // numbered records, on both servers, so that only the connection's security differs; the
    // error, empty on success.
    [[nodiscard]] QString MakeCatalogues(int records) const;

    // An address of that catalogue, with the password PasswordWithSecret in it, and what the one
    // message refusing it says (for a connection that is not secure, what is wrong with its
    // security, naming the server), empty for an address that opens the catalogue.
    struct Address {
        QString name;
        QString address;
        QString refusal;
    };
    std::vector<Address> Addresses() const;
};

// The store a test program's catalogues go to in this run: files, or with LUMIDEX_TEST_STORE=server
// (set by lumidex_also_on_server) schemas of the test server. Tests of behaviour that is not
// about files run on both from the same source.
bool TestStoreIsServer();
// Where the catalogue `name` of a test goes: `folder`/`name`, or in the server run the URI of a
// schema of its own, the same one for the same folder and name until the program ends.
QString CatalogueLocation(const QString& folder, const QString& name);
// Skips, in the server run, a test of something only a file has (its locks, its disk, its
// permissions, values its columns take that a server's typed columns refuse).
#define LUMIDEX_FILES_ONLY(why)                                        \
    do {                                                               \
        if (::lumidex::test::TestStoreIsServer())                      \
            QSKIP("only a catalogue file has this: " why);             \
    } while (false)

// Runs `sql`, written as for a catalogue file (tblImages, ThumbnailSize, ...), on the server
// catalogue `uri` as its superuser, the catalogue's names quoted; returns the error, empty on
// success.
[[nodiscard]] QString CatalogueSql(const QString& uri, QString sql);

// A URI on the test server for a database of any name (to name one that does not exist).
QString ServerUri(const QString& database, const QString& extra = {}, int port = PrimaryPort);
// The URI of an empty database of the test program's own whose encoding is LATIN1, not UTF-8.
QString Latin1DatabaseUri(const QString& extra = {});

// Catalogues that only look like one, as the _data of a test: "damage", SQL the superuser runs in
// a catalogue's schema, and "difference", what a check names first. ELSEWHERE in a damage is the
// schema MakeLookAlike makes beside the catalogue, with a copy of its tblImages for a damage to
// point at.
void LookAlikeSchemaRows();
// Makes ELSEWHERE beside the catalogue of `database` and runs `damage`; returns the error, empty
// on success.
[[nodiscard]] QString MakeLookAlike(const TestDatabase& database, const QString& damage);
// How many records ELSEWHERE's copy of tblImages holds, as text.
QString RecordsElsewhere(const TestDatabase& database);

struct FixtureRecord;
// The catalogue fixtures on a server, for a catalogue URI (schema= included): made by the
// engine, then filled raw through libpq with IDs 1..n; read back raw. Used by MakeCatalogue and
// ReadRecords for a server locator.
void FillServerCatalogue(const QString& uri, const std::vector<FixtureRecord>& records);
std::vector<FixtureRecord> ReadServerRecords(const QString& uri);
// Appends one record raw, as another program would, whatever its key.
void AppendServerRecord(const QString& uri, const FixtureRecord& record);


// Addresses that carry a password, written in every way libpq reads one and in ways it does not
// (keys in capitals or padded, '/' or '@' left unencoded), for tests that nothing shown, printed
// or written ever holds it. The password is PasswordWithSecret, which contains SecretMark; an
// address that `connects` reaches the catalogue of the test's schema as a role that must give
// that password (or, for an sslpassword, as the superuser).
inline constexpr char SecretMark[] = "LEAK";
inline constexpr char PasswordWithSecret[] = "Qm?LEAK";
struct AddressWithSecret {
    const char* name;
    QString address;
    bool connects;
};
// Templates with {db}, {folder}, {port}, {schema} and {role} in them, for a test's _data().
std::vector<AddressWithSecret> AddressesWithSecret();
QString FilledAddress(QString address, const TestDatabase& database, const QString& role);

// A login role whose password is PasswordWithSecret (a superuser, so that it reaches every test
// schema), dropped again when the test ends.
class RoleWithSecret {
public:
    explicit RoleWithSecret(const TestDatabase& database);
    RoleWithSecret(const RoleWithSecret&) = delete;
    RoleWithSecret& operator=(const RoleWithSecret&) = delete;
    ~RoleWithSecret();
    const QString& Name() const { return m_name; }

private:
    const TestDatabase& m_database;
    QString m_name;
};

} // namespace lumidex::test
