// A relay between a program and a server of the test's own, on a socket folder of its own: it
// passes everything through until armed; then, on the first connection that writes, it kills the
// server and drops the connection at the moment asked for: as the write reaches it (nothing is
// committed), or once the server has answered COMMIT (committed, when it writes its log first)
// but before the program hears. It runs on a thread of its own, for a window in the test's process waits for that
// answer on the test's thread.
#pragma once

#include "TestServer.h"

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

namespace lumidex::test {

class CommitCutter {
public:
    explicit CommitCutter(const OwnServer& server);
    CommitCutter(const CommitCutter&) = delete;
    CommitCutter& operator=(const CommitCutter&) = delete;
    ~CommitCutter();

    bool Listening() const { return m_listener >= 0; }
    // The catalogue `schema` of the server (made when missing), reached through the relay; empty
    // when the schema cannot be made.
    QString Uri(const QString& schema) const;
    enum class Moment { AtWrite, AfterCommit };
    void Arm(Moment moment)
    {
        m_moment = moment;
        m_armed = true;
    }
    bool HasCut() const { return m_cut; }

private:
    struct Pair {
        int client = -1;
        int server = -1;
        bool wrote = false;
    };

    void Accept();
    // Passes on what one side of `pair` sent; false when the pair is done with.
    bool Pass(Pair& pair, bool fromClient);
    void Serve(const std::stop_token& stop);
    // Kills the server; the pair is then done with.
    bool Cut();

    const OwnServer& m_server;
    QTemporaryDir m_folder;
    int m_listener = -1;
    std::vector<Pair> m_pairs;
    std::atomic<Moment> m_moment{Moment::AfterCommit};
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_cut{false};
    std::jthread m_thread;
};

} // namespace lumidex::test
