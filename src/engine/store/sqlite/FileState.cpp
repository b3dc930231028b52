// Reading a catalogue file's state: stat(2) for the file and its journals, the header's change
// counter through the connection's own file handle.
#include "store/sqlite/FileState.h"

#include "store/sqlite/SqliteConnection.h"

#include <QFile>

#include <sqlite3.h>
#include <sys/stat.h>

namespace lumidex::engine::sqlite {

namespace {

constexpr int ChangeCounterOffset = 24;

std::optional<quint32> ChangeCounter(sqlite3* db)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return std::nullopt;
    unsigned char bytes[4] = {};
    if (file->pMethods->xRead(file, bytes, sizeof bytes, ChangeCounterOffset) != SQLITE_OK)
        return std::nullopt;
    return quint32{bytes[0]} << 24 | quint32{bytes[1]} << 16 | quint32{bytes[2]} << 8 | quint32{bytes[3]};
}

// False also when SQLite cannot tell.
bool StillAtItsPath(sqlite3* db)
{
    int moved = 1;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved == 0;
}

} // namespace

FileState::Entry EntryOf(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    const auto nanoseconds = [](const timespec& time) { return qint64{time.tv_sec} * 1'000'000'000 + time.tv_nsec; };
    return {true,
            static_cast<qint64>(status.st_dev),
            static_cast<qint64>(status.st_ino),
            static_cast<qint64>(status.st_size),
            nanoseconds(status.st_mtim),
            nanoseconds(status.st_ctim)};
}

std::optional<FileState> StateOf(const Connection& connection)
{
    const QString& path = connection.File();
    FileState state{EntryOf(path), EntryOf(path + QLatin1StringView("-journal")),
                    EntryOf(path + QLatin1StringView("-wal")), 0};
    if (!state.file.exists)
        return std::nullopt;
    const std::optional<quint32> counter = ChangeCounter(connection.Handle());
    // Between the two looks at the path, the file there was the one the counter was read from.
    if (!counter || !StillAtItsPath(connection.Handle()) || EntryOf(path) != state.file)
        return std::nullopt;
    state.changeCounter = *counter;
    return state;
}

} // namespace lumidex::engine::sqlite
