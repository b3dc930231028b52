// Malformed pictures made from small valid seeds in every format the picture control reads:
// cut, cut and closed with the format's end marker, bit-flipped, smeared, header fields set to
// extremes, dimension and decompression bombs, and endless chains (scans, frames, chunks,
// directories). The same count always gives the same files.
#pragma once

#include <QString>
#include <QStringList>

namespace lumidex::test {

// Writes `count` files into `folder` (named NNNN-kind.ext); returns their paths in name order.
QStringList MakeHostileCorpus(const QString& folder, int count);

} // namespace lumidex::test
