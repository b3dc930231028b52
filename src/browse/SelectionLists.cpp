// The image-name and size lists and the filters they drive.
#include "frmDataBase.h"
namespace lumidex {
void frmDataBase::LoadImageNames() {}
void frmDataBase::LoadThumbnailSizes() {}
void frmDataBase::ClearSelectionLists() {}
void frmDataBase::lstImageName_Click() {}
void frmDataBase::lstThumbnailSize_Click() {}
void frmDataBase::cmdSelectImage_Click() {}
void frmDataBase::cmdSizeFilter_Click() {}
}
