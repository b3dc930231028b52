// Real picture files for tests, drawn with QPainter so that each one is recognisable.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

namespace lumidex::test {

// Writes a picture of `size` in `format` ("jpg", "png", "gif", "bmp", "tiff", "webp") at `path`;
// `alpha` makes a half-transparent PNG/WebP. Returns `path`.
QString WritePicture(const QString& path, QSize size, const char* format = "jpg", bool alpha = false);
// The bytes of a small JPEG, as a stored thumbnail.
QByteArray ThumbnailBytes(QSize size = {100, 75});

} // namespace lumidex::test
