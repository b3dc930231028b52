// The counting VFS: a copy of the default VFS, whose own methods and data serve every call, with
// the opening of a main database file counted on the way. SQLite keeps the VFS a connection was
// opened through for the connection's whole life, which may outlast the counter: the VFS lives as
// long as the program, and counts only while a counter is registered.
#include "CatalogueOpens.h"

#include <sqlite3.h>

namespace lumidex::test {

namespace {

struct CountingVfs {
    sqlite3_vfs vfs{};
    sqlite3_vfs* real = nullptr;
    std::atomic<CatalogueOpens*> counter = nullptr;
};

CountingVfs& Counting()
{
    static CountingVfs counting;
    return counting;
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    CountingVfs& counting = Counting();
    if (CatalogueOpens* counter = counting.counter; counter && (flags & SQLITE_OPEN_MAIN_DB))
        counter->Counted();
    return counting.real->xOpen(counting.real, name, file, flags, outFlags);
}

} // namespace

CatalogueOpens::CatalogueOpens() : m_thread(std::this_thread::get_id())
{
    CountingVfs& counting = Counting();
    if (!counting.real) {
        counting.real = sqlite3_vfs_find(nullptr);
        counting.vfs = *counting.real;
        counting.vfs.pNext = nullptr;
        counting.vfs.zName = "lumidex-test-counting";
        counting.vfs.xOpen = &Open;
    }
    counting.counter = this;
    sqlite3_vfs_register(&counting.vfs, 1);
}

CatalogueOpens::~CatalogueOpens()
{
    sqlite3_vfs_unregister(&Counting().vfs);
    Counting().counter = nullptr;
}

void CatalogueOpens::Counted()
{
    ++(std::this_thread::get_id() == m_thread ? m_here : m_elsewhere);
}

} // namespace lumidex::test
