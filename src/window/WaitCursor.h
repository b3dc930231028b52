// The hourglass while a command works on the catalogue, however the command ends. Kept to the
// work itself: a message box that follows has the ordinary pointer.
#pragma once

#include <QApplication>

namespace lumidex {

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace lumidex
