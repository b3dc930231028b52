// The relay on Unix sockets, as libpq reaches a server by its socket folder.
#include "CommitCutter.h"

#include <QByteArray>
#include <QFile>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace lumidex::test {

namespace {

// Passes bytes between clients and a PostgreSQL server over Unix sockets and, once armed, kills
// the server at a chosen point of a write. The constructor listens in its own folder and starts a
// thread on Serve, which polls the listener and both ends of each pair; Accept joins a new client
// to a fresh server connection, and Pass forwards data or calls Cut. That thread alone uses
// m_pairs until the destructor has joined it, while Arm and HasCut reach it through atomics.
QByteArray SocketPath(const QString& folder)
{
    return QFile::encodeName(folder + QStringLiteral("/.s.PGSQL.%1").arg(PrimaryPort));
}

sockaddr_un Address(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies one byte less than fits, so the zeroed last byte still ends the path.
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    return address;
}

int Listen(const QByteArray& path)
{
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = Address(path);
    if (listener >= 0 && ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
        && ::listen(listener, 16) == 0)
        return listener;
    if (listener >= 0)
        ::close(listener);
    return -1;
}

// send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into an
// error return instead of a SIGPIPE that would end the test process.
bool SendAll(int socket, const char* bytes, ssize_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(socket, bytes, std::size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= sent;
    }
    return true;
}

} // namespace

CommitCutter::CommitCutter(const OwnServer& server) : m_server(server)
{
    m_listener = Listen(SocketPath(m_folder.path()));
    if (m_listener >= 0)
        m_thread = std::jthread([this](std::stop_token stop) { Serve(stop); });
}

CommitCutter::~CommitCutter()
{
    // Assigning an empty jthread requests a stop and joins. This comes before the closes because
    // Serve still uses these descriptors.
    m_thread = {};
    for (const Pair& pair : m_pairs) {
        ::close(pair.client);
        ::close(pair.server);
    }
    if (m_listener >= 0)
        ::close(m_listener);
}

QString CommitCutter::Uri(const QString& schema) const
{
    return m_server.CatalogueUri(schema).replace(m_server.Folder(), m_folder.path());
}

void CommitCutter::Accept()
{
    const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return;
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = Address(SocketPath(m_server.Folder()));
    if (server >= 0 && ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        m_pairs.push_back({client, server, false});
        return;
    }
    ::close(client);
    if (server >= 0)
        ::close(server);
}

bool CommitCutter::Pass(Pair& pair, bool fromClient)
{
    // The server's CommandComplete of a COMMIT: 'C', its length, the tag.
    static const QByteArray CommitDone("C\0\0\0\x0b" "COMMIT\0", 12);
    char buffer[65536];
    const ssize_t size = ::recv(fromClient ? pair.client : pair.server, buffer, sizeof buffer, 0);
    if (size <= 0)
        return false;
    const QByteArray bytes = QByteArray::fromRawData(buffer, size);
    if (fromClient) {
        const bool writes = m_armed && (bytes.contains("DELETE FROM") || bytes.contains("INSERT INTO"));
        // Cutting before the forward means the server never receives this statement.
        if (writes && m_moment == Moment::AtWrite)
            return Cut();
        // Stays set for the pair, because the COMMIT answer arrives in a later read than the
        // write.
        pair.wrote = pair.wrote || writes;
        return SendAll(pair.server, buffer, size);
    }
    // The answer is dropped, so the client only sees its connection end. Requiring `wrote` lets
    // the COMMIT of a connection that has not written since arming go through.
    if (m_armed && pair.wrote && bytes.contains(CommitDone))
        return Cut();
    return SendAll(pair.client, buffer, size);
}

bool CommitCutter::Cut()
{
    // Disarmed first, so one Arm gives at most one cut.
    m_armed = false;
    m_cut = m_server.Kill();
    return false;
}

void CommitCutter::Serve(const std::stop_token& stop)
{
    while (!stop.stop_requested()) {
        std::vector<pollfd> watched{{m_listener, POLLIN, 0}};
        for (const Pair& pair : m_pairs)
            watched.insert(watched.end(), {{pair.client, POLLIN, 0}, {pair.server, POLLIN, 0}});
        // The 50 ms limit lets an idle loop notice a stop request.
        if (::poll(watched.data(), watched.size(), 50) <= 0)
            continue;
        std::vector<Pair> kept;
        for (std::size_t i = 0; i < m_pairs.size(); ++i) {
            Pair& pair = m_pairs[i];
            // Slot 0 is the listener, so pair i has its client at 1 + 2i and its server at 2 + 2i:
            // pair 1 uses 3 and 4. Once the client side is done with, the server side is not read.
            const bool open = (!watched[1 + 2 * i].revents || Pass(pair, true))
                && (!watched[2 + 2 * i].revents || Pass(pair, false));
            if (open) {
                kept.push_back(pair);
            } else {
                ::close(pair.client);
                ::close(pair.server);
            }
        }
        m_pairs = std::move(kept);
        // Accepting only now keeps the slots in step with m_pairs above, and the new pair is not
        // lost when `kept` replaces the list.
        if (watched[0].revents)
            Accept();
    }
}

} // namespace lumidex::test
