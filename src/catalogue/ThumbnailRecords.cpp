// Finding a thumbnail record by name and size class, and writing one.
#include "frmDataBase.h"
namespace lumidex {
bool frmDataBase::FindImage(const QString&, qint16) { return false; }
void frmDataBase::StoreThumbnail(bool, const ThumbnailRecord&) {}
}
