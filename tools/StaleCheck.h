// Whether a record still tells the truth about its picture. The quick check costs one stat and
// a header read: the picture is gone, cannot be read, or its modification day or pixel size
// differ from the record. The deep check compares a freshly made thumbnail with the stored one,
// which also finds an edit made on the day the record was stored.
#pragma once

#include "PictureReach.h"
#include "RecordScan.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace lumidex::tool {

enum class Staleness {
    Unchanged,
    Changed,     // a new day or size, or (deep) new content
    Missing,      // no file by that name any more: the only state whose record --prune deletes
    Unreadable,   // there, but not readable as a picture (or the stored name is no file name here)
    Unreachable,  // not found, but perhaps only out of reach: a disk not mounted, a closed folder
};

struct StaleVerdict {
    Staleness state = Staleness::Unchanged;
    QString reason;  // empty for Unchanged
};

StaleVerdict QuickCheck(const ScannedRecord& record, const MountTable& mounts);
// The quick check of every record, in their order, on a few threads: it mostly waits for the
// file system.
std::vector<StaleVerdict> QuickCheckAll(const std::vector<ScannedRecord>& records);

// Why `fresh` shows another picture than `stored`, or nullopt when the two differ by no more than
// encoding noise. A stored thumbnail that cannot be decoded differs.
std::optional<QString> ThumbnailDifference(const QByteArray& stored, const QByteArray& fresh);

QString StateName(Staleness state);

} // namespace lumidex::tool
