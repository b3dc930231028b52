// The engine's entry point: opens catalogues, makes new empty ones, checks them and writes
// compacted copies. A catalogue is named by its locator (a file path, or a server address); the
// engine picks the store from it, and no header here exposes the store itself.
#pragma once

#include "CheckReport.h"
#include "Database.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace lumidex {

namespace engine {
struct StoreOptions;
class BackgroundTask;
}

class Workspace {
public:
    // An open, shared, writable catalogue. Opens existing catalogues only and never changes
    // anything that is not a catalogue.
    Database OpenDatabase(const QString& locator) const;
    void Close() {}

private:
    friend class DBEngine;
    explicit Workspace(std::shared_ptr<const engine::StoreOptions> options) : m_options(std::move(options)) {}
    std::shared_ptr<const engine::StoreOptions> m_options;
};

class DBEngine {
public:
    static constexpr std::chrono::milliseconds DefaultBusyTimeout{3000};

    // `whileServerWaits` runs with true about ten times a second while a statement waits for a
    // server's answer (the window repaints in it), and with false when the answer has come.
    explicit DBEngine(std::chrono::milliseconds busyTimeout = DefaultBusyTimeout,
                      std::function<void(bool waiting)> whileServerWaits = {});
    DBEngine(DBEngine&&) noexcept;
    DBEngine& operator=(DBEngine&&) noexcept;
    // Stops a check still running ahead and waits for it.
    ~DBEngine();

    // Item 0 is the default workspace; any other index raises ItemNotFound.
    Workspace Workspaces(int index) const;
    Database OpenDatabase(const QString& locator) const;

    // Writes a compacted copy of the catalogue file `source` to `destination` (which must not
    // exist), checks it with the integrity check and syncs it to disk before returning.
    void CompactDatabase(const QString& source, const QString& destination) const;

    // Copies every record of the catalogue `source` into a new catalogue at `destination`, of
    // either kind, keeping IDs, order and bytes. Works in batches, each read back and compared
    // with its source before the next; `progress` hears after each batch. Until the whole copy
    // is written and checked, the destination is not a catalogue anyone can open. The copy is of
    // `source` as it was when the copy began, read in one snapshot: what another program changes
    // meanwhile is not copied (on a file, its writes wait for the copy). Returns the number copied;
    // DatabaseExists when something is already at `destination`.
    using CopyProgress = std::function<void(qint64 done, qint64 total)>;
    qint64 CopyCatalogue(const QString& source, const QString& destination, const CopyProgress& progress) const;

    // Creates an empty catalogue; refuses an existing one with DatabaseExists.
    void CreateCatalogue(const QString& locator) const;

    // Looks inside whatever `locator` names, read-only, and reports its integrity and format,
    // also for a damaged or foreign file. FileNotFound or NotAFile when there is nothing there.
    CheckReport Check(const QString& locator) const;

    // Starts, on a thread of its own, the integrity check that the first write to the catalogue
    // would otherwise make while its user waits (seconds for a file of a million records). A
    // write that comes first waits for its verdict. Replaces a check started before; does
    // nothing where there is nothing worth checking ahead.
    void CheckAhead(const QString& locator);

    // True when `locator` names something a catalogue can be opened from (for a file: an
    // ordinary file exists there).
    bool Exists(const QString& locator) const;

    // The space the catalogue takes now, in bytes (for a file: its length, read without opening
    // it). FileNotFound when there is none.
    qint64 SizeInBytes(const QString& locator) const;

private:
    // Shared with every workspace and catalogue opened here, with what the engine learnt of
    // the files it opened.
    std::shared_ptr<const engine::StoreOptions> m_options;
    std::unique_ptr<engine::BackgroundTask> m_checkAhead;
};

} // namespace lumidex
