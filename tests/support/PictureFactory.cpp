// Test pictures drawn with QPainter: a gradient with a few shapes, so that scaling and encoding
// have real content to work on. Qt writes every format but GIF, so GIF is written here with
// 9-bit LZW codes and a clear code often enough that the code width never grows.
#include "PictureFactory.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>

#include <stdexcept>

namespace lumidex::test {
namespace {

// Draws one fixed scene at the size asked for and stores it as a picture file or as JPEG bytes in
// memory. WritePicture and ThumbnailBytes both start from DrawPicture and leave the encoding to
// QImageWriter, except for "gif", where GifBytes maps each pixel through CubeIndex and packs the
// codes itself. A failed write or encoding throws std::runtime_error.
QImage DrawPicture(QSize size, bool alpha)
{
    QImage image(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(200, 40, 40));
    gradient.setColorAt(1, QColor(30, 60, 220));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 220, 30));
    painter.drawEllipse(QRectF(size.width() * 0.1, size.height() * 0.1, size.width() * 0.4, size.height() * 0.4));
    painter.setBrush(QColor(20, 160, 60));
    painter.drawRect(QRectF(size.width() * 0.55, size.height() * 0.55, size.width() * 0.35, size.height() * 0.35));
    if (alpha) {
        // The right half becomes half transparent.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // Source mode replaces the pixels; normal blending would leave the opaque background
        // opaque. The width is a difference so that odd sizes are covered: 101 starts at 50 and
        // spans 51.
        painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), QColor(0, 0, 255, 128));
    }
    return image;
}

// Index of the nearest colour of a 6 x 6 x 6 colour cube.
quint8 CubeIndex(QRgb pixel)
{
    // Rounds 0..255 to the nearest of six levels: 200 gives 1127 / 255 = 4 and 40 gives 327 / 255
    // = 1, so the colour (200, 40, 40) becomes 36 * 4 + 6 * 1 + 1 = 151.
    const auto level = [](int channel) { return (channel * 5 + 127) / 255; };
    return quint8(36 * level(qRed(pixel)) + 6 * level(qGreen(pixel)) + level(qBlue(pixel)));
}

QByteArray GifBytes(const QImage& image)
{
    // GIF stores numbers low byte first: 300 becomes 0x2C, 0x01. Only 16 bits are kept, so neither
    // side may exceed 65535.
    const auto put16 = [](QByteArray& out, int value) {
        out.append(char(value & 0xFF));
        out.append(char((value >> 8) & 0xFF));
    };
    QByteArray out("GIF89a");
    put16(out, image.width());
    put16(out, image.height());
    out.append(char(0xF7)).append(char(0)).append(char(0));   // 256-colour global table
    for (int i = 0; i < 256; ++i) {
        // Undoes CubeIndex, and the two must agree: 151 splits into 4, 1, 1 and so (204, 51, 51).
        // Entries 216 to 255 are black filler, as the header promises 256 colours.
        const int index = i < 216 ? i : 0;
        for (const int channel : {index / 36, index / 6 % 6, index % 6})
            out.append(char(channel * 51));
    }
    out.append(char(0x2C));
    put16(out, 0);
    put16(out, 0);
    put16(out, image.width());
    put16(out, image.height());
    out.append(char(0)).append(char(8));   // no local table; LZW minimum code size 8

    QByteArray data;
    quint32 bits = 0;
    int bitCount = 0;
    const auto emitCode = [&](int code) {
        // Codes are packed from the lowest bit up. At most 7 bits wait from before, so 16 is the
        // most ever held.
        bits |= quint32(code) << bitCount;
        bitCount += 9;
        while (bitCount >= 8) {
            data.append(char(bits & 0xFF));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    constexpr int kClear = 256;
    constexpr int kEnd = 257;
    int sinceClear = 0;
    emitCode(kClear);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            // A decoder adds one table entry per code after the first, starting at 258, so 250
            // codes reach entry 506. Past 511 it would expect 10-bit codes and misread the rest.
            if (sinceClear == 250) {
                emitCode(kClear);
                sinceClear = 0;
            }
            emitCode(CubeIndex(rgb.pixel(x, y)));
            ++sinceClear;
        }
    }
    emitCode(kEnd);
    // Writes the last incomplete byte, its upper bits zero; without it the end code would be cut
    // short.
    if (bitCount > 0)
        data.append(char(bits & 0xFF));
    // Each block starts with its length in one byte, so 255 is the limit: 600 bytes go out as 255,
    // 255 and 90.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out.append(char(block.size())).append(block);
    }
    // The empty block ends the image data, and 0x3B ends the file.
    out.append(char(0)).append(char(0x3B));
    return out;
}

} // namespace

QString WritePicture(const QString& path, QSize size, const char* format, bool alpha)
{
    const QImage image = DrawPicture(size, alpha);
    if (qstrcmp(format, "gif") == 0) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(GifBytes(image)) < 0)
            throw std::runtime_error("cannot write the test picture " + path.toStdString());
        return path;
    }
    // Naming the format makes the argument decide the encoding, whatever extension `path` has.
    QImageWriter writer(path, format);
    if (qstrcmp(format, "jpg") == 0 || qstrcmp(format, "jpeg") == 0)
        writer.setQuality(90);
    if (!writer.write(image))
        throw std::runtime_error("cannot write the test picture " + path.toStdString() + ": " +
                                 writer.errorString().toStdString());
    return path;
}

QByteArray ThumbnailBytes(QSize size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    if (!writer.write(DrawPicture(size, false)))
        throw std::runtime_error("cannot encode a test thumbnail");
    return bytes;
}

} // namespace lumidex::test
