// Store: writing the chosen picture's thumbnail.
#include "frmDataBase.h"
namespace lumidex {
void frmDataBase::cmdStore_Click() {}
}
