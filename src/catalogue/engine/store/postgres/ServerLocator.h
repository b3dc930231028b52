// A catalogue on a PostgreSQL server is named by a libpq connection URI. This splits off the
// one parameter of our own (`schema=`, the catalogue's schema) before libpq sees the URI, and
// makes the form that may be shown: the same URI without its password, so that no caption,
// message, list or log ever holds one.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace lumidex::engine::pg {

// True for "postgresql://..." and "postgres://...", the URI forms libpq accepts.
bool IsServerLocator(QStringView locator);
// The URI without its password, whether or not libpq can use it.
QString ShownUri(const QString& uri);

class ServerLocator {
public:
    // Raises InvalidLocator for a URI libpq cannot read.
    explicit ServerLocator(const QString& uri);

    // What libpq connects with: the URI without `schema=`. Holds the password when the URI had
    // one; never shown.
    const QByteArray& ConnectionUri() const { return m_connect; }
    // The schema named by `schema=`, empty when the URI leaves it to the search path.
    const QString& Schema() const { return m_schema; }
    // The URI without its password (also without sslpassword), for captions and messages.
    const QString& Shown() const { return m_shown; }

private:
    QByteArray m_connect;
    QString m_schema;
    QString m_shown;
};

} // namespace lumidex::engine::pg
