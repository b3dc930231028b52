// What `add` shows while it runs: on a terminal the companion's progress bar on stderr;
// otherwise one plain line per picture on stdout, printed once the picture's fate is final
// (stored and committed, or skipped). Paths come ready to print, each on one line.
#pragma once

#include "ProgressBar.h"

#include "CatalogueRecords.h"

#include <QString>

namespace lumidex::tool {

class AddProgress {
public:
    AddProgress(qsizetype total, bool onTerminal);

    // A picture's thumbnail was made, or the picture was skipped for `skipReason`.
    void Made(const QString& path, const QString& skipReason);
    // A picture's record was committed to the catalogue.
    void Stored(const QString& path, StoreResult result);
    // Ends the bar's line so that what follows starts on a fresh one.
    void Finish();

private:
    const bool m_onTerminal;
    ProgressBar m_bar;
};

} // namespace lumidex::tool
