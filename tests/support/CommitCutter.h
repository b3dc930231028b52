// A relay between a program and a server of the test's own, on a socket folder of its own: it
// passes everything through until armed; then, on the first connection that writes, it holds back
// the server's answer to COMMIT, kills the server (which has committed by then, when it writes its
// log first) and drops the connection, so that the program meets a server gone right after a
// commit. It runs on a thread of its own, for a window in the test's process waits for that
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
    // The catalogue `schema` of the server (made when missing), reached through the relay.
    QString Uri(const QString& schema) const;
    void Arm() { m_armed = true; }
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

    const OwnServer& m_server;
    QTemporaryDir m_folder;
    int m_listener = -1;
    std::vector<Pair> m_pairs;
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_cut{false};
    std::jthread m_thread;
};

} // namespace lumidex::test
