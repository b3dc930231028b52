// Turns the pictures and folders named on the command line into the list of files to store,
// in a fixed order: each argument in turn, folders walked depth-first in name order.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace lumidex {

// A file the walk found but cannot hand on, its name ready to print on one line, and why.
struct UnusableFile {
    QString shownName;
    QString reason;
};

struct CollectedFiles {
    QStringList files;
    std::vector<UnusableFile> unusable;
};

// Every file under `inputs` as a clean absolute path, the way a file dialog returns it (symbolic
// links are kept, not resolved). Hidden entries, and entries that are neither files nor folders
// (pipes, sockets, devices, broken links), are left out, and symbolic links to folders are not
// followed, so that a link cannot make the walk loop or hang. A name that is not valid UTF-8
// cannot be stored as a record's name: such files are listed as unusable. Throws lumidex::Error
// naming the first input that does not exist.
CollectedFiles CollectFiles(const QStringList& inputs);

} // namespace lumidex
