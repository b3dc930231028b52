// Hearing of the changes other programs commit to an open catalogue, for a program that shows it
// and wants to show their work: on a file by asking the program's own connection whether another
// connection has committed since it last asked, on a server by listening on a connection of its
// own for the notification every writer sends inside its write transaction. Asking never waits
// for a lock or a server, so a window may ask on its own thread about once a second.
#pragma once

#include "Database.h"

#include <QString>

#include <memory>

namespace lumidex {

namespace engine {
class ChangeWatcher;
class Store;
}

class ChangeWatch {
public:
    enum class News {
        None,     // nothing committed by others since the last Poll
        Changed,  // another program committed a change
        Deaf,     // the watch hears nothing more (the server went away) until Follow
    };

    // Watches the catalogue of `own`, whose connection's commits are the program's own and no
    // news. On a server this makes one more connection, and raises as an opening does. The first
    // Poll reports a change: what others committed since `own` was opened cannot be told apart.
    explicit ChangeWatch(const Database& own);
    ChangeWatch(ChangeWatch&&) noexcept;
    ChangeWatch& operator=(ChangeWatch&&) noexcept;
    ~ChangeWatch();

    // Takes the connection of `own`, a later opening of the same catalogue, as the program's own
    // from now on; what others committed before is still news at the next Poll. A deaf watch
    // listens again, and then reports a change, for it cannot know what it missed. Nothing
    // when `own` shares the connection followed already; never raises.
    void Follow(const Database& own) noexcept;
    News Poll() noexcept;
    // The catalogue watched, as Database::Name() names it.
    const QString& Catalogue() const { return m_catalogue; }

private:
    std::shared_ptr<engine::Store> m_own;
    std::unique_ptr<engine::ChangeWatcher> m_watcher;  // null while deaf
    QString m_catalogue;
    bool m_news = false;
};

} // namespace lumidex
