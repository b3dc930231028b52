// The one place that maps a locator to its kind of store. Each kind adds its branch to these
// functions and nothing else in the engine changes. Private to the engine.
#pragma once

#include "CheckReport.h"
#include "Locator.h"
#include "store/Store.h"

#include <chrono>
#include <memory>

namespace lumidex::engine {

struct StoreOptions {
    // How long a store waits for a lock another program holds before it reports FileLocked.
    std::chrono::milliseconds busyTimeout{3000};
};

// Opens an existing catalogue after making sure it is one: FileNotFound, NotAFile,
// NotADatabase or NotACatalogue otherwise, without writing anything to it.
std::unique_ptr<Store> OpenStore(const Locator& locator, const StoreOptions& options);

// Makes an empty catalogue; DatabaseExists when something is already there. A failure leaves
// nothing behind.
void CreateStore(const Locator& locator, const StoreOptions& options);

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
