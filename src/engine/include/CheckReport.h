// What a check of a catalogue found: its integrity and its format, item by item, and one
// verdict. Checking never changes the catalogue, whatever it turns out to be.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace lumidex {

enum class Verdict {
    Sound,          // every check passed
    Damaged,        // the store's integrity check found faults
    Incomplete,     // a copy into it stopped before it finished
    NotACatalogue,  // a sound database, but not in the catalogue format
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
    QString reason;  // why the catalogue could not be checked, for Unreadable and foreign files
};

} // namespace lumidex
