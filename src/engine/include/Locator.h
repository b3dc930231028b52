// Names a catalogue: the path of a catalogue file, a file:// URL of one (as a file manager or a
// drag and drop gives it), or the address of a catalogue on a server (postgresql://...). The one
// place that tells a file from a server; the engine picks the store from it, and nothing above the
// engine needs to know more than the kind.
#pragma once

#include <QString>

namespace lumidex {

class Locator {
public:
    enum class Kind { File, Server };

    explicit Locator(QString text) : m_text(std::move(text)) {}

    // Server for a postgresql:// or postgres:// address (any letter case), File for anything else.
    Kind GetKind() const;
    // As given: a path (relative ones are taken from the working directory) or a URI.
    const QString& Text() const { return m_text; }
    // The file a File locator names: the text itself, or the local path of a file:// URL (host
    // empty or "localhost", percent-encoding decoded to the bytes of the file's name). Raises
    // InvalidLocator for a file:// URL that names no file of this computer.
    QString FilePath() const;
    // As it may be shown, the one form every caption, message, list and page uses: a server
    // address without any secret libpq reads in it, however written (see ShownLocator); the path
    // of a file:// URL.
    QString Shown() const;

private:
    QString m_text;
};

} // namespace lumidex
