// The libpq side of the server store: connecting with our defaults (a connect timeout, UTF-8),
// statements with bound parameters, values decoded from text or binary results, and the mapping
// of libpq and server failures to the engine's numbers and to texts that name the server and the
// database but never the password.
#include "PgConnection.h"

#include "Failure.h"
#include "ServerPatience.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QTime>
#include <QtEndian>

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <future>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>

namespace lumidex::engine::pg {

using namespace EngineErrorNumber;

namespace {

// Type OIDs of the values the catalogue holds (pg_type.h is a server header).
constexpr Oid BoolOid = 16;
constexpr Oid ByteaOid = 17;
constexpr Oid Int8Oid = 20;
constexpr Oid Int2Oid = 21;
constexpr Oid Int4Oid = 23;
constexpr Oid Float8Oid = 701;
constexpr Oid TimestampOid = 1114;

constexpr qint64 MicrosecondsPerSecond = 1000000;

// Connecting gives up after this, or after the server timeout when that is shorter.
constexpr int ConnectSeconds = 10;

// Waits until `socket` is ready for `events` or `until` has passed (false then). After each tenth
// of a second without an answer runs `whileWaiting(true)`, so that a quick answer never does, and
// `whileWaiting(false)` once the wait is over.
bool WaitForSocket(int socket, short events, const QDeadlineTimer& until, const ServerWaitHook& whileWaiting)
{
    constexpr qint64 SliceMs = 100;
    bool waited = false;
    const auto ended = [&](bool ready) {
        if (waited)
            whileWaiting(false);
        return ready;
    };
    for (;;) {
        if (until.hasExpired())
            return ended(false);
        const qint64 left = until.remainingTime();
        pollfd descriptor{socket, events, 0};
        const int ready = ::poll(&descriptor, 1, static_cast<int>(whileWaiting ? std::min(left, SliceMs) : left));
        // A failing socket is for libpq to meet and report.
        if (ready > 0 || (ready < 0 && errno != EINTR))
            return ended(true);
        if (whileWaiting) {
            waited = true;
            whileWaiting(true);
        }
    }
}

// Connects as PQconnectdbParams does, libpq's own timeouts and choice among several hosts
// included; with `whileWaiting`, on a thread of its own, running it as WaitForSocket does.
PGconn* Dial(const char* const* keywords, const char* const* values, const ServerWaitHook& whileWaiting)
{
    const auto dial = [&] { return PQconnectdbParams(keywords, values, 1); };
    if (!whileWaiting)
        return dial();
    std::future<PGconn*> connection;
    try {
        connection = std::async(std::launch::async, dial);
    } catch (const std::system_error&) {
        return dial();  // no thread to spare
    }
    bool waited = false;
    while (connection.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        waited = true;
        whileWaiting(true);
    }
    if (waited)
        whileWaiting(false);
    return connection.get();
}

struct FreeCancel {
    void operator()(PGcancel* cancel) const { PQfreeCancel(cancel); }
};

QString FirstLine(const char* text)
{
    return QString::fromUtf8(text).section(u'\n', 0, 0).trimmed();
}

// A binary timestamp counts microseconds from 2000-01-01 00:00:00, with no time zone.
QVariant BinaryTimestamp(const char* bytes)
{
    const qint64 micro = qFromBigEndian<qint64>(bytes);
    if (micro == std::numeric_limits<qint64>::max() || micro == std::numeric_limits<qint64>::min())
        return QString::fromLatin1(micro > 0 ? "infinity" : "-infinity");
    constexpr qint64 SecondsPerDay = 86400;
    qint64 seconds = micro / MicrosecondsPerSecond;
    if (micro % MicrosecondsPerSecond < 0)
        --seconds;
    qint64 days = seconds / SecondsPerDay;
    if (seconds % SecondsPerDay < 0)
        --days;
    const QDate date = QDate(2000, 1, 1).addDays(days);
    const QTime time = QTime(0, 0).addSecs(static_cast<int>(seconds - days * SecondsPerDay));
    // Naive on both sides: no time zone may move a stored time that falls in a DST gap.
    return date.toString(u"yyyy-MM-dd") + u'T' + time.toString(u"HH:mm:ss");
}

// The text form of a timestamp is 'yyyy-MM-dd HH:mm:ss[.ffffff]'; the engine's is with a T.
QString TextTimestamp(QString text)
{
    if (text.size() >= 19 && text[10] == u' ') {
        text[10] = u'T';
        text.truncate(19);
    }
    return text;
}

QVariant BinaryValue(Oid type, const char* bytes, int length)
{
    switch (type) {
    case BoolOid:
        return qint64(bytes[0] != 0);
    case Int2Oid:
        return qint64(qFromBigEndian<qint16>(bytes));
    case Int4Oid:
        return qint64(qFromBigEndian<qint32>(bytes));
    case Int8Oid:
        return qFromBigEndian<qint64>(bytes);
    case Float8Oid: {
        const quint64 raw = qFromBigEndian<quint64>(bytes);
        double value = 0;
        std::memcpy(&value, &raw, sizeof value);
        return value;
    }
    case TimestampOid:
        return BinaryTimestamp(bytes);
    case ByteaOid:
        return QByteArray(bytes, length);
    default:
        return QString::fromUtf8(bytes, length);
    }
}

QVariant TextValue(Oid type, const char* text, int length)
{
    switch (type) {
    case BoolOid:
        return qint64(text[0] == 't');
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
        return QByteArray::fromRawData(text, length).toLongLong();
    case Float8Oid:
        return QByteArray::fromRawData(text, length).toDouble();
    case TimestampOid:
        return TextTimestamp(QString::fromUtf8(text, length));
    case ByteaOid: {
        size_t size = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        QByteArray bytes(reinterpret_cast<const char*>(raw), static_cast<qsizetype>(size));
        PQfreemem(raw);
        return bytes;
    }
    default:
        return QString::fromUtf8(text, length);
    }
}

QString ServerName(const PGconn* connection)
{
    const QString host = QString::fromUtf8(PQhost(connection));
    const QString port = QString::fromUtf8(PQport(connection));
    return port.isEmpty() ? host : host + u':' + port;
}

bool Mentions(const QString& message, const char* text)
{
    return message.contains(QLatin1StringView(text), Qt::CaseInsensitive);
}

// The value libpq connected with for `keyword`, its default included.
QByteArray Option(PGconn* connection, const char* keyword)
{
    const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(PQconninfo(connection), PQconninfoFree);
    for (const PQconninfoOption* option = options.get(); option && option->keyword; ++option) {
        if (qstrcmp(option->keyword, keyword) == 0)
            return option->val;
    }
    return {};
}

// What libpq's refusal of a connection for its security means for the person, empty for another
// failure. libpq words these in its own terms, and its "certificate verify failed" alone does not
// say which certificate or why.
QString InsecureReason(PGconn* connection, const QString& message)
{
    if (Mentions(message, "server does not support SSL"))
        return QCoreApplication::translate("Engine", "the server does not offer an encrypted connection, and the address requires one (sslmode)");
    if (Mentions(message, "does not match host name") || Mentions(message, "host name from server certificate"))
        return QCoreApplication::translate("Engine", "the server's certificate is for another host name");
    if (Mentions(message, "certificate verify failed"))
        return QCoreApplication::translate("Engine", "the server's certificate is not signed by the certificate authority in sslrootcert, "
                              "or is no longer valid");
    if (Mentions(message, "root certificate file"))
        return QCoreApplication::translate("Engine", "the certificate authority file to check the server with (sslrootcert) cannot be read");
    // pg_hba.conf turning away a connection names its encryption whatever the reason; only when
    // the address itself turned encryption off over the network is that worth saying first.
    if (Mentions(message, "pg_hba.conf") && (Mentions(message, "no encryption") || Mentions(message, "SSL off"))
        && !Mentions(message, "[local]") && Option(connection, "sslmode") == "disable")
        return QCoreApplication::translate("Engine", "the server takes no unencrypted connection for this user and database, and the address "
                              "turns encryption off (sslmode=disable)");
    return {};
}

} // namespace

void Result::Clear::operator()(pg_result* result) const
{
    PQclear(result);
}

Result::Result(pg_result* result) : m_result(result) {}

int Result::Rows() const
{
    return PQntuples(m_result.get());
}

int Result::Columns() const
{
    return PQnfields(m_result.get());
}

bool Result::IsNull(int row, int column) const
{
    return PQgetisnull(m_result.get(), row, column) != 0;
}

QVariant Result::Value(int row, int column) const
{
    PGresult* result = m_result.get();
    if (PQgetisnull(result, row, column))
        return {};
    const char* bytes = PQgetvalue(result, row, column);
    const int length = PQgetlength(result, row, column);
    const Oid type = PQftype(result, column);
    return PQfformat(result, column) == 1 ? BinaryValue(type, bytes, length) : TextValue(type, bytes, length);
}

QVariant Result::StoredValue(int row, int column) const
{
    QVariant value = Value(row, column);
    if (value.typeId() != QMetaType::QString)
        return value;
    // QString would drop a leading byte order mark; the bytes keep it.
    PGresult* result = m_result.get();
    const QByteArray bytes = PQftype(result, column) == TimestampOid
                                 ? value.toString().toUtf8()
                                 : QByteArray(PQgetvalue(result, row, column), PQgetlength(result, row, column));
    return QVariant::fromValue(StoredText{bytes});
}

qint64 Result::Int(int row, int column) const
{
    return Value(row, column).toLongLong();
}

QString Result::Text(int row, int column) const
{
    return Value(row, column).toString();
}

bool Result::Bool(int row, int column) const
{
    return Value(row, column).toLongLong() != 0;
}

qint64 Result::Affected() const
{
    return QByteArray(PQcmdTuples(m_result.get())).toLongLong();
}

Params& Params::Null()
{
    m_values.emplace_back();
    m_null.push_back(true);
    m_binary.push_back(0);
    return *this;
}

Params& Params::Int(qint64 value)
{
    m_values.push_back(QByteArray::number(value));
    m_null.push_back(false);
    m_binary.push_back(0);
    return *this;
}

Params& Params::Text(const QString& value)
{
    return TextBytes(value.toUtf8());
}

Params& Params::TextBytes(const QByteArray& value)
{
    // libpq sends text parameters as C strings, and PostgreSQL text cannot hold a zero character.
    if (value.contains('\0'))
        Raise(DataTypeConversion, QCoreApplication::translate("Engine", "A text holding the character NUL cannot be stored or searched for on a server."));
    m_values.push_back(value);
    m_null.push_back(false);
    m_binary.push_back(0);
    return *this;
}

Params& Params::Bytes(const QByteArray& value)
{
    m_values.push_back(value);
    m_null.push_back(false);
    m_binary.push_back(1);
    return *this;
}

Params& Params::Stored(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return Null();
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Short:
        return Int(value.toLongLong());
    case QMetaType::Double:
        m_values.push_back(QByteArray::number(value.toDouble(), 'g', 17));
        m_null.push_back(false);
        m_binary.push_back(0);
        return *this;
    case QMetaType::QByteArray:
        return Bytes(value.toByteArray());
    default:
        if (const StoredText* text = AsStoredText(value))
            return TextBytes(text->bytes);
        return Text(value.toString());
    }
}

void PgConnection::Finish::operator()(pg_conn* connection) const
{
    PQfinish(connection);
}

PgConnection::PgConnection(const ServerLocator& locator, ServerWaitHook whileWaiting)
    : m_locator(locator), m_silence(ServerPatience()), m_whileWaiting(std::move(whileWaiting))
{
    Connect();
}

PgConnection::~PgConnection() = default;

void PgConnection::Connect()
{
    // The URI's own connect_timeout and keepalive settings, placed after ours, win; client_encoding
    // after it is fixed, because every text the engine sends and reads is UTF-8. Over TCP, the
    // keepalives close an idle connection whose path to the server has gone (the next command
    // then connects at once), and tcp_user_timeout one whose sent data the server's host never
    // acknowledges; a host that acknowledges but a server that answers nothing is Await's part.
    const qint64 silenceSeconds = std::chrono::duration_cast<std::chrono::seconds>(m_silence).count();
    const QByteArray connectTimeout = QByteArray::number(std::min<qint64>(ConnectSeconds, silenceSeconds));
    const QByteArray userTimeout = QByteArray::number(static_cast<qint64>(m_silence.count()));
    const std::array<const char*, 11> keywords{"connect_timeout", "keepalives", "keepalives_idle", "keepalives_interval",
                                               "keepalives_count", "tcp_user_timeout", "fallback_application_name",
                                               "dbname", "client_encoding", nullptr};
    const std::array<const char*, 11> values{connectTimeout.constData(), "1", "10", "5", "3", userTimeout.constData(),
                                             "lumidex", m_locator.ConnectionUri().constData(), "UTF8", nullptr};
    m_connection.reset(Dial(keywords.data(), values.data(), m_whileWaiting));
    ++m_roundTrips;
    m_server = ServerName(m_connection.get());
    m_database = QString::fromUtf8(PQdb(m_connection.get()));
    m_named = QCoreApplication::translate("Engine", "the catalogue '%1' on the server '%2'").arg(m_database, m_server);
    if (PQstatus(m_connection.get()) != CONNECTION_OK)
        FailConnect();
    // The server's notices (VACUUM's, a cascade's) are not for the person; libpq would print them.
    PQsetNoticeProcessor(m_connection.get(), [](void*, const char*) {}, nullptr);
    RequireUtf8();
    // Statements are sent without blocking, so that Await alone decides how long anything waits.
    if (PQsetnonblocking(m_connection.get(), 1) != 0)
        Fail(nullptr, Access::Read);
    SelectSchema();
}

void PgConnection::RequireUtf8()
{
    // A catalogue's names are UTF-8 text: a database of another encoding cannot hold every one of
    // them (LATIN1 stops at the first it cannot), and SQL_ASCII keeps bytes it never checks.
    const QString encoding = QString::fromUtf8(PQparameterStatus(m_connection.get(), "server_encoding"));
    if (encoding != u"UTF8") {
        Raise(NotACatalogue, QCoreApplication::translate("Engine", "The database '%1' on the server '%2' uses the encoding %3, but a Lumidex "
                                            "catalogue needs a UTF-8 database (one created with ENCODING 'UTF8').")
                                 .arg(m_database, m_server, encoding.isEmpty() ? QCoreApplication::translate("Engine", "unknown") : encoding));
    }
    // Asked for at connecting, but a setting of the address's own may have come after ours.
    if (qstrcmp(PQparameterStatus(m_connection.get(), "client_encoding"), "UTF8") != 0
        && PQsetClientEncoding(m_connection.get(), "UTF8") != 0)
        Fail(nullptr, Access::Read);
}

void PgConnection::SelectSchema()
{
    const QString wanted = m_locator.Schema();
    Params params;
    params.Text(wanted);
    // The catalogue is in the schema= given, else in the first schema of the search path that the
    // URI's options or the role's settings make. The search path then becomes pg_catalog alone:
    // every statement names the catalogue's tables in full, and a function of the catalogue's
    // schema matching a call more closely than the server's own would run as this user.
    const Result result = Exec("WITH s AS MATERIALIZED (SELECT CASE WHEN $1 = '' THEN current_schema() "
                               "ELSE (SELECT nspname FROM pg_namespace WHERE nspname = $1) END AS name) "
                               "SELECT s.name, set_config('search_path', 'pg_catalog', false), "
                               "(SELECT oid::bigint FROM pg_namespace WHERE nspname = s.name) FROM s",
                               params);
    m_schema = result.IsNull(0, 0) ? QString() : result.Text(0, 0);
    m_schemaId = result.Int(0, 2);
    if (m_schema.isEmpty() && !wanted.isEmpty())
        m_schema = wanted;
    if (!wanted.isEmpty() || m_schema != u"public")
        m_named = QCoreApplication::translate("Engine", "the catalogue '%1' (schema '%2') on the server '%3'").arg(m_database, m_schema, m_server);
    if (result.IsNull(0, 0)) {
        Raise(FileNotFound, wanted.isEmpty()
                                ? QCoreApplication::translate("Engine", "The database '%1' on the server '%2' has no schema to hold a catalogue: "
                                                 "its search path names none that exists.").arg(m_database, m_server)
                                : QCoreApplication::translate("Engine", "The database '%1' on the server '%2' has no schema '%3'.")
                                      .arg(m_database, m_server, wanted));
    }
}

void PgConnection::FailConnect() const
{
    // libpq reports each address it tried on a line of its own ("localhost" is ::1, then
    // 127.0.0.1): an attempt refused for its security tells more than an address nobody answers.
    const QStringList attempts = QString::fromUtf8(PQerrorMessage(m_connection.get())).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& attempt : attempts) {
        if (const QString insecure = InsecureReason(m_connection.get(), attempt); !insecure.isEmpty())
            Raise(ServerUnavailable, QCoreApplication::translate("Engine", "The connection to the server '%1' is not secure: %2. The database "
                                                    "'%3' was not opened (%4).")
                                         .arg(m_server, insecure, m_database, attempt.trimmed()));
    }
    const QString message = FirstLine(PQerrorMessage(m_connection.get()));
    const QString where = QCoreApplication::translate("Engine", "the database '%1' on the server '%2'").arg(m_database, m_server);
    if (Mentions(message, "does not exist") && Mentions(message, "database"))
        Raise(FileNotFound, QCoreApplication::translate("Engine", "The server '%1' has no database '%2'.").arg(m_server, m_database));
    if (Mentions(message, "authentication failed") || Mentions(message, "no password supplied")
        || (Mentions(message, "role") && Mentions(message, "does not exist")) || Mentions(message, "pg_hba.conf"))
        Raise(LoginFailed, QCoreApplication::translate("Engine", "The server '%1' refused the user name or password for the database '%2'.")
                               .arg(m_server, m_database));
    if (Mentions(message, "timeout expired"))
        Raise(ServerUnavailable, QCoreApplication::translate("Engine", "The server '%1' stopped answering: a connection got no answer within %2 "
                                                "seconds, so %3 cannot be opened.")
                                     .arg(m_server, QString::fromUtf8(Option(m_connection.get(), "connect_timeout")), where));
    if (Mentions(message, "could not translate host name")
        || Mentions(message, "No route to host") || Mentions(message, "Network is unreachable"))
        Raise(ServerUnavailable, QCoreApplication::translate("Engine", "The server '%1' cannot be reached, so %2 cannot be opened.").arg(m_server, where));
    if (Mentions(message, "Connection refused") || Mentions(message, "No such file or directory"))
        Raise(ServerUnavailable, QCoreApplication::translate("Engine", "No PostgreSQL server answers at '%1' (connection refused), so %2 cannot be "
                                                "opened.").arg(m_server, where));
    if (Mentions(message, "shutting down") || Mentions(message, "starting up") || Mentions(message, "recovery mode"))
        Raise(ServerUnavailable, QCoreApplication::translate("Engine", "The server '%1' is not accepting connections right now (%2); try again later.")
                                     .arg(m_server, message));
    Raise(ServerUnavailable, QCoreApplication::translate("Engine", "Cannot connect to %1: %2").arg(where, message));
}

namespace {

// The parameter arrays libpq takes, pointing into the values they were made from.
struct Bound {
    Bound(const std::vector<QByteArray>& raw, const std::vector<bool>& null)
    {
        values.reserve(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) {
            values.push_back(null[i] ? nullptr : raw[i].constData());
            lengths.push_back(static_cast<int>(raw[i].size()));
        }
    }
    std::vector<const char*> values;
    std::vector<int> lengths;
};

} // namespace

void PgConnection::Queue(const QByteArray& sql, const Params& params, Access access)
{
    if (m_queued == 0 && PQenterPipelineMode(m_connection.get()) != 1)
        Fail(nullptr, access);
    if (access == Access::Write)
        m_queuedAccess = Access::Write;
    const Bound bound(params.m_values, params.m_null);
    if (PQsendQueryParams(m_connection.get(), sql.constData(), params.Count(), nullptr, bound.values.data(),
                          bound.lengths.data(), params.m_binary.data(), 1)
        != 1)
        Fail(nullptr, access);
    ++m_queued;
}

std::vector<Result> PgConnection::Drain()
{
    std::vector<Result> answers;
    if (m_queued == 0)
        return answers;
    const int queued = std::exchange(m_queued, 0);
    const Access access = std::exchange(m_queuedAccess, Access::Read);
    ++m_roundTrips;
    const bool synced = PQpipelineSync(m_connection.get()) == 1;
    std::optional<Result> failure;
    for (int i = 0; synced && i < queued; ++i) {
        for (;;) {
            Await();
            PGresult* raw = PQgetResult(m_connection.get());
            if (!raw)
                break;
            Result result(raw);
            const ExecStatusType status = PQresultStatus(raw);
            if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
                answers.push_back(std::move(result));
            else if (!failure && status != PGRES_PIPELINE_ABORTED)
                failure.emplace(std::move(result));
        }
    }
    if (synced) {
        Await();
        const Result sync(PQgetResult(m_connection.get()));
    }
    PQexitPipelineMode(m_connection.get());
    if (!synced || Broken())
        Fail(nullptr, access);
    if (failure)
        Fail(failure->Raw(), access);
    return answers;
}

bool PgConnection::TransactionFailed() const
{
    return PQtransactionStatus(m_connection.get()) == PQTRANS_INERROR;
}

Result PgConnection::Exec(const QByteArray& sql, const Params& params, Access access, bool binaryResult)
{
    if (m_queued > 0)
        Drain();
    const Bound bound(params.m_values, params.m_null);
    ++m_roundTrips;
    if (PQsendQueryParams(m_connection.get(), sql.constData(), params.Count(), nullptr, bound.values.data(),
                          bound.lengths.data(), params.m_binary.data(), binaryResult ? 1 : 0)
        != 1)
        Fail(nullptr, access);
    Result result = Collect();
    const ExecStatusType status = PQresultStatus(result.Raw());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        Fail(result.Raw(), access);
    return result;
}

Result PgConnection::Run(const QByteArray& sql, Access access)
{
    if (m_queued > 0)
        Drain();
    ++m_roundTrips;
    if (PQsendQuery(m_connection.get(), sql.constData()) != 1)
        Fail(nullptr, access);
    Result result = Collect();
    const ExecStatusType status = PQresultStatus(result.Raw());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        Fail(result.Raw(), access);
    return result;
}

void PgConnection::Fail(const pg_result* result, Access access) const
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString code = QString::fromLatin1(state ? state : "");
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString detail = FirstLine(primary ? primary : PQerrorMessage(m_connection.get()));
    const QString named = m_named.at(0).toUpper() + m_named.sliced(1);
    // An error libpq made itself (no SQLSTATE) may be the server's end met in the middle of a
    // result ("server closed the connection unexpectedly") while the connection still looks
    // whole: reading on finds out.
    if (code.isEmpty() && !Broken())
        PQconsumeInput(m_connection.get());
    if (Broken() || PQsocket(m_connection.get()) < 0 || code.startsWith(u"08") || code == u"57P01" || code == u"57P02"
        || code == u"57P03")
        Raise(ServerUnavailable, QCoreApplication::translate("Engine", "The connection to the server '%1' was lost, perhaps because the server "
                                                "was restarted; the command did not complete. The next command connects "
                                                "again.").arg(m_server));
    if (code == u"42501")
        Raise(access == Access::Write ? ReadOnly : PermissionDenied,
              access == Access::Write ? QCoreApplication::translate("Engine", "%1 cannot be changed by this user.").arg(named)
                                      : QCoreApplication::translate("Engine", "This user may not read %1.").arg(m_named));
    if (code == u"25006")
        Raise(ReadOnly, QCoreApplication::translate("Engine", "%1 cannot be changed: the server is a read-only standby.").arg(named));
    if (code == u"57014")
        Raise(ServerTimeout, QCoreApplication::translate("Engine", "The server '%1' took too long and cancelled the command on %2.").arg(m_server, m_named));
    if (code == u"53100")
        Raise(DiskFull, QCoreApplication::translate("Engine", "The server '%1' has run out of disk space, so %2 could not be changed.").arg(m_server, m_named));
    if (code == u"40001" || code == u"40P01" || code == u"55P03")
        Raise(FileLocked, QCoreApplication::translate("Engine", "%1 is in use by another user. Try again when they have finished.").arg(named));
    if (code == u"42P01" || code == u"3F000" || code == u"42703")
        Raise(NotACatalogue, QCoreApplication::translate("Engine", "%1 is not a Lumidex catalogue.").arg(named));
    if (code.startsWith(u"22"))
        Raise(DataTypeConversion, QCoreApplication::translate("Engine", "The server '%1' cannot store this value: %2").arg(m_server, detail));
    Raise(DiskError, QCoreApplication::translate("Engine", "The server '%1' reported an error on %2: %3").arg(m_server, m_named, detail));
}

Result PgConnection::Collect()
{
    std::optional<Result> answer;
    bool failed = false;
    for (;;) {
        Await();
        PGresult* raw = PQgetResult(m_connection.get());
        if (!raw)
            break;
        const ExecStatusType status = PQresultStatus(raw);
        if (failed) {
            PQclear(raw);
            continue;
        }
        answer.emplace(raw);
        failed = status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK;
    }
    return answer ? std::move(*answer) : Result(nullptr);
}

void PgConnection::Await()
{
    PGconn* connection = m_connection.get();
    QDeadlineTimer silence(m_silence);
    for (;;) {
        const int unsent = PQflush(connection);
        if (unsent < 0 || (unsent == 0 && PQisBusy(connection) == 0))
            return;
        const short events = static_cast<short>(POLLIN | (unsent > 0 ? POLLOUT : 0));
        if (WaitForSocket(PQsocket(connection), events, silence, m_whileWaiting)) {
            // A connection that has ended leaves the failure for PQgetResult to report.
            if (PQconsumeInput(connection) == 0)
                return;
        } else if (!StillWorking()) {
            StoppedAnswering();
        }
        silence.setRemainingTime(m_silence);
    }
}

bool PgConnection::StillWorking() const
{
    const std::array<const char*, 3> keywords{"fallback_application_name", "dbname", nullptr};
    const std::array<const char*, 3> values{"lumidex", m_locator.ConnectionUri().constData(), nullptr};
    const std::unique_ptr<pg_conn, Finish> probe(PQconnectStartParams(keywords.data(), values.data(), 1));
    const QDeadlineTimer deadline(m_silence);
    PostgresPollingStatusType step = PGRES_POLLING_WRITING;
    while (step != PGRES_POLLING_OK) {
        // A refusal the server sent (too many connections, a role's connection limit) is an answer.
        if (step == PGRES_POLLING_FAILED)
            return QByteArray(PQerrorMessage(probe.get())).contains("FATAL:");
        if (PQsocket(probe.get()) < 0
            || !WaitForSocket(PQsocket(probe.get()), step == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadline,
                              m_whileWaiting))
            return false;
        step = PQconnectPoll(probe.get());
    }
    const QByteArray pid = QByteArray::number(PQbackendPID(m_connection.get()));
    const std::array<const char*, 1> parameters{pid.constData()};
    if (PQsetnonblocking(probe.get(), 1) != 0
        || PQsendQueryParams(probe.get(), "SELECT 1 FROM pg_catalog.pg_stat_activity WHERE pid = $1", 1, nullptr,
                             parameters.data(), nullptr, nullptr, 0)
               != 1)
        return false;
    while (PQflush(probe.get()) != 0 || PQisBusy(probe.get()) != 0) {
        if (!WaitForSocket(PQsocket(probe.get()), POLLIN | POLLOUT, deadline, m_whileWaiting)
            || PQconsumeInput(probe.get()) == 0)
            return false;
    }
    const Result answer(PQgetResult(probe.get()));
    return PQresultStatus(answer.Raw()) == PGRES_TUPLES_OK && answer.Rows() == 1;
}

void PgConnection::StoppedAnswering()
{
    // The server handles the cancel when it answers again, and PQcancel waits for that: it goes
    // on a thread of its own, and the connection is closed at once.
    if (std::unique_ptr<PGcancel, FreeCancel> cancel{PQgetCancel(m_connection.get())}) {
        try {
            std::thread([cancel = std::move(cancel)] {
                std::array<char, 256> error{};
                PQcancel(cancel.get(), error.data(), static_cast<int>(error.size()));
            }).detach();
        } catch (const std::system_error&) {
            // No thread to spare: closing the connection ends the statement when it next writes.
        }
    }
    m_connection.reset();
    m_queued = 0;
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(m_silence).count();
    Raise(ServerUnavailable, QCoreApplication::translate("Engine", "The server '%1' stopped answering: nothing came from it for %2 seconds, nor "
                                            "any answer to a second connection, so the command did not complete. The "
                                            "next command connects again.")
                                 .arg(m_server, QString::number(seconds)));
}

bool PgConnection::InTransaction() const
{
    return PQtransactionStatus(m_connection.get()) != PQTRANS_IDLE;
}

bool PgConnection::Broken() const
{
    return PQstatus(m_connection.get()) == CONNECTION_BAD;
}

int PgConnection::BackendPid() const
{
    return PQbackendPID(m_connection.get());
}

std::vector<int> PgConnection::TakeNotifications(const QByteArray& channel)
{
    pg_conn* connection = m_connection.get();
    if (Broken() || PQconsumeInput(connection) == 0 || Broken())
        Raise(ServerUnavailable, QCoreApplication::translate("Engine", "The connection to the server '%1' was lost.").arg(m_server));
    std::vector<int> senders;
    while (PGnotify* notification = PQnotifies(connection)) {
        if (channel == notification->relname)
            senders.push_back(notification->be_pid);
        PQfreemem(notification);
    }
    return senders;
}

void PgConnection::Reconnect()
{
    Connect();
}

} // namespace lumidex::engine::pg

namespace lumidex {

std::chrono::milliseconds ServerPatience()
{
    // Long enough for a busy server under a burst of work, short enough that a person is not
    // left waiting minutes.
    constexpr int DefaultSeconds = 30;
    constexpr int MaxSeconds = 86400;  // a day: beyond it the milliseconds libpq takes overflow
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("LUMIDEX_SERVER_TIMEOUT", &ok);
    return std::chrono::seconds(ok && seconds > 0 ? std::min(seconds, MaxSeconds) : DefaultSeconds);
}

} // namespace lumidex
