// The data-version watcher of a catalogue file; see SqliteChangeWatcher.h.
#include "store/sqlite/SqliteChangeWatcher.h"

#include "store/sqlite/SqliteConnection.h"
#include "store/sqlite/SqliteStore.h"

#include <sqlite3.h>

#include <optional>

namespace lumidex::engine::sqlite {
namespace {

class DataVersionWatcher final : public ChangeWatcher {
public:
    explicit DataVersionWatcher(Connection& own) { Watch(own); }

    void Adopt(Store& own) override { Watch(ConnectionOf(own)); }

    bool Changed() override
    {
        const std::optional<qint64> now = DataVersion();
        if (!now || *now == m_version)
            return false;
        m_version = *now;
        return true;
    }

private:
    void Watch(Connection& own)
    {
        m_db = own.Handle();
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(m_db, "PRAGMA busy_timeout", -1, &raw, nullptr);
        m_busyTimeout = raw && sqlite3_step(raw) == SQLITE_ROW ? sqlite3_column_int(raw, 0) : 0;
        sqlite3_finalize(raw);
        m_version = DataVersion().value_or(0);
    }

    // Reading the version takes the read lock for a moment; a writer holding the file answers
    // busy at once instead of after the busy timeout, and its commit is news at a later call.
    std::optional<qint64> DataVersion() const
    {
        sqlite3_busy_timeout(m_db, 0);
        sqlite3_stmt* raw = nullptr;
        std::optional<qint64> version;
        if (sqlite3_prepare_v2(m_db, "PRAGMA data_version", -1, &raw, nullptr) == SQLITE_OK && sqlite3_step(raw) == SQLITE_ROW)
            version = sqlite3_column_int64(raw, 0);
        sqlite3_finalize(raw);
        sqlite3_busy_timeout(m_db, m_busyTimeout);
        return version;
    }

    sqlite3* m_db = nullptr;
    int m_busyTimeout = 0;
    qint64 m_version = 0;
};

} // namespace

std::unique_ptr<ChangeWatcher> WatchConnection(Connection& own)
{
    return std::make_unique<DataVersionWatcher>(own);
}

} // namespace lumidex::engine::sqlite
