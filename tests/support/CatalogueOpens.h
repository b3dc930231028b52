// Counts the connections made to catalogue files: an SQLite VFS laid over the default one, and
// registered as the default while a counter lives, that counts each opening of a main database
// file, apart for the thread that made the counter (the window's) and every other one (the
// background check of a file). One counter at a time.
#pragma once

#include <atomic>
#include <thread>

namespace lumidex::test {

class CatalogueOpens {
public:
    CatalogueOpens();
    ~CatalogueOpens();
    CatalogueOpens(const CatalogueOpens&) = delete;
    CatalogueOpens& operator=(const CatalogueOpens&) = delete;

    int OnThisThread() const { return m_here; }
    int OnOtherThreads() const { return m_elsewhere; }

    // Called by the VFS for each main database file it opens.
    void Counted();

private:
    std::thread::id m_thread;
    std::atomic<int> m_here = 0;
    std::atomic<int> m_elsewhere = 0;
};

} // namespace lumidex::test
