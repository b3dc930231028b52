// The private file in which the records a delete command removes are kept, so that the command
// can be undone: one small SQLite file of the program's own, never a catalogue, in the order the
// records were kept, every value as the catalogue held it (texts as their bytes). Private to the
// engine.
#pragma once

#include "store/Store.h"

#include <memory>
#include <vector>

namespace lumidex::engine::sqlite {

class Connection;

class KeepFile {
public:
    // Makes the file at `path`, which must not exist, readable and writable by its owner only.
    explicit KeepFile(const QString& path);
    KeepFile(const KeepFile&) = delete;
    KeepFile& operator=(const KeepFile&) = delete;
    ~KeepFile();

    void Add(const std::vector<StoredRecord>& records);
    qint64 Count() const { return m_count; }

    struct Kept {
        qint64 place = 0;  // 1 for the first record kept, and so on
        StoredRecord record;
    };
    // Up to `limit` records from the place after `after` on, in the order they were kept.
    std::vector<Kept> ReadAfter(qint64 after, int limit);

private:
    std::unique_ptr<Connection> m_connection;
    qint64 m_count = 0;
};

} // namespace lumidex::engine::sqlite
