// Byte surgery on picture files for tests: headers that claim another size, an EXIF
// orientation, magic numbers.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <array>

namespace lumidex::test {

inline quint32 Crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose IHDR claims `width` x `height`, with a valid checksum so that only the size is wrong.
inline QByteArray WithPngSize(QByteArray png, quint32 width, quint32 height)
{
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    qToBigEndian(Crc32(png.mid(12, 17)), png.data() + 29);
    return png;
}

// A baseline JPEG whose frame header claims `width` x `height`.
inline QByteArray WithJpegSize(QByteArray jpeg, quint16 width, quint16 height)
{
    const qsizetype frame = jpeg.indexOf(QByteArray::fromHex("FFC0"));
    if (frame < 0)
        return {};
    qToBigEndian(height, jpeg.data() + frame + 5);
    qToBigEndian(width, jpeg.data() + frame + 7);
    return jpeg;
}

// A JPEG with an EXIF block stating `orientation` (6: turn a quarter clockwise to show).
inline QByteArray WithExifOrientation(const QByteArray& jpeg, quint8 orientation)
{
    QByteArray exif = QByteArray::fromHex("FFE10022457869660000"
                                          "4D4D002A00000008"
                                          "0001"
                                          "011200030000000100000000"
                                          "00000000");
    exif[10 + 8 + 2 + 9] = char(orientation);
    return jpeg.left(2) + exif + jpeg.mid(2);
}

inline bool IsJpegBytes(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArray::fromHex("FFD8FF"));
}

inline bool IsPngBytes(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArray::fromHex("89504E470D0A1A0A"));
}

} // namespace lumidex::test
