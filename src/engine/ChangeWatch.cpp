// News of other programs' commits; see ChangeWatch.h. The store gives the watcher; this keeps the
// program's own connection alive for it and turns its failures into the News a window acts on.
#include "ChangeWatch.h"

#include "EngineError.h"
#include "store/Store.h"

#include <utility>

#include <QCoreApplication>

namespace lumidex {

ChangeWatch::ChangeWatch(const Database& own)
    : m_own(own.m_store), m_catalogue(own.Name())
{
    if (!m_own)
        throw EngineError(EngineErrorNumber::ObjectClosed, QCoreApplication::translate("Engine", "The catalogue has been closed."));
    m_watcher = m_own->WatchChanges();
    // What others committed between the opening of `own` and now cannot be told apart.
    m_news = true;
}

ChangeWatch::ChangeWatch(ChangeWatch&&) noexcept = default;
ChangeWatch& ChangeWatch::operator=(ChangeWatch&&) noexcept = default;
ChangeWatch::~ChangeWatch() = default;

void ChangeWatch::Follow(const Database& own) noexcept
{
    const std::shared_ptr<engine::Store> next = own.m_store;
    // A deaf watch tries again only with a connection the program has just opened, which the
    // server answered: never each time it is asked, which would wait on a server that is gone.
    if (!next || next == m_own)
        return;
    try {
        if (!m_watcher) {
            m_watcher = next->WatchChanges();
            m_news = true;
        } else {
            // The connection followed so far still sees every commit up to this moment.
            m_news = m_watcher->Changed() || m_news;
            m_watcher->Adopt(*next);
        }
        m_own = next;
    } catch (const Error&) {
        m_watcher.reset();
    }
}

ChangeWatch::News ChangeWatch::Poll() noexcept
{
    if (!m_watcher)
        return News::Deaf;
    try {
        if (m_watcher->Changed())
            m_news = true;
    } catch (const Error&) {
        m_watcher.reset();
        return News::Deaf;
    }
    return std::exchange(m_news, false) ? News::Changed : News::None;
}

} // namespace lumidex
