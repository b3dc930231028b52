// What `add` shows while it runs: on a terminal a progress bar on stderr (count, rate, time
// left), redrawn at most a few times a second; otherwise one plain line per picture on stdout,
// printed once the picture's fate is final (stored and committed, or skipped). Paths come ready
// to print, each on one line.
#pragma once

#include "CatalogueRecords.h"

#include <QElapsedTimer>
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
    void Draw(bool force);

    const qsizetype m_total;
    const bool m_onTerminal;
    qsizetype m_made = 0;
    QElapsedTimer m_clock;
    qint64 m_lastDrawMs = -1;
};

} // namespace lumidex::tool
