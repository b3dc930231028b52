// The ledger file: a heading line, one line of 19 decimal numbers per sound file state (the
// file's, the rollback journal's and the write-ahead log's stat entries, then the change
// counter), newest first, and a last line with the SHA-256 of everything above it. It is read
// and written through a descriptor of its folder (openat, no link followed), and rewritten
// under an exclusive flock of that folder, so that two programs recording at once do not drop
// each other's entries.
#include "store/sqlite/VerdictLedger.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumidex::engine::sqlite {

namespace {

constexpr char LedgerName[] = "sound-catalogues";
constexpr char PendingName[] = "sound-catalogues.new";
constexpr char Heading[] = "lumidex sound catalogue files 1\n";
constexpr char HashMark[] = "sha256 ";
constexpr qint64 MostBytes = 64 * 1024;
constexpr int NumbersPerEntry = 19;

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Only the user (or root) can have made what is in a folder of the user's own that nobody
// else may write in.
bool OwnAndPrivate(int fd, mode_t type, mode_t forbidden)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && (status.st_mode & S_IFMT) == type && status.st_uid == ::geteuid()
           && (status.st_mode & forbidden) == 0;
}

Descriptor OpenFolder(const QString& folder)
{
    Descriptor fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd || !OwnAndPrivate(fd.get(), S_IFDIR, S_IWGRP | S_IWOTH))
        return Descriptor();
    return fd;
}

Descriptor MakeFolder(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) != 0 && errno == ENOENT) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        ::mkdir(name.constData(), 0700);
    }
    return OpenFolder(folder);
}

// Waits a little for another program recording at the same time; gives up on one that keeps
// the folder locked.
bool LockFolder(int folder)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (::flock(folder, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

QByteArray Hash(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The ledger's bytes; empty when it is missing, not the user's own private file, or too large.
QByteArray ReadLedger(int folder)
{
    // O_NONBLOCK: a FIFO planted under the ledger's name must not hang the open.
    const Descriptor fd(::openat(folder, LedgerName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd || !OwnAndPrivate(fd.get(), S_IFREG, S_IRWXG | S_IRWXO))
        return {};
    QByteArray bytes(MostBytes + 1, Qt::Uninitialized);
    qsizetype read = 0;
    while (read < bytes.size()) {
        const ssize_t got = ::read(fd.get(), bytes.data() + read, static_cast<size_t>(bytes.size() - read));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {};
        if (got == 0)
            break;
        read += got;
    }
    if (read > MostBytes)
        return {};
    bytes.truncate(read);
    return bytes;
}

QByteArray EntryText(const FileState::Entry& entry)
{
    QByteArray text = entry.exists ? "1" : "0";
    for (const qint64 value : {entry.device, entry.inode, entry.size, entry.modifiedNs, entry.changedNs})
        text += ' ' + QByteArray::number(value);
    return text;
}

QByteArray StateText(const FileState& state)
{
    return EntryText(state.file) + ' ' + EntryText(state.rollbackJournal) + ' ' + EntryText(state.writeAheadLog) + ' '
           + QByteArray::number(state.changeCounter);
}

std::optional<FileState> ParseState(const QByteArray& line)
{
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() != NumbersPerEntry)
        return std::nullopt;
    std::array<qint64, NumbersPerEntry> numbers{};
    for (int i = 0; i < NumbersPerEntry; ++i) {
        bool ok = false;
        numbers[static_cast<std::size_t>(i)] = fields[i].toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    FileState state;
    std::size_t at = 0;
    for (FileState::Entry* entry : {&state.file, &state.rollbackJournal, &state.writeAheadLog}) {
        if (numbers[at] != 0 && numbers[at] != 1)
            return std::nullopt;
        *entry = {numbers[at] == 1, numbers[at + 1], numbers[at + 2], numbers[at + 3], numbers[at + 4], numbers[at + 5]};
        at += 6;
    }
    if (numbers[at] < 0 || numbers[at] > 0xffffffffLL || !state.file.exists)
        return std::nullopt;
    state.changeCounter = static_cast<quint32>(numbers[at]);
    return state;
}

// Every entry of a whole ledger, newest first; none of a ledger that is not whole.
std::vector<FileState> Entries(const QByteArray& bytes)
{
    if (!bytes.startsWith(Heading) || !bytes.endsWith('\n'))
        return {};
    const qsizetype hashLine = bytes.lastIndexOf('\n', bytes.size() - 2) + 1;
    const QByteArray body = bytes.first(hashLine);
    if (bytes.sliced(hashLine) != HashMark + Hash(body) + '\n')
        return {};
    std::vector<FileState> entries;
    const QList<QByteArray> lines = body.split('\n');
    // The heading first, the empty rest after the last line's newline.
    if (lines.size() - 2 > VerdictLedger::MostEntries)
        return {};
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const std::optional<FileState> state = ParseState(lines[i]);
        if (!state)
            return {};
        entries.push_back(*state);
    }
    return entries;
}

QByteArray LedgerText(const std::vector<FileState>& entries)
{
    QByteArray text = Heading;
    for (const FileState& state : entries)
        text += StateText(state) + '\n';
    return text + HashMark + Hash(text) + '\n';
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        written += put;
    }
    return true;
}

bool SameFile(const FileState& one, const FileState& other)
{
    return one.file.device == other.file.device && one.file.inode == other.file.inode;
}

} // namespace

QString VerdictLedger::UserFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : QDir(cache).filePath(QStringLiteral("lumidex"));
}

bool VerdictLedger::Holds(const FileState& state) const
{
    if (m_folder.isEmpty())
        return false;
    const Descriptor folder = OpenFolder(m_folder);
    if (!folder)
        return false;
    const std::vector<FileState> entries = Entries(ReadLedger(folder.get()));
    return std::find(entries.begin(), entries.end(), state) != entries.end();
}

void VerdictLedger::Record(const FileState& state) const
{
    if (m_folder.isEmpty())
        return;
    const Descriptor folder = MakeFolder(m_folder);
    if (!folder || !LockFolder(folder.get()))
        return;
    std::vector<FileState> entries = Entries(ReadLedger(folder.get()));
    std::erase_if(entries, [&](const FileState& entry) { return SameFile(entry, state); });
    entries.insert(entries.begin(), state);
    if (entries.size() > static_cast<std::size_t>(MostEntries))
        entries.resize(static_cast<std::size_t>(MostEntries));
    // A pending file left by a program killed while writing it is simply written over.
    const Descriptor pending(
        ::openat(folder.get(), PendingName, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    const bool written = pending && OwnAndPrivate(pending.get(), S_IFREG, 0) && ::fchmod(pending.get(), 0600) == 0
                         && WriteAll(pending.get(), LedgerText(entries));
    if (!written || ::renameat(folder.get(), PendingName, folder.get(), LedgerName) != 0)
        ::unlinkat(folder.get(), PendingName, 0);
}

} // namespace lumidex::engine::sqlite
