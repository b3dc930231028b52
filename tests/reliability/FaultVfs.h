// A disk that fails on cue: an SQLite VFS laid over the real default one, registered as the new
// default, that counts every read, write, sync, truncate, lock and delete on the files SQLite
// opens and can fail the Nth of one kind (or answer the Nth write with a full disk), or let another
// program act on the file right before it. Armed only around the command under test, so that
// opening and checking the catalogue see a sound disk.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3_vfs;

namespace lumidex::test {

enum class IoStep { Read, Write, Sync, Truncate, Lock, Delete, DiskFull };
inline constexpr std::array AllIoSteps{IoStep::Read,     IoStep::Write, IoStep::Sync,    IoStep::Truncate,
                                       IoStep::Lock,     IoStep::Delete, IoStep::DiskFull};
const char* IoStepName(IoStep step);

// The steps of each kind counted since the last Arm or Count (a full disk counts writes).
struct IoCounts {
    std::array<std::int64_t, 6> done{};
    std::int64_t Of(IoStep step) const;
};

class FaultVfs {
public:
    // Registers the shim as SQLite's default VFS; undone when destroyed.
    FaultVfs();
    ~FaultVfs();
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    // Counts from now on and fails the `nth` (1-based) step of `step`; with `lasting` every later
    // one of that kind fails too, as a disk that stays broken or full.
    void Arm(IoStep step, std::int64_t nth, bool lasting = false);
    // Counts from now on and runs `action` once, right before the `nth` step of `step` reaches
    // the real file: what another program does at that very moment. The action's own steps are
    // neither counted nor failed.
    void Interject(IoStep step, std::int64_t nth, std::function<void()> action);
    // Counts from now on without failing.
    void Count();
    // Stops failing; the counts stay readable.
    void Disarm();
    const IoCounts& Counts() const { return m_counts; }
    // Whether the armed fault has happened.
    bool Fired() const { return m_fired; }

    // Called by the shim's methods: the SQLite result a step of `kind` is to give (SQLITE_OK:
    // go on to the real file).
    int Outcome(IoStep kind);

private:
    struct Shim;
    sqlite3_vfs* m_real = nullptr;
    std::unique_ptr<Shim> m_shim;
    IoCounts m_counts;
    std::optional<IoStep> m_armed;
    std::int64_t m_nth = 0;
    bool m_lasting = false;
    bool m_fired = false;
    std::function<void()> m_action;
    IoStep m_actionStep = IoStep::Read;
    bool m_acting = false;
};

} // namespace lumidex::test
