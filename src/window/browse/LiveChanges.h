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

    // `own`: the window's open catalogue now, through which its own writes go (null when none);
    // `idle`: no command is running, so that news may be acted on.
    LiveChanges(std::function<const Database*()> own, std::function<bool()> idle, QObject* parent);

signals:
    // Another program committed to the catalogue on show.
    void ChangedElsewhere();

private:
    void Tick();

    std::function<const Database*()> m_own;
    std::function<bool()> m_idle;
    QTimer m_timer;
    std::optional<ChangeWatch> m_watch;
    QString m_unwatchable;  // a catalogue whose watch could not be made: not tried again
};

} // namespace lumidex
