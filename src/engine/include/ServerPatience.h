// How long a catalogue server may send nothing before the program stops waiting for it: the
// engine's statements and connections on a server, and the window's wait for a server that
// refuses connections while it fails over or restarts, all follow this one setting.
#pragma once

#include <chrono>

namespace lumidex {

// LUMIDEX_SERVER_TIMEOUT whole seconds from the environment, 30 when it is unset or not a
// positive number, at most a day.
std::chrono::milliseconds ServerPatience();

} // namespace lumidex
