// JPEG decoding with libjpeg itself rather than through Qt, for what Qt's reader does not let us
// decide: how much memory the decoder may hold (a progressive JPEG keeps every coefficient of the
// whole picture), how many scans it may read, and that data ending early is an error rather than
// a warning followed by a grey picture.
#pragma once

#include <QImage>
#include <QIODevice>
#include <QSize>
#include <QString>

#include <optional>

namespace lumidex {

struct JpegFacts {
    QSize size;                // as stored, before any orientation
    qint64 bufferBytes = 0;    // whole-picture buffers the decoder holds besides its output
};

// Reads the headers up to the first scan from the device's current position; nullopt with
// `error` set when they cannot be read.
std::optional<JpegFacts> ReadJpegFacts(QIODevice& device, QString& error);

// Decodes the whole JPEG at 1/`denominator` scale (1, 2, 4 or 8) into an RGB32 picture. A null
// picture with `error` set when the data is damaged or ends early, when it holds more scans than
// any real picture, or when the decoder would need more than `memoryBudget` bytes.
QImage DecodeJpeg(QIODevice& device, int denominator, qint64 memoryBudget, QString& error);

} // namespace lumidex
