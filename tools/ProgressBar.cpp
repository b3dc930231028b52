// Drawing of the progress bar.
#include "ProgressBar.h"

#include <cstdio>

#include <QCoreApplication>

namespace lumidex::tool {

namespace {

constexpr int BarWidth = 30;
// A tighter gap than this between unforced draws is skipped, so short steps do not spend their
// time on terminal output.
constexpr qint64 RedrawEveryMs = 200;

QString Duration(qint64 seconds)
{
    const QLatin1Char zero('0');
    // 3725 seconds give 1:02:05 and 125 give 2:05; the leading part is never padded.
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(seconds / 60 % 60, 2, 10, zero).arg(seconds % 60, 2, 10, zero);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, zero);
}

} // namespace

ProgressBar::ProgressBar(QString label, qsizetype total, bool onTerminal)
    : m_label(std::move(label)), m_total(total), m_onTerminal(onTerminal)
{
    m_clock.start();
    Draw(true);
}

ProgressBar::~ProgressBar()
{
    Finish();
}

void ProgressBar::Step(qsizetype count)
{
    m_done += count;
    // The step that reaches the total is drawn even inside the redraw interval, or the bar could
    // stop short of its end.
    Draw(m_done == m_total);
}

void ProgressBar::Finish()
{
    if (!m_onTerminal)
        return;
    Draw(true);
    std::fputs("\n", stderr);
    std::fflush(stderr);
    // With the flag cleared, the destructor's own call after an explicit one prints no second
    // line, and later steps draw nothing.
    m_onTerminal = false;
}

void ProgressBar::Draw(bool force)
{
    if (!m_onTerminal)
        return;
    const qint64 elapsedMs = m_clock.elapsed();
    if (!force && m_lastDrawMs >= 0 && elapsedMs - m_lastDrawMs < RedrawEveryMs)
        return;
    m_lastDrawMs = elapsedMs;
    // Multiplying before dividing keeps the integer fraction: 45 of 60 fills 30 * 45 / 60 = 22
    // places. A total of zero shows a full bar.
    const int filled = m_total > 0 ? int(BarWidth * m_done / m_total) : BarWidth;
    // The rate is the average since construction, not the current speed.
    const double rate = elapsedMs > 0 ? m_done * 1000.0 / elapsedMs : 0.0;
    const QString left = rate > 0 ? Duration(qint64((m_total - m_done) / rate + 0.5)) : QStringLiteral("-:--");
    // The carriage return overwrites the previous line, and the closing escape sequence erases
    // what a longer one left behind.
    const QString line = QStringLiteral("\r%1[%2%3] %4/%5  %6/s  %7\x1b[K")
                             .arg(m_label.isEmpty() ? QString() : m_label + QLatin1Char(' '),
                                  QString(filled, QLatin1Char('#')), QString(BarWidth - filled, QLatin1Char('.')))
                             .arg(m_done)
                             .arg(m_total)
                             .arg(rate, 0, 'f', 1)
                             .arg(QCoreApplication::translate("Companion", "%1 left").arg(left));
    std::fputs(qPrintable(line), stderr);
    std::fflush(stderr);
}

} // namespace lumidex::tool
