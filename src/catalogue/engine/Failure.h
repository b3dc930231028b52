// Raising engine errors from inside the engine. Every SQLite result code is turned into an
// EngineError in one place (Failure.cpp), so the numbers and texts stay consistent.
#pragma once

#include "EngineError.h"

#include <QString>

namespace lumidex::engine {

[[noreturn]] void Raise(int number, const QString& description);

// Raises the error that matches an SQLite result code met while working on `file`.
// `detail` is SQLite's own message, kept for failures a user cannot act on.
[[noreturn]] void RaiseSqlite(int resultCode, const QString& file, const QString& detail = {});

// The file name as shown in every description: quoted, with native separators.
QString Quoted(const QString& file);

} // namespace lumidex::engine
