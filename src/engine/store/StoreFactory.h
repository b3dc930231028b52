// The one place that maps a locator to its kind of store. Each kind adds its branch to these
// functions and nothing else in the engine changes. Private to the engine.
#pragma once

#include "CheckReport.h"
#include "Locator.h"
#include "store/Store.h"

#include <chrono>
#include <functional>
#include <memory>

namespace lumidex::engine {

// What the stores remember across the connections of one engine, such as the catalogue files
// found sound. Opaque here: the kind of store that needs it defines it and keeps it to itself.
struct StoreMemory;

// An empty memory, for one engine.
std::shared_ptr<StoreMemory> NewStoreMemory();

struct StoreOptions {
    // How long a store waits for a lock another program holds before it reports FileLocked.
    std::chrono::milliseconds busyTimeout{3000};
    // Shared by all the engine's connections; null: each connection starts from nothing.
    std::shared_ptr<StoreMemory> memory;
    // Runs with true now and then while a statement waits for a server's answer, with false when
    // the answer has come; empty for none.
    std::function<void(bool waiting)> whileServerWaits;
};

// Opens an existing catalogue after making sure it is one: FileNotFound, NotAFile,
// NotADatabase or NotACatalogue otherwise, without writing anything to it.
std::unique_ptr<Store> OpenStore(const Locator& locator, const StoreOptions& options);

// Work a store goes on with on a thread of its own; destroying it stops the work and waits.
class BackgroundTask {
public:
    BackgroundTask() = default;
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;
    virtual ~BackgroundTask() = default;
};

// Starts, on a thread of its own, the whole check that a catalogue file needs before its first
// write, so that the write finds the verdict made instead of reading a large file while the user
// waits. Null when the store has nothing to check ahead (a server, a small file).
std::unique_ptr<BackgroundTask> StartCheckAhead(const Locator& locator, const StoreOptions& options);

// Makes an empty catalogue; DatabaseExists when something is already there. A failure leaves
// nothing behind.
void CreateStore(const Locator& locator, const StoreOptions& options);

// A catalogue that a copy is filling. Its records keep the keys they are given, and nobody can
// open it as a whole catalogue before Finish(): a file is made under a temporary name and put in
// place at the end; a catalogue on a server is marked incomplete until then. Dropped unfinished,
// the file is removed and so are the server's tables; a copy killed part-way leaves a temporary
// file that the next copy or check of that destination removes, or a server catalogue that says
// it is incomplete.
class CopyTarget {
public:
    CopyTarget() = default;
    CopyTarget(const CopyTarget&) = delete;
    CopyTarget& operator=(const CopyTarget&) = delete;
    virtual ~CopyTarget() = default;

    // For write transactions and for reading back what was written.
    virtual Store& Records() = 0;
    virtual void Append(Key key, const ColumnValues& values) = 0;
    virtual void Finish() = 0;
};

// DatabaseExists when something is already at `destination` (a file, or a schema that holds
// anything).
std::unique_ptr<CopyTarget> CreateCopyTarget(const Locator& destination, const StoreOptions& options);

// Looks inside whatever the locator names, damaged or foreign, and says what is wrong with it.
// Raises FileNotFound or NotAFile when there is nothing to check.
CheckReport CheckStore(const Locator& locator, const StoreOptions& options);

// Writes a compacted copy of the catalogue file `source` to `destination`, which must not
// exist; OperationNotSupported for a catalogue on a server.
void CompactStoreInto(const Locator& source, const Locator& destination, const StoreOptions& options);

// The space the catalogue takes, in bytes; for a file its length, read without opening it.
// FileNotFound when there is none.
qint64 StoreSizeInBytes(const Locator& locator, const StoreOptions& options);

// True when the locator names something a catalogue could be opened from (an ordinary file).
bool StoreExists(const Locator& locator);

} // namespace lumidex::engine
