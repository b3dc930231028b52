// Administration of the test server through libpq directly: the engine is what the tests test,
// so what an administrator does to a server goes around it.
#include "TestServer.h"

#include "CatalogueFixture.h"
#include "PictureFactory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QtEndian>
#include <QUrlQuery>
#include <QtTest>

#include <libpq-fe.h>

#include <atomic>
#include <csignal>
#include <map>
#include <stdexcept>
#include <memory>

namespace lumidex::test {

namespace {

struct Finish {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
struct Clear {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Connection = std::unique_ptr<PGconn, Finish>;
using Result = std::unique_ptr<PGresult, Clear>;

Connection Connect(const QString& uri)
{
    return Connection(PQconnectdb(uri.toUtf8().constData()));
}

QString Failure(PGconn* connection, const PGresult* result)
{
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return {};
    const QString message = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
    return message.isEmpty() ? QStringLiteral("failed") : message;
}

QString Run(const QString& uri, const QString& sql, QString* value = nullptr)
{
    const Connection connection = Connect(uri);
    if (PQstatus(connection.get()) != CONNECTION_OK)
        return QString::fromUtf8(PQerrorMessage(connection.get())).trimmed();
    const Result result(PQexec(connection.get(), sql.toUtf8().constData()));
    const QString failure = Failure(connection.get(), result.get());
    if (value && failure.isEmpty() && PQntuples(result.get()) > 0 && PQnfields(result.get()) > 0)
        *value = QString::fromUtf8(PQgetvalue(result.get(), 0, 0));
    return failure;
}

QString ProgramName()
{
    QString program = QCoreApplication::applicationName().toLower();
    program.remove(QRegularExpression(QStringLiteral("[^a-z0-9_]")));
    return program.left(30);
}

QString AdminUri()
{
    return ServerUri(QStringLiteral("postgres"), QStringLiteral("user=postgres"));
}

// A database of the test program's own, made on first use and dropped when the program ends.
class ProgramDatabase {
public:
    explicit ProgramDatabase(const QString& suffix = {}, const QString& options = QStringLiteral("STRATEGY FILE_COPY"))
        : m_name(QStringLiteral("t_%1_%2%3").arg(ProgramName()).arg(QCoreApplication::applicationPid()).arg(suffix))
    {
        const QString failure = Run(AdminUri(), QStringLiteral("CREATE DATABASE \"%1\" %2").arg(m_name, options));
        if (!failure.isEmpty())
            qFatal("cannot create the test database %s: %s", qPrintable(m_name), qPrintable(failure));
    }
    ~ProgramDatabase()
    {
        const QString failure = Run(AdminUri(), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_name));
        if (!failure.isEmpty())
            qWarning("cannot drop the test database %s: %s", qPrintable(m_name), qPrintable(failure));
    }
    const QString& Name() const { return m_name; }

private:
    QString m_name;
};

const QString& ProgramDatabaseName()
{
    static const ProgramDatabase database;
    return database.Name();
}

const QString& Latin1DatabaseName()
{
    static const ProgramDatabase database(QStringLiteral("_latin1"),
                                          QStringLiteral("ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0"));
    return database.Name();
}

// Our catalogue URI as libpq takes it: schema= becomes the search path.
QString LibpqUri(const QString& uri)
{
    const qsizetype question = uri.indexOf(u'?');
    if (question < 0)
        return uri;
    QUrlQuery query(uri.sliced(question + 1));
    const QString schema = query.queryItemValue(QStringLiteral("schema"), QUrl::FullyDecoded);
    query.removeAllQueryItems(QStringLiteral("schema"));
    if (!schema.isEmpty())
        query.addQueryItem(QStringLiteral("options"), QStringLiteral("-csearch_path%3D") + QString::fromUtf8(QUrl::toPercentEncoding(schema)));
    return uri.first(question) + u'?' + query.toString(QUrl::FullyEncoded);
}

Connection Checked(const QString& uri)
{
    Connection connection = Connect(LibpqUri(uri));
    if (PQstatus(connection.get()) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(connection.get()));
    return connection;
}

void Insert(PGconn* connection, const FixtureRecord& record, qint64 id, const QByteArray& thumbnail)
{
    const auto date = [](const QDateTime& value) { return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toUtf8() : QByteArray(); };
    const QByteArray values[] = {QByteArray::number(id), record.imageName.toUtf8(), QByteArray::number(record.imageHeight),
                                 QByteArray::number(record.imageWidth), date(record.imageDate), date(record.thumbnailDate),
                                 QByteArray::number(record.thumbnailSize), thumbnail};
    const char* pointers[8];
    int lengths[8];
    const int formats[8] = {0, 0, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 8; ++i) {
        pointers[i] = (i == 4 || i == 5) && values[i].isEmpty() ? nullptr : values[i].constData();
        lengths[i] = static_cast<int>(values[i].size());
    }
    const char* sql = id > 0
        ? "WITH r AS (INSERT INTO \"tblImages\" (\"ID\", \"ImageName\", \"ImageHeight\", \"ImageWidth\", \"ImageDate\", "
          "\"ThumbnailDate\", \"ThumbnailSize\") VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING \"ID\") "
          "INSERT INTO \"tblThumbnails\" SELECT \"ID\", $8::bytea FROM r"
        : "WITH r AS (INSERT INTO \"tblImages\" (\"ImageName\", \"ImageHeight\", \"ImageWidth\", \"ImageDate\", "
          "\"ThumbnailDate\", \"ThumbnailSize\") VALUES ($2, $3, $4, $5, $6, $7) RETURNING \"ID\") "
          "INSERT INTO \"tblThumbnails\" SELECT \"ID\", $8::bytea FROM r WHERE $1::bigint = 0";
    const Result result(PQexecParams(connection, sql, 8, nullptr, pointers, lengths, formats, 0));
    const QString failure = Failure(connection, result.get());
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
}

} // namespace

void FillServerCatalogue(const QString& uri, const std::vector<FixtureRecord>& records)
{
    const Connection connection = Checked(uri);
    const Result begin(PQexec(connection.get(), "BEGIN"));
    qint64 id = 0;
    for (const FixtureRecord& record : records) {
        ++id;
        Insert(connection.get(), record, id, record.thumbnailImage.isEmpty() ? ThumbnailBytes() : record.thumbnailImage);
    }
    const Result identity(PQexec(connection.get(), "SELECT setval(pg_get_serial_sequence('\"tblImages\"', 'ID'), "
                                                   "coalesce(max(\"ID\"), 0) + 1, false) FROM \"tblImages\""));
    const Result commit(PQexec(connection.get(), "COMMIT"));
    const QString failure = Failure(connection.get(), commit.get());
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
}

void AppendServerRecord(const QString& uri, const FixtureRecord& record)
{
    const Connection connection = Checked(uri);
    Insert(connection.get(), record, record.id, record.thumbnailImage.isEmpty() ? ThumbnailBytes() : record.thumbnailImage);
}

std::vector<FixtureRecord> ReadServerRecords(const QString& uri)
{
    const Connection connection = Checked(uri);
    const Result result(PQexecParams(connection.get(),
                                     "SELECT i.\"ID\", i.\"ImageName\", i.\"ImageHeight\", i.\"ImageWidth\", "
                                     "to_char(i.\"ImageDate\", 'YYYY-MM-DD\"T\"HH24:MI:SS'), "
                                     "to_char(i.\"ThumbnailDate\", 'YYYY-MM-DD\"T\"HH24:MI:SS'), i.\"ThumbnailSize\", "
                                     "t.\"ThumbnailImage\" FROM \"tblImages\" i LEFT JOIN \"tblThumbnails\" t "
                                     "ON t.\"ID\" = i.\"ID\" ORDER BY i.\"ID\"",
                                     0, nullptr, nullptr, nullptr, nullptr, 1));
    const QString failure = Failure(connection.get(), result.get());
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
    std::vector<FixtureRecord> records;
    const auto text = [&](int row, int column) {
        return QString::fromUtf8(PQgetvalue(result.get(), row, column), PQgetlength(result.get(), row, column));
    };
    const auto date = [&](int row, int column) {
        return PQgetisnull(result.get(), row, column) ? QDateTime()
                                                       : QDateTime::fromString(text(row, column), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    };
    const auto number = [&](int row, int column) -> qint64 {
        const char* bytes = PQgetvalue(result.get(), row, column);
        return PQgetlength(result.get(), row, column) == 8 ? qFromBigEndian<qint64>(bytes) : qFromBigEndian<qint32>(bytes);
    };
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        FixtureRecord record;
        record.id = number(row, 0);
        record.imageName = text(row, 1);
        record.imageHeight = static_cast<qint16>(number(row, 2));
        record.imageWidth = static_cast<qint16>(number(row, 3));
        record.imageDate = date(row, 4);
        record.thumbnailDate = date(row, 5);
        record.thumbnailSize = static_cast<qint16>(number(row, 6));
        record.thumbnailImage = QByteArray(PQgetvalue(result.get(), row, 7), PQgetlength(result.get(), row, 7));
        records.push_back(record);
    }
    return records;
}

QString Latin1DatabaseUri(const QString& extra)
{
    return ServerUri(Latin1DatabaseName(), extra.isEmpty() ? QStringLiteral("user=postgres") : QStringLiteral("user=postgres&") + extra);
}

QString TestServerFolder()
{
    return qEnvironmentVariable("LUMIDEX_TEST_PGHOST");
}

QString ServerUri(const QString& database, const QString& extra, int port)
{
    QString uri = QStringLiteral("postgresql:///%1?host=%2&port=%3").arg(database, TestServerFolder()).arg(port);
    if (!extra.isEmpty())
        uri += u'&' + extra;
    return uri;
}

TestDatabase::TestDatabase() : m_name(ProgramDatabaseName())
{
    static std::atomic<int> counter{0};
    m_schema = QStringLiteral("s%1").arg(++counter);
    const QString failure = Sql(QStringLiteral("CREATE SCHEMA %1").arg(m_schema));
    if (!failure.isEmpty())
        qFatal("cannot create the test schema %s: %s", qPrintable(m_schema), qPrintable(failure));
}

TestDatabase::~TestDatabase()
{
    const QString failure = Sql(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schema));
    if (!failure.isEmpty())
        qWarning("cannot drop the test schema %s: %s", qPrintable(m_schema), qPrintable(failure));
}

QString TestDatabase::Uri(const QString& extra, const QString& user, int port) const
{
    QString parameters = QStringLiteral("user=%1&schema=%2").arg(user, m_schema);
    if (!extra.isEmpty())
        parameters += u'&' + extra;
    return ServerUri(m_name, parameters, port);
}

QString TestDatabase::AdminUri(int port) const
{
    return ServerUri(m_name, QStringLiteral("user=postgres&options=-cclient_min_messages%3Dwarning%20-csearch_path%3D") + m_schema,
                     port);
}

QString TestDatabase::Sql(const QString& sql, int port) const
{
    return Run(AdminUri(port), sql);
}

QString TestDatabase::Value(const QString& sql, int port) const
{
    QString value;
    const QString failure = Run(AdminUri(port), sql, &value);
    return failure.isEmpty() ? value : QStringLiteral("error: ") + failure;
}

bool TestDatabase::ReplicaCaughtUp() const
{
    const QString target = Value(QStringLiteral("SELECT pg_current_wal_insert_lsn()"));
    const QString uri = ServerUri(QStringLiteral("postgres"), QStringLiteral("user=postgres"), ReplicaPort);
    QString failure;
    QString done;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        failure = Run(uri, QStringLiteral("SELECT pg_last_wal_replay_lsn() >= '%1'::pg_lsn").arg(target), &done);
        if (done == u"t")
            return true;
        // A log position at a page's start counts the page's header, which replay reaches only
        // once more log follows; on an idle server none would: a commit of a transaction with an
        // id writes some.
        if (attempt % 50 == 49)
            Value(QStringLiteral("SELECT txid_current()"));
        QThread::msleep(20);
    }
    qWarning("the replica did not replay up to %s: %s; replayed %s; primary's senders: %s", qPrintable(target),
             qPrintable(failure.isEmpty() ? done : failure),
             qPrintable(Value(QStringLiteral("SELECT pg_last_wal_replay_lsn()"), ReplicaPort)),
             qPrintable(Value(QStringLiteral("SELECT string_agg(state || ' ' || replay_lsn::text, ', ') FROM "
                                             "pg_stat_replication"))));
    return false;
}

OwnServer::OwnServer(Commits commits)
{
    QStringList environment{commits == Commits::Replicated ? QStringLiteral("PG_TEST_REPLICA=sync")
                                                           : QStringLiteral("PG_TEST_REPLICA=no")};
    if (commits != Commits::Fast)
        environment << QStringLiteral("PG_TEST_CONF=synchronous_commit = on");
    m_started = m_parent.isValid() && Run(QStringLiteral("start"), environment);
}

OwnServer::~OwnServer()
{
    if (m_started && !Run(QStringLiteral("stop")))
        qWarning("cannot stop the test's own server in %s", qPrintable(Folder()));
}

QString OwnServer::Folder() const
{
    return m_parent.filePath(QStringLiteral("server"));
}

QString OwnServer::CatalogueUri(const QString& schema) const
{
    // A warning and no address, never qFatal: aborting would skip the destructor that stops the server.
    const QString failure = Sql(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(schema));
    if (!failure.isEmpty()) {
        qWarning("cannot create the schema %s: %s", qPrintable(schema), qPrintable(failure));
        return {};
    }
    return QStringLiteral("postgresql:///postgres?host=%1&port=%2&user=postgres&schema=%3").arg(Folder()).arg(PrimaryPort).arg(schema);
}

QString OwnServer::Sql(const QString& sql) const
{
    return lumidex::test::Run(AdminUri(), sql);
}

QString OwnServer::Value(const QString& sql) const
{
    QString value;
    const QString failure = lumidex::test::Run(AdminUri(), sql, &value);
    return failure.isEmpty() ? value : QStringLiteral("error: ") + failure;
}

QString OwnServer::AdminUri() const
{
    return QStringLiteral("postgresql:///postgres?host=%1&port=%2&user=postgres").arg(Folder()).arg(PrimaryPort);
}

bool OwnServer::Kill() const
{
    return Run(QStringLiteral("kill"));
}

bool OwnServer::Restart() const
{
    return Run(QStringLiteral("restart"));
}

bool OwnServer::Promote() const
{
    return Run(QStringLiteral("promote"));
}

std::vector<qint64> OwnServer::Processes() const
{
    QFile pidFile(Folder() + QStringLiteral("/primary/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return {};
    const qint64 postmaster = pidFile.readLine().trimmed().toLongLong();
    std::vector<qint64> processes{postmaster};
    // The fourth field of /proc/PID/stat is the parent's id; the name before it, in parentheses,
    // holds no ')' for a server process.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = stat.readAll().split(')').value(1).trimmed().split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == postmaster)
            processes.push_back(entry.toLongLong());
    }
    return processes;
}

bool ServerFreeze::Freeze()
{
    const std::lock_guard guard(m_lock);
    // The postmaster first, so that it starts no process that would escape.
    for (const qint64 process : m_server.Processes()) {
        if (::kill(static_cast<pid_t>(process), SIGSTOP) == 0)
            m_stopped.push_back(process);
    }
    return !m_stopped.empty();
}

void ServerFreeze::Thaw()
{
    const std::lock_guard guard(m_lock);
    for (const qint64 process : m_stopped)
        ::kill(static_cast<pid_t>(process), SIGCONT);
    m_stopped.clear();
}

void HeldTransaction::Finish::operator()(pg_conn* connection) const
{
    PQfinish(connection);
}

HeldTransaction::HeldTransaction(const OwnServer& server, const QString& sql)
    : m_connection(PQconnectdb(QStringLiteral("postgresql:///postgres?host=%1&port=%2&user=postgres")
                                   .arg(server.Folder())
                                   .arg(PrimaryPort)
                                   .toUtf8()
                                   .constData()))
{
    if (PQstatus(m_connection.get()) != CONNECTION_OK) {
        m_failure = QString::fromUtf8(PQerrorMessage(m_connection.get())).trimmed();
        return;
    }
    const Result result(PQexec(m_connection.get(), ("BEGIN; " + sql).toUtf8().constData()));
    m_failure = lumidex::test::Failure(m_connection.get(), result.get());
}

HeldTransaction::~HeldTransaction() = default;

bool OwnServer::Run(const QString& action, const QStringList& environment) const
{
    QProcess script;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const QString& variable : environment)
        variables.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1, -1));
    script.setProcessEnvironment(variables);
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.setStandardOutputFile(QProcess::nullDevice());
    script.start(QStringLiteral(LUMIDEX_PGSERVER_SCRIPT), {action, Folder()});
    return script.waitForFinished(120'000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

TlsServers TlsServers::OfThisRun()
{
    TlsServers servers;
    servers.folder = qEnvironmentVariable("LUMIDEX_TEST_TLS_DIR");
    const auto port = [&servers](const char* name) {
        QFile file(servers.File(QLatin1StringView(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
    };
    if (!servers.folder.isEmpty()) {
        servers.tlsPort = port("tls.port");
        servers.plainPort = port("plain.port");
    }
    return servers;
}

QString TlsServers::Sql(int port, const QString& sql) const
{
    return lumidex::test::Run(QStringLiteral("postgresql:///postgres?host=%1&port=%2&user=postgres").arg(folder).arg(port), sql);
}

QString TlsServers::MakeCatalogues(int records) const
{
    for (const int port : {tlsPort, plainPort}) {
        const QString failure =
            Sql(port, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; DROP ROLE IF EXISTS %1; CREATE SCHEMA %1; "
                                     "CREATE ROLE %1 LOGIN SUPERUSER IN ROLE tls_users PASSWORD '%2'")
                          .arg(Schema(), QLatin1StringView(PasswordWithSecret)));
        if (!failure.isEmpty())
            return failure;
        MakeCatalogue(QStringLiteral("postgresql:///postgres?host=%1&port=%2&user=postgres&schema=%3").arg(folder).arg(port).arg(Schema()),
                      NumberedRecords(records));
    }
    return {};
}

QString TlsServers::Schema()
{
    return ProgramName();
}

std::vector<TlsServers::Address> TlsServers::Addresses() const
{
    const QString tls = QStringLiteral("localhost:%1").arg(tlsPort);
    const QString tlsByNumber = QStringLiteral("127.0.0.1:%1").arg(tlsPort);
    const QString plain = QStringLiteral("localhost:%1").arg(plainPort);
    const QString plainByNumber = QStringLiteral("127.0.0.1:%1").arg(plainPort);
    // Put together without arg(): the encoded password's %3F would be taken for a placeholder.
    const QString password = QStringLiteral("Qm%3FLEAK");
    const QString schema = QStringLiteral("schema=") + Schema();
    const auto address = [&](const QString& server, const QString& options) {
        return QStringLiteral("postgresql://") + Schema() + u':' + password + u'@' + server + QStringLiteral("/postgres?") + schema
            + u'&' + options;
    };
    const auto insecure = [](const QString& server, const char* what) {
        return QStringLiteral("The connection to the server '%1' is not secure: %2").arg(server, QLatin1StringView(what));
    };
    const QString rightAuthority = QStringLiteral("sslmode=verify-full&sslrootcert=") + File(QStringLiteral("ca.crt"));
    const QString otherAuthority = QStringLiteral("sslrootcert=") + File(QStringLiteral("other-ca.crt"));
    const char* notSigned = "the server's certificate is not signed by the certificate authority in sslrootcert";
    const char* noTls = "the server does not offer an encrypted connection";
    return {
        {QStringLiteral("verify-full, the right authority"), address(tls, rightAuthority), {}},
        {QStringLiteral("verify-full, another authority"), address(tls, QStringLiteral("sslmode=verify-full&") + otherAuthority),
         insecure(tls, notSigned)},
        {QStringLiteral("verify-ca, another authority"), address(tls, QStringLiteral("sslmode=verify-ca&") + otherAuthority),
         insecure(tls, notSigned)},
        // Two attempts, as when "localhost" is ::1 and then 127.0.0.1: the first finds nobody.
        {QStringLiteral("another authority, after an address nobody answers"),
         address(QStringLiteral("127.0.0.1:1,") + tls, QStringLiteral("sslmode=verify-full&") + otherAuthority),
         QStringLiteral("is not secure: ") + QLatin1StringView(notSigned)},
        {QStringLiteral("verify-full, another host name"), address(tlsByNumber, rightAuthority),
         insecure(tlsByNumber, "the server's certificate is for another host name")},
        {QStringLiteral("verify-full, no authority file"),
         address(tls, QStringLiteral("sslmode=verify-full&sslrootcert=") + File(QStringLiteral("missing.crt"))),
         insecure(tls, "the certificate authority file to check the server with (sslrootcert) cannot be read")},
        {QStringLiteral("require, a server without TLS"), address(plainByNumber, QStringLiteral("sslmode=require")),
         insecure(plainByNumber, noTls)},
        {QStringLiteral("verify-full, a server without TLS"), address(plain, rightAuthority), insecure(plain, noTls)},
        {QStringLiteral("disable, a server that takes only TLS"), address(tlsByNumber, QStringLiteral("sslmode=disable")),
         insecure(tlsByNumber, "the server takes no unencrypted connection for this user and database")},
        {QStringLiteral("require, a server without TLS, password as a parameter"),
         QStringLiteral("postgresql://") + plainByNumber + QStringLiteral("/postgres?user=") + Schema() + QStringLiteral("&password=") + password
             + QStringLiteral("&sslmode=require&") + schema,
         insecure(plainByNumber, noTls)},
        // Turned away on the socket, where encryption is never used: not a matter of security.
        {QStringLiteral("disable, the socket turns the role away"),
         QStringLiteral("postgresql://") + Schema() + u':' + password + QStringLiteral("@/postgres?host=") + folder
             + QStringLiteral("&port=") + QString::number(tlsPort) + QStringLiteral("&sslmode=disable&") + schema,
         QStringLiteral("The server '%1:%2' refused the user name or password").arg(folder).arg(tlsPort)},
    };
}

QString CatalogueSql(const QString& uri, QString sql)
{
    static const QRegularExpression names(QStringLiteral(
        "\\b(tblImages|tblThumbnails|ID|ImageName|ImageHeight|ImageWidth|ImageDate|ThumbnailDate|ThumbnailSize|ThumbnailImage)\\b"));
    return Run(LibpqUri(uri), sql.replace(names, QStringLiteral("\"\\1\"")));
}

void LookAlikeSchemaRows()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("difference");
    QTest::newRow("a trigger rewriting names")
        << "CREATE FUNCTION ELSEWHERE.rename() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN NEW.\"ImageName\" := 'x'; "
           "RETURN NEW; END$$; CREATE TRIGGER rename BEFORE INSERT OR UPDATE ON \"tblImages\" FOR EACH ROW EXECUTE "
           "FUNCTION ELSEWHERE.rename()"
        << "trigger rename";
    QTest::newRow("a rule keeping records") << "CREATE RULE keep AS ON DELETE TO \"tblImages\" DO INSTEAD NOTHING"
                                            << "rule keep on tblImages";
    QTest::newRow("another table") << "CREATE TABLE notes (x int)" << "notes (a table) is not part of the format";
    QTest::newRow("thumbnail columns as text")
        << "ALTER TABLE \"tblThumbnails\" ALTER \"ThumbnailImage\" TYPE text USING encode(\"ThumbnailImage\", 'base64'); "
           "ALTER TABLE \"tblImages\" ALTER \"ThumbnailSize\" TYPE text"
        << "tblImages declares \"ThumbnailSize\" text";
    QTest::newRow("a view on another schema's table")
        << "ALTER TABLE \"tblThumbnails\" DROP CONSTRAINT \"tblThumbnails_ID_fkey\"; DROP TABLE \"tblImages\"; "
           "CREATE VIEW \"tblImages\" AS SELECT * FROM ELSEWHERE.\"tblImages\""
        << "tblImages is a view, not a table";
    QTest::newRow("an index dropped") << "DROP INDEX \"tblImages_ThumbnailSize\""
                                      << "(\"ThumbnailSize\", \"ID\") on tblImages is missing";
    QTest::newRow("a policy")
        << "ALTER TABLE \"tblImages\" ENABLE ROW LEVEL SECURITY; CREATE POLICY hide ON \"tblImages\" USING (false)"
        << "policy hide on tblImages";
    QTest::newRow("a table of another schema inheriting")
        << "CREATE TABLE ELSEWHERE.child () INHERITS (\"tblImages\")" << "_elsewhere.child inheriting on tblImages";
    QTest::newRow("a cascade into another schema")
        << "CREATE TABLE ELSEWHERE.linked (id bigint REFERENCES \"tblImages\" ON DELETE CASCADE)"
        << "linked_id_fkey";
    QTest::newRow("an unlogged table") << "ALTER TABLE \"tblThumbnails\" SET UNLOGGED"
                                       << "tblThumbnails is an unlogged table, not a table";
    QTest::newRow("the cascade disabled") << "ALTER TABLE \"tblImages\" DISABLE TRIGGER ALL"
                                          << "enabled D on tblImages";
}

QString MakeLookAlike(const TestDatabase& database, const QString& damage)
{
    const QString elsewhere = database.Schema() + QStringLiteral("_elsewhere");
    const QString made = database.Sql(QStringLiteral("CREATE SCHEMA %1; CREATE TABLE %1.\"tblImages\" AS SELECT * FROM \"tblImages\"")
                                          .arg(elsewhere));
    return made.isEmpty() ? database.Sql(QString(damage).replace(QStringLiteral("ELSEWHERE"), elsewhere)) : made;
}

QString RecordsElsewhere(const TestDatabase& database)
{
    return database.Value(QStringLiteral("SELECT count(*) FROM %1_elsewhere.\"tblImages\"").arg(database.Schema()));
}

std::vector<AddressWithSecret> AddressesWithSecret()
{
    const QString socket = QStringLiteral("?host={folder}&port={port}");
    return {
        {"unencoded ? in the password", QStringLiteral("postgresql://{role}:Qm?LEAK@/{db}") + socket + QStringLiteral("&schema={schema}"), true},
        {"unencoded / in the password", QStringLiteral("postgresql://{role}:Qm/LEAK@/{db}") + socket + QStringLiteral("&schema={schema}"), false},
        {"unencoded @ in the password", QStringLiteral("postgresql://{role}:Qm@LEAK@/{db}") + socket + QStringLiteral("&schema={schema}"), false},
        {"unencoded / and , in the password", QStringLiteral("postgresql://{role}:Qm,LEAK/x@/{db}") + socket + QStringLiteral("&schema={schema}"), false},
        {"password parameter", QStringLiteral("postgresql:///{db}") + socket + QStringLiteral("&user={role}&password=Qm%3FLEAK&schema={schema}"), true},
        {"percent-encoded key", QStringLiteral("postgresql:///{db}") + socket + QStringLiteral("&user={role}&pass%77ord=Qm%3FLEAK&schema={schema}"), true},
        {"key in capitals", QStringLiteral("postgresql:///{db}") + socket + QStringLiteral("&user={role}&PASSWORD=Qm%3FLEAK&schema={schema}"), false},
        {"padded key", QStringLiteral("postgresql:///{db}") + socket + QStringLiteral("&user={role}&password%20=Qm%3FLEAK&schema={schema}"), false},
        {"sslpassword", QStringLiteral("postgresql:///{db}") + socket + QStringLiteral("&user=postgres&sslpassword=Qm%3FLEAK&schema={schema}"), true},
        {"postgres:// scheme", QStringLiteral("postgres://{role}:Qm%3FLEAK@/{db}") + socket + QStringLiteral("&schema={schema}"), true},
        {"two socket folders", QStringLiteral("postgresql://{role}:Qm%3FLEAK@/{db}?host=/nonexistent-folder,{folder}&port={port},{port}&schema={schema}"), true},
        {"two named hosts", QStringLiteral("postgresql://{role}:Qm%3FLEAK@127.0.0.2:1,127.0.0.1:1/{db}?schema={schema}"), false},
        {"keyword/value form", QStringLiteral("host={folder} port={port} user={role} password=Qm?LEAK dbname={db}"), false},
        {"keyword/value form, host name", QStringLiteral("host=localhost user={role} password=Qm?LEAK dbname={db}"), false},
    };
}

QString FilledAddress(QString address, const TestDatabase& database, const QString& role)
{
    return address.replace(QStringLiteral("{db}"), database.Name())
        .replace(QStringLiteral("{folder}"), TestServerFolder())
        .replace(QStringLiteral("{port}"), QString::number(PrimaryPort))
        .replace(QStringLiteral("{schema}"), database.Schema())
        .replace(QStringLiteral("{role}"), role);
}

RoleWithSecret::RoleWithSecret(const TestDatabase& database)
    : m_database(database), m_name(QStringLiteral("pw_shown_%1_%2").arg(QCoreApplication::applicationPid()).arg(database.Schema()))
{
    const QString failure = database.Sql(QStringLiteral("CREATE ROLE %1 LOGIN SUPERUSER PASSWORD '%2' IN ROLE pw_required")
                                             .arg(m_name, QLatin1StringView(PasswordWithSecret)));
    if (!failure.isEmpty())
        qFatal("cannot create the role %s: %s", qPrintable(m_name), qPrintable(failure));
}

RoleWithSecret::~RoleWithSecret()
{
    const QString failure = m_database.Sql(QStringLiteral("DROP ROLE %1").arg(m_name));
    if (!failure.isEmpty())
        qWarning("cannot drop the role %s: %s", qPrintable(m_name), qPrintable(failure));
}

bool TestStoreIsServer()
{
    return qEnvironmentVariable("LUMIDEX_TEST_STORE") == QLatin1String("server");
}

QString CatalogueLocation(const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name);
    if (!TestStoreIsServer())
        return path;
    // Kept for the whole program, as its files are kept for the whole test function or longer.
    static std::map<QString, std::unique_ptr<TestDatabase>> schemas;
    std::unique_ptr<TestDatabase>& schema = schemas[path];
    if (!schema)
        schema = std::make_unique<TestDatabase>();
    return schema->Uri();
}

} // namespace lumidex::test
