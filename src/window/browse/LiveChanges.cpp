// Polling the change watch of the catalogue on show; see LiveChanges.h.
#include "browse/LiveChanges.h"

#include "LumidexError.h"

namespace lumidex {

LiveChanges::LiveChanges(std::function<QString()> catalogue, std::function<const Database*()> own,
                         std::function<Database()> open, std::function<bool()> idle, QObject* parent)
    : QObject(parent), m_catalogue(std::move(catalogue)), m_own(std::move(own)), m_open(std::move(open)), m_idle(std::move(idle))
{
    connect(&m_timer, &QTimer::timeout, this, &LiveChanges::Tick);
    m_timer.start(PollInterval);
}

const Database* LiveChanges::Own(const QString& catalogue)
{
    try {
        const Database* own = m_own();
        if (own && own->Name() == catalogue) {
            m_spare.reset();  // the watch keeps its connection until it has followed the window's
            return own;
        }
        if (m_spare && m_spare->Name() == catalogue)
            return &*m_spare;
    } catch (const Error&) {
        // A connection closed: none of these.
    }
    m_spare.reset();
    if (catalogue == m_unwatchable)
        return nullptr;
    try {
        m_spare = m_open();
        return &*m_spare;
    } catch (const Error&) {
        // F5 still shows what others did; the window just does not hear of it by itself.
        m_unwatchable = catalogue;
        return nullptr;
    }
}

void LiveChanges::WriteThrough(const Database& own)
{
    try {
        if (m_watch && m_watch->Catalogue() == own.Name())
            m_watch->Follow(own);
    } catch (const Error&) {
        // A closed connection writes nothing.
    }
}

void LiveChanges::Tick()
{
    if (!m_idle())
        return;  // asked again at the next tick: nothing is lost meanwhile
    const QString catalogue = m_catalogue();
    if (catalogue != m_unwatchable)
        m_unwatchable.clear();
    const Database* own = catalogue.isEmpty() ? nullptr : Own(catalogue);
    if (!own) {
        m_watch.reset();
        return;
    }
    if (!m_watch || m_watch->Catalogue() != catalogue) {
        m_watch.reset();
        if (catalogue == m_unwatchable)
            return;
        try {
            m_watch.emplace(*own);
        } catch (const Error&) {
            m_unwatchable = catalogue;
            m_spare.reset();
            return;
        }
    }
    m_watch->Follow(*own);
    if (m_watch->Poll() == ChangeWatch::News::Changed)
        emit ChangedElsewhere();
}

} // namespace lumidex
