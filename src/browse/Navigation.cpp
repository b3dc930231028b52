// First, Previous, Next and Last: move the record source, keep lCurrentRecord in step with it,
// switch the navigation buttons to match the new position and show the record. First also
// switches the delete buttons by whether any record exists.
#include "frmDataBase.h"

#include <QPushButton>

namespace lumidex {
namespace {

void SetEnabled(std::initializer_list<QPushButton*> buttons, bool enabled)
{
    for (QPushButton* button : buttons)
        button->setEnabled(enabled);
}

} // namespace

void frmDataBase::cmdMoveFirst_Click()
{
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
    ShowDatabaseInfo();
}

// On the first record (a button another command left on) Previous stays where it is rather than
// moving off the records; the buttons are then set for that position.
void frmDataBase::cmdMovePrevious_Click()
{
    if (lTotalRecords != 0 && lCurrentRecord > 1) {
        --lCurrentRecord;
        rsImages->MovePrevious();
    }
    if (lCurrentRecord <= 1)
        SetEnabled({cmdMoveFirst, cmdMovePrevious}, false);
    if (lCurrentRecord < lTotalRecords)
        SetEnabled({cmdMoveNext, cmdMoveLast}, true);
    ShowDatabaseInfo();
}

// On the last record Next likewise stays where it is.
void frmDataBase::cmdMoveNext_Click()
{
    if (lTotalRecords != 0 && lCurrentRecord < lTotalRecords) {
        ++lCurrentRecord;
        rsImages->MoveNext();
    }
    if (lCurrentRecord > 1)
        SetEnabled({cmdMoveFirst, cmdMovePrevious}, true);
    if (lCurrentRecord >= lTotalRecords)
        SetEnabled({cmdMoveNext, cmdMoveLast}, false);
    ShowDatabaseInfo();
}

void frmDataBase::cmdMoveLast_Click()
{
    if (lTotalRecords != 0) {
        rsImages->MoveLast();
        lCurrentRecord = lTotalRecords;
    }
    SetEnabled({cmdMoveFirst, cmdMovePrevious}, lTotalRecords > 1);
    SetEnabled({cmdMoveNext, cmdMoveLast}, false);
    ShowDatabaseInfo();
}

} // namespace lumidex
