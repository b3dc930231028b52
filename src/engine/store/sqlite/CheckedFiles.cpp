// Remembering sound catalogue files by their state, in memory and in the user's ledger.
#include "store/sqlite/CheckedFiles.h"

namespace lumidex::engine::sqlite {

// Asks memory first, then the ledger, which is looked up by state alone and outside the lock so
// that it holds up no other thread; a hit there is copied into memory. False means that nothing is
// known, not that the file is damaged.
bool CheckedFiles::Sound(const QString& file, const FileState& state)
{
    {
        const std::scoped_lock lock(m_mutex);
        const auto found = m_sound.find(file);
        if (found != m_sound.end() && found->second == state)
            return true;
    }
    if (!m_ledger.Holds(state))
        return false;
    const std::scoped_lock lock(m_mutex);
    m_sound.insert_or_assign(file, state);
    return true;
}

void CheckedFiles::MarkSound(const QString& file, const FileState& state)
{
    {
        const std::scoped_lock lock(m_mutex);
        m_sound.insert_or_assign(file, state);
    }
    m_ledger.Record(state);
}

// With the counter at 41 before the commit, 42 after it carries the verdict on; 43 leaves the old
// entry, which no longer matches the file.
void CheckedFiles::Follow(const QString& file, const FileState& before, const FileState& after)
{
    if (after == before)
        return;
    // SQLite adds one to the counter at each commit that changes the file (VACUUM included);
    // any other step means another program committed too.
    if (after.changeCounter != before.changeCounter + 1 || after.file.device != before.file.device
        || after.file.inode != before.file.inode)
        return;
    {
        const std::scoped_lock lock(m_mutex);
        const auto found = m_sound.find(file);
        if (found == m_sound.end() || found->second != before)
            return;
        found->second = after;
    }
    m_ledger.Record(after);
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
        // Checks of one file may overlap, so they are counted; the entry must go at zero because
        // AwaitCheck tests only whether it is there.
        if (--m_running[file] == 0)
            m_running.erase(file);
    }
    // Waiters for different files share this condition, so waking just one could wake the wrong
    // one.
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

void CheckedFiles::BeginOwnWrite()
{
    const std::scoped_lock lock(m_mutex);
    ++m_ownWritesRunning;
}

void CheckedFiles::EndOwnWrite()
{
    const std::scoped_lock lock(m_mutex);
    --m_ownWritesRunning;
    ++m_ownWritesEnded;
}

std::optional<quint64> CheckedFiles::QuietSince()
{
    const std::scoped_lock lock(m_mutex);
    // Two calls that both give 3 mean that no own write ran in between, since its end would have
    // made it 4.
    return m_ownWritesRunning == 0 ? std::optional(m_ownWritesEnded) : std::nullopt;
}

} // namespace lumidex::engine::sqlite
