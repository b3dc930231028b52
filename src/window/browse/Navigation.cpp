// First, Previous, Next and Last: move the record source, keep lCurrentRecord in step with it,
// switch the navigation buttons to match the new position and show the record; a record that
// cannot be read leaves the window on the one it showed. First also switches the delete buttons
// by whether any record exists.
#include "frmDataBase.h"

#include <QPushButton>

#include <array>

namespace lumidex {
namespace {

void SetEnabled(std::initializer_list<QPushButton*> buttons, bool enabled)
{
    for (QPushButton* button : buttons)
        button->setEnabled(enabled);
}

} // namespace

void frmDataBase::MoveAndShow(const std::function<void()>& move)
{
    const std::array<QPushButton*, 6> buttons{cmdMoveFirst, cmdMovePrevious, cmdMoveNext, cmdMoveLast, cmdDelete, cmdDeleteAll};
    std::array<bool, 6> enabled{};
    for (std::size_t i = 0; i < buttons.size(); ++i)
        enabled[i] = buttons[i]->isEnabled();
    const qint32 shownRecord = lCurrentRecord;
    const qint32 shownPosition = rsImages ? rsImages->AbsolutePosition() : -1;
    move();
    try {
        ShowDatabaseInfo();
    } catch (const Error&) {
        // Moves only shift the position among the keys held in memory, so moving back cannot fail.
        lCurrentRecord = shownRecord;
        if (rsImages && shownPosition >= 0) {
            rsImages->MoveFirst();
            for (qint32 i = 0; i < shownPosition; ++i)
                rsImages->MoveNext();
        }
        for (std::size_t i = 0; i < buttons.size(); ++i)
            buttons[i]->setEnabled(enabled[i]);
        throw;
    }
}

void frmDataBase::cmdMoveFirst_Click()
{
    MoveAndShow([this] {
        if (lTotalRecords != 0) {
            lCurrentRecord = 1;
            rsImages->MoveFirst();
            SetEnabled({cmdDelete, cmdDeleteAll}, true);
        } else {
            SetEnabled({cmdDelete, cmdDeleteAll}, false);
        }
        const bool several = lTotalRecords > 1;
        SetEnabled({cmdMoveFirst, cmdMovePrevious}, false);
        SetEnabled({cmdMoveNext, cmdMoveLast}, several);
    });
}

// On the first record (a button another command left on) Previous stays where it is rather than
// moving off the records; the buttons are then set for that position.
void frmDataBase::cmdMovePrevious_Click()
{
    MoveAndShow([this] {
        if (lTotalRecords != 0 && lCurrentRecord > 1) {
            --lCurrentRecord;
            rsImages->MovePrevious();
        }
        if (lCurrentRecord <= 1)
            SetEnabled({cmdMoveFirst, cmdMovePrevious}, false);
        if (lCurrentRecord < lTotalRecords)
            SetEnabled({cmdMoveNext, cmdMoveLast}, true);
    });
}

// On the last record Next likewise stays where it is.
void frmDataBase::cmdMoveNext_Click()
{
    MoveAndShow([this] {
        if (lTotalRecords != 0 && lCurrentRecord < lTotalRecords) {
            ++lCurrentRecord;
            rsImages->MoveNext();
        }
        if (lCurrentRecord > 1)
            SetEnabled({cmdMoveFirst, cmdMovePrevious}, true);
        if (lCurrentRecord >= lTotalRecords)
            SetEnabled({cmdMoveNext, cmdMoveLast}, false);
    });
}

void frmDataBase::cmdMoveLast_Click()
{
    MoveAndShow([this] {
        if (lTotalRecords != 0) {
            rsImages->MoveLast();
            lCurrentRecord = lTotalRecords;
        }
        SetEnabled({cmdMoveFirst, cmdMovePrevious}, lTotalRecords > 1);
        SetEnabled({cmdMoveNext, cmdMoveLast}, false);
    });
}

} // namespace lumidex
