// The SQLite file store: a catalogue that is one SQLite file. Private to the engine; reached
// only through the store factory.
#pragma once

#include "CheckReport.h"
#include "store/Store.h"
#include "store/StoreFactory.h"

#include <memory>

namespace lumidex::engine::sqlite {

// The SQL of a condition; its literals are appended to `parameters` in the order of their `?`.
QByteArray ConditionSql(const Condition& condition, std::vector<QVariant>& parameters);

class Connection;
// The connection of a store this file opened; OperationNotSupported for a store of another kind.
Connection& ConnectionOf(Store& store);

std::unique_ptr<Store> Open(const QString& path, const StoreOptions& options);
// Starts the check a first write needs on a large file; null when there is nothing worth it.
std::unique_ptr<BackgroundTask> CheckAhead(const QString& path, const StoreOptions& options);
void Create(const QString& path, const StoreOptions& options);
std::unique_ptr<CopyTarget> CreateCopyTarget(const QString& path, const StoreOptions& options);
CheckReport Check(const QString& path, const StoreOptions& options);
// Writes a compacted copy of the catalogue at `source` to `destination`, which must not exist;
// the copy is checked and on disk before this returns.
void CompactInto(const QString& source, const QString& destination, const StoreOptions& options);

} // namespace lumidex::engine::sqlite
