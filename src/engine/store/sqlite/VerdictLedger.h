// The catalogue files found sound, kept across openings and programs in one small file of the
// user's own under the user's cache folder, so that a file this program checked, and changed
// only by its own commits since, is not read whole again before its first write in the next
// window or command.
//
// The ledger only ever spares a check, and only of a file whose state (device, inode, size,
// times, journals, change counter) is exactly the one recorded. It counts as empty unless its
// folder and file are the user's own, not a link, and writable by nobody else, and unless it
// is whole: the format's heading, at most MostEntries well-formed entries and its SHA-256 at
// the end. Whoever can write it can write the user's catalogues too, so it holds no secret
// against the user; it holds no file names either.
#pragma once

#include "store/sqlite/FileState.h"

#include <QString>

#include <vector>

namespace lumidex::engine::sqlite {

class VerdictLedger {
public:
    static constexpr int MostEntries = 64;

    // `folder` holds the ledger and is made, private to the user, at the first record; empty:
    // no ledger, every question answered no.
    explicit VerdictLedger(QString folder) : m_folder(std::move(folder)) {}
    // <the user's cache folder>/lumidex, empty when there is none.
    static QString UserFolder();

    bool Holds(const FileState& state) const;
    // Replaces what the ledger held for the same file (device and inode), as its newest entry;
    // the oldest beyond MostEntries go. Written under a new name and renamed over the old, so
    // that a reader sees the old ledger or the new one. A failure leaves the old one as it is.
    void Record(const FileState& state) const;

private:
    QString m_folder;
};

} // namespace lumidex::engine::sqlite
