// Other connections' commits to a catalogue file, heard through SQLite's data version: the number
// "PRAGMA data_version" gives on a connection changes exactly when another connection (of this or
// another program) has committed to the file since that connection last asked. Private to the
// SQLite store.
#pragma once

#include "store/Store.h"

namespace lumidex::engine::sqlite {

class Connection;

// Watches through `own`, which must outlive the watcher or be replaced by Adopt first.
std::unique_ptr<ChangeWatcher> WatchConnection(Connection& own);

} // namespace lumidex::engine::sqlite
