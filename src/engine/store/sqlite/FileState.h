// What a catalogue file is like on disk at one moment, as far as telling whether anybody changed
// it goes: the file system's view of it and of its journals, and the change counter in its header.
// Private to the SQLite store.
#pragma once

#include <QString>

#include <compare>
#include <optional>

namespace lumidex::engine::sqlite {

class Connection;

// A write by any program through the file system changes a file's length or its times (the
// change time, which no program can set back, included), and a replaced file is another inode.
// Two changes within one tick of the clock that stamps the times may look alike, though; the
// change counter, which every SQLite commit to the file increments, tells those apart for
// every SQLite writer.
struct FileState {
    struct Entry {
        bool exists = false;
        qint64 device = 0, inode = 0, size = 0, modifiedNs = 0, changedNs = 0;
        auto operator<=>(const Entry&) const = default;
    };
    Entry file, rollbackJournal, writeAheadLog;
    quint32 changeCounter = 0;  // bytes 24..27 of the header
    auto operator<=>(const FileState&) const = default;
};

// stat(2) of one path; not existing when it cannot be looked at.
FileState::Entry EntryOf(const QString& path);

// The state of the file `connection` has open. Read through SQLite's own handle, since opening
// and closing the file here would drop SQLite's POSIX locks on it. Empty when the file at the
// connection's path is no longer the one it opened, or changed while being looked at.
std::optional<FileState> StateOf(const Connection& connection);

} // namespace lumidex::engine::sqlite
