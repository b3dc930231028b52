// Turns the pictures and folders named on the command line into the list of files to store,
// in a fixed order: each argument in turn, folders walked depth-first in name order.
#pragma once

#include <QString>
#include <QStringList>

namespace lumidex::tool {

// Every file under `inputs` as a clean absolute path, the way a file dialog returns it (symbolic
// links are kept, not resolved). Hidden entries are left out and symbolic links to folders are
// not followed, so that a link cannot make the walk loop. Throws lumidex::Error naming the
// first input that does not exist.
QStringList CollectFiles(const QStringList& inputs);

} // namespace lumidex::tool
