// Times `lumidex-catalogue add` of a folder of 6000 x 4000 JPEG pictures into a new catalogue
// beside vipsthumbnail given the same files in one batch, in the same run, and prints the
// pictures per second of each and their ratio (goal: at least 1.2). Then checks the catalogue
// and reports the peak memory (VmHWM) of `add` over a quarter of the pictures and over all of
// them: with a fixed number of pictures in flight the two stay close. Each program's output is
// discarded; the timings include starting it.
//
// The pictures are drawn once and kept in a cache folder, since drawing and encoding them takes
// minutes. Usage: bench-catalogue-add [PICTURES [CACHE_FOLDER]] (default 200 pictures).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr QSize PictureSize(6000, 4000);
constexpr int SizeClass = 100;
constexpr int Rounds = 2;

// Gradients, shapes and noise: compresses and decodes like a photograph, not like a test card.
QImage DrawPhotoLike(int seed)
{
    QImage image(PictureSize, QImage::Format_RGB32);
    QRandomGenerator random(quint32(seed) * 7919u + 17u);
    const int tint = int(random.bounded(256u));
    for (int y = 0; y < PictureSize.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const int band = (y * 255 / PictureSize.height() + tint) % 256;
        for (int x = 0; x < PictureSize.width(); ++x) {
            const quint32 noise = random.generate();
            const int n = int(noise & 31u) - 16;
            line[x] = qRgb(std::clamp(x * 255 / PictureSize.width() + n, 0, 255), std::clamp(band + n, 0, 255),
                           std::clamp(((x ^ y) >> 5 & 255) / 2 + int(noise >> 8 & 31u) - 16 + 64, 0, 255));
        }
    }
    return image;
}

QStringList EnsurePictures(const QDir& cache, int count)
{
    cache.mkpath(QStringLiteral("."));
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = cache.filePath(QStringLiteral("photo%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        if (!QFileInfo::exists(path)) {
            std::printf("drawing %s\n", qPrintable(path));
            std::fflush(stdout);
            QImageWriter writer(path + QStringLiteral(".part"), "jpeg");
            writer.setQuality(90);
            if (!writer.write(DrawPhotoLike(i)) || !QFile::rename(path + QStringLiteral(".part"), path))
                qFatal("cannot write %s", qPrintable(path));
        }
        paths.append(path);
    }
    return paths;
}

struct Measured {
    double seconds = 0;
    long peakKiB = 0;  // the child's VmHWM
    int status = -1;
};

// The peak resident memory of a running process, 0 once it has ended. (wait4's ru_maxrss would
// report this program's own peak: a child made by posix_spawn shares its memory until exec.)
long PeakKiB(pid_t process)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Runs a program to its end with its output discarded, watching its peak memory as it runs
// (the peak only grows, so the last reading before it ends is its peak up to then).
Measured Run(const QStringList& command)
{
    std::vector<std::string> words;
    for (const QString& word : command)
        words.push_back(word.toStdString());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    Measured measured;
    QElapsedTimer clock;
    clock.start();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            measured.peakKiB = std::max(measured.peakKiB, PeakKiB(child));
            usleep(5000);
        }
        measured.seconds = double(clock.nsecsElapsed()) / 1e9;
        measured.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return measured;
}

Measured Best(const std::vector<Measured>& runs)
{
    return *std::min_element(runs.begin(), runs.end(), [](const Measured& a, const Measured& b) { return a.seconds < b.seconds; });
}

void Require(const Measured& run, const char* what)
{
    if (run.status != 0)
        qFatal("%s failed with status %d", what, run.status);
}

} // namespace

int main(int argc, char* argv[])
{
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int count = arguments.size() > 1 ? arguments.at(1).toInt() : 200;
    const QDir cache(arguments.size() > 2 ? arguments.at(2)
                                          : QDir::temp().filePath(QStringLiteral("lumidex-bench-6000x4000")));
    const QString tool = QStringLiteral(LUMIDEX_CATALOGUE_TOOL);
    const QStringList pictures = EnsurePictures(cache, count);

    // A folder holding exactly these pictures, so that `add` is given one folder.
    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("pictures"));
    QDir().mkpath(folder);
    for (const QString& picture : pictures)
        QFile::link(picture, QDir(folder).filePath(QFileInfo(picture).fileName()));
    const QString thumbnails = work.filePath(QStringLiteral("vips"));
    QDir().mkpath(thumbnails);

    Run(QStringList{QStringLiteral("cat")} + pictures);  // both contenders start from a warm page cache

    std::vector<Measured> vips;
    std::vector<Measured> adds;
    QString catalogue;
    for (int round = 0; round < Rounds; ++round) {
        vips.push_back(Run(QStringList{QStringLiteral("vipsthumbnail"), QStringLiteral("-s"), QString::number(SizeClass),
                                       QStringLiteral("-o"), thumbnails + QStringLiteral("/%s.jpg[Q=85]")} + pictures));
        Require(vips.back(), "vipsthumbnail");
        catalogue = work.filePath(QStringLiteral("round%1.mdb").arg(round));
        Require(Run({tool, QStringLiteral("new"), catalogue}), "lumidex-catalogue new");
        adds.push_back(Run({tool, QStringLiteral("add"), catalogue, QStringLiteral("--size"), QString::number(SizeClass), folder}));
        Require(adds.back(), "lumidex-catalogue add");
    }
    const Measured check = Run({tool, QStringLiteral("check"), catalogue});

    const QString quarterFolder = work.filePath(QStringLiteral("quarter"));
    QDir().mkpath(quarterFolder);
    for (const QString& picture : pictures.mid(0, std::max(1, count / 4)))
        QFile::link(picture, QDir(quarterFolder).filePath(QFileInfo(picture).fileName()));
    const QString quarterCatalogue = work.filePath(QStringLiteral("quarter.mdb"));
    Require(Run({tool, QStringLiteral("new"), quarterCatalogue}), "lumidex-catalogue new");
    const Measured quarter = Run({tool, QStringLiteral("add"), quarterCatalogue, QStringLiteral("--size"),
                                  QString::number(SizeClass), quarterFolder});
    Require(quarter, "lumidex-catalogue add");

    const Measured bestVips = Best(vips);
    const Measured bestAdd = Best(adds);
    const double vipsRate = count / bestVips.seconds;
    const double addRate = count / bestAdd.seconds;
    std::printf("\n%d pictures of %dx%d JPEG, size class %d, best of %d rounds\n", count, PictureSize.width(),
                PictureSize.height(), SizeClass, Rounds);
    std::printf("  %-34s %8.2f s %8.1f pictures/s  peak %6.1f MiB\n", "vipsthumbnail (one batch)", bestVips.seconds,
                vipsRate, bestVips.peakKiB / 1024.0);
    std::printf("  %-34s %8.2f s %8.1f pictures/s  peak %6.1f MiB\n", "lumidex-catalogue add (new file)", bestAdd.seconds,
                addRate, bestAdd.peakKiB / 1024.0);
    std::printf("  ratio add / vips: %.2f (goal >= 1.20) %s\n", addRate / vipsRate, addRate / vipsRate >= 1.2 ? "met" : "NOT MET");
    std::printf("  check of the catalogue: %s\n", check.status == 0 ? "sound" : "FAILED");
    std::printf("  peak memory of add: %d pictures %.1f MiB, %d pictures %.1f MiB\n", std::max(1, count / 4),
                quarter.peakKiB / 1024.0, count, bestAdd.peakKiB / 1024.0);
    return check.status == 0 ? 0 : 1;
}
