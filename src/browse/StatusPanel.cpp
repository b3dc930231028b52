// The status panel: the current record, the counter and the size message.
#include "frmDataBase.h"
namespace lumidex {
void frmDataBase::ShowDatabaseInfo() {}
void frmDataBase::ClearDatabaseInfo() {}
}
