// The folders on the way to an absent picture are looked at one by one with lstat(2), so that a
// missing folder, a closed one and a link that leads nowhere are told apart, and the folder
// found last is listed: an empty folder is what a disk's mount point looks like while the disk
// is not mounted.
#include "PictureReach.h"

#include <QCoreApplication>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <mntent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace lumidex::tool {

namespace {

// Links followed from a picture's own name before giving up on a chain of them.
constexpr int MostLinks = 8;

QString Shown(const QByteArray& path)
{
    return QFile::decodeName(path);
}

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

std::set<QByteArray> MountPoints(const char* table)
{
    std::set<QByteArray> folders;
    const std::unique_ptr<FILE, decltype(&endmntent)> file(setmntent(table, "re"), &endmntent);
    if (!file)
        return folders;
    mntent entry{};
    char buffer[4096];
    while (getmntent_r(file.get(), &entry, buffer, sizeof buffer) != nullptr)
        if (entry.mnt_dir[0] == '/')
            folders.emplace(entry.mnt_dir);
    return folders;
}

QByteArray ParentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray Joined(const QByteArray& folder, const QByteArray& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The folder's own path, links and "..", resolved as the mount table writes it.
QByteArray Canonical(const QByteArray& folder)
{
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.constData(), nullptr), &std::free);
    return real ? QByteArray(real.get()) : folder;
}

// Whether a file system is mounted on `folder` now.
bool IsMountPoint(const QByteArray& folder)
{
    struct statx status {};
    if (::statx(AT_FDCWD, folder.constData(), 0, STATX_BASIC_STATS, &status) == 0 &&
        (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0)
        return (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    // An older kernel: a mount point is on another device than its parent (or is the root).
    struct stat own {};
    struct stat parent {};
    return ::stat(folder.constData(), &own) == 0 && ::stat(Joined(folder, "..").constData(), &parent) == 0 &&
           (own.st_dev != parent.st_dev || own.st_ino == parent.st_ino);
}

struct CloseListing {
    void operator()(DIR* listing) const { ::closedir(listing); }
};

// Whether the folder holds nothing; nullopt (with `error`) when it cannot be listed.
std::optional<bool> IsEmptyFolder(const QByteArray& folder, int& error)
{
    const std::unique_ptr<DIR, CloseListing> listing(::opendir(folder.constData()));
    if (!listing) {
        error = errno;
        return std::nullopt;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(listing.get()))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            return false;
    if (errno != 0) {
        error = errno;
        return std::nullopt;
    }
    return true;
}

// Why the absence of something from `folder`, which exists, proves nothing; nullopt when it
// proves that thing gone.
std::optional<QString> Doubt(const QByteArray& folder)
{
    int error = 0;
    const std::optional<bool> empty = IsEmptyFolder(folder, error);
    if (!empty)
        return QCoreApplication::translate("Companion", "the folder %1 cannot be read: %2").arg(Shown(folder), SystemError(error));
    if (*empty && !IsMountPoint(folder))
        return QCoreApplication::translate("Companion", "the folder %1 is empty, as the mount point of a disk that is not mounted is "
                              "(remove the empty folder if its pictures are gone)")
            .arg(Shown(folder));
    return std::nullopt;
}

Absence MissingFolder(const QByteArray& folder, const QByteArray& missing, const MountTable& mounts)
{
    if (const std::optional<QString> doubt = Doubt(folder))
        return {false, *doubt};
    if (mounts.HoldsMountPoint(Canonical(folder)))
        return {false, QCoreApplication::translate("Companion", "the folder %1 is missing from %2, where disks are mounted").arg(Shown(missing), Shown(folder))};
    return {true, QCoreApplication::translate("Companion", "the folder %1 is gone").arg(Shown(missing))};
}

// The folders on the way to `path`, from the top: nullopt with `folder` the last of them when
// all are there, else why the walk ended.
std::optional<Absence> WalkFolders(const QByteArray& path, const MountTable& mounts, QByteArray& folder)
{
    const QList<QByteArray> parts = path.split('/');
    folder = "/";
    for (qsizetype i = 1; i + 1 < parts.size(); ++i) {
        if (parts[i].isEmpty())
            continue;
        const QByteArray next = Joined(folder, parts[i]);
        struct stat status {};
        if (::lstat(next.constData(), &status) != 0) {
            const int error = errno;
            if (error == ENOENT)
                return MissingFolder(folder, next, mounts);
            return Absence{false, QCoreApplication::translate("Companion", "%1 cannot be opened: %2").arg(Shown(next), SystemError(error))};
        }
        if (S_ISLNK(status.st_mode) && ::stat(next.constData(), &status) != 0) {
            const int error = errno;
            if (error == ENOENT || error == ENOTDIR)
                return Absence{false, QCoreApplication::translate("Companion", "the link %1 on the way leads nowhere").arg(Shown(next))};
            return Absence{false, QCoreApplication::translate("Companion", "%1 cannot be opened: %2").arg(Shown(next), SystemError(error))};
        }
        // A file where a folder was: the folder is certainly not there, nor a disk mounted on it.
        if (!S_ISDIR(status.st_mode))
            return Absence{true, QCoreApplication::translate("Companion", "%1 is no longer a folder").arg(Shown(next))};
        folder = next;
    }
    return std::nullopt;
}

Absence Follow(const QByteArray& path, const MountTable& mounts, int linksLeft)
{
    if (const QByteArray disk = mounts.UnmountedDiskOf(path); !disk.isEmpty())
        return {false, QCoreApplication::translate("Companion", "it is on the disk that /etc/fstab mounts at %1, which is not mounted").arg(Shown(disk))};
    QByteArray folder;
    if (std::optional<Absence> ended = WalkFolders(path, mounts, folder))
        return *ended;
    if (const std::optional<QString> doubt = Doubt(folder))
        return {false, *doubt};
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0) {
        const int error = errno;
        if (error == ENOENT)
            return {true, QCoreApplication::translate("Companion", "the picture is gone")};
        return {false, SystemError(error)};
    }
    if (!S_ISLNK(status.st_mode))
        return {false, QCoreApplication::translate("Companion", "it appeared while it was being checked")};
    // A link that leads nowhere: where it leads decides.
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(path.constData(), target.data(), std::size_t(target.size()));
    if (length < 0 || length == target.size())
        return {false, QCoreApplication::translate("Companion", "its link cannot be read")};
    target.truncate(length);
    if (!target.startsWith('/'))
        target = Joined(folder, target);
    if (linksLeft == 0)
        return {false, QCoreApplication::translate("Companion", "it is one of too many links in a row")};
    Absence absence = Follow(target, mounts, linksLeft - 1);
    absence.reason = QCoreApplication::translate("Companion", "a link to %1: %2").arg(Shown(target), absence.reason);
    return absence;
}

} // namespace

MountTable MountTable::Read()
{
    MountTable table;
    table.m_mounted = MountPoints("/proc/self/mounts");
    table.m_configured = MountPoints("/etc/fstab");
    return table;
}

// The root is left out: the file systems mounted right under it are the system's own (/proc,
// /sys, /dev, /run), and a disk mounted there is named in /etc/fstab, which is asked on its own.
bool MountTable::HoldsMountPoint(const QByteArray& folder) const
{
    if (folder == "/")
        return false;
    for (const QByteArray& point : m_mounted)
        if (ParentOf(point) == folder)
            return true;
    return false;
}

QByteArray MountTable::UnmountedDiskOf(const QByteArray& path) const
{
    for (const QByteArray& point : m_configured)
        if (point != "/" && !m_mounted.contains(point) && (path == point || path.startsWith(Joined(point, {}))))
            return point;
    return {};
}

Absence WhyAbsent(const QByteArray& path, const MountTable& mounts)
{
    return Follow(path, mounts, MostLinks);
}

} // namespace lumidex::tool
