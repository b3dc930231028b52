// Polling the change watch of the catalogue on show; see LiveChanges.h.
#include "browse/LiveChanges.h"

#include "LumidexError.h"

namespace lumidex {

LiveChanges::LiveChanges(std::function<const Database*()> own, std::function<bool()> idle, QObject* parent)
    : QObject(parent), m_own(std::move(own)), m_idle(std::move(idle))
{
    connect(&m_timer, &QTimer::timeout, this, &LiveChanges::Tick);
    m_timer.start(PollInterval);
}

void LiveChanges::Tick()
{
    if (!m_idle())
        return;  // asked again at the next tick: nothing is lost meanwhile
    const Database* own = m_own();
    QString catalogue;
    try {
        if (own)
            catalogue = own->Name();
    } catch (const Error&) {
        own = nullptr;  // closed
    }
    if (!own) {
        m_watch.reset();
        m_unwatchable.clear();
        return;
    }
    if (!m_watch || m_watch->Catalogue() != catalogue) {
        m_watch.reset();
        if (catalogue == m_unwatchable)
            return;
        try {
            m_watch.emplace(*own);
        } catch (const Error&) {
            // F5 still shows what others did; the window just does not hear of it by itself.
            m_unwatchable = catalogue;
            return;
        }
    }
    m_watch->Follow(*own);
    if (m_watch->Poll() == ChangeWatch::News::Changed)
        emit ChangedElsewhere();
}

} // namespace lumidex
