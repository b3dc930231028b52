// Times the catalogue maintenance commands of lumidex-catalogue and prints each beside a peer
// from the same run:
//   stale on 100,000 records whose pictures exist (goal: at least 20,000 records a second),
//     beside the bare floor of the same file work (a stat and a 64-byte header read per file);
//   stale --deep and refresh --deep beside add of the same pictures (goal: about add's rate);
//   sheet of 10,000 thumbnails to PNG pages (goal: under 10 s) and to a gallery folder and an
//     HTML page (goal: under 3 s), beside `vips arrayjoin` of the same thumbnails as files.
// The pictures are written once into a cache folder (identical bytes, so making them is quick);
// the catalogues are made afresh through the engine. Each timing includes starting the program.
// Usage: bench-stale-sheet [CACHE_FOLDER]
#include "DBEngine.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int StaleRecords = 100'000;
constexpr int SheetRecords = 10'000;
constexpr int DeepPictures = 150;
constexpr int PerFolder = 1000;

QByteArray Encoded(const QImage& image, int quality = 85)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

QImage PhotoLike(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 200, 220));
    gradient.setColorAt(1, QColor::fromHsv((seed * 37 + 150) % 360, 180, 90));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor::fromHsv(seed * 91 % 360, 255, 255));
    painter.drawEllipse(QRect(QPoint(size.width() / 5, size.height() / 5), size / 2));
    return image;
}

// `count` copies of `bytes` as pictures under `folder`, in subfolders of PerFolder; kept if there.
QStringList Pictures(const QString& folder, int count, const QByteArray& bytes)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString sub = QStringLiteral("%1/%2").arg(folder).arg(i / PerFolder, 3, 10, QLatin1Char('0'));
        if (i % PerFolder == 0)
            QDir().mkpath(sub);
        paths.append(QStringLiteral("%1/p%2.jpg").arg(sub).arg(i, 6, 10, QLatin1Char('0')));
        if (QFileInfo::exists(paths.last()))
            continue;
        QFile file(paths.last());
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(paths.last()));
    }
    return paths;
}

// A catalogue of records as `add` would have stored them for `paths`, written through the engine.
void MakeCatalogue(const QString& path, const QStringList& paths, QSize size, const std::function<QByteArray(int)>& thumbnail)
{
    const lumidex::DBEngine engine;
    engine.CreateCatalogue(path);
    lumidex::Database catalogue = engine.OpenDatabase(path);
    lumidex::Recordset images = catalogue.OpenRecordset(QStringLiteral("Select * from tblImages"));
    lumidex::Transaction transaction(images);
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    for (int i = 0; i < paths.size(); ++i) {
        images.AddNew();
        images.SetFieldValue(QStringLiteral("ThumbnailImage"), thumbnail(i));
        images.SetFieldValue(QStringLiteral("ImageName"), paths[i]);
        images.SetFieldValue(QStringLiteral("ImageHeight"), size.height());
        images.SetFieldValue(QStringLiteral("ImageWidth"), size.width());
        images.SetFieldValue(QStringLiteral("ImageDate"), QDateTime(QFileInfo(paths[i]).lastModified().date(), QTime(0, 0)));
        images.SetFieldValue(QStringLiteral("ThumbnailDate"), today);
        images.SetFieldValue(QStringLiteral("ThumbnailSize"), 100);
        images.Update();
    }
    transaction.Commit();
}

// Seconds a command takes; its output is discarded. Exits when it fails unexpectedly.
double Seconds(const QString& program, const QStringList& arguments, int expectedExit = 0, const QString& folder = {})
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        (expectedExit >= 0 && process.exitCode() != expectedExit))
        qFatal("%s %s failed", qPrintable(program), qPrintable(arguments.join(' ').left(200)));
    return clock.nsecsElapsed() / 1e9;
}

double FloorSeconds(const QStringList& paths)
{
    QElapsedTimer clock;
    clock.start();
    qint64 bytes = 0;
    for (const QString& path : paths) {
        struct stat status {};
        ::stat(QFile::encodeName(path).constData(), &status);
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes += file.read(64).size();
    }
    if (bytes == 0)
        qFatal("no picture read");
    return clock.nsecsElapsed() / 1e9;
}

void Line(const char* what, double seconds, double peerSeconds, const char* peer, const QString& goal)
{
    std::printf("%-34s %8.2f s   %-28s %8.2f s   ratio %5.2f   %s\n", what, seconds, peer, peerSeconds,
                seconds / peerSeconds, qPrintable(goal));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication application(argc, argv);
    const QString tool = QStringLiteral(LUMIDEX_CATALOGUE_TOOL);
    const QString cache = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + "/lumidex-bench-stale";
    QTemporaryDir work;

    std::printf("making %d pictures in %s (kept for the next run) and the catalogues...\n", StaleRecords, qPrintable(cache));
    std::fflush(stdout);
    const QStringList small = Pictures(cache + "/small", StaleRecords, Encoded(PhotoLike({64, 48}, 1)));
    const QString staleCatalogue = work.filePath("stale.mdb");
    const QByteArray thumbnail = Encoded(PhotoLike({100, 75}, 2));
    MakeCatalogue(staleCatalogue, small, {64, 48}, [&](int) { return thumbnail; });

    Seconds(tool, {"stale", staleCatalogue});  // a warm page cache for both contenders
    const double stale = Seconds(tool, {"stale", staleCatalogue});
    const double floor = FloorSeconds(small);
    Line("stale, 100,000 records", stale, floor, "stat + header read, bare", QStringLiteral("%1 records/s (goal >= 20,000)")
             .arg(qRound(StaleRecords / stale)));

    const QStringList large = Pictures(cache + "/large", DeepPictures, Encoded(PhotoLike({2400, 1600}, 3), 90));
    const QString deepCatalogue = work.filePath("deep.mdb");
    Seconds(tool, {"new", deepCatalogue});
    const double add = Seconds(tool, QStringList{"add", deepCatalogue} + large);
    const double deep = Seconds(tool, {"stale", deepCatalogue, "--deep"});
    Line("stale --deep, 150 pictures 2400x1600", deep, add, "add of the same pictures", "goal: about 1");
    const double refresh = Seconds(tool, {"refresh", deepCatalogue, "--deep"});
    Line("refresh --deep, nothing changed", refresh, add, "add of the same pictures", "goal: about 1");

    const QString sheetCatalogue = work.filePath("sheet.mdb");
    MakeCatalogue(sheetCatalogue, small.mid(0, SheetRecords), {64, 48},
                  [](int i) { return Encoded(PhotoLike(i % 3 ? QSize(100, 75) : QSize(75, 100), i)); });
    const QString exported = work.filePath("exported");
    Seconds(tool, {"export", sheetCatalogue, exported});
    // vips takes its pictures as one argument, which may hold 128 KiB: short names, in record order.
    const QStringList exportedFiles = QDir(exported).entryList(QDir::Files);
    const QString linked = work.filePath("linked");
    QDir().mkpath(linked);
    QStringList files;
    for (const QString& file : exportedFiles) {
        files.append(file.section('-', 0, 0) + ".jpg");
        QFile::link(exported + '/' + file, linked + '/' + files.last());
    }
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) { return a.section('.', 0, 0).toInt() < b.section('.', 0, 0).toInt(); });
    // vips opens every picture it joins at once.
    rlimit limit {};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    const double vips = Seconds("vips", {"arrayjoin", files.join(' '), work.filePath("vips.png"), "--across", "6"}, 0, linked);
    const double png = Seconds(tool, {"sheet", sheetCatalogue, work.filePath("sheet.png")});
    Line("sheet, 10,000 to PNG pages", png, vips, "vips arrayjoin to one PNG", "goal: under 10 s");
    const double folder = Seconds(tool, {"sheet", sheetCatalogue, work.filePath("gallery")});
    Line("sheet, 10,000 to a gallery folder", folder, vips, "vips arrayjoin to one PNG", "goal: under 3 s");
    const double page = Seconds(tool, {"sheet", sheetCatalogue, work.filePath("gallery.html")});
    Line("sheet, 10,000 to one HTML page", page, vips, "vips arrayjoin to one PNG", "goal: under 3 s");
    return 0;
}
