// Writes thumbnail records by the window's Store rules, so that a record stored from the
// command line is the record the window would have stored: the key is the image name and size
// class, the first record with that key (in ID order) is rewritten, else a record is added.
#pragma once

#include "Recordset.h"
#include "ThumbnailRules.h"

#include <QString>

namespace lumidex::tool {

enum class StoreResult { Added, Rewritten };

// The window's search condition for a record key; single quotes in the name are doubled.
QString RecordKeyCriteria(const QString& imageName, qint16 sizeClass);

// Finds `record`'s key in `images` (a "Select * from tblImages" record source), then adds or
// rewrites it, writing the seven fields in the window's order. Engine errors pass through.
StoreResult StoreRecord(Recordset& images, const ThumbnailRecord& record);

} // namespace lumidex::tool
