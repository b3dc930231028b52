// Making new catalogue files safely: under a temporary name or created exclusively, synced, and
// put in place only if nothing is there yet, so that a half-made file is never left where the
// user would find it and an existing file is never overwritten.
#pragma once

#include <QFileInfo>
#include <QString>

namespace lumidex::engine::sqlite {

// Creates `file` empty, failing if anything exists there; returns false on EEXIST. Errors name
// `shownAs`, the file the user asked for.
bool CreateExclusive(const QString& file, const QString& shownAs);
// SQLite does not sync a file it writes through VACUUM INTO; a new file must be on disk before
// anything relies on it.
void SyncToDisk(const QString& file, const QString& shownAs);
void SyncFolder(const QString& file);
// DatabaseExists for anything at `target`, FileNotFound for a missing folder.
void RefuseExisting(const QFileInfo& target);
QString TemporaryName(const QFileInfo& target);
// Removes the temporary files that copies to `target` left when they were killed: those no
// living process holds (each one being made is locked for as long as its maker lives).
void RemoveStaleTemporaries(const QFileInfo& target);
// Links the finished `temporary` to `target` only if nothing is there yet, and syncs the folder.
void PutInPlace(const QString& temporary, const QFileInfo& target);

// A file this store is making; removed (with any journal) unless Keep() is called.
class FileInTheMaking {
public:
    explicit FileInTheMaking(QString file) : m_file(std::move(file)) {}
    // A new empty file under a temporary name beside `target`, made exclusively and locked (flock)
    // until this is destroyed, so that RemoveStaleTemporaries never takes it.
    explicit FileInTheMaking(const QFileInfo& target);
    FileInTheMaking(const FileInTheMaking&) = delete;
    FileInTheMaking& operator=(const FileInTheMaking&) = delete;
    ~FileInTheMaking();
    void Keep() { m_keep = true; }
    const QString& File() const { return m_file; }

private:
    QString m_file;
    bool m_keep = false;
    // Closed only after every SQLite connection to the file: closing a descriptor of a file
    // drops the process's POSIX locks on it, SQLite's included.
    int m_lock = -1;
};

} // namespace lumidex::engine::sqlite
