// The quick check reads the file's metadata with stat(2) so that "not found" (ENOENT, ENOTDIR) is
// told apart from every other failure, and then looks on the way to a picture not found: only a
// picture that is certainly gone may have its record pruned. Sizes come from the header with the picture's own orientation applied, as `add` and
// the window store them.
#include "StaleCheck.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

namespace lumidex::tool {

namespace {

// Thumbnails are compared on this coarse grid: it averages away most resampling and JPEG noise,
// while an edit that shows in a thumbnail moves whole cells.
constexpr int CompareGrid = 24;
// What is left of encoding noise stays at sharp edges, in a few cells: a cell may differ by this
// much (0-255, any channel) ...
constexpr int LargestNoise = 64;
// ... and the cells on average by this much; a change of colour or light moves every cell.
constexpr double AverageNoise = 6.0;
// Enough for the header of nearly every picture, EXIF orientation included.
constexpr qsizetype HeadBytes = 16 * 1024;

// A stored name we may look up as a file: a full path, with nothing a file name cannot hold.
// A name from another system ("C:\pictures\a.jpg") or one spoiled by an encoding is never taken
// for a gone picture, since that would let --prune delete its record.
bool IsLocalPath(const QString& name)
{
    return QDir::isAbsolutePath(name) && !name.contains(QChar(0)) && !name.contains(QChar(QChar::ReplacementCharacter));
}

QString SizeFromHeader(QIODevice& device, QSize& size)
{
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return QCoreApplication::translate("Companion", "not a picture in a format this program reads");
    const QSize stored = reader.size();
    if (stored.isEmpty())
        return QCoreApplication::translate("Companion", "its size cannot be read from its header");
    size = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
    return {};
}

// The first bytes of the file, read without QFile's buffering: a header read this way costs half
// as much, and the quick check is mostly header reads.
std::optional<QByteArray> HeadOf(const QByteArray& encodedPath, QString& error)
{
    const int descriptor = ::open(encodedPath.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    QByteArray head(HeadBytes, Qt::Uninitialized);
    const ssize_t read = ::read(descriptor, head.data(), size_t(head.size()));
    const int readError = errno;
    ::close(descriptor);
    if (read < 0) {
        error = QString::fromLocal8Bit(std::strerror(readError));
        return std::nullopt;
    }
    head.resize(read);
    return head;
}

// The pixel size from the head of the file, or, when the header runs past it (a large EXIF
// block), from the whole file.
QString PixelSizeOf(const QString& path, const QByteArray& encodedPath, qint64 fileSize, QSize& size)
{
    QString error;
    std::optional<QByteArray> head = HeadOf(encodedPath, error);
    if (!head)
        return error;
    QBuffer buffer(&*head);
    buffer.open(QIODevice::ReadOnly);
    QString fault = SizeFromHeader(buffer, size);
    if (fault.isEmpty() || fileSize <= head->size())
        return fault;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    return SizeFromHeader(file, size);
}

bool SameNumber(const QVariant& stored, int actual)
{
    bool ok = false;
    const qlonglong number = stored.toLongLong(&ok);
    return ok && number == actual;
}

QImage GridOf(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32)
        .scaled(CompareGrid, CompareGrid, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

struct Difference {
    int largest = 0;
    double average = 0;
};

// Per cell the largest difference of any channel; then the largest and the average of those.
Difference CompareCells(const QImage& a, const QImage& b)
{
    Difference difference;
    qint64 total = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* lineA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lineB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int cell = std::max({std::abs(qRed(lineA[x]) - qRed(lineB[x])),
                                       std::abs(qGreen(lineA[x]) - qGreen(lineB[x])),
                                       std::abs(qBlue(lineA[x]) - qBlue(lineB[x])),
                                       std::abs(qAlpha(lineA[x]) - qAlpha(lineB[x]))});
            difference.largest = std::max(difference.largest, cell);
            total += cell;
        }
    }
    difference.average = double(total) / std::max(1, a.width() * a.height());
    return difference;
}

} // namespace

StaleVerdict QuickCheck(const ScannedRecord& record, const MountTable& mounts)
{
    if (!IsLocalPath(record.imageName))
        return {Staleness::Unreadable, QCoreApplication::translate("Companion", "the stored name is not a full file name on this computer")};
    struct stat status {};
    const QByteArray encodedPath = QFile::encodeName(record.imageName);
    if (::stat(encodedPath.constData(), &status) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            const Absence absence = WhyAbsent(encodedPath, mounts);
            return {absence.gone ? Staleness::Missing : Staleness::Unreachable, absence.reason};
        }
        if (error == EACCES)
            return {Staleness::Unreachable, QCoreApplication::translate("Companion", "a folder on the way may not be opened: %1")
                                                .arg(QString::fromLocal8Bit(std::strerror(error)))};
        return {Staleness::Unreadable, QString::fromLocal8Bit(std::strerror(error))};
    }
    if (S_ISDIR(status.st_mode))
        return {Staleness::Unreadable, QCoreApplication::translate("Companion", "a folder, not a picture")};
    // A pipe or a device would block the read or never end it.
    if (!S_ISREG(status.st_mode))
        return {Staleness::Unreadable, QCoreApplication::translate("Companion", "not a regular file")};
    QSize size;
    if (const QString fault = PixelSizeOf(record.imageName, encodedPath, status.st_size, size); !fault.isEmpty())
        return {Staleness::Unreadable, fault};

    QStringList changes;
    // The day as `add` and the window store it: the local calendar day of the last modification.
    const QDate day = QDateTime::fromSecsSinceEpoch(status.st_mtim.tv_sec).date();
    const QDateTime storedDate = record.imageDate.toDateTime();
    if (!storedDate.isValid() || storedDate.date() != day)
        changes.append(QCoreApplication::translate("Companion", "modified %1, stored %2").arg(day.toString(Qt::ISODate), DayText(record.imageDate)));
    if (!SameNumber(record.imageWidth, size.width()) || !SameNumber(record.imageHeight, size.height()))
        changes.append(QCoreApplication::translate("Companion", "now %1 x %2, stored %3")
                           .arg(QString::number(size.width()), QString::number(size.height()),
                                PixelSizeText(record.imageWidth, record.imageHeight)));
    if (changes.isEmpty())
        return {};
    return {Staleness::Changed, changes.join(QStringLiteral("; "))};
}

std::vector<StaleVerdict> QuickCheckAll(const std::vector<ScannedRecord>& records)
{
    std::vector<StaleVerdict> verdicts(records.size());
    const MountTable mounts = MountTable::Read();
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < records.size(); i = next++)
            verdicts[i] = QuickCheck(records[i], mounts);
    };
    {
        std::vector<std::jthread> helpers;
        for (int i = 1; i < std::clamp(QThread::idealThreadCount(), 1, 4); ++i)
            helpers.emplace_back(work);
        work();
    }
    return verdicts;
}

std::optional<QString> ThumbnailDifference(const QByteArray& stored, const QByteArray& fresh)
{
    const QImage old = QImage::fromData(stored);
    if (old.isNull())
        return QCoreApplication::translate("Companion", "the stored thumbnail cannot be read");
    const QImage now = QImage::fromData(fresh);
    if (old.size() != now.size())
        return QCoreApplication::translate("Companion", "the thumbnail is now %1 x %2, stored %3 x %4")
            .arg(QString::number(now.width()), QString::number(now.height()), QString::number(old.width()),
                 QString::number(old.height()));
    const Difference difference = CompareCells(GridOf(old), GridOf(now));
    if (difference.largest > LargestNoise || difference.average > AverageNoise)
        return QCoreApplication::translate("Companion", "the picture's content changed (by up to %1 of 255, %2 on average)")
            .arg(difference.largest)
            .arg(difference.average, 0, 'f', 1);
    return std::nullopt;
}

QString StateName(Staleness state)
{
    switch (state) {
    case Staleness::Unchanged:
        return QStringLiteral("unchanged");
    case Staleness::Changed:
        return QStringLiteral("changed");
    case Staleness::Missing:
        return QStringLiteral("missing");
    case Staleness::Unreadable:
        return QStringLiteral("unreadable");
    case Staleness::Unreachable:
        return QStringLiteral("unreachable");
    }
    return {};
}

} // namespace lumidex::tool
