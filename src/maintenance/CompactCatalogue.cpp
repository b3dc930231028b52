// Compact Database.
#include "frmDataBase.h"
namespace lumidex {
void frmDataBase::cmdCompactDatabase_Click() {}
bool frmDataBase::CompactDatabase() { return false; }
bool frmDataBase::bFileExists(const QString&) { return false; }
}
