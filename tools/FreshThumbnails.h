// Makes thumbnails afresh for scanned records, by the rules `add` stores them with, on `add`'s
// worker threads: one pipeline per size class, records handed back in record order within it.
#pragma once

#include "RecordScan.h"
#include "ThumbnailPipeline.h"

#include <functional>
#include <vector>

namespace lumidex::tool {

// Calls `visit` once for each of `records` (in rising position within each size class) with the
// record its picture gives now, or the reason it gives none.
void ForEachFreshThumbnail(const std::vector<const ScannedRecord*>& records,
                           const std::function<void(const ScannedRecord&, Thumbnailed&)>& visit);

} // namespace lumidex::tool
