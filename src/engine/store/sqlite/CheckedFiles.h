// The catalogue files an engine has found sound, and how each looked on disk at the time. A
// store checks a file's integrity before it first writes to it; the window opens a connection
// for each write, and at a million records a check reads a gigabyte, so a file that has not
// changed since a check passed, and files that only this program changed since, are not read
// whole again. Only sound verdicts are kept: a damaged file is checked, and refused, each time.
#pragma once

#include <QString>

#include <compare>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>

namespace lumidex::engine::sqlite {

// What the file system says about a catalogue file and its journals: a write by any program
// changes its length, its times or its journal, and a replaced file is another inode.
struct FileState {
    struct Entry {
        bool exists = false;
        qint64 device = 0, inode = 0, size = 0, modifiedNs = 0, changedNs = 0;
        auto operator<=>(const Entry&) const = default;
    };
    Entry file, rollbackJournal, writeAheadLog;
    auto operator<=>(const FileState&) const = default;
};

// Empty when the file itself cannot be looked at.
std::optional<FileState> StateOf(const QString& file);

class CheckedFiles {
public:
    bool Sound(const QString& file, const FileState& state) const;
    void MarkSound(const QString& file, const FileState& state);
    // After this program wrote to a file it found sound in state `before`: the file in state
    // `after` is sound too, unless the verdict was dropped or replaced meanwhile.
    void Follow(const QString& file, const FileState& before, const FileState& after);

    // A check run ahead of the writes, on a thread of its own, is announced while it runs, so
    // that a write that comes meanwhile waits for its verdict instead of reading the file twice.
    void BeginCheck(const QString& file);
    void EndCheck(const QString& file);
    // Returns once no check of `file` runs; true when it had to wait for one.
    bool AwaitCheck(const QString& file);

private:
    mutable std::mutex m_mutex;  // an engine's record sources may be used from several threads
    std::condition_variable m_checkEnded;
    std::map<QString, FileState> m_sound;
    std::map<QString, int> m_running;
};

} // namespace lumidex::engine::sqlite
