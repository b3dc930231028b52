// Other connections' commits to a server catalogue, heard through LISTEN/NOTIFY: every write
// transaction of the store sends a notification on the catalogue's channel, which the server
// delivers only when the transaction commits, so a notification means a committed change. The
// watcher listens on a connection of its own, never one a statement may be running on, and
// reads what has arrived without waiting. Private to the server store.
#pragma once

#include "ServerLocator.h"
#include "store/Store.h"

#include <QByteArray>

namespace lumidex::engine::pg {

class PostgresStore;

// The channel of the catalogue in the schema with this object id. Channels are per database, and
// the name holds only letters, digits and underscores, whatever the schema is called, so it
// needs no quoting and fits the 63 bytes of an identifier.
QByteArray ChangeChannel(qint64 schemaId);

// Connects to `locator`'s catalogue once more and listens there; `own` is the program's own
// connection. Raises as an opening does.
std::unique_ptr<ChangeWatcher> WatchServer(const ServerLocator& locator, PostgresStore& own);

} // namespace lumidex::engine::pg
