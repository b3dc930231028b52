// How a size-class text becomes a number, which dates a record carries, and the whole record a
// chosen picture gives at a size class.
#include "ThumbnailRules.h"

#include "ImageError.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace lumidex {
namespace {

constexpr int kLargestStoredSide = std::numeric_limits<qint16>::max();

// Nearest whole number, a value exactly halfway going to the even neighbour, whatever the
// floating-point rounding mode is.
double RoundHalfToEven(double value)
{
    // Rounding down, not towards zero, keeps the fraction from 0 up to 1 for negative values too:
    // -2.5 gives -3 and 0.5.
    const double down = std::floor(value);
    const double fraction = value - down;
    if (fraction < 0.5)
        return down;
    if (fraction > 0.5)
        return down + 1;
    // Exactly halfway: 2.5 gives 2 and 3.5 gives 4. For a negative odd number fmod returns -1, so
    // the test compares with 0, not 1.
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

} // namespace

std::optional<qint16> SizeClassFromText(const QString& text, const QLocale& locale)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    double value = locale.toDouble(trimmed, &ok);
    // Text the locale rejects gets a second reading with a point as decimal mark; where both would
    // accept it, the locale's reading stands.
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    // NaN must stop here: both range comparisons below are false for it, so it would reach the
    // cast.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double rounded = RoundHalfToEven(value);
    // The range applies to the rounded value: 32767.4 is accepted as 32767, while 32767.5 rounds
    // to 32768 and is refused.
    if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(rounded);
}

std::optional<QDateTime> ImageDateOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    return QDateTime(info.lastModified().date(), QTime(0, 0));
}

QDateTime ThumbnailDateToday()
{
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

ThumbnailRecord MakeThumbnailRecord(const PictureSource& source, qint16 sizeClass)
{
    const QSize size = source.PixelSize();
    // Checked before the casts to qint16 below, which could not hold a longer side.
    if (size.width() > kLargestStoredSide || size.height() > kLargestStoredSide)
        throw ImageError(ImageErrorNumber::TooLarge,
                         QCoreApplication::translate("Records", "The picture '%1' (%2 x %3 pixels) is too large to catalogue: heights and "
                                        "widths over 32,767 pixels cannot be stored.")
                             .arg(source.Path(), QString::number(size.width()), QString::number(size.height())));
    // The date comes from the file on disk, not from the loaded picture, so a file deleted since
    // loading ends here, before any scaling.
    const std::optional<QDateTime> imageDate = ImageDateOf(source.Path());
    if (!imageDate)
        throw ImageError(ImageErrorNumber::CannotRead,
                         QCoreApplication::translate("Records", "The picture '%1' can no longer be found.").arg(source.Path()));
    ThumbnailRecord record;
    record.imageName = source.Path();
    record.imageHeight = static_cast<qint16>(size.height());
    record.imageWidth = static_cast<qint16>(size.width());
    record.imageDate = *imageDate;
    record.thumbnailDate = ThumbnailDateToday();
    record.thumbnailSize = sizeClass;
    record.thumbnailImage = EncodeThumbnail(source.Scaled(sizeClass));
    return record;
}

} // namespace lumidex
