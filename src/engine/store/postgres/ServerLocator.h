// A catalogue on a PostgreSQL server is named by a libpq connection URI. This splits off the
// one parameter of our own (`schema=`, the catalogue's schema) before libpq sees the URI, and
// makes the form that may be shown, without its password, so that no caption, message, list or
// log ever holds one.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace lumidex::engine::pg {

// True for "postgresql://..." and "postgres://...", the URI forms libpq accepts.
bool IsServerLocator(QStringView locator);
// The one form in which a catalogue's name is shown: a file's path as it is; a server address
// rebuilt from libpq's own reading without password, sslpassword or any other option libpq marks
// secret (as given when it holds none); an address libpq cannot read as its scheme and plain
// host names only. A file name that libpq reads as a keyword/value connection string holding a
// password is shown as that string without it.
QString ShownLocator(const QString& locator);

class ServerLocator {
public:
    // Raises InvalidLocator for a URI libpq cannot read.
    explicit ServerLocator(const QString& uri);

    // What libpq connects with: the URI without `schema=`. Holds the password when the URI had
    // one; never shown.
    const QByteArray& ConnectionUri() const { return m_connect; }
    // The schema named by `schema=`, empty when the URI leaves it to the search path.
    const QString& Schema() const { return m_schema; }
    // ShownLocator() of the URI, for captions and messages.
    const QString& Shown() const { return m_shown; }

private:
    QByteArray m_connect;
    QString m_schema;
    QString m_shown;
};

} // namespace lumidex::engine::pg
