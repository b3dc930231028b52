// Delete and Delete All.
#include "frmDataBase.h"
namespace lumidex {
void frmDataBase::cmdDelete_Click() {}
void frmDataBase::cmdDeleteAll_Click() {}
}
