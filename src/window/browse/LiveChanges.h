// The window's ear for other programs' work on the catalogue on show: about once a second, on the
// window's own thread and only between commands, it asks the engine's change watch whether
// another program committed, and says so. Asking never waits for a lock or a server; a watch
// that goes deaf (the server gone) stays quiet, without a message, until the window opens the
// catalogue again.
#pragma once

#include "ChangeWatch.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace lumidex {

class LiveChanges final : public QObject {
    Q_OBJECT
public:
    static constexpr int PollInterval = 1000;  // milliseconds

    // `catalogue`: the name of the catalogue on show (empty for none); `own`: the window's open
    // connection to it, through which its writes go (null when it has none, or one to another
    // catalogue); `open`: a connection of its own to it, for a window that has none (on an empty
    // catalogue); `idle`: no command is running, so that news may be acted on.
    LiveChanges(std::function<QString()> catalogue, std::function<const Database*()> own, std::function<Database()> open,
                std::function<bool()> idle, QObject* parent);

    // The window is about to write through `own`, a connection of its own to the catalogue on
    // show that it has not shown yet: its commits are no news.
    void WriteThrough(const Database& own);

    // The person asked for the catalogue afresh (F5): a watch that could not be made is tried
    // again.
    void Retry() { m_unwatchable.clear(); }

signals:
    // Another program committed to the catalogue on show.
    void ChangedElsewhere();

private:
    void Tick();
    // The connection to watch through, or null.
    const Database* Own(const QString& catalogue);

    std::function<QString()> m_catalogue;
    std::function<const Database*()> m_own;
    std::function<Database()> m_open;
    std::function<bool()> m_idle;
    std::optional<Database> m_spare;  // opened here while the window has no connection
    QTimer m_timer;
    std::optional<ChangeWatch> m_watch;
    QString m_unwatchable;  // a catalogue whose watch could not be made: not tried again while shown
};

} // namespace lumidex
