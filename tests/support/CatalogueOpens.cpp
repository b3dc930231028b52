// The counting VFS: a copy of the default VFS, whose own methods and data serve every call, with
// the opening of a main database file counted on the way.
#include "CatalogueOpens.h"

#include <sqlite3.h>

namespace lumidex::test {

namespace {

CatalogueOpens* s_counting = nullptr;
sqlite3_vfs* s_real = nullptr;

} // namespace

struct CatalogueOpens::Shim {
    sqlite3_vfs vfs{};

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
    {
        if ((flags & SQLITE_OPEN_MAIN_DB) && s_counting)
            ++(std::this_thread::get_id() == s_counting->m_thread ? s_counting->m_here : s_counting->m_elsewhere);
        return s_real->xOpen(s_real, name, file, flags, outFlags);
    }
};

CatalogueOpens::CatalogueOpens() : m_shim(std::make_unique<Shim>()), m_thread(std::this_thread::get_id())
{
    s_real = sqlite3_vfs_find(nullptr);
    s_counting = this;
    m_shim->vfs = *s_real;
    m_shim->vfs.pNext = nullptr;
    m_shim->vfs.zName = "lumidex-test-counting";
    m_shim->vfs.xOpen = &Shim::Open;
    sqlite3_vfs_register(&m_shim->vfs, 1);
}

CatalogueOpens::~CatalogueOpens()
{
    sqlite3_vfs_unregister(&m_shim->vfs);
    s_counting = nullptr;
}

} // namespace lumidex::test
