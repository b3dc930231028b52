// Raising engine errors from inside the engine, so that numbers and texts stay consistent. Each
// store maps its own failure codes in its own folder and passes them on as the error's cause.
#pragma once

#include "EngineError.h"

#include <QString>

namespace lumidex::engine {

[[noreturn]] void Raise(int number, const QString& description, int cause = 0);

// The catalogue's name as shown in every description: quoted, with native separators.
QString Quoted(const QString& file);

} // namespace lumidex::engine
