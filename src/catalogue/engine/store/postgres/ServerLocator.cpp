// Splitting our `schema=` parameter off a libpq URI and blanking its password for display. The
// URI is taken apart only as far as needed: the user-info before the last '@' of the authority
// and the '&'-separated query parameters; libpq itself checks the rest.
#include "ServerLocator.h"

#include "Failure.h"

#include <QStringList>
#include <QUrl>

#include <libpq-fe.h>

#include <memory>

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

// The user-info without its password: "user:secret@" becomes "user@".
QString WithoutPassword(QStringView authority)
{
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at < 0)
        return authority.toString();
    const QStringView userInfo = authority.first(at);
    const qsizetype colon = userInfo.indexOf(u':');
    return (colon < 0 ? userInfo : userInfo.first(colon)).toString() + authority.sliced(at).toString();
}

bool IsSecret(QStringView key)
{
    return key == u"password" || key == u"sslpassword";
}

struct FreeOptions {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};

} // namespace

bool IsServerLocator(QStringView locator)
{
    return SchemeLength(locator) > 0;
}

namespace {

struct Parts {
    QString connect;  // without schema=
    QString schema;
    bool schemaGiven = false;
    QString shown;  // without the password
    bool hasQuery = false;
};

Parts Split(const QString& uri)
{
    Parts parts;
    const qsizetype schemeLength = SchemeLength(uri);
    const qsizetype query = uri.indexOf(u'?', schemeLength);
    parts.hasQuery = query >= 0;
    const QStringView head = QStringView(uri).first(query < 0 ? uri.size() : query);
    qsizetype path = head.indexOf(u'/', schemeLength);
    if (path < 0)
        path = head.size();
    const QStringView authority = head.sliced(schemeLength, path - schemeLength);

    QStringList kept;
    QStringList shownParameters;
    if (query >= 0) {
        for (const QString& parameter : uri.sliced(query + 1).split(u'&', Qt::SkipEmptyParts)) {
            const QString key = parameter.section(u'=', 0, 0);
            if (key == u"schema") {
                parts.schemaGiven = true;
                parts.schema = QUrl::fromPercentEncoding(parameter.section(u'=', 1).toUtf8());
                shownParameters << parameter;
                continue;
            }
            kept << parameter;
            if (!IsSecret(key))
                shownParameters << parameter;
        }
    }
    parts.shown = head.first(schemeLength).toString() + WithoutPassword(authority) + head.sliced(path).toString()
                  + (shownParameters.isEmpty() ? QString() : u'?' + shownParameters.join(u'&'));
    parts.connect = head.toString() + (kept.isEmpty() ? QString() : u'?' + kept.join(u'&'));
    return parts;
}

} // namespace

QString ShownUri(const QString& uri)
{
    return Split(uri).shown;
}

ServerLocator::ServerLocator(const QString& uri)
{
    const Parts parts = Split(uri);
    m_connect = parts.connect.toUtf8();
    m_schema = parts.schema;
    m_shown = parts.shown;
    // libpq's own reading decides whether the URI is usable; its message may quote parts of
    // the URI, password included, so only the shown form reaches the user.
    char* error = nullptr;
    const std::unique_ptr<PQconninfoOption, FreeOptions> options(PQconninfoParse(m_connect.constData(), &error));
    PQfreemem(error);
    if (!options || (parts.schemaGiven && m_schema.isEmpty()))
        Raise(InvalidLocator, QStringLiteral("The server address '%1' is not a valid PostgreSQL connection URI.").arg(m_shown));
}

} // namespace lumidex::engine::pg
