// The one progress bar on stderr of the long commands (count, rate, time left), drawn only
// on a terminal and at most a few times a second; elsewhere it draws nothing.
#pragma once

#include <QElapsedTimer>
#include <QString>

namespace lumidex::tool {

class ProgressBar {
public:
    // `label` goes before the bar; an empty one leaves the line starting with the bar itself.
    ProgressBar(QString label, qsizetype total, bool onTerminal);
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;
    ~ProgressBar();

    void Step(qsizetype count = 1);
    // Ends the bar's line so that what follows starts on a fresh one; the destructor does it too.
    void Finish();

private:
    void Draw(bool force);

    const QString m_label;
    const qsizetype m_total;
    bool m_onTerminal;
    qsizetype m_done = 0;
    QElapsedTimer m_clock;
    qint64 m_lastDrawMs = -1;
};

} // namespace lumidex::tool
