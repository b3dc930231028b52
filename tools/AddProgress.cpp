// The progress bar and the plain per-picture lines of `add`.
#include "AddProgress.h"

#include "NameText.h"
#include "ToolSupport.h"

#include <cstdio>

namespace lumidex::tool {

namespace {

// Reports progress in one of two modes, fixed at construction. On a terminal each call to Made
// moves the bar, and Stored prints nothing; elsewhere Made prints skips alone, and Stored prints
// the pictures that were committed.
constexpr int BarWidth = 30;
constexpr qint64 RedrawEveryMs = 200;

// Just the leading unit goes unpadded: 65 gives 1:05, 3725 gives 1:02:05.
QString Duration(qint64 seconds)
{
    const QLatin1Char zero('0');
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(seconds / 60 % 60, 2, 10, zero).arg(seconds % 60, 2, 10, zero);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, zero);
}

} // namespace

AddProgress::AddProgress(qsizetype total, bool onTerminal) : m_total(total), m_onTerminal(onTerminal)
{
    m_clock.start();
    Draw(true);
}

void AddProgress::Made(const QString& path, const QString& skipReason)
{
    ++m_made;
    // The last picture forces a draw; otherwise the redraw interval could leave the bar short of
    // its total.
    if (m_onTerminal)
        Draw(m_made == m_total);
    else if (!skipReason.isEmpty())
        PrintOut(QStringLiteral("skipped %1: %2").arg(path, PrintableName(skipReason)));
}

void AddProgress::Stored(const QString& path, StoreResult result)
{
    if (!m_onTerminal)
        PrintOut((result == StoreResult::Added ? QStringLiteral("added ") : QStringLiteral("rewritten ")) + path);
}

void AddProgress::Finish()
{
    if (m_onTerminal) {
        Draw(true);
        std::fputs("\n", stderr);
        std::fflush(stderr);
    }
}

void AddProgress::Draw(bool force)
{
    if (!m_onTerminal)
        return;
    const qint64 elapsedMs = m_clock.elapsed();
    if (!force && m_lastDrawMs >= 0 && elapsedMs - m_lastDrawMs < RedrawEveryMs)
        return;
    m_lastDrawMs = elapsedMs;

    // Integer division rounds down: 7 of 20 fills 210 / 20 = 10 cells. A total of zero shows a
    // full bar instead of dividing by zero.
    const int filled = m_total > 0 ? int(BarWidth * m_made / m_total) : BarWidth;
    const double rate = elapsedMs > 0 ? m_made * 1000.0 / elapsedMs : 0.0;
    // Uses the average rate since construction: 50 of 120 made in 4000 ms is 12.5/s, so 70 / 12.5
    // = 5.6 rounds to 0:06.
    const QString left = rate > 0 ? Duration(qint64((m_total - m_made) / rate + 0.5)) : QStringLiteral("-:--");
    const QString line = QStringLiteral("\r[%1%2] %3/%4  %5/s  %6 left\x1b[K")
                             .arg(QString(filled, QLatin1Char('#')), QString(BarWidth - filled, QLatin1Char('.')))
                             .arg(m_made)
                             .arg(m_total)
                             .arg(rate, 0, 'f', 1)
                             .arg(left);
    std::fputs(qPrintable(line), stderr);
    std::fflush(stderr);
}

} // namespace lumidex::tool
