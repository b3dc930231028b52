// The records one delete command removed, kept aside so that the command can be undone. They lie
// in a private temporary file of their own (readable by its owner only, in a folder of its own
// that goes when this object goes), never in memory, so that a Delete All of a million records
// can be kept too. Recordset::Delete and DeleteAll fill it in the same write as the delete;
// Database::PutBack restores them.
#pragma once

#include <QtGlobal>

#include <memory>

namespace lumidex {

class KeptRecords {
public:
    // DiskError when the private file cannot be made.
    KeptRecords();
    KeptRecords(KeptRecords&&) noexcept;
    KeptRecords& operator=(KeptRecords&&) noexcept;
    ~KeptRecords();

    qint64 Count() const;

    struct Impl;

private:
    friend class Recordset;
    friend class Database;
    std::unique_ptr<Impl> d;
};

// What putting kept records back did.
struct PutBackOutcome {
    qint64 count = 0;        // records put back
    qint64 renumbered = 0;   // of them, those whose ID another record had taken meanwhile
    qint64 firstKey = 0;     // the ID the first kept record has now
};

} // namespace lumidex
