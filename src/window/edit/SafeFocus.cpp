// Focus that never lands on a delete by itself. A button that disables itself under the focus
// (Last at the end, First at the start) would hand the focus to the next control in the tab
// order, which for Last is Delete All: one Space more and every record on show is gone. So after
// each button's command the focus goes to the nearest navigation button still enabled, and after
// Delete, Delete All and Compact to First, or the form's first enabled control. The tab order
// itself stays as it is. A second click on Delete All within the platform's double-click
// interval of the first one's end is the rest of a double click, and is ignored.
#include "frmDataBase.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>

#include <array>
#include <cstdlib>
#include <utility>

namespace lumidex {

bool frmDataBase::SecondClickIgnored(const QPushButton* button) const
{
    return button == cmdDeleteAll && m_deleteAllEnded.isValid()
        && m_deleteAllEnded.elapsed() < QApplication::doubleClickInterval();
}

void frmDataBase::AfterButtonCommand(const QPushButton* button, const QWidget* focusedBefore)
{
    // Only a Delete All that deleted makes the next click a danger: it would take what the
    // reopened window shows. One that failed may be tried again at once, and after any other
    // command a click is a click of its own.
    if (button == cmdDeleteAll && std::exchange(m_deleteAllDeleted, false))
        m_deleteAllEnded.start();
    else
        m_deleteAllEnded.invalidate();
    if (m_unloaded)
        return;
    const std::array<QPushButton*, 4> moves{cmdMoveFirst, cmdMovePrevious, cmdMoveNext, cmdMoveLast};
    QWidget* focused = QApplication::focusWidget();
    const bool deleted = button == cmdDelete || button == cmdDeleteAll || button == cmdCompactDatabase;
    const bool onDelete = (focused == cmdDelete || focused == cmdDeleteAll) && focused != focusedBefore;
    const auto from = std::find(moves.begin(), moves.end(), focusedBefore);
    const bool moveGone = from != moves.end() && !(*from)->isEnabled();
    if (!deleted && !onDelete && !moveGone)
        return;
    if (deleted) {
        FocusAfterDelete();
        return;
    }
    QWidget* next = nullptr;
    {
        // The nearest enabled one, the earlier of two at the same distance.
        const auto at = from != moves.end() ? from - moves.begin() : 0;
        for (std::ptrdiff_t distance = 1; distance < std::ssize(moves) && !next; ++distance) {
            for (const std::ptrdiff_t place : {at - distance, at + distance}) {
                if (place >= 0 && place < std::ssize(moves) && moves[std::size_t(place)]->isEnabled()) {
                    next = moves[std::size_t(place)];
                    break;
                }
            }
        }
    }
    if (next)
        next->setFocus(Qt::OtherFocusReason);
    else
        FocusAfterDelete();
}

void frmDataBase::FocusAfterDelete()
{
    // First, or the form's first enabled control: the first text box, which is never disabled.
    (cmdMoveFirst->isEnabled() ? static_cast<QWidget*>(cmdMoveFirst) : txtImageName)->setFocus(Qt::OtherFocusReason);
}

} // namespace lumidex
