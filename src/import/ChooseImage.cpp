// Select Image: choosing the picture to store.
#include "frmDataBase.h"
namespace lumidex {
void frmDataBase::cmdSeletImage_Click() {}
}
