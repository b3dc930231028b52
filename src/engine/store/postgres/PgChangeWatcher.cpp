// The listening watcher of a server catalogue; see PgChangeWatcher.h.
#include "PgChangeWatcher.h"

#include "Failure.h"
#include "PgConnection.h"
#include "PostgresStore.h"

#include <algorithm>
#include <deque>

#include <QCoreApplication>

namespace lumidex::engine::pg {
namespace {

using namespace EngineErrorNumber;

// Sessions the program wrote through lately: a reopening or a reconnection gives its own
// connection a new one, and a notification may come from the one before.
constexpr std::size_t RememberedSessions = 16;

class ListeningWatcher final : public ChangeWatcher {
public:
    ListeningWatcher(const ServerLocator& locator, PostgresStore& own)
        : m_listener(locator), m_channel(ChangeChannel(m_listener.SchemaId()))
    {
        m_listener.Exec("LISTEN " + m_channel);
        Adopt(own);
    }

    void Adopt(Store& own) override
    {
        auto* server = dynamic_cast<PostgresStore*>(&own);
        if (!server)
            Raise(OperationNotSupported, QCoreApplication::translate("Engine", "A server catalogue cannot be watched through a file's connection."));
        m_own = server;
        Remember(m_own->SessionPid());
    }

    bool Changed() override
    {
        Remember(m_own->SessionPid());
        const std::vector<int> senders = m_listener.TakeNotifications(m_channel);
        return std::any_of(senders.begin(), senders.end(), [this](int sender) {
            return std::find(m_ownSessions.begin(), m_ownSessions.end(), sender) == m_ownSessions.end();
        });
    }

private:
    void Remember(int session)
    {
        if (session == 0 || std::find(m_ownSessions.begin(), m_ownSessions.end(), session) != m_ownSessions.end())
            return;
        m_ownSessions.push_back(session);
        if (m_ownSessions.size() > RememberedSessions)
            m_ownSessions.pop_front();
    }

    PgConnection m_listener;
    QByteArray m_channel;
    PostgresStore* m_own = nullptr;  // kept alive by the ChangeWatch that holds this
    std::deque<int> m_ownSessions;
};

} // namespace

QByteArray ChangeChannel(qint64 schemaId)
{
    return "lumidex_changes_" + QByteArray::number(schemaId);
}

std::unique_ptr<ChangeWatcher> WatchServer(const ServerLocator& locator, PostgresStore& own)
{
    return std::make_unique<ListeningWatcher>(locator, own);
}

} // namespace lumidex::engine::pg
