// First, Previous, Next and Last.
#include "frmDataBase.h"
namespace lumidex {
void frmDataBase::cmdMoveFirst_Click() {}
void frmDataBase::cmdMovePrevious_Click() {}
void frmDataBase::cmdMoveNext_Click() {}
void frmDataBase::cmdMoveLast_Click() {}
}
