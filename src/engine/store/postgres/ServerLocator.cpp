// Splitting our `schema=` parameter off a libpq URI, and the form of an address that may be
// shown. What is a password is libpq's decision, not ours: the shown form comes from what
// PQconninfoParse read, without every option libpq itself marks as secret.
#include "ServerLocator.h"

#include "Failure.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <libpq-fe.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace lumidex::engine::pg {

using namespace EngineErrorNumber;

namespace {

constexpr QStringView Schemes[] = {u"postgresql://", u"postgres://"};

qsizetype SchemeLength(QStringView locator)
{
    for (const QStringView scheme : Schemes) {
        if (locator.startsWith(scheme, Qt::CaseInsensitive))
            return scheme.size();
    }
    return 0;
}

struct FreeOptions {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};
using Options = std::unique_ptr<PQconninfoOption, FreeOptions>;

Options Parse(const QByteArray& conninfo)
{
    char* error = nullptr;
    Options options(PQconninfoParse(conninfo.constData(), &error));
    // Its message may quote the address, password included.
    PQfreemem(error);
    return options;
}

// libpq marks the options whose value is never to be shown ("*": password, sslpassword, and
// whatever later versions add).
bool IsSecret(const PQconninfoOption& option)
{
    return option.dispchar != nullptr && option.dispchar[0] == '*';
}

bool HoldsSecret(const Options& options)
{
    for (const PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option) {
        if (IsSecret(*option) && option->val != nullptr && option->val[0] != '\0')
            return true;
    }
    return false;
}

QByteArray Value(const Options& options, const char* keyword)
{
    for (const PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option) {
        if (qstrcmp(option->keyword, keyword) == 0)
            return option->val == nullptr ? QByteArray() : QByteArray(option->val);
    }
    return {};
}

// Where libpq's reading puts the parts of a URI: the user-info ends at the first '@' met before
// any '/', and the query begins at the first '?' after it; host, port and path lie between.
struct Spans {
    qsizetype scheme = 0;
    qsizetype hosts = 0;
    qsizetype query = -1;
};

Spans SpansOf(QStringView uri)
{
    Spans spans;
    spans.scheme = SchemeLength(uri);
    spans.hosts = spans.scheme;
    for (qsizetype i = spans.scheme; i < uri.size() && uri[i] != u'/'; ++i) {
        if (uri[i] == u'@') {
            spans.hosts = i + 1;
            break;
        }
    }
    spans.query = uri.indexOf(u'?', spans.hosts);
    return spans;
}

// A URI as libpq reads it, with our schema= taken off.
struct Reading {
    QByteArray connect;
    QString schema;
    bool schemaGiven = false;
    Options options;
    bool valid = false;
};

bool PortsAreNumbers(const QByteArray& ports)
{
    static const QRegularExpression Number(QStringLiteral("^[0-9]*$"));
    for (const QByteArray& port : ports.split(','))
        if (!Number.match(QString::fromLatin1(port)).hasMatch())
            return false;
    return true;
}

Reading Read(const QString& uri)
{
    Reading reading;
    const Spans spans = SpansOf(uri);
    const QStringView head = QStringView(uri).first(spans.query < 0 ? uri.size() : spans.query);
    QStringList kept;
    if (spans.query >= 0) {
        for (const QString& parameter : uri.sliced(spans.query + 1).split(u'&', Qt::SkipEmptyParts)) {
            // libpq decodes a key before it looks at it; so do we.
            if (QUrl::fromPercentEncoding(parameter.section(u'=', 0, 0).toUtf8()) == u"schema") {
                reading.schemaGiven = true;
                reading.schema = QUrl::fromPercentEncoding(parameter.section(u'=', 1).toUtf8());
                continue;
            }
            kept << parameter;
        }
    }
    reading.connect = head.toUtf8() + (kept.isEmpty() ? QByteArray() : '?' + kept.join(u'&').toUtf8());
    reading.options = Parse(reading.connect);
    // An '@' between the user-info and the query, which libpq would take into a host or a
    // database name, is a '/' or '@' left unencoded in a user name or password: the rest of the
    // password would be shown as a host, port or database. Ports that are no numbers (a
    // password's start after a ':') fail at connecting with a message quoting them.
    const QStringView middle = head.sliced(spans.hosts);
    reading.valid = reading.options && !uri.contains(QChar(0)) && !middle.contains(u'@')
                    && PortsAreNumbers(Value(reading.options, "port"))
                    && !(reading.schemaGiven && reading.schema.isEmpty());
    return reading;
}

bool IsPlainHost(const QByteArray& host)
{
    static const QRegularExpression Plain(QStringLiteral("^([A-Za-z0-9._~-]+|[0-9A-Fa-f:.]+)$"));
    return Plain.match(QString::fromLatin1(host)).hasMatch();
}

QByteArray InAuthority(const QByteArray& host)
{
    return host.contains(':') ? '[' + host + ']' : host;
}

// The hosts and ports as the URI's authority ("h1:5432,h2:5433") when every host can stand
// there, else empty and left to the query.
QByteArray Authority(const QByteArray& hosts, const QByteArray& ports)
{
    const QList<QByteArray> hostList = hosts.split(',');
    const QList<QByteArray> portList = ports.isEmpty() ? QList<QByteArray>() : ports.split(',');
    if (hosts.isEmpty() || !std::all_of(hostList.begin(), hostList.end(), IsPlainHost)
        || (!portList.isEmpty() && portList.size() != hostList.size()))
        return {};
    QList<QByteArray> entries;
    for (qsizetype i = 0; i < hostList.size(); ++i) {
        const QByteArray port = portList.value(i);
        entries << InAuthority(hostList.at(i)) + (port.isEmpty() ? QByteArray() : ':' + port);
    }
    return entries.join(',');
}

// The URI rebuilt from libpq's reading, every secret left out.
QString Rebuilt(const QString& uri, const Reading& reading)
{
    const Options& options = reading.options;
    const QByteArray user = Value(options, "user");
    const QByteArray authority = Authority(Value(options, "host"), Value(options, "port"));
    QByteArray shown = uri.first(SchemeLength(uri)).toUtf8();
    if (!user.isEmpty())
        shown += user.toPercentEncoding() + '@';
    shown += authority + '/' + Value(options, "dbname").toPercentEncoding();
    QList<QByteArray> parameters;
    for (const PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option) {
        const QByteArray keyword(option->keyword);
        const bool inAuthority = !authority.isEmpty() && (keyword == "host" || keyword == "port");
        if (option->val == nullptr || IsSecret(*option) || inAuthority || keyword == "user" || keyword == "dbname")
            continue;
        parameters << keyword + '=' + QByteArray(option->val).toPercentEncoding("/:,");
    }
    if (reading.schemaGiven)
        parameters << "schema=" + reading.schema.toUtf8().toPercentEncoding();
    if (!parameters.isEmpty())
        shown += '?' + parameters.join('&');
    return QString::fromUtf8(shown);
}

// What an address libpq cannot read shows: its scheme and those of its hosts that are plain
// names; never the rest, which may hold a password in a form libpq does not know as one.
QString SchemeAndHosts(const QString& uri)
{
    const Spans spans = SpansOf(uri);
    // An '@' after where the hosts seem to begin may end a user-info holding an unencoded '/' or
    // '@': a password then runs on after the first ':' of the first entry, over any ','. Only what
    // precedes that password can be shown.
    const bool userInfoUnclear = uri.indexOf(u'@', spans.hosts) >= 0;
    if (userInfoUnclear && spans.hosts > spans.scheme)
        return uri.first(spans.scheme);
    static const QRegularExpression HostsEnd(QStringLiteral("[/?]"));
    const qsizetype end = uri.indexOf(HostsEnd, spans.hosts);
    QStringList entries = uri.mid(spans.hosts, end < 0 ? -1 : end - spans.hosts).split(u',');
    if (userInfoUnclear)
        entries = entries.first(1);
    QStringList hosts;
    for (const QString& entry : std::as_const(entries)) {
        const QString host = entry.startsWith(u'[') ? entry.section(u']', 0, 0) + u']' : entry.section(u':', 0, 0);
        const QByteArray bare = host.startsWith(u'[') ? host.sliced(1, host.size() - 2).toLatin1() : host.toLatin1();
        if (!host.isEmpty() && IsPlainHost(bare) && (host.startsWith(u'[') || !bare.contains(':')))
            hosts << host;
    }
    return uri.first(spans.scheme) + hosts.join(u',');
}

// A keyword/value connection string as libpq's reading gives it, every secret left out.
QString KeywordValues(const Options& options)
{
    QStringList pairs;
    for (const PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option) {
        if (option->val == nullptr || IsSecret(*option))
            continue;
        QString value = QString::fromUtf8(option->val);
        value.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
        pairs << QStringLiteral("%1='%2'").arg(QString::fromLatin1(option->keyword), value);
    }
    return pairs.join(u' ');
}

// A name that is no URI names a file, unless libpq reads it as a keyword/value connection string
// holding a password: someone typed a server's address in that form, password and all.
std::optional<QString> ShownConnectionString(const QString& name)
{
    const Options options = name.contains(QChar(0)) ? Options() : Parse(name.toUtf8());
    if (options && HoldsSecret(options))
        return KeywordValues(options);
    return std::nullopt;
}

} // namespace

bool IsServerLocator(QStringView locator)
{
    return SchemeLength(locator) > 0;
}

QString ShownLocator(const QString& locator)
{
    if (!IsServerLocator(locator)) {
        // The file dialog and the messages make such a name whole, putting a folder before it.
        for (qsizetype start = 0;;) {
            if (const std::optional<QString> shown = ShownConnectionString(locator.sliced(start)))
                return locator.first(start) + *shown;
            const qsizetype slash = locator.indexOf(u'/', start);
            if (slash < 0)
                return locator;
            start = slash + 1;
        }
    }
    const Reading reading = Read(locator);
    if (!reading.valid)
        return SchemeAndHosts(locator);
    // An address without a secret, as libpq reads it, is shown as it was given.
    return HoldsSecret(reading.options) ? Rebuilt(locator, reading) : locator;
}

ServerLocator::ServerLocator(const QString& uri)
{
    const Reading reading = Read(uri);
    m_connect = reading.connect;
    m_schema = reading.schema;
    m_shown = ShownLocator(uri);
    if (!reading.valid)
        Raise(InvalidLocator, QCoreApplication::translate("Engine", "The server address '") + m_shown
                                  + QCoreApplication::translate("Engine", "' is not a valid PostgreSQL connection URI (an @, /, ? or : in a "
                                                   "user name or password is written %40, %2F, %3F or %3A)."));
}

} // namespace lumidex::engine::pg
