// The shim passes every call through to the real VFS and its files, counting the steps that can
// fail on a real disk; a step picked by Arm returns SQLite's error for it instead, before the
// real file is touched, as a disk that refused the operation would.
#include "FaultVfs.h"

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <utility>

namespace lumidex::test {

namespace {

// SQLite reaches this code through two tables of function pointers: the VFS that the FaultVfs
// constructor fills in and registers, and ShimMethods, which Open attaches to each file. The
// functions are plain C callbacks, so they find their state through pAppData for the VFS and
// through ShimFile for a file. Those for steps that can fail first ask FaultVfs::Outcome and go on
// to the real VFS only on SQLITE_OK. Arm, Interject, Count and Disarm set the state Outcome
// decides by. The FaultVfs must outlive every file opened through it, because each file keeps a
// plain pointer to it.
struct ShimFile {
    // Must stay the first member: SQLite only knows a sqlite3_file pointer, and Shim() casts it
    // back to the whole struct.
    sqlite3_file base;
    FaultVfs* owner;
    sqlite3_file* real;  // lies right after this struct, in the same allocation
};

// What the shim VFS's pAppData points to.
struct ShimContext {
    sqlite3_vfs* real;
    FaultVfs* owner;
};

ShimFile* Shim(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file); }
sqlite3_file* Real(sqlite3_file* file) { return Shim(file)->real; }
FaultVfs* Owner(sqlite3_file* file) { return Shim(file)->owner; }
ShimContext& Context(sqlite3_vfs* vfs) { return *static_cast<ShimContext*>(vfs->pAppData); }
sqlite3_vfs* RealVfs(sqlite3_vfs* vfs) { return Context(vfs).real; }

int Close(sqlite3_file* file)
{
    // A real file without methods was never opened and needs no closing. No memory is freed here,
    // since SQLite owns the block that holds both files.
    const int rc = Real(file)->pMethods ? Real(file)->pMethods->xClose(Real(file)) : SQLITE_OK;
    file->pMethods = nullptr;
    return rc;
}

int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    if (const int rc = Owner(file)->Outcome(IoStep::Read); rc != SQLITE_OK)
        return rc;
    return Real(file)->pMethods->xRead(Real(file), buffer, amount, offset);
}

int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    if (const int rc = Owner(file)->Outcome(IoStep::Write); rc != SQLITE_OK)
        return rc;
    return Real(file)->pMethods->xWrite(Real(file), buffer, amount, offset);
}

int Truncate(sqlite3_file* file, sqlite3_int64 size)
{
    if (const int rc = Owner(file)->Outcome(IoStep::Truncate); rc != SQLITE_OK)
        return rc;
    return Real(file)->pMethods->xTruncate(Real(file), size);
}

int Sync(sqlite3_file* file, int flags)
{
    if (const int rc = Owner(file)->Outcome(IoStep::Sync); rc != SQLITE_OK)
        return rc;
    return Real(file)->pMethods->xSync(Real(file), flags);
}

int FileSize(sqlite3_file* file, sqlite3_int64* size) { return Real(file)->pMethods->xFileSize(Real(file), size); }

int Lock(sqlite3_file* file, int level)
{
    // Every call counts, whatever the level, so a write that climbs from shared through reserved
    // to exclusive takes several lock steps.
    if (const int rc = Owner(file)->Outcome(IoStep::Lock); rc != SQLITE_OK)
        return rc;
    return Real(file)->pMethods->xLock(Real(file), level);
}

int Unlock(sqlite3_file* file, int level) { return Real(file)->pMethods->xUnlock(Real(file), level); }

int CheckReservedLock(sqlite3_file* file, int* out)
{
    return Real(file)->pMethods->xCheckReservedLock(Real(file), out);
}

int FileControl(sqlite3_file* file, int op, void* arg)
{
    return Real(file)->pMethods->xFileControl(Real(file), op, arg);
}

int SectorSize(sqlite3_file* file) { return Real(file)->pMethods->xSectorSize(Real(file)); }

int DeviceCharacteristics(sqlite3_file* file)
{
    return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
}

// SQLite uses the shared-memory calls for WAL. They bypass Outcome, so locks taken through ShmLock
// do not add to the Lock count.
int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out)
{
    return Real(file)->pMethods->xShmMap(Real(file), region, size, extend, out);
}

int ShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    return Real(file)->pMethods->xShmLock(Real(file), offset, n, flags);
}

void ShmBarrier(sqlite3_file* file) { Real(file)->pMethods->xShmBarrier(Real(file)); }

int ShmUnmap(sqlite3_file* file, int deleteFlag) { return Real(file)->pMethods->xShmUnmap(Real(file), deleteFlag); }

// Memory-mapped reads would bypass the counted xRead; refusing them sends every read through it.
int Fetch(sqlite3_file*, sqlite3_int64, int, void** out)
{
    *out = nullptr;
    return SQLITE_OK;
}

int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page)
{
    // Fetch hands out no page, so the call to expect is the one with a null page, which has
    // nothing to release.
    return page ? Real(file)->pMethods->xUnfetch(Real(file), offset, page) : SQLITE_OK;
}

// The entries are positional and must follow the order of sqlite3_io_methods. Version 3 is the one
// that includes Fetch and Unfetch.
const sqlite3_io_methods ShimMethods{3,          Close,     Read,       Write,         Truncate,
                                    Sync,       FileSize,  Lock,       Unlock,        CheckReservedLock,
                                    FileControl, SectorSize, DeviceCharacteristics, ShmMap, ShmLock,
                                    ShmBarrier, ShmUnmap,  Fetch,      Unfetch};

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    ShimFile* shim = Shim(file);
    shim->owner = Context(vfs).owner;
    // The real file starts right behind the shim. The room is there because the constructor sets
    // szOsFile to the sum of both: with 8-byte pointers the shim takes 24 bytes, so a real size of
    // 120 would make 144.
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    // Zeroed so that the real pMethods reads as null if the real open fails before setting it; the
    // test below and Close depend on that.
    std::memset(shim->real, 0, static_cast<size_t>(RealVfs(vfs)->szOsFile));
    file->pMethods = nullptr;
    const int rc = RealVfs(vfs)->xOpen(RealVfs(vfs), name, shim->real, flags, outFlags);
    // SQLite calls xClose even after a failed open when pMethods is set; it must then close the
    // real file too.
    if (shim->real->pMethods)
        file->pMethods = &ShimMethods;
    return rc;
}

int Delete(sqlite3_vfs* vfs, const char* name, int syncDir)
{
    // There is no open file here, so the owner comes from the VFS. In SQLite's default journal
    // mode deleting the journal is what commits, so failing this step hits a transaction at its
    // very end.
    if (const int rc = Context(vfs).owner->Outcome(IoStep::Delete); rc != SQLITE_OK)
        return rc;
    return RealVfs(vfs)->xDelete(RealVfs(vfs), name, syncDir);
}

int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out)
{
    return RealVfs(vfs)->xAccess(RealVfs(vfs), name, flags, out);
}

int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out)
{
    return RealVfs(vfs)->xFullPathname(RealVfs(vfs), name, size, out);
}

int Randomness(sqlite3_vfs* vfs, int size, char* out) { return RealVfs(vfs)->xRandomness(RealVfs(vfs), size, out); }
int Sleep(sqlite3_vfs* vfs, int microseconds) { return RealVfs(vfs)->xSleep(RealVfs(vfs), microseconds); }
int CurrentTime(sqlite3_vfs* vfs, double* out) { return RealVfs(vfs)->xCurrentTime(RealVfs(vfs), out); }
int GetLastError(sqlite3_vfs* vfs, int size, char* out) { return RealVfs(vfs)->xGetLastError(RealVfs(vfs), size, out); }
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out)
{
    return RealVfs(vfs)->xCurrentTimeInt64(RealVfs(vfs), out);
}

// Indexed by the value of IoStep, so the order must match the enum. The environment hook compares
// its first word with these names and writes them to its counts file.
constexpr std::array<const char*, 7> StepNames{"read", "write", "sync", "truncate", "lock", "delete", "disk-full"};

} // namespace

const char* IoStepName(IoStep step)
{
    return StepNames.at(static_cast<size_t>(step));
}

std::int64_t IoCounts::Of(IoStep step) const
{
    // DiskFull has value 6, one past the six counters, so it is mapped to Write, the step on which
    // a full disk shows.
    return done.at(static_cast<size_t>(step == IoStep::DiskFull ? IoStep::Write : step));
}

// Lives on the heap because SQLite keeps the pointer to the registered vfs, and pAppData points to
// the context beside it.
struct FaultVfs::Shim {
    sqlite3_vfs vfs{};
    ShimContext context{};
};

// The real VFS is looked up before the shim is registered; afterwards the default would be the
// shim itself and every call would lead back into it.
FaultVfs::FaultVfs() : m_real(sqlite3_vfs_find(nullptr)), m_shim(std::make_unique<Shim>())
{
    m_shim->context = {m_real, this};
    sqlite3_vfs& vfs = m_shim->vfs;
    vfs.iVersion = 2;
    vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + m_real->szOsFile;
    vfs.mxPathname = m_real->mxPathname;
    vfs.zName = "lumidex-faults";
    vfs.pAppData = &m_shim->context;
    vfs.xOpen = Open;
    vfs.xDelete = Delete;
    vfs.xAccess = Access;
    vfs.xFullPathname = FullPathname;
    vfs.xRandomness = Randomness;
    vfs.xSleep = Sleep;
    vfs.xCurrentTime = CurrentTime;
    vfs.xGetLastError = GetLastError;
    vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    // The 1 makes it the default, so connections opened from now on without naming a VFS go
    // through the shim. Those already open stay on the VFS they started with.
    sqlite3_vfs_register(&vfs, 1);
}

FaultVfs::~FaultVfs()
{
    // Runs before the members are destroyed, so SQLite lets go of the vfs while its memory is
    // still valid.
    sqlite3_vfs_unregister(&m_shim->vfs);
}

void FaultVfs::Arm(IoStep step, std::int64_t nth, bool lasting)
{
    m_counts = {};
    m_armed = step;
    m_nth = nth;
    m_lasting = lasting;
    m_fired = false;
    m_action = {};
}

void FaultVfs::Interject(IoStep step, std::int64_t nth, std::function<void()> action)
{
    // Has to come first, because Count clears any armed fault and pending action. Arm and
    // Interject share m_nth, so only one of them can be in force at a time.
    Count();
    m_actionStep = step;
    m_nth = nth;
    m_action = std::move(action);
}

void FaultVfs::Count()
{
    m_counts = {};
    m_armed.reset();
    m_fired = false;
    m_action = {};
}

void FaultVfs::Disarm()
{
    // m_fired is left alone, so Fired() still answers after disarming.
    m_armed.reset();
    m_action = {};
}

int FaultVfs::Outcome(IoStep kind)
{
    // The action may use SQLite through this same VFS, and its steps then arrive here while it
    // runs. They pass before the counter is touched.
    if (m_acting)
        return SQLITE_OK;
    const std::int64_t n = ++m_counts.done.at(static_cast<size_t>(kind));
    if (m_action && kind == m_actionStep && n == m_nth) {
        m_fired = true;
        m_acting = true;
        // The exchange empties m_action before the call, so it runs only once, and the function
        // being run stays alive even if it calls Count or Disarm.
        std::exchange(m_action, {})();
        m_acting = false;
        return SQLITE_OK;
    }
    const bool armedHere = m_armed && (*m_armed == kind || (*m_armed == IoStep::DiskFull && kind == IoStep::Write));
    // With nth 3, steps 1 and 2 pass and step 3 fails; step 4 passes again unless the fault is
    // lasting.
    if (!armedHere || n < m_nth || (n > m_nth && !m_lasting))
        return SQLITE_OK;
    m_fired = true;
    // Decides by the armed step, not by kind: an armed DiskFull arrives as a Write and must give
    // SQLITE_FULL instead of a write error.
    switch (*m_armed) {
    case IoStep::Read:
        return SQLITE_IOERR_READ;
    case IoStep::Write:
        return SQLITE_IOERR_WRITE;
    case IoStep::Sync:
        return SQLITE_IOERR_FSYNC;
    case IoStep::Truncate:
        return SQLITE_IOERR_TRUNCATE;
    case IoStep::Lock:
        return SQLITE_IOERR_LOCK;
    case IoStep::Delete:
        return SQLITE_IOERR_DELETE;
    case IoStep::DiskFull:
        return SQLITE_FULL;
    }
    return SQLITE_OK;
}

} // namespace lumidex::test
