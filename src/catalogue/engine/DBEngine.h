// The engine's entry point: opens catalogue files, makes new empty ones and writes compacted
// copies. Every catalogue is an SQLite file; no header here exposes SQLite itself.
#pragma once

#include "Database.h"

#include <QString>

#include <chrono>

namespace lumidex {

class Workspace {
public:
    // An open, shared, writable catalogue. Opens existing files only and never changes a file
    // that is not a catalogue.
    Database OpenDatabase(const QString& path) const;
    void Close() {}

private:
    friend class DBEngine;
    explicit Workspace(std::chrono::milliseconds busyTimeout) : m_busyTimeout(busyTimeout) {}
    std::chrono::milliseconds m_busyTimeout;
};

class DBEngine {
public:
    static constexpr std::chrono::milliseconds DefaultBusyTimeout{3000};

    explicit DBEngine(std::chrono::milliseconds busyTimeout = DefaultBusyTimeout);

    // Item 0 is the default workspace; any other index raises ItemNotFound.
    Workspace Workspaces(int index) const;
    Database OpenDatabase(const QString& path) const;

    // Writes a compacted copy of `source` to `destination` (which must not exist), checks it
    // with SQLite's integrity check and syncs it to disk before returning.
    void CompactDatabase(const QString& source, const QString& destination) const;

    // Creates an empty catalogue file; refuses an existing path with DatabaseExists.
    void CreateCatalogue(const QString& path) const;

private:
    std::chrono::milliseconds m_busyTimeout;
};

} // namespace lumidex
