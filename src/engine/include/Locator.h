// Names a catalogue: the path of a catalogue file, or the address of a catalogue on a server
// (postgresql://...). The engine picks the store from it; nothing above the engine needs to know
// which kind it is.
#pragma once

#include <QString>

namespace lumidex {

class Locator {
public:
    enum class Kind { File, Server };

    explicit Locator(QString text) : m_text(std::move(text)) {}

    Kind GetKind() const
    {
        return m_text.startsWith(QLatin1StringView("postgresql://"), Qt::CaseInsensitive)
                    || m_text.startsWith(QLatin1StringView("postgres://"), Qt::CaseInsensitive)
                ? Kind::Server
                : Kind::File;
    }
    // As given: a path (relative ones are taken from the working directory) or a URI.
    const QString& Text() const { return m_text; }
    // As it may be shown, the one form every caption, message, list and page uses: a server
    // address without any secret libpq reads in it, however written (see ShownLocator).
    QString Shown() const;

private:
    QString m_text;
};

} // namespace lumidex
