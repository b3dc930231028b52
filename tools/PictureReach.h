// Whether a picture that is not found by its name is gone or only out of reach. Only a gone
// picture may have its record pruned, so anything short of certainty is "unreachable": a disk
// that is not mounted, a folder the user may not read, a link on the way that leads nowhere.
#pragma once

#include <QByteArray>
#include <QString>

#include <set>

namespace lumidex::tool {

// The folders where a file system is mounted, and those /etc/fstab mounts one on; read once for
// a run, since every absent picture asks. Whether the folder an absent picture was in is a mount
// point is asked at the moment instead: a disk may be unmounted while a long check runs.
class MountTable {
public:
    static MountTable Read();

    // Whether a file system was mounted on a folder inside `folder` itself.
    bool HoldsMountPoint(const QByteArray& folder) const;
    // The folder /etc/fstab mounts a file system on, with nothing mounted there now, that `path`
    // lies in; empty when none.
    QByteArray UnmountedDiskOf(const QByteArray& path) const;

private:
    std::set<QByteArray> m_mounted;
    std::set<QByteArray> m_configured;
};

struct Absence {
    bool gone = false;
    QString reason;
};

// Why the picture at `path`, which stat(2) did not find (ENOENT or ENOTDIR), is not there. It
// is gone only when the folder that should hold it exists, can be read and lacks the name (or
// a folder on the way was replaced by a file, or removed from a folder that can be read and
// where no disk is mounted), and never where /etc/fstab mounts a disk that is not mounted; an
// empty folder where the folder or picture should be is taken for the mount point of a disk
// that is not mounted.
Absence WhyAbsent(const QByteArray& path, const MountTable& mounts);

} // namespace lumidex::tool
