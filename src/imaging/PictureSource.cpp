// Reading, probing, scaling and encoding pictures. A picture is probed (format and size, no
// pixels) when it is loaded, refused early when its data is cut short or when decoding it would
// take more memory than we allow, and decoded later only as far as the requested size needs:
// JPEG at 1/2, 1/4 or 1/8 scale by libjpeg itself; every other format by Qt's codecs in full,
// then reduced by the same steps, so that only the small reduced picture is kept. A file is read
// through, never into memory whole, so bytes after the picture cost nothing.
#include "PictureSource.h"

#include "ImageError.h"
#include "JpegDecoder.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace lumidex {
namespace {

constexpr qint64 kMaxFileBytes = qint64(1) << 30;
// A baseline JPEG of this many pixels still decodes at 1/8 scale within the memory budget below.
constexpr qint64 kMaxReducibleArea = qint64(40000) * 40000;
// Reduced pictures up to this size are kept, so that showing a picture and scaling it right
// after decode it once.
constexpr qint64 kMaxKeptReducedBytes = qint64(16) << 20;
constexpr qint64 kWalkChunkBytes = 64 * 1024;
// Progressive pictures are written in about ten scans (the decoder holds the same limit), and a
// camera's file has a few dozen segments; thousands only make Qt's reader slow to read them.
constexpr int kMaxJpegScans = 500;
constexpr int kMaxJpegSegments = 1000;
constexpr int kJpegQuality = 85;
// A fixed density (96 dpi) in every stored thumbnail: left to QImage it follows the screen, or
// the lack of one, and the window and the command-line companion would store different bytes.
constexpr int kThumbnailDotsPerMeter = 3780;

[[noreturn]] void Fail(int number, const QString& text)
{
    throw ImageError(number, text);
}

// The memory one decode may take: Qt's own limit for image readers, which applies to every
// full-size decode; we hold reduced decodes, and libjpeg's own buffers, to it too.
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

qint64 Megabytes(qint64 bytes)
{
    return (bytes + (1 << 20) - 1) >> 20;
}

bool IsJpeg(const QByteArray& format)
{
    return format == "jpeg" || format == "jpg";
}

QString SubjectFor(const QString& name)
{
    return name.isEmpty() ? QCoreApplication::translate("Imaging", "The stored thumbnail") : QCoreApplication::translate("Imaging", "The picture '%1'").arg(name);
}

// For data that may not be a picture at all.
QString FileSubjectFor(const QString& name)
{
    return name.isEmpty() ? QCoreApplication::translate("Imaging", "The stored thumbnail") : QCoreApplication::translate("Imaging", "The file '%1'").arg(name);
}

QString IncompleteText(const QString& subject)
{
    return QCoreApplication::translate("Imaging", "%1 is incomplete: its data ends before the end of the picture.").arg(subject);
}

// Reads a device forward a byte at a time through a small buffer, so that walking a file's
// structure never holds more than the buffer. The buffer is made once, no larger than the data
// left: most pictures are small, and a walk may start several times over one file.
class ForwardReader {
public:
    explicit ForwardReader(QIODevice& device)
        : m_device(device),
          m_buffer(qsizetype(std::clamp<qint64>(device.size() - device.pos(), 1, kWalkChunkBytes)), Qt::Uninitialized)
    {
    }

    // The next byte, or -1 at the end of the data.
    int Next()
    {
        if (m_at == m_filled) {
            m_filled = std::max<qint64>(m_device.read(m_buffer.data(), m_buffer.size()), 0);
            m_at = 0;
            if (m_filled == 0)
                return -1;
        }
        return uchar(m_buffer.at(m_at++));
    }

    // Passes over `count` bytes; a skip beyond the end shows as the end at the next read.
    void Skip(qint64 count)
    {
        const qint64 inBuffer = m_filled - m_at;
        if (count <= inBuffer) {
            m_at += count;
            return;
        }
        m_device.seek(m_device.pos() + count - inBuffer);
        m_filled = 0;
        m_at = 0;
    }

    // Where the next byte comes from.
    qint64 Position() const { return m_device.pos() - (m_filled - m_at); }

    // The byte after the next 0xFF, skipping fill bytes; -1 at the end of the data.
    int NextMarkerByte()
    {
        int byte = -1;
        do {
            // Most bytes of a scan are not 0xFF: look for the next one a buffer at a time.
            const void* hit = std::memchr(m_buffer.constData() + m_at, 0xFF, std::size_t(m_filled - m_at));
            m_at = hit ? static_cast<const char*>(hit) - m_buffer.constData() : m_filled;
            byte = Next();
        } while (byte >= 0 && byte != 0xFF);
        while (byte == 0xFF)
            byte = Next();
        return byte;
    }

private:
    QIODevice& m_device;
    QByteArray m_buffer;
    qint64 m_filled = 0;   // how much of the buffer holds data
    qint64 m_at = 0;
};

bool IsRestart(int marker)
{
    return marker >= 0xD0 && marker <= 0xD7;
}

// A complete JPEG reaches its end-of-image marker: libjpeg fills what is missing with grey and
// only warns. Counts the segments and, among them, the scans on the way.
bool JpegReachesEnd(ForwardReader& in, int& segments, int& scans)
{
    in.Skip(2);
    int pending = -1;   // a marker met at the end of a scan's data, still to be handled
    for (;;) {
        const int marker = pending >= 0 ? pending : in.NextMarkerByte();
        pending = -1;
        if (marker < 0)
            return false;
        if (marker == 0xD9)
            return true;
        if (marker == 0x01 || IsRestart(marker))
            continue;
        const int high = in.Next();
        const int low = in.Next();
        if (low < 0 || ((high << 8) | low) < 2)
            return false;
        in.Skip(((high << 8) | low) - 2);
        ++segments;
        if (marker != 0xDA)
            continue;
        ++scans;
        // Entropy-coded data runs to the next marker that is neither a stuffed byte nor a restart.
        do {
            pending = in.NextMarkerByte();
            if (pending < 0)
                return false;
        } while (pending == 0x00 || IsRestart(pending));
    }
}

// libpng sets aside (and fills) the memory a chunk announces before it reads the chunk, so a
// few bytes claiming a 2 GB chunk cost 2 GB: every chunk up to the end chunk must be in the
// file. A file that ends cleanly between chunks is left to the decoder to judge.
bool PngHoldsEveryChunk(QIODevice& device)
{
    constexpr qint64 kSignatureBytes = 8;
    constexpr qint64 kChunkFrameBytes = 12;   // length, type and checksum
    const qint64 size = device.size();
    for (qint64 at = kSignatureBytes; at < size;) {
        if (!device.seek(at))
            return false;
        const QByteArray header = device.read(8);
        if (header.size() < 8)
            return false;
        const qint64 next = at + kChunkFrameBytes + qFromBigEndian<quint32>(header.constData());
        if (next > size)
            return false;
        if (header.endsWith("IEND"))
            return true;
        at = next;
    }
    return true;
}

// Qt fills the missing rows of a short BMP silently; an uncompressed BMP must hold all its rows.
bool BmpHoldsAllRows(QIODevice& device)
{
    const QByteArray header = device.read(54);
    if (header.size() < 54)
        return false;
    const auto* data = reinterpret_cast<const uchar*>(header.constData());
    if (qFromLittleEndian<quint32>(data + 14) < 40)
        return true;
    const qint64 offset = qFromLittleEndian<quint32>(data + 10);
    const qint64 width = qFromLittleEndian<qint32>(data + 18);
    const qint64 height = qFromLittleEndian<qint32>(data + 22);
    const qint64 bitCount = qFromLittleEndian<quint16>(data + 28);
    const quint32 compression = qFromLittleEndian<quint32>(data + 30);
    if (compression != 0 && compression != 3)
        return true;
    const qint64 stride = (std::abs(width) * bitCount + 31) / 32 * 4;
    const qint64 room = device.size() - offset;
    // Divided, not multiplied: a hostile header's width and height would overflow the product.
    return room >= 0 && (stride == 0 || std::abs(height) <= room / stride);
}

// Qt shows as much of a GIF as there is; the first frame, the one shown, must be whole. The
// offset just after it, or -1 when the data ends first.
qint64 GifFirstFrameEnd(QIODevice& device)
{
    ForwardReader in(device);
    const auto colourTableBytes = [](int flags) { return (flags & 0x80) ? 3 * (qint64(2) << (flags & 0x07)) : 0; };
    // Passes over a chain of data sub-blocks; false when the data ends first.
    const auto skipSubBlocks = [&in] {
        for (int length = in.Next(); length != 0; length = in.Next()) {
            if (length < 0)
                return false;
            in.Skip(length);
        }
        return true;
    };
    int screenFlags = -1;
    for (int i = 0; i < 13; ++i) {
        const int byte = in.Next();
        if (byte < 0)
            return -1;
        if (i == 10)
            screenFlags = byte;
    }
    in.Skip(colourTableBytes(screenFlags));
    for (;;) {
        const int block = in.Next();
        if (block == 0x21) {   // extension: label, then sub-blocks
            if (in.Next() < 0 || !skipSubBlocks())
                return -1;
        } else if (block == 0x2C) {   // the first image: descriptor, colours, code size, data
            int imageFlags = -1;
            for (int i = 0; i < 9; ++i)
                imageFlags = in.Next();
            if (imageFlags < 0)
                return -1;
            in.Skip(colourTableBytes(imageFlags));
            return in.Next() >= 0 && skipSubBlocks() ? in.Position() : -1;
        } else {
            return -1;
        }
    }
}

// A WebP file's length as its RIFF header gives it; Qt's WebP reader takes all the data it is
// given, so it is given no more than this. -1 when the header is not there.
qint64 WebpLength(QIODevice& device)
{
    const QByteArray header = device.peek(12);
    if (header.size() < 12 || !header.startsWith("RIFF") || header.mid(8, 4) != "WEBP")
        return -1;
    return qint64(qFromLittleEndian<quint32>(header.constData() + 4)) + 8;
}

std::unique_ptr<QIODevice> BufferOf(QByteArray bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(std::move(bytes));
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

// The data the decoders see: the file itself, except where Qt's reader would read on to the end
// of the file. A WebP reader takes all the data it is given: it gets the bytes the RIFF header
// counts. A GIF reader scans every frame: it gets the first, the one shown, and the trailer.
std::unique_ptr<QIODevice> DecoderData(std::unique_ptr<QFile> file)
{
    const qint64 webp = WebpLength(*file);
    const bool gif = webp < 0 && file->peek(4) == "GIF8";
    const qint64 length = webp >= 0 ? std::min(webp, file->size()) : gif ? GifFirstFrameEnd(*file) : -1;
    file->seek(0);
    if (length < 0)
        return file;
    if (length > DecodeBudgetBytes())
        Fail(ImageErrorNumber::TooLarge,
             QCoreApplication::translate("Imaging", "The picture '%1' is too large to decode safely: %2 MB of compressed data, more than %3 MB.")
                 .arg(file->fileName(), QString::number(Megabytes(length)),
                      QString::number(DecodeBudgetBytes() >> 20)));
    return BufferOf(file->read(length) + (gif ? QByteArray(";") : QByteArray()));
}

QString NotAPictureText(const QString& name)
{
    return QCoreApplication::translate("Imaging", "%1 is not a picture in a format this program reads (JPEG, PNG, GIF, BMP, TIFF or WebP).")
        .arg(FileSubjectFor(name));
}

void CheckDecodable(const QString& subject, const QByteArray& format, QSize stored, QImage::Format pixelFormat)
{
    const qint64 area = qint64(stored.width()) * stored.height();
    if (IsJpeg(format)) {
        if (area > kMaxReducibleArea)
            Fail(ImageErrorNumber::TooLarge,
                 QCoreApplication::translate("Imaging", "%1 is too large to decode safely: %2 x %3 pixels, more than %4 megapixels.")
                     .arg(subject, QString::number(stored.width()), QString::number(stored.height()),
                          QString::number(kMaxReducibleArea / 1000000)));
        return;
    }
    const qint64 needed = DecodedBytes(stored, pixelFormat);
    if (needed > DecodeBudgetBytes())
        Fail(ImageErrorNumber::TooLarge,
             QCoreApplication::translate("Imaging", "%1 is too large to decode safely: %2 x %3 pixels would need %4 MB, more than %5 MB.")
                 .arg(subject, QString::number(stored.width()), QString::number(stored.height()),
                      QString::number(Megabytes(needed)), QString::number(DecodeBudgetBytes() >> 20)));
}

// What libjpeg will hold: a picture in several scans (progressive ones) is gathered whole, as
// coefficients, before any row comes out, whatever the scale it is decoded at.
void CheckJpegDecodable(const QString& subject, QIODevice& device, QSize stored)
{
    QString error;
    const std::optional<JpegFacts> facts = ReadJpegFacts(device, error);
    if (!facts)
        Fail(ImageErrorNumber::CannotRead,
             QCoreApplication::translate("Imaging", "%1 is damaged or incomplete: its header cannot be read (%2).").arg(subject, error));
    if (facts->size != stored)
        Fail(ImageErrorNumber::CannotRead, QCoreApplication::translate("Imaging", "%1 is damaged: its headers disagree about its size.").arg(subject));
    const qint64 needed = facts->bufferBytes + DecodedBytes(stored / 8, QImage::Format_RGB32);
    if (facts->bufferBytes > 0 && needed > DecodeBudgetBytes())
        Fail(ImageErrorNumber::TooLarge,
             QCoreApplication::translate("Imaging", "%1 is too large to decode safely: a progressive JPEG of %2 x %3 pixels would need %4 MB, "
                            "more than %5 MB.")
                 .arg(subject, QString::number(stored.width()), QString::number(stored.height()),
                      QString::number(Megabytes(needed)), QString::number(DecodeBudgetBytes() >> 20)));
}

// Data cut short that a decoder would not report itself.
void CheckComplete(const QString& subject, const QByteArray& format, QIODevice& device)
{
    device.seek(0);
    if (IsJpeg(format)) {
        ForwardReader in(device);
        int segments = 0;
        int scans = 0;
        if (!JpegReachesEnd(in, segments, scans))
            Fail(ImageErrorNumber::CannotRead, IncompleteText(subject));
        if (scans > kMaxJpegScans || segments > kMaxJpegSegments)
            Fail(ImageErrorNumber::CannotRead,
                 QCoreApplication::translate("Imaging", "%1 is damaged: it has %2 segments and %3 scans, more than any picture needs.")
                     .arg(subject, QString::number(segments), QString::number(scans)));
    } else if (format == "png") {
        if (!PngHoldsEveryChunk(device))
            Fail(ImageErrorNumber::CannotRead, IncompleteText(subject));
    } else if (format == "bmp") {
        if (!BmpHoldsAllRows(device))
            Fail(ImageErrorNumber::CannotRead, IncompleteText(subject));
    } else if (format == "gif") {
        if (GifFirstFrameEnd(device) < 0)
            Fail(ImageErrorNumber::CannotRead, IncompleteText(subject));
    } else if (format == "webp") {
        if (device.size() < WebpLength(device))
            Fail(ImageErrorNumber::CannotRead, IncompleteText(subject));
    }
    device.seek(0);
}

// The picture's own orientation, applied as Qt's reader applies it to the formats it decodes.
QImage Oriented(const QImage& image, QImageIOHandler::Transformations turn)
{
    if (turn == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    QImage oriented = image.mirrored(turn.testFlag(QImageIOHandler::TransformationMirror),
                                     turn.testFlag(QImageIOHandler::TransformationFlip));
    if (turn.testFlag(QImageIOHandler::TransformationRotate90))
        oriented = oriented.transformed(QTransform().rotate(90));
    return oriented;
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
             QCoreApplication::translate("Imaging", "A thumbnail must be at least 1 pixel wide and high; %1 x %2 cannot be used.")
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
        Fail(ImageErrorNumber::CannotRead, QCoreApplication::translate("Imaging", "The picture '%1' cannot be found.").arg(path));
    if (info.isDir())
        Fail(ImageErrorNumber::CannotRead, QCoreApplication::translate("Imaging", "'%1' is a folder, not a picture.").arg(path));
    // Reading a pipe or a device could wait for ever, or never end.
    if (!info.isFile())
        Fail(ImageErrorNumber::CannotRead,
             QCoreApplication::translate("Imaging", "'%1' is not a picture file: it is a pipe, socket or device.").arg(path));
    if (info.size() > kMaxFileBytes)
        Fail(ImageErrorNumber::TooLarge, QCoreApplication::translate("Imaging", "The picture '%1' is too large to read: %2 MB, more than %3 MB.")
                                             .arg(path, QString::number(info.size() >> 20),
                                                  QString::number(kMaxFileBytes >> 20)));
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        Fail(ImageErrorNumber::CannotRead, QCoreApplication::translate("Imaging", "The picture '%1' cannot be read: %2.").arg(path, file->errorString()));
    if (file->size() == 0)
        Fail(ImageErrorNumber::CannotRead, QCoreApplication::translate("Imaging", "%1 is empty: it holds no picture.").arg(FileSubjectFor(path)));
    PictureSource source = Probe(*DecoderData(std::move(file)), path);
    source.m_inFile = true;
    return source;
}

PictureSource PictureSource::FromBytes(const QByteArray& bytes, const QString& name)
{
    if (bytes.isEmpty())
        Fail(ImageErrorNumber::CannotRead, QCoreApplication::translate("Imaging", "%1 is empty: it holds no picture.").arg(FileSubjectFor(name)));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    PictureSource source = Probe(buffer, name);
    source.m_bytes = bytes;
    return source;
}

PictureSource PictureSource::Probe(QIODevice& data, const QString& name)
{
    const QString subject = SubjectFor(name);
    QImageReader reader(&data);
    reader.setAutoTransform(true);
    // Qt's plugins read more formats than these (icons, TGA, XPM...): those parsers meet no
    // picture a person catalogues, only files that pretend to be one.
    static const QList<QByteArray> formats{"jpeg", "png", "gif", "bmp", "tiff", "webp"};
    if (!reader.canRead() || !formats.contains(reader.format()))
        Fail(ImageErrorNumber::CannotRead, NotAPictureText(name));
    PictureSource source;
    source.m_path = name;
    source.m_format = reader.format();
    // Before Qt's reader reads the headers: a file built to make that slow is refused first.
    CheckComplete(subject, source.m_format, data);
    source.m_storedSize = reader.size();
    if (source.m_storedSize.isEmpty())
        Fail(ImageErrorNumber::CannotRead, QCoreApplication::translate("Imaging", "%1 is damaged or incomplete: its size cannot be read.").arg(subject));
    // The reader applies the picture's own orientation after decoding, so the size shown is the
    // stored size turned when the orientation turns by a quarter.
    source.m_turn = reader.transformation();
    source.m_size = source.m_turn.testFlag(QImageIOHandler::TransformationRotate90) ? source.m_storedSize.transposed()
                                                                                      : source.m_storedSize;
    CheckDecodable(subject, source.m_format, source.m_storedSize, reader.imageFormat());
    if (IsJpeg(source.m_format)) {
        data.seek(0);
        CheckJpegDecodable(subject, data, source.m_storedSize);
    }
    return source;
}

std::unique_ptr<QIODevice> PictureSource::OpenData() const
{
    if (!m_inFile)
        return BufferOf(m_bytes);
    auto file = std::make_unique<QFile>(m_path);
    if (!QFileInfo(m_path).isFile())
        Fail(ImageErrorNumber::CannotRead, QCoreApplication::translate("Imaging", "The picture '%1' can no longer be found.").arg(m_path));
    if (!file->open(QIODevice::ReadOnly))
        Fail(ImageErrorNumber::CannotRead, QCoreApplication::translate("Imaging", "The picture '%1' cannot be read: %2.").arg(m_path, file->errorString()));
    std::unique_ptr<QIODevice> data = DecoderData(std::move(file));
    // Every limit was checked on what the file held then; another picture in its place is
    // probed like any other before a byte of it is decoded.
    const PictureSource now = Probe(*data, m_path);
    if (now.m_format != m_format || now.m_storedSize != m_storedSize || now.m_turn != m_turn)
        Fail(ImageErrorNumber::CannotRead,
             QCoreApplication::translate("Imaging", "The picture '%1' has changed since it was chosen; choose it again.").arg(m_path));
    data->seek(0);
    return data;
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
             QCoreApplication::translate("Imaging", "%1 cannot be scaled to %2 x %3 pixels: that would need %4 MB, more than %5 MB.")
                 .arg(SubjectFor(m_path), QString::number(target.width()), QString::number(target.height()),
                      QString::number(Megabytes(targetBytes)), QString::number(DecodeBudgetBytes() >> 20)));
    // The picture is reduced by 1/2, 1/4 or 1/8 first, to the coarsest scale that still has
    // twice the target's detail, so that the smooth scale which finishes the job has pixels to
    // average: the JPEG decoder does this while decoding, the other formats right after it.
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
    const std::unique_ptr<QIODevice> data = OpenData();
    QImage image;
    QString error;
    if (IsJpeg(m_format)) {
        image = DecodeJpeg(*data, denominator, DecodeBudgetBytes(), error);
        if (!image.isNull())
            image = Oriented(image, m_turn);
    } else {
        QImageReader reader(data.get(), m_format);
        reader.setAutoTransform(true);
        image = reader.read();
        error = reader.errorString();
        if (!image.isNull() && denominator > 1)
            image = image.scaled(std::max(1, image.width() / denominator), std::max(1, image.height() / denominator),
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (image.isNull())
        Fail(ImageErrorNumber::CannotRead,
             QCoreApplication::translate("Imaging", "%1 is damaged or incomplete: it cannot be decoded (%2).").arg(SubjectFor(m_path), error));
    if (image.sizeInBytes() <= kMaxKeptReducedBytes) {
        m_reduced = image;
        m_reducedDenominator = denominator;
    }
    return image;
}

QByteArray EncodeThumbnail(const QImage& image)
{
    if (image.isNull())
        Fail(ImageErrorNumber::NoPicture, QCoreApplication::translate("Imaging", "There is no picture to store."));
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
        Fail(ImageErrorNumber::CannotEncode, QCoreApplication::translate("Imaging", "The thumbnail cannot be encoded: %1.").arg(writer.errorString()));
    return bytes;
}

QImage DecodeThumbnail(const QByteArray& bytes)
{
    const PictureSource source = PictureSource::FromBytes(bytes, QString());
    return source.FittedInto(source.PixelSize());
}

} // namespace lumidex
