// Reading, probing, scaling and encoding pictures with Qt's codecs. A picture is probed (format
// and size, no pixels) when it is loaded, refused early when its data is cut short or when
// decoding it would take more memory than we allow, and decoded later only as far as the
// requested size needs: JPEG at 1/2, 1/4 or 1/8 scale; every other format in full, then reduced
// by the same steps, so that only the small reduced picture is kept.
#include "PictureSource.h"

#include "ImageError.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace lumidex {
namespace {

constexpr qint64 kMaxFileBytes = qint64(1) << 30;
// A JPEG of this many pixels still decodes at 1/8 scale within the memory budget below.
constexpr qint64 kMaxReducibleArea = qint64(40000) * 40000;
// Reduced pictures up to this size are kept, so that showing a picture and scaling it right
// after decode it once.
constexpr qint64 kMaxKeptReducedBytes = qint64(16) << 20;
constexpr int kJpegQuality = 85;
// A fixed density (96 dpi) in every stored thumbnail: left to QImage it follows the screen, or
// the lack of one, and the window and the command-line companion would store different bytes.
constexpr int kThumbnailDotsPerMeter = 3780;

[[noreturn]] void Fail(int number, const QString& text)
{
    throw ImageError(number, text);
}

// The memory one decode may take: Qt's own limit for image readers, which applies to every
// full-size decode; we hold reduced decodes to it too.
qint64 DecodeBudgetBytes()
{
    const int megabytes = QImageReader::allocationLimit();
    return qint64(megabytes > 0 ? megabytes : 128) << 20;
}

qint64 DecodedBytes(QSize size, QImage::Format format)
{
    const int bits = format == QImage::Format_Invalid ? 32 : int(QImage::toPixelFormat(format).bitsPerPixel());
    return qint64(size.width()) * size.height() * std::max(bits, 8) / 8;
}

bool IsJpeg(const QByteArray& format)
{
    return format == "jpeg" || format == "jpg";
}

QString SubjectFor(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("The stored thumbnail") : QStringLiteral("The picture '%1'").arg(name);
}

// For data that may not be a picture at all.
QString FileSubjectFor(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("The stored thumbnail") : QStringLiteral("The file '%1'").arg(name);
}

// libjpeg fills a JPEG whose data stops early with grey and only warns, so we walk the
// segments ourselves: a complete JPEG reaches its end-of-image marker.
bool JpegReachesEnd(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    const auto nextFF = [&](qsizetype from) -> qsizetype {
        if (from >= size)
            return -1;
        const void* hit = std::memchr(data + from, 0xFF, size_t(size - from));
        return hit ? static_cast<const uchar*>(hit) - data : -1;
    };
    qsizetype at = 2;
    for (;;) {
        at = nextFF(at);
        if (at < 0)
            return false;
        while (at < size && data[at] == 0xFF)
            ++at;
        if (at >= size)
            return false;
        const uchar marker = data[at++];
        if (marker == 0xD9)
            return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (at + 2 > size)
            return false;
        at += (qsizetype(data[at]) << 8) | data[at + 1];
        if (marker != 0xDA)
            continue;
        // Entropy-coded data runs to the next marker that is neither a stuffed byte nor a restart.
        for (;;) {
            at = nextFF(at);
            if (at < 0 || at + 1 >= size)
                return false;
            const uchar next = data[at + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                at += 2;
            else if (next == 0xFF)
                at += 1;
            else
                break;
        }
    }
}

// Qt fills the missing rows of a short BMP silently; an uncompressed BMP must hold all its rows.
bool BmpHoldsAllRows(const QByteArray& bytes)
{
    if (bytes.size() < 54)
        return false;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    if (qFromLittleEndian<quint32>(data + 14) < 40)
        return true;
    const qint64 offset = qFromLittleEndian<quint32>(data + 10);
    const qint64 width = qFromLittleEndian<qint32>(data + 18);
    const qint64 height = qFromLittleEndian<qint32>(data + 22);
    const qint64 bitCount = qFromLittleEndian<quint16>(data + 28);
    const quint32 compression = qFromLittleEndian<quint32>(data + 30);
    if (compression != 0 && compression != 3)
        return true;
    const qint64 stride = (width * bitCount + 31) / 32 * 4;
    return bytes.size() >= offset + stride * std::abs(height);
}

// Qt shows as much of a GIF as there is; the first frame, the one shown, must be whole.
bool GifFirstFrameComplete(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    const auto colourTableBytes = [](uchar flags) { return (flags & 0x80) ? 3 * (qsizetype(2) << (flags & 0x07)) : 0; };
    // Skips a chain of data sub-blocks; -1 when the data ends first.
    const auto skipSubBlocks = [&](qsizetype at) -> qsizetype {
        while (at < size && data[at] != 0)
            at += 1 + data[at];
        return at < size ? at + 1 : -1;
    };
    if (size < 13)
        return false;
    qsizetype at = 13 + colourTableBytes(data[10]);
    while (at >= 0 && at < size) {
        if (data[at] == 0x21) {   // extension: label, then sub-blocks
            at = skipSubBlocks(at + 2);
        } else if (data[at] == 0x2C) {   // the first image: descriptor, colours, code size, data
            if (at + 10 > size)
                return false;
            return skipSubBlocks(at + 10 + colourTableBytes(data[at + 9]) + 1) >= 0;
        } else {
            return false;
        }
    }
    return false;
}

void CheckDecodable(const QString& subject, const QByteArray& format, QSize stored, QImage::Format pixelFormat)
{
    const qint64 area = qint64(stored.width()) * stored.height();
    if (IsJpeg(format)) {
        if (area > kMaxReducibleArea)
            Fail(ImageErrorNumber::TooLarge,
                 QStringLiteral("%1 is too large to decode safely: %2 x %3 pixels, more than %4 megapixels.")
                     .arg(subject).arg(stored.width()).arg(stored.height()).arg(kMaxReducibleArea / 1000000));
        return;
    }
    const qint64 needed = DecodedBytes(stored, pixelFormat);
    if (needed > DecodeBudgetBytes())
        Fail(ImageErrorNumber::TooLarge,
             QStringLiteral("%1 is too large to decode safely: %2 x %3 pixels would need %4 MB, more than %5 MB.")
                 .arg(subject).arg(stored.width()).arg(stored.height())
                 .arg((needed + (1 << 20) - 1) >> 20).arg(DecodeBudgetBytes() >> 20));
}

QString NotAPictureText(const QString& name)
{
    return QStringLiteral("%1 is not a picture in a format this program reads (JPEG, PNG, GIF, BMP, TIFF or WebP).")
        .arg(FileSubjectFor(name));
}

bool IsComplete(const QByteArray& format, const QByteArray& bytes)
{
    if (IsJpeg(format))
        return JpegReachesEnd(bytes);
    if (format == "bmp")
        return BmpHoldsAllRows(bytes);
    if (format == "gif")
        return GifFirstFrameComplete(bytes);
    return true;   // the other decoders report data cut short themselves
}

// `size` fitted within `box`, the aspect ratio kept, never 0 in a dimension.
QSize FitWithin(QSize size, QSize box)
{
    const double scale = std::min(double(box.width()) / size.width(), double(box.height()) / size.height());
    return {std::clamp(qRound(size.width() * scale), 1, box.width()),
            std::clamp(qRound(size.height() * scale), 1, box.height())};
}

void CheckBox(QSize box)
{
    if (box.width() < 1 || box.height() < 1)
        Fail(ImageErrorNumber::BadSize,
             QStringLiteral("A thumbnail must be at least 1 pixel wide and high; %1 x %2 cannot be used.")
                 .arg(box.width()).arg(box.height()));
}

bool HasTransparency(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        if (std::any_of(line, line + argb.width(), [](QRgb pixel) { return qAlpha(pixel) < 255; }))
            return true;
    }
    return false;
}

} // namespace

PictureSource PictureSource::Load(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        Fail(ImageErrorNumber::CannotRead, QStringLiteral("The picture '%1' cannot be found.").arg(path));
    if (info.isDir())
        Fail(ImageErrorNumber::CannotRead, QStringLiteral("'%1' is a folder, not a picture.").arg(path));
    if (info.size() > kMaxFileBytes)
        Fail(ImageErrorNumber::TooLarge, QStringLiteral("The picture '%1' is too large to read: %2 MB, more than %3 MB.")
                                             .arg(path).arg(info.size() >> 20).arg(kMaxFileBytes >> 20));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(ImageErrorNumber::CannotRead, QStringLiteral("The picture '%1' cannot be read: %2.").arg(path, file.errorString()));
    // The header tells whether this is a picture at all before a large file is read whole.
    if (info.size() > 0 && !QImageReader(&file).canRead())
        Fail(ImageErrorNumber::CannotRead, NotAPictureText(path));
    file.seek(0);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        Fail(ImageErrorNumber::CannotRead, QStringLiteral("The picture '%1' cannot be read: %2.").arg(path, file.errorString()));
    return FromBytes(bytes, path);
}

PictureSource PictureSource::FromBytes(const QByteArray& bytes, const QString& name)
{
    const QString subject = SubjectFor(name);
    if (bytes.isEmpty())
        Fail(ImageErrorNumber::CannotRead, QStringLiteral("%1 is empty: it holds no picture.").arg(FileSubjectFor(name)));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        Fail(ImageErrorNumber::CannotRead, NotAPictureText(name));
    PictureSource source;
    source.m_path = name;
    source.m_bytes = bytes;
    source.m_format = reader.format();
    source.m_storedSize = reader.size();
    if (source.m_storedSize.isEmpty())
        Fail(ImageErrorNumber::CannotRead, QStringLiteral("%1 is damaged or incomplete: its size cannot be read.").arg(subject));
    CheckDecodable(subject, source.m_format, source.m_storedSize, reader.imageFormat());
    if (!IsComplete(source.m_format, bytes))
        Fail(ImageErrorNumber::CannotRead,
             QStringLiteral("%1 is incomplete: its data ends before the end of the picture.").arg(subject));
    // The reader applies the picture's own orientation after decoding, so the size shown is the
    // stored size turned when the orientation turns by a quarter.
    source.m_size = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)
                        ? source.m_storedSize.transposed()
                        : source.m_storedSize;
    return source;
}

QImage PictureSource::Scaled(int sizeClass) const
{
    return ScaledWithin(QSize(sizeClass, sizeClass));
}

QImage PictureSource::ScaledWithin(QSize box, Qt::AspectRatioMode mode) const
{
    CheckBox(box);
    return ScaledTo(mode == Qt::IgnoreAspectRatio ? box : FitWithin(m_size, box));
}

QImage PictureSource::FittedInto(QSize box) const
{
    CheckBox(box);
    const bool fits = m_size.width() <= box.width() && m_size.height() <= box.height();
    return ScaledTo(fits ? m_size : FitWithin(m_size, box));
}

QImage PictureSource::ScaledTo(QSize target) const
{
    // A typed size class can ask for a picture far larger than any source; it gets the same
    // memory budget as a decode.
    const qint64 targetBytes = DecodedBytes(target, QImage::Format_ARGB32);
    if (targetBytes > DecodeBudgetBytes())
        Fail(ImageErrorNumber::TooLarge,
             QStringLiteral("%1 cannot be scaled to %2 x %3 pixels: that would need %4 MB, more than %5 MB.")
                 .arg(SubjectFor(m_path)).arg(target.width()).arg(target.height())
                 .arg((targetBytes + (1 << 20) - 1) >> 20).arg(DecodeBudgetBytes() >> 20));
    // The picture is reduced by 1/2, 1/4 or 1/8 first, to the coarsest scale that still has
    // twice the target's detail, so that the smooth scale which finishes the job has pixels to
    // average: a JPEG decoder does this while decoding, the other formats right after it.
    QSize wanted = (target * 2).boundedTo(m_size);
    if (m_size != m_storedSize)
        wanted.transpose();
    int denominator = 1;
    for (const int candidate : {8, 4, 2}) {
        if (m_storedSize.width() / candidate >= wanted.width() && m_storedSize.height() / candidate >= wanted.height()) {
            denominator = candidate;
            break;
        }
    }
    while (IsJpeg(m_format) && denominator < 8 &&
           DecodedBytes(m_storedSize / denominator, QImage::Format_RGB32) > DecodeBudgetBytes())
        denominator *= 2;
    const QImage reduced = Reduced(denominator);
    if (reduced.size() == target)
        return reduced;
    return reduced.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage PictureSource::Reduced(int denominator) const
{
    if (denominator == m_reducedDenominator && !m_reduced.isNull())
        return m_reduced;
    QBuffer buffer;
    buffer.setData(m_bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, m_format);
    reader.setAutoTransform(true);
    const bool reducedByDecoder = IsJpeg(m_format);
    if (reducedByDecoder && denominator > 1)
        reader.setScaledSize(QSize(std::max(1, m_storedSize.width() / denominator),
                                   std::max(1, m_storedSize.height() / denominator)));
    QImage image = reader.read();
    if (image.isNull())
        Fail(ImageErrorNumber::CannotRead,
             QStringLiteral("%1 is damaged or incomplete: it cannot be decoded (%2).").arg(SubjectFor(m_path), reader.errorString()));
    if (!reducedByDecoder && denominator > 1)
        image = image.scaled(std::max(1, image.width() / denominator), std::max(1, image.height() / denominator),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.sizeInBytes() <= kMaxKeptReducedBytes) {
        m_reduced = image;
        m_reducedDenominator = denominator;
    }
    return image;
}

QByteArray EncodeThumbnail(const QImage& image)
{
    if (image.isNull())
        Fail(ImageErrorNumber::NoPicture, QStringLiteral("There is no picture to store."));
    const bool transparent = HasTransparency(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, transparent ? "png" : "jpeg");
    if (!transparent)
        writer.setQuality(kJpegQuality);
    QImage stored = transparent ? image : image.convertToFormat(QImage::Format_RGB32);
    stored.setDotsPerMeterX(kThumbnailDotsPerMeter);
    stored.setDotsPerMeterY(kThumbnailDotsPerMeter);
    if (!writer.write(stored))
        Fail(ImageErrorNumber::CannotEncode, QStringLiteral("The thumbnail cannot be encoded: %1.").arg(writer.errorString()));
    return bytes;
}

QImage DecodeThumbnail(const QByteArray& bytes)
{
    const PictureSource source = PictureSource::FromBytes(bytes, QString());
    return source.FittedInto(source.PixelSize());
}

} // namespace lumidex
