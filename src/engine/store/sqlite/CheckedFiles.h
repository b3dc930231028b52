// The catalogue files an engine has found sound, and how each looked on disk at the time. A
// store checks a file's integrity before it first writes to it; the window opens a connection
// for each write, and at a million records a check reads a gigabyte, so a file that has not
// changed since a check passed, and files that only this program changed since, are not read
// whole again. Only sound verdicts are kept: a damaged file is checked, and refused, each time.
// The verdicts go to the user's ledger as well, where the next window or command finds them.
#pragma once

#include "store/sqlite/FileState.h"
#include "store/sqlite/VerdictLedger.h"

#include <QString>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>

namespace lumidex::engine::sqlite {

class CheckedFiles {
public:
    explicit CheckedFiles(VerdictLedger ledger) : m_ledger(std::move(ledger)) {}

    bool Sound(const QString& file, const FileState& state);
    void MarkSound(const QString& file, const FileState& state);
    // After this program's one commit to a file it knew sound in state `before`: the file in
    // state `after` is sound too, if that commit was the only one in between (the change
    // counter went up by one) and the verdict was not dropped or replaced meanwhile.
    void Follow(const QString& file, const FileState& before, const FileState& after);

    // A check run ahead of the writes, on a thread of its own, is announced while it runs, so
    // that a write that comes meanwhile waits for its verdict instead of reading the file twice.
    void BeginCheck(const QString& file);
    void EndCheck(const QString& file);
    // Returns once no check of `file` runs; true when it had to wait for one.
    bool AwaitCheck(const QString& file);

    // The engine's own writes are announced while they run, so that a check run ahead never
    // reads a file only they are changing, whose verdict their ends carry on anyway.
    void BeginOwnWrite();
    void EndOwnWrite();
    // How many own writes have ended, while none runs; empty while one runs.
    std::optional<quint64> QuietSince();

private:
    const VerdictLedger m_ledger;
    std::mutex m_mutex;  // an engine's record sources may be used from several threads
    std::condition_variable m_checkEnded;
    std::map<QString, FileState> m_sound;
    std::map<QString, int> m_running;
    int m_ownWritesRunning = 0;
    quint64 m_ownWritesEnded = 0;
};

} // namespace lumidex::engine::sqlite
