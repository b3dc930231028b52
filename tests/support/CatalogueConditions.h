// What another program or the system does to a catalogue while the tests run: SQL written by
// another program, a write lock held meanwhile, a small disk that fills up, files only their
// owner may change, and a program run in a child process, also as the unprivileged user "nobody"
// (the tests run as root, who may write any file).
#pragma once

#include "CatalogueFixture.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace lumidex::test {

// Runs SQL on the file at `path` directly (creating it when missing), as another program would.
void ExecSql(const QString& path, const QString& sql);

// Damages the file at `path` as a failing disk might: 128 bytes of the middle leaf page of the
// table or index `object`, at its header or in its middle, overwritten with bytes that are
// neither zeros nor valid cells. The other pages stay whole, so what does not need that page
// still reads.
enum class PagePart { Header, Middle };
void ScribbleLeafPage(const QString& path, const QByteArray& object, PagePart part = PagePart::Middle);

// The environment for a program the test may kill: its temporary folders go inside `folder`,
// which the test removes, for a killed program cannot remove them itself.
QProcessEnvironment KillableEnvironment(const QString& folder);

// A catalogue file large enough to be checked ahead at its opening (tens of megabytes of
// thumbnails that do not compress), so that a check reads far more of it than a write does; its
// first five records have small thumbnails, so that a window shows them at once.
QString LargeCatalogue(const QString& path);

// For a harness's main, before its application: no display, and the programs it runs speak
// English whatever the machine's locale, for their words are read.
void SetHarnessEnvironment();

// Appends the names that the lines "added NAME" `add` printed so far report stored.
void TakeAdded(QProcess& add, QStringList& added);

// A record with every field set and the thumbnail given (shared, so many records cost nothing).
FixtureRecord Record(const QString& name, qint16 size, const QByteArray& thumbnail = {});

// Another program in the middle of a write: it holds the catalogue's write lock until destroyed.
class WriteLockHolder {
public:
    explicit WriteLockHolder(const QString& path);
    ~WriteLockHolder();
    WriteLockHolder(const WriteLockHolder&) = delete;
    WriteLockHolder& operator=(const WriteLockHolder&) = delete;

private:
    sqlite3* m_db = nullptr;
};

// Another program, the sqlite3 shell, holding a lock on the catalogue until destroyed: the
// write lock of a writer in the middle of a write (others may still read), or the exclusive lock
// of one committing (nobody else may even read).
class LockInAnotherProcess {
public:
    enum class Kind { Write, Exclusive };
    LockInAnotherProcess(const QString& path, Kind kind);
    ~LockInAnotherProcess();
    LockInAnotherProcess(const LockInAnotherProcess&) = delete;
    LockInAnotherProcess& operator=(const LockInAnotherProcess&) = delete;
    bool Locked() const { return m_locked; }

private:
    QProcess m_shell;
    bool m_locked = false;
};

// A folder on a file system of its own, `bytes` large, for a disk that fills up; Mounted() is
// false where the tests may not mount one. Unmounted, with everything on it, when destroyed.
class SmallDisk {
public:
    SmallDisk(const QString& folder, qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    // Fills the disk until only `left` bytes (or less) stay free.
    void FillLeaving(qint64 left) const;
    qint64 Free() const;

private:
    QString m_folder;
    bool m_mounted = false;
};

// A folder any user may read but only its owner (root, running the tests) may change.
void MakeReadableToAll(const QString& folder);

// What a child process did: whether it started, finished within the time allowed and exited
// normally (not killed by a signal), its exit code (-1 unless it finished) and what it printed.
struct ChildRun {
    bool started = false;
    bool finished = false;
    bool normalExit = false;
    int exitCode = -1;
    QString out;
    QString err;
};

ChildRun RunChild(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
// The same, as the user "nobody" (setpriv), for whom files only root may write are read-only.
ChildRun RunAsNobody(const QString& program, const QStringList& arguments,
                     const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// Runs the scenario driver `driver` on `steps` as "nobody", for whom the files in `folder` are
// read-only except `writableFile`, which anyone may write though its folder stays closed.
// Returns what it printed.
QString RunDriverAsNobody(const QString& driver, const QString& folder, const QString& steps,
                          const QString& writableFile = {});

#ifdef LUMIDEX_SCENARIO
// The same with this build's scenario driver.
inline QString RunScenarioAsNobody(const QString& folder, const QString& steps, const QString& writableFile = {})
{
    return RunDriverAsNobody(QStringLiteral(LUMIDEX_SCENARIO), folder, steps, writableFile);
}
#endif

} // namespace lumidex::test
