// The checks behind `check`: SQLite's integrity check and the catalogue format (application id,
// tables and their columns, format version). The file is opened read-only, so checking never
// changes it, whatever it turns out to be.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace lumidex::tool {

enum class Verdict {
    Sound,          // every check passed
    Damaged,        // SQLite's integrity check found faults
    NotACatalogue,  // a sound file, but not in the catalogue format
    Unreadable,     // could not be checked: locked, unfinished write, no permission
};

struct CheckItem {
    QString name;
    bool passed = false;
    QStringList details;  // what was found, or the faults
};

struct CheckReport {
    Verdict verdict = Verdict::Unreadable;
    std::vector<CheckItem> items;
    QString reason;  // why the file could not be checked, for Unreadable and non-SQLite files
};

// Throws lumidex::Error when `path` does not exist or is a folder.
CheckReport CheckCatalogue(const QString& path);

} // namespace lumidex::tool
