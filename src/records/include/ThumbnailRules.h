// The rules that make a catalogue record from a chosen picture, shared by the window's Store and
// the command-line companion so that both write the same fields, dates and bytes.
#pragma once

#include "CatalogueRecords.h"
#include "PictureSource.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace lumidex {

// The size class typed or chosen: the nearest whole number (halves to even) of a number written
// as `locale` writes numbers, spaces allowed around it; nullopt when it is not a number or lies
// outside the 16-bit signed range.
std::optional<qint16> SizeClassFromText(const QString& text, const QLocale& locale);

// The calendar day (at 00:00) of the file's local modification time; nullopt when the file
// cannot be read.
std::optional<QDateTime> ImageDateOf(const QString& path);

// Today at 00:00, local time.
QDateTime ThumbnailDateToday();

// Everything Store writes for `source` at `sizeClass`. Throws ImageError when the picture's
// height or width exceeds 32,767, the file is gone (no date), or scaling or encoding fails.
ThumbnailRecord MakeThumbnailRecord(const PictureSource& source, qint16 sizeClass);

} // namespace lumidex
