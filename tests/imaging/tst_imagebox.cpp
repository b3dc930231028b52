// The picture control with real picture files made here: every format, files it must refuse
// with a clear text, scaling to size classes from the source, thumbnail bytes out and back in,
// and what it paints.
#include "CatalogueConditions.h"
#include "ImageBox.h"
#include "ImageError.h"
#include "PictureBytes.h"
#include "PictureFactory.h"
#include "PictureSource.h"

#include <QBuffer>
#include <QProcess>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace lumidex;
using namespace lumidex::test;

namespace {

// Mean absolute difference per channel of two pictures of the same size.
double MeanDifference(const QImage& a, const QImage& b)
{
    // Bringing both pictures to one unpremultiplied format lets an opaque JPEG be compared with a
    // picture that has an alpha channel: a format without alpha converts to alpha 255.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    // The loops follow the first picture's size and read the second at the same coordinates, so
    // callers check that the sizes agree, or scale one to the other, before they call this.
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) +
                   std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    // The divisor counts four channels per pixel: if one channel is off by 8 in every pixel, the
    // result is 2.0. A null picture gives 0/0, which fails every "less than" or "greater than"
    // check made on it.
    return sum / (4.0 * x.width() * x.height());
}

// A progressive JPEG built in memory. The seed goes to `path` as a PNG whatever the path's ending,
// is read back, and is encoded again with progressive scans.
QByteArray ProgressiveJpeg(const QString& path, QSize size)
{
    const QImage picture(WritePicture(path, size, "png"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // This makes the encoder write the FFC2 frame marker, which refusesWhatItCannotRead_data
    // searches for in order to patch the size fields after it.
    writer.setProgressiveScanWrite(true);
    writer.write(picture);
    return bytes;
}

// The same picture coded arithmetically, by libjpeg's own tool.
QByteArray ArithmeticJpeg(const QString& path, QSize size)
{
    QProcess jpegtran;
    // With no output file named, jpegtran writes the JPEG to its standard output. If the tool is
    // not installed the result is empty, which cutAndClosedIsRefused checks before it uses the
    // bytes.
    jpegtran.start(QStringLiteral("jpegtran"), {QStringLiteral("-arithmetic"), WritePicture(path, size, "jpg")});
    jpegtran.waitForFinished();
    return jpegtran.readAllStandardOutput();
}

// The process's peak resident memory in megabytes, after starting the peak over when `reset`.
qint64 PeakMegabytes(bool reset)
{
    // Writing 5 to clear_refs sets the kernel's high-water mark back to the memory held now. A
    // reset returns 0, which is not a measurement; a second call with false reads the new starting
    // point.
    if (reset) {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        return 0;
    }
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The kernel gives this value in kB after a six-character label: "VmHWM:   10240 kB"
        // becomes "10240" and then 10. A result of -1 means that no figure could be read.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    }
    return -1;
}

// Runs the call and turns a thrown ImageError into its number, so that a test can compare it in
// one line. 0 means the call returned normally; an exception of another type passes through and
// fails the test.
template <typename Call>
int ImageErrorNumberOf(Call call)
{
    try {
        call();
    } catch (const ImageError& error) {
        return error.Number();
    }
    return 0;
}

} // namespace

// Qt Test runs the slots in the order declared here, each one once for every row its _data slot
// adds. Tests build their own ImageBox and share only m_dir, so a file name used twice means the
// same file: some tests rely on that, and a new test needs names of its own.
class TestImageBox : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString PathFor(const QString& name) const { return m_dir.filePath(name); }
    // In a folder whose name holds argument markers, which a message must show as they are.
    QString MarkedPathFor(const QString& name) const { return m_dir.filePath(MarkedFolder + u'/' + name); }
    // Chained QString::arg calls are what this folder name catches. After "%1: %2".arg(path), a
    // second .arg(reason) would replace the %1 and %L1 inside the path instead of the %2 meant for
    // it, and the message would no longer contain the true path.
    static inline const QString MarkedFolder = QStringLiteral("m %1 %2 %3 %4 %5 %L1 'q' [b]");

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The folder has to exist before refusesWhatItCannotRead_data writes its first file into
        // it; a failure here stops the run before any other test.
        QVERIFY(QDir(m_dir.path()).mkpath(MarkedFolder));
    }

    void loadsEachFormat_data();
    void loadsEachFormat();
    void refusesWhatItCannotRead_data();
    void refusesWhatItCannotRead();
    void everyCutIsRefused_data();
    void everyCutIsRefused();
    void cutAndClosedIsRefused_data();
    void cutAndClosedIsRefused();
    void bytesAfterThePictureAreNotRead_data();
    void bytesAfterThePictureAreNotRead();
    void pictureReplacedAfterLoadingIsProbedAgain();
    void pipeIsRefusedWithoutWaiting();
    void unreadableFileIsRefused();
    void failedLoadKeepsThePreviousPicture();
    void veryWidePictureLoadsAndScales();
    void followsExifOrientation();
    void orientationMatchesQtsReader_data();
    void orientationMatchesQtsReader();
    void scalesToSizeClass_data();
    void scalesToSizeClass();
    void laterSizeClassStartsFromTheSource();
    void reducedDecodeLooksLikeFullDecode_data();
    void reducedDecodeLooksLikeFullDecode();
    void encodesByTransparency_data();
    void encodesByTransparency();
    void savedBytesShowTheSamePicture_data();
    void savedBytesShowTheSamePicture();
    void loadBytesRefusesUndecodableBytes_data();
    void loadBytesRefusesUndecodableBytes();
    void emptyPathBlanks();
    void operationsNeedAPicture();
    void paintsCentredNeverEnlarged_data();
    void paintsCentredNeverEnlarged();
};

void TestImageBox::loadsEachFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("alpha");
    for (const char* format : {"jpg", "png", "gif", "bmp", "tiff", "webp"})
        QTest::newRow(format) << QString::fromLatin1(format) << false;
    QTest::newRow("png with alpha") << "png" << true;
    QTest::newRow("webp with alpha") << "webp" << true;
}

void TestImageBox::loadsEachFormat()
{
    QFETCH(QString, format);
    QFETCH(bool, alpha);
    // Both %1 markers take the format and %2 takes alpha as 0 or 1, giving "each_png_0.png" and
    // "each_png_1.png", so the two PNG rows do not share a file. The uneven size exercises
    // rounding: 123 x 205 / 321 is 78.55, shown as 79.
    const QString path = WritePicture(PathFor(QStringLiteral("each_%1_%2.%1").arg(format).arg(alpha)), {321, 123},
                                      format.toLatin1().constData(), alpha);
    ImageBox box;
    QVERIFY2(box.LoadFile(path), qPrintable(box.ErrorText()));
    QCOMPARE(box.PixelWidth(), 321);
    QCOMPARE(box.PixelHeight(), 123);
    QCOMPARE(box.ErrorText(), QString());
    // Shown fitted into the control's square.
    QCOMPARE(box.DisplayedPicture().size(), QSize(205, 79));
    // Source() is an optional value. Reading through it is valid here because the load was checked
    // above; emptyPathBlanks covers the case where it holds nothing.
    QCOMPARE(box.Source()->Path(), path);
}

// Each row prepares one file or folder under the marked path and names a phrase the refusal must
// contain, so that a file refused for the wrong reason fails too.
void TestImageBox::refusesWhatItCannotRead_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("because");

    const QString missing = MarkedPathFor(QStringLiteral("missing.jpg"));
    QTest::newRow("missing") << missing << "cannot be found";

    // The name says JPEG and the content does not: the refusal must come from the bytes, not from
    // the file's ending.
    const QString text = MarkedPathFor(QStringLiteral("notes.jpg"));
    QVERIFY(WriteBytes(text, "These are notes, not a picture.\n"));
    QTest::newRow("text file") << text << "not a picture";

    const QString empty = MarkedPathFor(QStringLiteral("empty.png"));
    QVERIFY(WriteBytes(empty, QByteArray()));
    QTest::newRow("empty file") << empty << "empty";

    // Formats Qt's plugins read but no person catalogues: only a file pretending to be a picture.
    for (const char* other : {"ppm", "xpm", "ico"}) {
        // Naming the format in save() overrides the ending, so the file really holds PPM, XPM or
        // ICO data under a .jpg name.
        const QString disguised = MarkedPathFor(QStringLiteral("disguised_%1.jpg").arg(other));
        QVERIFY(QImage(16, 16, QImage::Format_RGB32).save(disguised, other));
        QTest::newRow(qPrintable(QStringLiteral("%1 under a JPEG name").arg(other))) << disguised << "not a picture";
    }

    // A directory whose name ends like a picture's, to be reported as a folder rather than as a
    // damaged picture.
    const QString folder = MarkedPathFor(QStringLiteral("folder.jpg"));
    QVERIFY(QDir().mkpath(folder));
    QTest::newRow("folder") << folder << "folder";

    for (const char* format : {"jpg", "png", "bmp", "tiff", "webp"}) {
        const QString whole = WritePicture(MarkedPathFor(QStringLiteral("whole.%1").arg(format)), {400, 300}, format);
        const QByteArray bytes = FileBytes(whole);
        const QString cut = MarkedPathFor(QStringLiteral("cut.%1").arg(format));
        // Half the file still begins with the format's signature, so the expected reason is
        // "incomplete" and not "not a picture".
        QVERIFY(WriteBytes(cut, bytes.left(bytes.size() / 2)));
        QTest::newRow(qPrintable(QStringLiteral("%1 cut in half").arg(format))) << cut << "incomplete";
    }

    // This valid 8 x 8 file is the base of the three PNG rows below. Its pixel data stays tiny, so
    // what gets them refused is a false claim in a header or chunk, not real bulk.
    const QByteArray smallPng = FileBytes(WritePicture(MarkedPathFor(QStringLiteral("small.png")), {8, 8}, "png"));
    const QString hugePng = MarkedPathFor(QStringLiteral("claims_huge.png"));
    // At four bytes a pixel, 100000 x 100000 would take 40 GB, so the refusal has to come from the
    // header, before memory is set aside for pixels.
    QVERIFY(WriteBytes(hugePng, WithPngSize(smallPng, 100000, 100000)));
    QTest::newRow("png header claiming 100000 x 100000") << hugePng << "too large to decode safely";

    // libpng sets aside and fills what a chunk announces before it reads it: 1.8 GB for this
    // short file, unless the file is found short first.
    const QString longChunkPng = MarkedPathFor(QStringLiteral("claims_long_chunk.png"));
    // Dropping 12 bytes removes the closing IEND chunk (length, type and checksum, four bytes
    // each). The new chunk announces 0x6D000025 bytes, which is 1,828,716,581, and only the 11
    // bytes of "date:create" follow.
    QVERIFY(WriteBytes(longChunkPng, smallPng.left(smallPng.size() - 12) + QByteArray::fromHex("6D000025") + "tEXtdate:create"));
    QTest::newRow("png chunk claiming 1.8 GB after the picture") << longChunkPng << "its data ends before the end";

    const QString widePng = MarkedPathFor(QStringLiteral("claims_wide.png"));
    // 600 million pixels, or 2.4 GB at four bytes each. veryWidePictureLoadsAndScales accepts a
    // side of 40000, so it is the area that has to be refused here, not the length of a side.
    QVERIFY(WriteBytes(widePng, WithPngSize(smallPng, 30000, 20000)));
    QTest::newRow("png header claiming 30000 x 20000") << widePng << "too large to decode safely";

    const QByteArray smallJpeg = FileBytes(WritePicture(MarkedPathFor(QStringLiteral("small.jpg")), {16, 16}, "jpg"));
    const QString hugeJpeg = MarkedPathFor(QStringLiteral("claims_huge.jpg"));
    // JPEG keeps each side in 16 bits, at most 65535, so 60000 x 60000 is a claim the format can
    // really express: 3.6 billion pixels.
    QVERIFY(WriteBytes(hugeJpeg, WithJpegSize(smallJpeg, 60000, 60000)));
    QTest::newRow("jpeg header claiming 60000 x 60000") << hugeJpeg << "too large to decode safely";

    // A progressive JPEG is gathered whole before it is scaled: 30000 x 30000 would hold 2.6 GB.
    QByteArray progressive = ProgressiveJpeg(MarkedPathFor(QStringLiteral("progressive_seed.png")), {64, 48});
    const qsizetype frame = progressive.indexOf(QByteArray::fromHex("FFC2"));
    // indexOf gives -1 when the marker is absent, and the two writes below would then land at the
    // wrong place. The check also proves that the encoder did write a progressive frame.
    QVERIFY(frame > 0);
    // After the two marker bytes come a two-byte length and one byte of sample precision, so the
    // height starts at offset 5 and the width at offset 7, both big-endian.
    qToBigEndian(quint16(30000), progressive.data() + frame + 5);
    qToBigEndian(quint16(30000), progressive.data() + frame + 7);
    const QString hugeProgressive = MarkedPathFor(QStringLiteral("claims_huge_progressive.jpg"));
    QVERIFY(WriteBytes(hugeProgressive, progressive));
    QTest::newRow("progressive jpeg claiming 30000 x 30000") << hugeProgressive << "progressive JPEG of 30000 x 30000";

    // Each pass adds a complete five-byte comment segment: marker FFFE, length 3 (which counts its
    // own two bytes) and one byte of text. Every segment is legal by itself; only the number of
    // them is excessive.
    QByteArray comments;
    for (int i = 0; i < 1001; ++i)
        comments += QByteArray::fromHex("FFFE000361");
    const QString chatty = MarkedPathFor(QStringLiteral("chatty.jpg"));
    // The first two bytes are the start-of-image marker, which must stay in front; the comments go
    // between it and the rest of the untouched picture.
    QVERIFY(WriteBytes(chatty, smallJpeg.left(2) + comments + smallJpeg.mid(2)));
    QTest::newRow("jpeg of 1001 comments") << chatty << "more than any picture needs";

    // A valid small picture stretched to 1,073,741,825 bytes, one more than 1 GB, so only the
    // file's length can be the reason. Whole megabytes make that 1024 in the message.
    const QString overGigabyte = WritePicture(MarkedPathFor(QStringLiteral("over_a_gigabyte.png")), {8, 8}, "png");
    QVERIFY(QFile(overGigabyte).resize((qint64(1) << 30) + 1));   // sparse: costs no disk
    QTest::newRow("file over 1 GB") << overGigabyte << "too large to read: 1024 MB";
}

void TestImageBox::refusesWhatItCannotRead()
{
    QFETCH(QString, path);
    QFETCH(QString, because);
    ImageBox box;
    QVERIFY(!box.LoadFile(path));
    // The path must appear letter for letter, markers included, which fails if the message was
    // built by substituting into text that already held the path.
    QVERIFY2(box.ErrorText().contains(path), qPrintable(box.ErrorText()));
    QVERIFY2(box.ErrorText().contains(because), qPrintable(box.ErrorText()));
    // The control is new, so a refused load must leave it as empty as it was.
    // failedLoadKeepsThePreviousPicture covers a control that already shows something.
    QCOMPARE(box.PixelWidth(), 0);
    QVERIFY(box.DisplayedPicture().isNull());
}

void TestImageBox::everyCutIsRefused_data()
{
    QTest::addColumn<QString>("format");
    for (const char* format : {"jpg", "png", "gif", "bmp", "tiff", "webp"})
        QTest::newRow(format) << QString::fromLatin1(format);
}

void TestImageBox::everyCutIsRefused()
{
    QFETCH(QString, format);
    // The picture is kept small because about 220 cut files are written and loaded for each
    // format.
    const QByteArray whole =
        FileBytes(WritePicture(PathFor(QStringLiteral("whole_small.%1").arg(format)), {48, 32}, format.toLatin1().constData()));
    const QString cut = PathFor(QStringLiteral("cut_small.%1").arg(format));
    // A PNG's closing chunk and a GIF's trailer hold no picture data; every other byte does.
    const qsizetype needed = format == QLatin1String("png")   ? whole.size() - 12
                             : format == QLatin1String("gif") ? whole.size() - 1
                                                              : whole.size();
    // Every cut within the headers, then cuts spread over the picture data.
    QList<qsizetype> lengths;
    // Every length from 0 to 159 bytes, so that each header field is cut at each of its bytes.
    for (qsizetype length = 0; length < std::min<qsizetype>(needed, 160); ++length)
        lengths << length;
    // 59 cuts between byte 160 and the end: with 1000 bytes needed they run from 174 to 986. This
    // counts on a seed that needs more than 160 bytes; with a shorter one the lengths would lie
    // beyond `needed`, and a whole picture would be expected to fail.
    for (qsizetype step = 1; step < 60; ++step)
        lengths << 160 + (needed - 160) * step / 60;
    // The tightest case: a single needed byte is missing.
    lengths << needed - 1;
    ImageBox box;
    for (const qsizetype length : lengths) {
        QVERIFY(WriteBytes(cut, whole.left(length)));
        QVERIFY2(!box.LoadFile(cut), qPrintable(QStringLiteral("the first %1 of %2 bytes loaded").arg(length).arg(whole.size())));
    }
    // The uncut bytes under the same name must load, which shows that the refusals came from the
    // cuts and not from the seed, the path or a state left in the control by the failed loads.
    QVERIFY(WriteBytes(cut, whole));
    QVERIFY(box.LoadFile(cut));
}

// Closed with the format's own end marker, data cut short still leaves part of the picture
// missing: libjpeg would only warn and fill it with grey.
void TestImageBox::cutAndClosedIsRefused_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("closer");
    QTest::addColumn<int>("reach");  // how far into the file the cuts go, in percent
    // FFD9 is JPEG's end-of-image marker. The bytes in the PNG row are a complete, empty IEND
    // chunk with its checksum, and 3B is the GIF trailer.
    QTest::newRow("jpg") << "jpg" << QByteArray::fromHex("FFD9") << 100;
    QTest::newRow("progressive jpg") << "progressive" << QByteArray::fromHex("FFD9") << 100;
    // An arithmetic decoder reads past the end of a whole file's data while it decodes the last
    // rows of blocks, as if the file had been cut there: only cuts before them tell (the picture
    // is 32 rows of blocks high).
    QTest::newRow("arithmetic jpg") << "arithmetic" << QByteArray::fromHex("FFD9") << 85;
    // Here the cut data runs into a one-byte comment segment instead of directly into FFD9, so the
    // missing part must be noticed whichever marker ends the data.
    QTest::newRow("arithmetic jpg, a comment before the end") << "arithmetic" << QByteArray::fromHex("FFFE000300FFD9") << 85;
    QTest::newRow("arithmetic jpg, a restart it has no interval for") << "arithmetic" << QByteArray::fromHex("FFD2FFD9") << 85;
    QTest::newRow("png") << "png" << QByteArray::fromHex("0000000049454E44AE426082") << 100;
    QTest::newRow("gif") << "gif" << QByteArray::fromHex("3B") << 100;
}

void TestImageBox::cutAndClosedIsRefused()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, closer);
    QFETCH(int, reach);
    // "progressive" and "arithmetic" name a way of coding, not a file ending. Both are made from
    // another picture file and then written out as .jpg.
    const bool jpegKind = format == QLatin1String("progressive") || format == QLatin1String("arithmetic");
    const QString seed = PathFor(QStringLiteral("closed_seed.%1").arg(jpegKind ? "png" : format));
    const QByteArray whole = format == QLatin1String("progressive")  ? ProgressiveJpeg(seed, {96, 64})
                             : format == QLatin1String("arithmetic") ? ArithmeticJpeg(PathFor(QStringLiteral("closed_seed.jpg")), {96, 512})
                                                                     : FileBytes(WritePicture(seed, {96, 64}, format.toLatin1().constData()));
    // Without jpegtran the arithmetic rows have no bytes at all; stopping here keeps the cut
    // lengths below from being worked out from an empty file.
    QVERIFY(!whole.isEmpty());
    const QString cut = PathFor(QStringLiteral("closed_cut.%1").arg(jpegKind ? "jpg" : format));
    ImageBox box;
    // Cuts spread over the file, short of its last bytes, which may be padding or the closer.
    const qsizetype last = (whole.size() - closer.size() - 8) * reach / 100;
    // 79 cuts. For a file of 2000 bytes closed with FFD9, `last` is 1990 and the cuts run from 24
    // to 1965 bytes; with a reach of 85 percent, `last` is 1691.
    for (qsizetype step = 1; step < 80; ++step) {
        const qsizetype length = last * step / 80;
        QVERIFY(WriteBytes(cut, whole.left(length) + closer));
        QVERIFY2(!box.LoadFile(cut), qPrintable(QStringLiteral("the first %1 of %2 bytes, closed, loaded").arg(length).arg(whole.size())));
    }
    // The whole file, with no closer added, must still load, so a check for missing data that is
    // too strict fails here.
    QVERIFY(WriteBytes(cut, whole));
    QVERIFY2(box.LoadFile(cut), qPrintable(box.ErrorText()));
}

// A picture with a great deal after its end, as a file system hands out a damaged file: the
// bytes after the picture are never read, let alone held.
void TestImageBox::bytesAfterThePictureAreNotRead_data()
{
    QTest::addColumn<QString>("format");
    for (const char* format : {"jpg", "png", "gif", "bmp", "tiff", "webp"})
        QTest::newRow(format) << QString::fromLatin1(format);
}

void TestImageBox::bytesAfterThePictureAreNotRead()
{
    QFETCH(QString, format);
    // Half a gigabyte, which stays under the 1 GB limit on a file's length: the file must load,
    // and reading the tail would show plainly in the peak.
    constexpr qint64 trailing = qint64(512) << 20;
    const QString path = WritePicture(PathFor(QStringLiteral("trailing.%1").arg(format)), {300, 200}, format.toLatin1().constData());
    QFile file(path);
    QVERIFY(file.resize(file.size() + trailing));   // sparse: costs no disk
    // The order matters: first start the peak over, then read the starting value, and only then
    // load. Otherwise an earlier test's higher peak would hide any growth.
    PeakMegabytes(true);
    const qint64 before = PeakMegabytes(false);
    {
        ImageBox box;
        QVERIFY2(box.LoadFile(path), qPrintable(box.ErrorText()));
        // Scaling decodes from the file again, so the measurement covers that second read as well
        // as the load.
        box.ResizeImage(100, 100);
        QCOMPARE(box.PixelWidth(), 300);
    }
    const qint64 grown = PeakMegabytes(false) - before;
    // A starting value of -1 means the peak could not be read; growth would then come out as 0 and
    // seem to pass, hence the check that it is positive. The 64 MB allowed is an eighth of the
    // trailing bytes.
    QVERIFY2(before > 0 && grown < 64, qPrintable(QStringLiteral("the peak grew by %1 MB").arg(grown)));
    QVERIFY(file.remove());
}

// The file is read again for each decode, never kept: another picture put in its place is
// noticed, not decoded under the limits checked for the first.
void TestImageBox::pictureReplacedAfterLoadingIsProbedAgain()
{
    const QString path = WritePicture(PathFor(QStringLiteral("replaced.png")), {400, 300}, "png");
    const PictureSource source = PictureSource::Load(path);
    // The first replacement breaks the size limit. The message expected is the one about size, not
    // the one about a changed file, so the limits must be checked anew before anything is compared
    // with the first picture.
    QVERIFY(WriteBytes(path, WithPngSize(FileBytes(WritePicture(PathFor(QStringLiteral("other.png")), {8, 8}, "png")),
                                         100000, 100000)));
    try {
        source.Scaled(100);
        QFAIL("the replaced picture was decoded");
    } catch (const ImageError& error) {
        QVERIFY2(error.Description().contains(QStringLiteral("too large to decode safely")), qPrintable(error.Description()));
    }
    // The second replacement is a sound picture within the limits, so only its difference from the
    // 400 x 300 one chosen can get it refused.
    WritePicture(path, {200, 100}, "png");
    try {
        source.Scaled(100);
        QFAIL("another picture was decoded as the one chosen");
    } catch (const ImageError& error) {
        QVERIFY2(error.Description().contains(QStringLiteral("has changed since it was chosen")), qPrintable(error.Description()));
    }
}

// Reading a pipe waits for a writer: a pipe under a picture's name must be refused at once.
void TestImageBox::pipeIsRefusedWithoutWaiting()
{
    const QString pipe = PathFor(QStringLiteral("pipe.jpg"));
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    // Nothing in this test ever writes to the pipe, so a load that opened it and waited would hang
    // here rather than fail.
    ImageBox box;
    QVERIFY(!box.LoadFile(pipe));
    QVERIFY2(box.ErrorText().contains(QStringLiteral("not a picture file")), qPrintable(box.ErrorText()));
}

// Root reads any file, so under root this test runs itself again as the unprivileged user
// nobody (setpriv), which then meets the permission the test sets.
void TestImageBox::unreadableFileIsRefused()
{
    const QByteArray given = qgetenv("LUMIDEX_UNREADABLE_PICTURE");
    // The variable is both a flag and a path. It is empty for an ordinary user, who makes the
    // locked file here, and set in the child started below, which uses the file root made. Only
    // root without the variable goes past this block.
    if (::geteuid() != 0 || !given.isEmpty()) {
        QString path = QString::fromLocal8Bit(given);
        if (given.isEmpty()) {
            path = WritePicture(PathFor(QStringLiteral("locked.jpg")), {90, 60}, "jpg");
            // An empty permission set is mode 000: even the owner, who runs the test, may not read
            // the file.
            QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        }
        ImageBox box;
        QVERIFY(!box.LoadFile(path));
        QVERIFY2(box.ErrorText().contains(QStringLiteral("cannot be read")), qPrintable(box.ErrorText()));
        QVERIFY2(box.ErrorText().contains(path), qPrintable(box.ErrorText()));
        return;
    }
    // QTemporaryDir makes folders only their owner can enter, so m_dir would not do for the user
    // nobody. Others get read and enter rights on this one, which leaves the file's own mode as
    // the cause of the refusal.
    QTemporaryDir shared;
    QVERIFY(shared.isValid());
    QVERIFY(QFile::setPermissions(shared.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                     QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString path = WritePicture(shared.filePath(QStringLiteral("locked.jpg")), {90, 60}, "jpg");
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LUMIDEX_UNREADABLE_PICTURE"), path);
    // Passing the slot's name makes the child run this one test (with initTestCase before it) and
    // no others.
    const ChildRun child = RunAsNobody(QCoreApplication::applicationFilePath(),
                                       {QStringLiteral("unreadableFileIsRefused")}, environment);
    // Not being able to start the child is a skip, not a failure; once started, it must finish,
    // exit normally and return 0, which is Qt Test's code for no failed tests.
    if (!child.started)
        QSKIP("setpriv is not available to run the case as an unprivileged user");
    QVERIFY(child.finished);
    QVERIFY2(child.normalExit && child.exitCode == 0, qPrintable(child.out));
}

void TestImageBox::failedLoadKeepsThePreviousPicture()
{
    const QString good = WritePicture(PathFor(QStringLiteral("keep.png")), {150, 100}, "png");
    ImageBox box;
    QVERIFY(box.LoadFile(good));
    // Kept so that the picture can be compared pixel for pixel after the failed load; the same
    // size alone would not prove that it stayed.
    const QImage shown = box.DisplayedPicture();
    QVERIFY(!box.LoadFile(PathFor(QStringLiteral("not_there.png"))));
    QVERIFY(!box.ErrorText().isEmpty());
    QCOMPARE(box.PixelWidth(), 150);
    QCOMPARE(box.DisplayedPicture(), shown);
    // The next successful load must clear the text left by the failure, or a caller would go on
    // showing an old error.
    QVERIFY(box.LoadFile(good));
    QCOMPARE(box.ErrorText(), QString());
}

void TestImageBox::veryWidePictureLoadsAndScales()
{
    const QString path = WritePicture(PathFor(QStringLiteral("wide.png")), {40000, 100}, "png");
    ImageBox box;
    QVERIFY2(box.LoadFile(path), qPrintable(box.ErrorText()));
    QCOMPARE(box.PixelWidth(), 40000);
    QCOMPARE(box.PixelHeight(), 100);
    // In proportion, the height would be 100 x 60 / 40000 = 0.15 pixels; it is raised to 1, since
    // a picture with no rows could not be shown or saved.
    box.ResizeImage(60, 60, true, false, 0);
    QCOMPARE(box.DisplayedPicture().size(), QSize(60, 1));
}

void TestImageBox::followsExifOrientation()
{
    const QByteArray jpeg = FileBytes(WritePicture(PathFor(QStringLiteral("upright.jpg")), {600, 400}, "jpg"));
    const QString turned = PathFor(QStringLiteral("turned.jpg"));
    // Orientation 6 asks for a quarter turn, so the stored 600 x 400 is reported as 400 x 600. The
    // turned size is also what scaling works from: 400 x 60 / 600 = 40, and 400 x 205 / 600 =
    // 136.67, rounded to 137.
    QVERIFY(WriteBytes(turned, WithExifOrientation(jpeg, 6)));
    const PictureSource source = PictureSource::Load(turned);
    QCOMPARE(source.PixelSize(), QSize(400, 600));
    QCOMPARE(source.Scaled(60).size(), QSize(40, 60));
    QCOMPARE(source.FittedInto({205, 205}).size(), QSize(137, 205));
}

// Every EXIF orientation turns the picture as Qt's own reader turns it.
void TestImageBox::orientationMatchesQtsReader_data()
{
    QTest::addColumn<int>("orientation");
    for (int orientation = 1; orientation <= 8; ++orientation)
        QTest::newRow(qPrintable(QString::number(orientation))) << orientation;
}

void TestImageBox::orientationMatchesQtsReader()
{
    QFETCH(int, orientation);
    const QByteArray jpeg = FileBytes(WritePicture(PathFor(QStringLiteral("orient_upright.jpg")), {90, 60}, "jpg"));
    const QString turned = PathFor(QStringLiteral("orient_%1.jpg").arg(orientation));
    QVERIFY(WriteBytes(turned, WithExifOrientation(jpeg, quint8(orientation))));
    QImageReader reader(turned);
    // QImageReader ignores the EXIF orientation unless told to apply it; without this line the
    // expected picture would be upright in all eight rows.
    reader.setAutoTransform(true);
    const QImage expected = reader.read();
    const PictureSource source = PictureSource::Load(turned);
    QCOMPARE(source.PixelSize(), expected.size());
    // Fitting into the picture's own size leaves nothing to scale, so what is compared is the
    // turning and mirroring alone.
    const QImage ours = source.FittedInto(source.PixelSize());
    QCOMPARE(ours.size(), expected.size());
    QVERIFY2(MeanDifference(ours, expected) < 2.0, qPrintable(QString::number(MeanDifference(ours, expected))));
}

void TestImageBox::scalesToSizeClass_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<int>("sizeClass");
    QTest::addColumn<QSize>("expected");
    struct Shape {
        const char* name;
        const char* format;
        QSize size;
    };
    for (const Shape& shape : {Shape{"wide", "jpg", {1200, 400}}, Shape{"tall", "png", {400, 1200}},
                               Shape{"square", "jpg", {600, 600}}}) {
        for (const int sizeClass : {1, 60, 200, 250}) {
            // The oblong shapes are 3 to 1, so the short side is a third of the size class,
            // rounded: 67 for 200 and 83 for 250. For size class 1 the third rounds to 0 and is
            // raised to 1.
            const int shortSide = std::max(1, qRound(sizeClass / 3.0));
            const QSize expected = shape.size.width() > shape.size.height()   ? QSize(sizeClass, shortSide)
                                   : shape.size.width() < shape.size.height() ? QSize(shortSide, sizeClass)
                                                                              : QSize(sizeClass, sizeClass);
            QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(shape.name).arg(sizeClass)))
                << QString::fromLatin1(shape.format) << shape.size << sizeClass << expected;
        }
    }
}

void TestImageBox::scalesToSizeClass()
{
    QFETCH(QString, format);
    QFETCH(QSize, source);
    QFETCH(int, sizeClass);
    QFETCH(QSize, expected);
    const QString path = PathFor(QStringLiteral("shape_%1x%2.%3").arg(source.width()).arg(source.height()).arg(format));
    // The four size classes of a shape share one file name, so the source is written by the first
    // row and reused by the others.
    if (!QFile::exists(path))
        WritePicture(path, source, format.toLatin1().constData());
    ImageBox box;
    QVERIFY(box.LoadFile(path));
    // ResizeImage takes 16-bit sizes, hence the casts. The longer side gets the size class and the
    // shorter one follows in proportion.
    box.ResizeImage(qint16(sizeClass), qint16(sizeClass), true, false, 0);
    QCOMPARE(box.DisplayedPicture().size(), expected);
    QCOMPARE(DecodeThumbnail(box.SaveBytes(4)).size(), expected);
    // Scaling never changes what the source reports.
    QCOMPARE(box.PixelWidth(), source.width());
    QCOMPARE(box.PixelHeight(), source.height());
}

void TestImageBox::laterSizeClassStartsFromTheSource()
{
    const QString path = WritePicture(PathFor(QStringLiteral("again.jpg")), {1600, 1200}, "jpg");
    ImageBox box;
    QVERIFY(box.LoadFile(path));
    box.ResizeImage(60, 60, true, false, 0);
    const QImage small = box.DisplayedPicture();
    box.ResizeImage(250, 250, true, false, 0);
    const QImage direct = PictureSource::Load(path).Scaled(250);
    // Exact equality, not a tolerance: having been scaled to 60 first must leave no trace in the
    // result at 250.
    QCOMPARE(box.DisplayedPicture(), direct);
    // An enlargement of the 60-pixel thumbnail would be visibly blurrier than the direct scale.
    const QImage enlarged = small.scaled(direct.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // This shows that the comparison above can tell the two apart; with a seed of flat colour, an
    // enlarged thumbnail could pass for a direct scale.
    QVERIFY(MeanDifference(enlarged, direct) > 1.0);
}

void TestImageBox::reducedDecodeLooksLikeFullDecode_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("jpeg, reduced by the decoder") << "jpg";
    QTest::newRow("png, reduced after decoding") << "png";
}

void TestImageBox::reducedDecodeLooksLikeFullDecode()
{
    QFETCH(QString, format);
    const QString path = WritePicture(PathFor(QStringLiteral("detail.%1").arg(format)), {2400, 1600}, format.toLatin1().constData());
    const QImage reduced = PictureSource::Load(path).Scaled(200);
    // The reference decodes every pixel and then scales once. 1600 x 200 / 2400 is 133.33, hence
    // the 133.
    const QImage full = QImage(path).scaled(200, 133, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QCOMPARE(reduced.size(), full.size());
    QVERIFY2(MeanDifference(reduced, full) < 3.0, qPrintable(QString::number(MeanDifference(reduced, full))));
}

void TestImageBox::encodesByTransparency_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("png");
    QImage opaque(40, 30, QImage::Format_RGB32);
    opaque.fill(QColor(10, 200, 30));
    QTest::newRow("opaque") << opaque << false;
    // An alpha channel alone must not lead to PNG: all its values are 255 here, so the choice has
    // to depend on the pixels and not on the image format.
    QImage alphaButOpaque(40, 30, QImage::Format_ARGB32);
    alphaButOpaque.fill(QColor(10, 200, 30));
    QTest::newRow("alpha channel, every pixel opaque") << alphaButOpaque << false;
    QImage halfTransparent = alphaButOpaque;
    // (39, 29) is the last pixel of a 40 x 30 picture, so a search for transparency that stops
    // early, or skips the last row or column, gives JPEG and fails.
    halfTransparent.setPixelColor(39, 29, QColor(10, 200, 30, 128));
    QTest::newRow("one half-transparent pixel") << halfTransparent << true;
    QImage indexed = opaque.convertToFormat(QImage::Format_Indexed8);
    QTest::newRow("indexed colours") << indexed << false;
}

void TestImageBox::encodesByTransparency()
{
    QFETCH(QImage, image);
    QFETCH(bool, png);
    const QByteArray bytes = EncodeThumbnail(image);
    QCOMPARE(IsPngBytes(bytes), png);
    QCOMPARE(IsJpegBytes(bytes), !png);
    const QImage back = DecodeThumbnail(bytes);
    QCOMPARE(back.size(), image.size());
    // The tolerance leaves room for JPEG's loss; a PNG gives its pixels back exactly.
    QVERIFY(MeanDifference(back, image) < 4.0);
}

void TestImageBox::savedBytesShowTheSamePicture_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<bool>("png");
    QTest::newRow("opaque jpeg") << "jpg" << false << false;
    QTest::newRow("opaque png") << "png" << false << false;
    QTest::newRow("half-transparent png") << "png" << true << true;
}

void TestImageBox::savedBytesShowTheSamePicture()
{
    QFETCH(QString, format);
    QFETCH(bool, alpha);
    QFETCH(bool, png);
    const QString path = WritePicture(PathFor(QStringLiteral("round_%1_%2.%1").arg(format).arg(alpha)), {800, 500},
                                      format.toLatin1().constData(), alpha);
    ImageBox chooser;
    QVERIFY(chooser.LoadFile(path));
    chooser.ResizeImage(120, 120, true, false, 0);
    const QByteArray bytes = chooser.SaveBytes(4);
    QCOMPARE(IsPngBytes(bytes), png);

    ImageBox panel;
    // The panel gets a file first so that it has a source to lose; LoadBytes must then replace
    // both the picture shown and that source.
    QVERIFY(panel.LoadFile(path));
    panel.LoadBytes(bytes, 0);
    QCOMPARE(panel.DisplayedPicture().size(), chooser.DisplayedPicture().size());
    QVERIFY(MeanDifference(panel.DisplayedPicture(), chooser.DisplayedPicture()) < 3.0);
    // The shown thumbnail replaced the source: there is nothing left to scale.
    QCOMPARE(panel.PixelWidth(), 0);
    QCOMPARE(ImageErrorNumberOf([&] { panel.ResizeImage(60, 60); }), ImageErrorNumber::NoPicture);
    // Saving needs only the picture on show, so it still works after the source is gone. The size
    // is 120 x 75 because 500 x 120 / 800 = 75.
    QCOMPARE(DecodeThumbnail(panel.SaveBytes(4)).size(), QSize(120, 75));
}

void TestImageBox::loadBytesRefusesUndecodableBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("text") << QByteArray("not a picture at all");
    QTest::newRow("nothing") << QByteArray();
    const QByteArray thumbnail = ThumbnailBytes();
    // Two thirds of the bytes keep the start of a real thumbnail, so recognising its signature is
    // not enough: the decoder must notice that the data runs out.
    QTest::newRow("thumbnail cut short") << thumbnail.left(thumbnail.size() * 2 / 3);
}

void TestImageBox::loadBytesRefusesUndecodableBytes()
{
    QFETCH(QByteArray, bytes);
    ImageBox box;
    // A good thumbnail is shown first, so that the blank display checked at the end can only come
    // from the refused bytes.
    box.LoadBytes(ThumbnailBytes({100, 75}), 0);
    QCOMPARE(box.DisplayedPicture().size(), QSize(100, 75));
    try {
        box.LoadBytes(bytes, 0);
        QFAIL("undecodable bytes were shown");
    } catch (const ImageError& error) {
        QCOMPARE(error.Number(), ImageErrorNumber::CannotRead);
        QVERIFY2(error.Description().startsWith(QStringLiteral("The stored thumbnail")), qPrintable(error.Description()));
    }
    // The previous record's thumbnail is not left on show.
    QVERIFY(box.DisplayedPicture().isNull());
}

void TestImageBox::emptyPathBlanks()
{
    ImageBox box;
    QVERIFY(box.LoadFile(WritePicture(PathFor(QStringLiteral("blank.jpg")), {90, 60}, "jpg")));
    // An empty path is a request to clear the control, not a failed load: it returns true, leaves
    // no error text and drops the source, whereas a path that cannot be read keeps the previous
    // picture.
    QVERIFY(box.LoadFile(QString(), 0));
    QVERIFY(box.DisplayedPicture().isNull());
    QCOMPARE(box.PixelWidth(), 0);
    QCOMPARE(box.PixelHeight(), 0);
    QCOMPARE(box.ErrorText(), QString());
    QVERIFY(!box.Source().has_value());
}

void TestImageBox::operationsNeedAPicture()
{
    ImageBox box;
    QCOMPARE(ImageErrorNumberOf([&] { box.ResizeImage(100, 100); }), ImageErrorNumber::NoPicture);
    QCOMPARE(ImageErrorNumberOf([&] { box.SaveBytes(4); }), ImageErrorNumber::NoPicture);

    QVERIFY(box.LoadFile(WritePicture(PathFor(QStringLiteral("cleared.png")), {90, 60}, "png")));
    // A picture is loaded by now, so the error must be about the size; on the empty control above,
    // the missing picture was the error reported.
    QCOMPARE(ImageErrorNumberOf([&] { box.ResizeImage(0, 0); }), ImageErrorNumber::BadSize);
    // A typed size class far beyond any screen would need gigabytes.
    QCOMPARE(ImageErrorNumberOf([&] { box.ResizeImage(32767, 32767); }), ImageErrorNumber::TooLarge);
    // Neither refused size may have touched the picture on show. It is still 90 x 60, as loaded,
    // because a picture smaller than the control's square is not enlarged.
    QCOMPARE(box.DisplayedPicture().size(), QSize(90, 60));
    box.SetDisplayedPicture(QImage());
    QVERIFY(box.DisplayedPicture().isNull());
    QCOMPARE(ImageErrorNumberOf([&] { box.SaveBytes(4); }), ImageErrorNumber::NoPicture);
    // Setting a null picture drops the source loaded from the file too; otherwise this resize
    // would bring the cleared picture back.
    QCOMPARE(ImageErrorNumberOf([&] { box.ResizeImage(100, 100); }), ImageErrorNumber::NoPicture);
}

void TestImageBox::paintsCentredNeverEnlarged_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("expected");
    // The control is 205 pixels square and halves are cut off: (205 - 20) / 2 = 92.5 gives 92. In
    // the rows below, 410 x 100 shrinks by half to 205 x 50 at y 77, and 50 x 820 by a quarter to
    // 12 x 205 at x 96.
    QTest::newRow("small: own size, centred") << QSize(20, 10) << QRect(92, 97, 20, 10);
    QTest::newRow("wide: scaled down to the width") << QSize(410, 100) << QRect(0, 77, 205, 50);
    QTest::newRow("tall: scaled down to the height") << QSize(50, 820) << QRect(96, 0, 12, 205);
}

void TestImageBox::paintsCentredNeverEnlarged()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, expected);
    QImage red(picture, QImage::Format_RGB32);
    red.fill(Qt::red);
    ImageBox box;
    box.SetDisplayedPicture(red);
    // grab() paints the control into a pixmap without its being shown on a screen. The size check
    // after it ensures that the expected rectangles and the pixels read use the same coordinates.
    const QImage shot = box.grab().toImage();
    QCOMPARE(shot.size(), QSize(205, 205));
    const auto isRed = [&](QPoint point) { return shot.pixelColor(point) == QColor(Qt::red); };
    QVERIFY(isRed(expected.center()));
    // The points lie one pixel inside the corners, and the blank ones two pixels outside, so that
    // softened or rounded edges do not decide the result while a wrong place or size does.
    QVERIFY(isRed(expected.topLeft() + QPoint(1, 1)));
    QVERIFY(isRed(expected.bottomRight() - QPoint(1, 1)));
    // A picture that fills the control's width or height has its outer points off the edge: for
    // the wide one the first is (-2, 75). Those count as blank, and the bounds are tested first
    // because reading a pixel outside the image is invalid.
    const auto blankOrOutside = [&](QPoint point) { return !shot.rect().contains(point) || !isRed(point); };
    QVERIFY(blankOrOutside(expected.topLeft() - QPoint(2, 2)));
    QVERIFY(blankOrOutside(expected.bottomRight() + QPoint(2, 2)));

    box.SetDisplayedPicture(QImage());
    const QImage blank = box.grab().toImage();
    // (102, 102) is the centre, which was red in all three rows, so this proves that the old
    // picture is painted over with the background colour and not merely left undrawn.
    QCOMPARE(blank.pixelColor(102, 102), box.palette().base().color());
}

QTEST_MAIN(TestImageBox)
#include "tst_imagebox.moc"
