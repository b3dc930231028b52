// A picture, from a file or from bytes, from which every thumbnail is scaled afresh, decoding
// only as much as the requested size needs. A file's bytes are never held: each decode reads
// the file again, as far as the decoder needs, and first checks it is still the picture that
// was probed. No widgets here: the command-line companion uses it as the window does.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>
#include <QString>

#include <memory>

class QIODevice;

namespace lumidex {

class PictureSource {
public:
    // Probes the file; throws ImageError naming the file and the cause (missing, not a regular
    // file, not a picture, truncated, beyond the decoding limits). Does not decode the pixels.
    static PictureSource Load(const QString& path);
    // Likewise for bytes already in memory; `name` is what messages call the picture (an empty
    // name stands for a stored thumbnail).
    static PictureSource FromBytes(const QByteArray& bytes, const QString& name);

    const QString& Path() const { return m_path; }
    // The size as shown, after the picture's own orientation (EXIF) is applied.
    QSize PixelSize() const { return m_size; }

    // The picture scaled to fit within sizeClass x sizeClass, aspect ratio kept, smooth
    // filtering, never less than 1 x 1. Throws ImageError when the data cannot be decoded.
    QImage Scaled(int sizeClass) const;
    // The picture scaled to fit within `box` (aspect kept) or to fill it exactly (ignored);
    // enlarges a picture smaller than the box. Throws ImageError as Scaled does.
    QImage ScaledWithin(QSize box, Qt::AspectRatioMode mode = Qt::KeepAspectRatio) const;
    // Likewise to fit within `box`, never enlarged beyond the picture's own size.
    QImage FittedInto(QSize box) const;

private:
    PictureSource() = default;
    static PictureSource Probe(QIODevice& data, const QString& name);
    // The picture's data for one decode: the file opened afresh and probed again, or the bytes.
    std::unique_ptr<QIODevice> OpenData() const;
    QImage ScaledTo(QSize target) const;
    QImage Reduced(int denominator) const;

    QString m_path;
    bool m_inFile = false;  // the data is the file at m_path, read anew for each decode
    QByteArray m_bytes;     // otherwise, the bytes given
    QByteArray m_format;
    QSize m_size;          // as shown
    QSize m_storedSize;    // as the file stores it, before its orientation is applied
    QImageIOHandler::Transformations m_turn;  // the picture's own orientation
    // The last picture decoded and reduced, kept when small, so that showing a picture and then
    // scaling it to a size class decode it once; it is exactly what decoding again would give.
    mutable QImage m_reduced;
    mutable int m_reducedDenominator = 0;
};

// A stored thumbnail's bytes: JPEG at quality 85, or PNG where the picture has transparency.
QByteArray EncodeThumbnail(const QImage& image);
// Any bytes Qt can decode; throws ImageError for anything else.
QImage DecodeThumbnail(const QByteArray& bytes);

} // namespace lumidex
