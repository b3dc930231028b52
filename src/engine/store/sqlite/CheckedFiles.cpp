// Remembering sound catalogue files by what stat(2) says about them. stat is used rather than
// reading the file's header: opening and closing the file would drop SQLite's POSIX locks on it.
#include "store/sqlite/CheckedFiles.h"

#include <QFile>

#include <sys/stat.h>

namespace lumidex::engine::sqlite {

namespace {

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

} // namespace

std::optional<FileState> StateOf(const QString& file)
{
    FileState state{EntryOf(file), EntryOf(file + QLatin1StringView("-journal")),
                    EntryOf(file + QLatin1StringView("-wal"))};
    if (!state.file.exists)
        return std::nullopt;
    return state;
}

bool CheckedFiles::Sound(const QString& file, const FileState& state) const
{
    const std::scoped_lock lock(m_mutex);
    const auto found = m_sound.find(file);
    return found != m_sound.end() && found->second == state;
}

void CheckedFiles::MarkSound(const QString& file, const FileState& state)
{
    const std::scoped_lock lock(m_mutex);
    m_sound.insert_or_assign(file, state);
}

void CheckedFiles::Follow(const QString& file, const FileState& before, const FileState& after)
{
    const std::scoped_lock lock(m_mutex);
    const auto found = m_sound.find(file);
    if (found != m_sound.end() && found->second == before)
        found->second = after;
}

void CheckedFiles::BeginCheck(const QString& file)
{
    const std::scoped_lock lock(m_mutex);
    ++m_running[file];
}

void CheckedFiles::EndCheck(const QString& file)
{
    {
        const std::scoped_lock lock(m_mutex);
        if (--m_running[file] == 0)
            m_running.erase(file);
    }
    m_checkEnded.notify_all();
}

bool CheckedFiles::AwaitCheck(const QString& file)
{
    std::unique_lock lock(m_mutex);
    if (!m_running.contains(file))
        return false;
    m_checkEnded.wait(lock, [&] { return !m_running.contains(file); });
    return true;
}

} // namespace lumidex::engine::sqlite
