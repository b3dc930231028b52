// Times the picture control's choosing path (load a 6000 x 4000 picture, read its size, scale
// it to a 200 size class, encode the thumbnail) and the showing of a stored thumbnail, and
// prints each figure beside a peer measured in the same run: djpeg decoding at 1/8 scale (the
// decoder's floor), vipsthumbnail over a batch, and a full decode followed by a smooth scale.
// Peak memory is measured in a child process running one path once.
#include "ImageBox.h"
#include "PictureSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <functional>
#include <vector>

using lumidex::ImageBox;
using lumidex::PictureSource;

namespace {

constexpr QSize kPictureSize(6000, 4000);
constexpr int kSizeClass = 200;

// Gradients with noise on top: compresses like a photograph, not like a flat test card.
QImage DrawPhotoLike(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(20240412);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int noise = int(random.bounded(48u)) - 24;
            line[x] = qRgb(std::clamp(x * 255 / size.width() + noise, 0, 255),
                           std::clamp(y * 255 / size.height() + noise, 0, 255),
                           std::clamp(((x / 300 + y / 300) % 2) * 160 + 40 + noise, 0, 255));
        }
    }
    return image;
}

bool Write(const QImage& image, const QString& path, const char* format, int quality = -1)
{
    QImageWriter writer(path, format);
    if (quality >= 0)
        writer.setQuality(quality);
    return writer.write(image);
}

double MedianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The window's choosing path: load, read the size, scale to the size class, bytes for storing.
QByteArray ChoosePath(const QString& path)
{
    ImageBox box;
    if (!box.LoadFile(path))
        qFatal("cannot load %s: %s", qPrintable(path), qPrintable(box.ErrorText()));
    volatile int size = box.PixelWidth() + box.PixelHeight();
    (void)size;
    box.ResizeImage(kSizeClass, kSizeClass, true, false, 0);
    return box.SaveBytes(4);
}

// The plain way: decode everything, then scale.
QByteArray FullDecodePath(const QString& path)
{
    const QImage full(path);
    return lumidex::EncodeThumbnail(full.scaled(kSizeClass, kSizeClass, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

bool RunTool(const QString& program, const QStringList& arguments, bool discardOutput = true)
{
    QProcess process;
    if (discardOutput)
        process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

long PeakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Child mode: run one path once and print how much it added to the peak memory, in KB.
int PeakChild(const QString& mode, const QString& path)
{
    const long before = PeakKb();
    if (mode == QLatin1String("choose"))
        ChoosePath(path);
    else
        FullDecodePath(path);
    std::printf("%ld\n", PeakKb() - before);
    return 0;
}

double PeakMbInChild(const QString& mode, const QString& path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), mode, path});
    if (!child.waitForFinished(-1))
        return -1;
    return child.readAllStandardOutput().trimmed().toDouble() / 1024.0;
}

void Line(const char* what, double ours, const char* peer, double theirs, const char* goal)
{
    std::printf("  %-52s %9.2f ms | %-34s %9.2f ms | ratio %5.2f  (%s)\n", what, ours, peer, theirs,
                theirs > 0 ? ours / theirs : 0.0, goal);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments[1] == QLatin1String("--peak"))
        return PeakChild(arguments[2], arguments[3]);

    QTemporaryDir dir;
    const QImage picture = DrawPhotoLike(kPictureSize);
    const QString jpeg = dir.filePath(QStringLiteral("photo.jpg"));
    const QString png = dir.filePath(QStringLiteral("photo.png"));
    const QString tiff = dir.filePath(QStringLiteral("photo.tif"));
    if (!Write(picture, jpeg, "jpeg", 90) || !Write(picture, png, "png") || !Write(picture, tiff, "tiff"))
        qFatal("cannot write the benchmark pictures");
    std::printf("Picture %d x %d: JPEG q90 %.1f MB, PNG %.1f MB, TIFF %.1f MB\n\n", kPictureSize.width(),
                kPictureSize.height(), QFile(jpeg).size() / 1e6, QFile(png).size() / 1e6, QFile(tiff).size() / 1e6);

    // Holding a picture's bytes means touching that much fresh memory; on some virtual machines
    // that alone costs as much as decoding, so the figure is printed for context. 64 MB lies
    // above the allocator's largest reuse threshold, so every run gets fresh pages.
    constexpr qint64 kTouchBytes = qint64(64) << 20;
    const double touch = MedianMs(3, [&] {
        QByteArray fresh(kTouchBytes, Qt::Uninitialized);
        std::memset(fresh.data(), 1, size_t(fresh.size()));
    });
    std::printf("Touching fresh memory costs %.2f ms per MB on this machine.\n\n", touch / 64);

    std::printf("Choosing a JPEG (load, size, ResizeImage %d, SaveBytes), median of 9:\n", kSizeClass);
    const double choose = MedianMs(9, [&] { ChoosePath(jpeg); });
    const double djpeg = MedianMs(9, [&] {
        if (!RunTool(QStringLiteral("djpeg"), {QStringLiteral("-scale"), QStringLiteral("1/8"), jpeg}))
            qFatal("djpeg failed");
    });
    Line("ImageBox path", choose, "djpeg -scale 1/8 (decode only)", djpeg, "goal <= 1.15");
    const double full = MedianMs(5, [&] { FullDecodePath(jpeg); });
    Line("ImageBox path", choose, "full decode + smooth scale", full, "goal <= 0.25");

    constexpr int kBatch = 6;
    QStringList batch;
    for (int i = 0; i < kBatch; ++i) {
        batch << dir.filePath(QStringLiteral("batch%1.jpg").arg(i));
        QFile::copy(jpeg, batch.last());
    }
    QElapsedTimer timer;
    timer.start();
    for (const QString& path : batch)
        ChoosePath(path);
    const double oursBatch = double(timer.nsecsElapsed()) / 1e6 / kBatch;
    timer.start();
    if (!RunTool(QStringLiteral("vipsthumbnail"), QStringList(batch) << QStringLiteral("-s") << QString::number(kSizeClass)
                                                                     << QStringLiteral("-o") << QStringLiteral("%s_vips.jpg")))
        qFatal("vipsthumbnail failed");
    const double vips = double(timer.nsecsElapsed()) / 1e6 / kBatch;
    Line("ImageBox path, per picture of a batch of 6", oursBatch, "vipsthumbnail, same batch", vips, "goal < 1");

    std::printf("\nPeak memory added by one run (child process, VmHWM):\n");
    std::printf("  %-52s %9.1f MB | %-34s %9.1f MB  (goal < 32 MB)\n", "ImageBox path, JPEG", PeakMbInChild("choose", jpeg),
                "full decode + smooth scale, JPEG", PeakMbInChild("full", jpeg));

    std::printf("\nFormats that cannot be decoded at reduced scale (median of 3):\n");
    for (const auto& [name, path] : {std::pair{"PNG", png}, std::pair{"TIFF", tiff}}) {
        const double ours = MedianMs(3, [&] { ChoosePath(path); });
        const double plain = MedianMs(3, [&] { FullDecodePath(path); });
        Line(qPrintable(QStringLiteral("ImageBox path, %1").arg(QLatin1String(name))), ours, "full decode + smooth scale", plain,
             "same work: one full decode");
        std::printf("  %-52s %9.1f MB\n", qPrintable(QStringLiteral("  peak memory added, %1").arg(QLatin1String(name))),
                    PeakMbInChild("choose", path));
    }

    const QByteArray thumbnail = ChoosePath(jpeg);
    std::printf("\nShowing a record: LoadBytes of the %d-pixel thumbnail (%lld bytes), mean of 2000:\n", kSizeClass,
                static_cast<long long>(thumbnail.size()));
    ImageBox panel;
    constexpr int kShows = 2000;
    timer.start();
    for (int i = 0; i < kShows; ++i)
        panel.LoadBytes(thumbnail, 0);
    const double show = double(timer.nsecsElapsed()) / 1e6 / kShows;
    timer.start();
    for (int i = 0; i < kShows; ++i) {
        const QImage plain = QImage::fromData(thumbnail);
        (void)plain;
    }
    const double plainShow = double(timer.nsecsElapsed()) / 1e6 / kShows;
    Line("ImageBox::LoadBytes", show, "QImage::fromData (plain decode)", plainShow, "goal ~0.1 ms");
    return 0;
}
