// lumidex-demo-pictures DIR: draws the few dozen pictures of the demo catalogue: landscapes of
// varied sizes and aspect ratios (panoramas, portraits, squares, a tiny one), mostly JPEG, some
// PNG with and without transparency, each labelled with its number and size. Every file gets a
// different modification day, so the catalogue shows varied image dates.
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTime>

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

struct Shape {
    int width;
    int height;
};

// This table and Themes both have twelve entries and are indexed by the picture's index modulo
// their size, so a shape always meets the same theme: indexes 0, 12 and 24 are all 640 x 480
// "sunrise". Changing the length of one table alone breaks that pairing but not the lookups.
constexpr std::array<Shape, 12> Shapes{{
    {640, 480}, {480, 640}, {1024, 768}, {800, 800}, {1600, 400}, {300, 900},
    {1920, 1080}, {1080, 1920}, {120, 90}, {2048, 1536}, {500, 500}, {900, 300},
}};

constexpr std::array<const char*, 12> Themes{
    "sunrise", "harbour", "meadow", "dunes", "glacier", "forest",
    "city", "canyon", "lagoon", "aurora", "orchard", "ridge",
};

constexpr int PictureCount = 36;

void DrawLandscape(QPainter& painter, QSize size, int index)
{
    // 47 shares no factor with 360, so hues repeat only after 360 pictures. Index 8 gives 376,
    // which wraps to 16.
    const int hue = (index * 47) % 360;
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor::fromHsv(hue, 120, 250));
    sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 60, 255));
    painter.fillRect(QRect(QPoint(0, 0), size), sky);

    const double unit = std::min(size.width(), size.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv((hue + 180) % 360, 160, 255));
    // The centre moves in ten steps from 0.2 to 0.74 of the width. The radius follows the shorter
    // side, so the disc stays round and in proportion in panoramas and portraits alike.
    painter.drawEllipse(QPointF(size.width() * (0.2 + 0.06 * (index % 10)), size.height() * 0.28), unit * 0.12, unit * 0.12);

    // Painted from back to front: the base lines lie at 0.55, 0.68 and 0.81 of the height, and the
    // brightness falls from 170 to 125 to 80, so each nearer layer is darker and covers the foot
    // of the one behind.
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hills;
        const double base = size.height() * (0.55 + 0.13 * layer);
        hills.moveTo(0, size.height());
        // About 120 points are enough for a smooth outline: a width of 640 steps by 5. The lower
        // bound of 1 matters for widths under 120, where the division gives 0 and the loop would
        // never end.
        for (int x = 0; x <= size.width(); x += std::max(1, size.width() / 120)) {
            const double phase = x * 2 * std::numbers::pi / size.width();
            // The phase runs from 0 to 2 pi across the picture, so the layers show 1.5, 2.5 and
            // 3.5 waves. Adding the index shifts the waves, giving pictures of the same shape
            // different hills.
            hills.lineTo(x, base - unit * 0.08 * std::sin(phase * (layer + 1.5) + index));
        }
        // The outline started at the bottom left corner; filling closes it along the bottom edge,
        // so no last line is needed.
        hills.lineTo(size.width(), size.height());
        painter.setBrush(QColor::fromHsv((hue + 90 + 25 * layer) % 360, 140, 170 - 45 * layer));
        painter.drawPath(hills);
    }
}

void DrawBadge(QPainter& painter, QSize size, int index)
{
    // The box leaves a tenth of the picture free on each side, which stays fully transparent,
    // while the fill's alpha of 170 makes the inside partly so.
    const QRectF box(size.width() * 0.1, size.height() * 0.1, size.width() * 0.8, size.height() * 0.8);
    painter.setPen(QPen(QColor::fromHsv((index * 47) % 360, 200, 120), std::max(2, size.width() / 100)));
    painter.setBrush(QColor::fromHsv((index * 47) % 360, 150, 230, 170));
    painter.drawRoundedRect(box, 18, 18);
}

void DrawLabel(QPainter& painter, QSize size, int number, const QColor& colour)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // A twelfth of the shorter side, but at least 9 pixels: 1920 x 1080 gives 90, while 120 x 90
    // would give 7 and is raised to 9.
    font.setPixelSize(std::max(9, std::min(size.width(), size.height()) / 12));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRect(QPoint(0, 0), size).adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignBottom,
                     QStringLiteral("Demo %1  %2 x %3").arg(number, 2, 10, QLatin1Char('0')).arg(size.width()).arg(size.height()));
}

bool WritePicture(const QDir& folder, int index)
{
    const Shape shape = Shapes.at(index % Shapes.size());
    const QSize size(shape.width, shape.height);
    const bool transparent = index % 6 == 5;
    // JPEG has no alpha channel, so a transparent picture must be a PNG. Indexes 5, 11, 17, 23, 29
    // and 35 are transparent; 4, 13, 22 and 31 are opaque PNGs, which leaves 26 JPEGs.
    const bool png = transparent || index % 9 == 4;
    QImage image(size, transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, and the badge does not cover them all.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (transparent)
            DrawBadge(painter, size, index);
        else
            DrawLandscape(painter, size, index);
        DrawLabel(painter, size, index + 1, transparent ? QColor(40, 40, 60) : QColor(Qt::white));
    }
    // Index 5 becomes "06-forest-300x900.png". The leading number keeps names unique although
    // shapes and themes repeat.
    const QString name = QStringLiteral("%1-%2-%3x%4.%5")
                             .arg(index + 1, 2, 10, QLatin1Char('0'))
                             .arg(QLatin1String(Themes.at(index % Themes.size())))
                             .arg(size.width())
                             .arg(size.height())
                             .arg(png ? QStringLiteral("png") : QStringLiteral("jpg"));
    const QString path = folder.filePath(name);
    if (!image.save(path, png ? "PNG" : "JPEG", png ? -1 : 90))
        return false;
    // The time is set after saving, since writing the picture would replace it. ReadWrite opens
    // the file without truncating it.
    QFile file(path);
    // Pictures lie 53 days apart, so the last is 1855 days after the first; the hour runs from 9
    // to 18.
    const QDateTime modified(QDate(2019, 3, 14).addDays(index * 53), QTime(9 + index % 10, 30));
    return file.open(QIODevice::ReadWrite) && file.setFileTime(modified, QFileDevice::FileModificationTime);
}

} // namespace

int main(int argc, char* argv[])
{
    // Drawing text needs a GUI application, but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen while this object is constructed, so the variable must be set before
    // it. A value the user has set is kept.
    const QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 2) {
        std::fputs("Usage: lumidex-demo-pictures DIR\n", stderr);
        return 2;
    }
    const QDir folder(arguments.at(1));
    // Making "." creates the folder itself with any missing parents, and succeeds if it already
    // exists.
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "lumidex-demo-pictures: cannot make the folder %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    // The first failure ends the run; pictures already written stay in the folder.
    for (int index = 0; index < PictureCount; ++index) {
        if (!WritePicture(folder, index)) {
            std::fprintf(stderr, "lumidex-demo-pictures: cannot write picture %d in %s\n", index + 1, qPrintable(folder.path()));
            return 1;
        }
    }
    return 0;
}
