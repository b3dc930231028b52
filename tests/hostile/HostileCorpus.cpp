// The seeds are drawn by the test fixtures (and one progressive JPEG encoded here); each file is
// one seed changed by one kind of damage. The first files are the hand-made bombs and chains,
// one of each; the rest cycle through the random kinds and the seeds, from a fixed random seed.
#include "HostileCorpus.h"

#include "CatalogueFixture.h"
#include "PictureBytes.h"
#include "PictureFactory.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QtEndian>

#include <functional>
#include <stdexcept>
#include <vector>

namespace lumidex::test {
namespace {

// The extension has no dot; it names the output file and also tells Damage which end marker to
// append.
struct Seed {
    QByteArray bytes;
    QByteArray extension;
};

// One finished corpus entry. The kind becomes part of the file name, so it must hold only
// characters that are valid there.
struct Damaged {
    QByteArray kind;
    QByteArray extension;
    QByteArray bytes;
};

QByteArray BigEndian32(quint32 value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}

// The length counts the data alone, while the checksum covers the type and the data. Added chunks
// therefore stay well formed, and a reader has to process them instead of stopping at a bad
// checksum.
QByteArray PngChunk(const QByteArray& type, const QByteArray& data)
{
    return BigEndian32(quint32(data.size())) + type + data + BigEndian32(Crc32(type + data));
}

const QByteArray PngSignature = QByteArray::fromHex("89504E470D0A1A0A");

// A real PNG of `side` x `side` grey pixels, all zero: a few tens of kilobytes that inflate to
// side * side bytes.
QByteArray ZeroPng(int side)
{
    QByteArray header = BigEndian32(quint32(side)) + BigEndian32(quint32(side));
    header += QByteArray::fromHex("0800000000");   // 8-bit grey, no interlace
    // PNG puts a filter byte before each row, hence side + 1. A side of 6000 gives 6000 * 6001 =
    // 36,006,000 bytes. The cast comes first so that the product is computed in qsizetype.
    const QByteArray raw(qsizetype(side) * (side + 1), '\0');
    // qCompress puts its own four-byte length before the zlib stream. IDAT holds the bare stream,
    // so those four bytes are dropped.
    return PngSignature + PngChunk("IHDR", header) + PngChunk("IDAT", qCompress(raw, 9).mid(4)) +
           PngChunk("IEND", {});
}

// Goes through a temporary file in the corpus folder. It is removed once read, because the `add`
// test takes the whole folder and would count a leftover seed as one more picture.
QByteArray SeedBytes(const QString& folder, const char* format, QSize size, bool alpha = false)
{
    const QString path = QDir(folder).filePath(QStringLiteral("seed.%1").arg(QLatin1String(format)));
    const QByteArray bytes = FileBytes(WritePicture(path, size, format, alpha));
    QFile::remove(path);
    return bytes;
}

QByteArray ProgressiveJpeg(const QByteArray& jpeg)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(QImage::fromData(jpeg)))
        throw std::runtime_error("cannot encode a progressive seed");
    return out;
}

// Bombs picks seeds by their position in this list, so reordering it or inserting in the middle
// would hand a bomb the wrong format. The position also decides which seed each random file gets.
std::vector<Seed> MakeSeeds(const QString& folder)
{
    const QByteArray jpeg = SeedBytes(folder, "jpg", {64, 48});
    return {
        {jpeg, "jpg"},
        {ProgressiveJpeg(jpeg), "jpg"},
        {SeedBytes(folder, "png", {64, 48}), "png"},
        {SeedBytes(folder, "png", {40, 40}, true), "png"},
        {SeedBytes(folder, "gif", {48, 32}), "gif"},
        {SeedBytes(folder, "bmp", {40, 30}), "bmp"},
        {SeedBytes(folder, "tiff", {40, 30}), "tiff"},
        {SeedBytes(folder, "webp", {64, 48}), "webp"},
        {SeedBytes(folder, "webp", {40, 40}, true), "webp"},
    };
}

// Finds the frame header by a plain byte search, not by walking the segments: first the baseline
// marker over the whole file, then the progressive one.
qsizetype JpegFrame(const QByteArray& jpeg)
{
    for (const char* marker : {"\xFF\xC0", "\xFF\xC2"}) {
        const qsizetype at = jpeg.indexOf(QByteArray(marker, 2));
        if (at >= 0)
            return at;
    }
    return -1;
}

QByteArray WithJpegFrameSize(QByteArray jpeg, quint16 width, quint16 height)
{
    // After the two marker bytes come a two-byte length and one precision byte, so the height is
    // at +5 and the width at +7, in that order. The scan data stays as it was, so a tiny file
    // claims a huge picture. The JPEG must contain one of the markers JpegFrame looks for.
    const qsizetype frame = JpegFrame(jpeg);
    qToBigEndian(height, jpeg.data() + frame + 5);
    qToBigEndian(width, jpeg.data() + frame + 7);
    return jpeg;
}

// The offset of a baseline TIFF's first directory entry with `tag`, or -1.
qsizetype TiffEntry(const QByteArray& tiff, quint16 tag)
{
    // Reads the file as little-endian, with the first directory's offset at byte 4. The directory
    // is a 16-bit count followed by 12-byte entries.
    const qsizetype directory = qFromLittleEndian<quint32>(tiff.constData() + 4);
    const int count = qFromLittleEndian<quint16>(tiff.constData() + directory);
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = directory + 2 + 12 * i;
        if (qFromLittleEndian<quint16>(tiff.constData() + entry) == tag)
            return entry;
    }
    return -1;
}

// Returns the file unchanged when the tag is absent.
QByteArray WithTiffValue(QByteArray tiff, quint16 tag, quint32 value)
{
    const qsizetype entry = TiffEntry(tiff, tag);
    if (entry >= 0) {
        const quint16 type = qFromLittleEndian<quint16>(tiff.constData() + entry + 2);
        // Type 3 is a 16-bit value held in the first half of the four-byte field, so only the low
        // 16 bits are kept: 100000 would be stored as 34464.
        if (type == 3)
            qToLittleEndian(quint16(value), tiff.data() + entry + 8);
        else
            qToLittleEndian(value, tiff.data() + entry + 8);
    }
    return tiff;
}

// A TIFF whose directory chain goes on: its first directory points to `copies` copies of itself,
// the last one back to the first.
QByteArray TiffChain(QByteArray tiff, int copies)
{
    const qsizetype directory = qFromLittleEndian<quint32>(tiff.constData() + 4);
    const int count = qFromLittleEndian<quint16>(tiff.constData() + directory);
    // Covers the count and the entries but not the four-byte link to the next directory, which
    // follows them. With 10 entries that is 122 bytes, so each copy adds 126.
    const qsizetype length = 2 + 12 * count;
    const QByteArray entries = tiff.mid(directory, length);
    qsizetype previousNext = directory + length;
    for (int i = 0; i < copies; ++i) {
        // The next copy will start at the present end of the file, so this offset must be taken
        // and linked before the copy is appended.
        const qsizetype at = tiff.size();
        qToLittleEndian(quint32(at), tiff.data() + previousNext);
        tiff += entries + QByteArray(4, '\0');
        previousNext = at + length;
    }
    // Closes the loop. With no copies, previousNext is still the first directory's own link, so
    // that directory points to itself.
    qToLittleEndian(quint32(directory), tiff.data() + previousNext);
    return tiff;
}

// The GIF's first image block (from its descriptor to its last data sub-block).
QByteArray GifImageBlock(const QByteArray& gif)
{
    // Skips the 13 bytes of header and screen descriptor and a 256-colour palette, where a 0x2C
    // byte could be mistaken for an image descriptor. The GIF must have a global palette of that
    // size.
    const qsizetype start = gif.indexOf('\x2C', 13 + 3 * 256);
    return gif.mid(start, gif.size() - 1 - start);
}

QByteArray WithBmpField32(QByteArray bmp, qsizetype offset, quint32 value)
{
    qToLittleEndian(value, bmp.data() + offset);
    return bmp;
}

// One of each bomb and chain, from the seeds.
std::vector<Damaged> Bombs(const std::vector<Seed>& seeds)
{
    // These indexes follow the order in MakeSeeds; the two seeds with alpha are not used here.
    const QByteArray& jpeg = seeds[0].bytes;
    const QByteArray& progressive = seeds[1].bytes;
    const QByteArray& png = seeds[2].bytes;
    const QByteArray& gif = seeds[4].bytes;
    const QByteArray& bmp = seeds[5].bytes;
    const QByteArray& tiff = seeds[6].bytes;
    const QByteArray& webp = seeds[7].bytes;
    std::vector<Damaged> bombs;
    bombs.push_back({"progressive-claims-30000x30000", "jpg", WithJpegFrameSize(progressive, 30000, 30000)});
    bombs.push_back({"progressive-claims-6000x6000", "jpg", WithJpegFrameSize(progressive, 6000, 6000)});
    bombs.push_back({"baseline-claims-65535x65535", "jpg", WithJpegFrameSize(jpeg, 65535, 65535)});
    bombs.push_back({"baseline-claims-0x0", "jpg", WithJpegFrameSize(jpeg, 0, 0)});
    // The two-byte end marker is left off so that more scans can follow, and is put back after the
    // last one.
    QByteArray scans = progressive.left(progressive.size() - 2);
    const qsizetype lastScan = progressive.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const QByteArray oneScan = progressive.mid(lastScan, progressive.size() - 2 - lastScan);
    for (int i = 0; i < 3000; ++i)
        scans += oneScan;
    bombs.push_back({"progressive-3000-more-scans", "jpg", scans + "\xFF\xD9"});
    QByteArray segments = jpeg.left(2);
    // The length 0x0010 counts its own two bytes and the 14 of text. A segment is thus 18 bytes
    // with its marker, and 20,000 of them add 360,000 bytes.
    const QByteArray comment = QByteArray::fromHex("FFFE0010") + QByteArray(14, 'x');
    for (int i = 0; i < 20000; ++i)
        segments += comment;
    bombs.push_back({"20000-comment-segments", "jpg", segments + jpeg.mid(2)});
    bombs.push_back({"png-claims-100000x100000", "png", WithPngSize(png, 100000, 100000)});
    bombs.push_back({"png-claims-2147483647-wide", "png", WithPngSize(png, 0x7FFFFFFF, 1)});
    bombs.push_back({"png-inflates-to-36MB", "png", ZeroPng(6000)});
    bombs.push_back({"png-inflates-beyond-its-size", "png", WithPngSize(ZeroPng(1000), 1000, 20000)});
    // The first 33 bytes are the 8-byte signature and the 25-byte IHDR chunk. IHDR must stay
    // first, so the text chunks go in right after it.
    QByteArray chunks = png.left(33);
    const QByteArray text = PngChunk("tEXt", "Comment\0x" + QByteArray(20, 'y'));
    for (int i = 0; i < 50000; ++i)
        chunks += text;
    bombs.push_back({"png-50000-text-chunks", "png", chunks + png.mid(33)});
    QByteArray screen = gif;
    qToLittleEndian(quint16(65535), screen.data() + 6);
    qToLittleEndian(quint16(65535), screen.data() + 8);
    bombs.push_back({"gif-screen-65535x65535", "gif", screen});
    // Drops the trailer byte, since readers stop there; the ";" added after the frames is that
    // same byte, 0x3B.
    QByteArray frames = gif.left(gif.size() - 1);
    for (int i = 0; i < 5000; ++i)
        frames += GifImageBlock(gif);
    bombs.push_back({"gif-5000-frames", "gif", frames + ";"});
    QByteArray extensions = gif.left(13 + 3 * 256);
    const QByteArray control = QByteArray::fromHex("21F904000A000000");
    for (int i = 0; i < 50000; ++i)
        extensions += control;
    bombs.push_back({"gif-50000-extensions", "gif", extensions + gif.mid(13 + 3 * 256)});
    // Each 0x7F read as a length announces 127 more bytes, so the filler parses as 128-byte
    // sub-blocks. After 1,562 of them 64 bytes remain, and the file ends inside a sub-block with
    // no zero terminator.
    bombs.push_back({"gif-endless-extension", "gif", gif.left(13 + 3 * 256) + "\x21\xFE" + QByteArray(200000, '\x7F')});
    bombs.push_back({"bmp-claims-100000x100000", "bmp",
                     WithBmpField32(WithBmpField32(bmp, 18, 100000), 22, 100000)});
    // As a signed number this is -2147483648. A negative BMP height means rows stored top-down,
    // and this one has no positive counterpart in 32 bits.
    bombs.push_back({"bmp-height-min-int", "bmp", WithBmpField32(bmp, 22, 0x80000000)});
    bombs.push_back({"bmp-data-offset-beyond-end", "bmp", WithBmpField32(bmp, 10, 0xFFFFFFF0)});
    bombs.push_back({"tiff-claims-4294967295-wide", "tiff", WithTiffValue(tiff, 256, 0xFFFFFFFF)});
    bombs.push_back({"tiff-claims-100000x100000", "tiff", WithTiffValue(WithTiffValue(tiff, 256, 100000), 257, 100000)});
    bombs.push_back({"tiff-strip-beyond-end", "tiff", WithTiffValue(tiff, 273, 0xFFFFFF00)});
    bombs.push_back({"tiff-directory-loop", "tiff", TiffChain(tiff, 0)});
    bombs.push_back({"tiff-20000-directories-in-a-loop", "tiff", TiffChain(tiff, 20000)});
    QByteArray riff = webp;
    qToLittleEndian(quint32(0xFFFFFFF0), riff.data() + 4);
    bombs.push_back({"webp-riff-claims-4GB", "webp", riff});
    return bombs;
}

// One random kind of damage to `bytes`.
QByteArray Damage(const QByteArray& bytes, const QByteArray& extension, int kind, QRandomGenerator& random,
                  QByteArray& name)
{
    // Gives an offset from `from` to the last byte. The lower bound of 1 keeps the random range
    // from being empty when nothing lies beyond `from`.
    const auto position = [&](qsizetype from) {
        return from + qsizetype(random.bounded(quint32(std::max<qsizetype>(1, bytes.size() - from))));
    };
    switch (kind) {
    case 0: {
        name = "cut";
        // The position is at most size - 1, so at least one byte is lost, and the result can be
        // empty.
        return bytes.left(position(0));
    }
    case 1: {
        name = "cut-and-closed";
        const QByteArray cut = bytes.left(position(1));
        if (extension == "jpg")
            return cut + "\xFF\xD9";
        if (extension == "png")
            return cut + PngChunk("IEND", {});
        if (extension == "gif")
            return cut + "\x00\x3B";
        return cut;
    }
    case 2: {
        name = "bits-flipped";
        QByteArray flipped = bytes;
        // Flips may land on the same bit twice and cancel out.
        const int flips = 1 + int(random.bounded(8u));
        for (int i = 0; i < flips; ++i)
            flipped[position(0)] ^= char(1 << random.bounded(8u));
        return flipped;
    }
    case 3: {
        name = "smeared";
        QByteArray smeared = bytes;
        const qsizetype at = position(0);
        // Between 1 and 32 bytes, clipped so that the run stops at the end of the file.
        const qsizetype length = std::min<qsizetype>(1 + random.bounded(32u), smeared.size() - at);
        const char fill = "\x00\xFF\x7F\x80"[random.bounded(4u)];
        for (qsizetype i = 0; i < length; ++i)
            smeared[at + i] = random.bounded(2u) ? fill : char(random.bounded(256u));
        return smeared;
    }
    default: {
        name = "header-extreme";
        // The offset below stays under size - 4, so even a four-byte write fits. This needs a seed
        // longer than four bytes.
        QByteArray changed = bytes;
        // A 16- or 32-bit field among the first bytes, where the headers are, set to an extreme.
        const qsizetype at = position(0) % std::min<qsizetype>(64, changed.size() - 4);
        static const quint32 extremes[] = {0, 1, 0x7FFF, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
        const quint32 value = extremes[random.bounded(quint32(std::size(extremes)))];
        // The big-endian branch writes 32 bits and the little-endian one only the low 16, so there
        // 0x7FFFFFFF becomes 0xFFFF and 0x80000000 becomes 0.
        if (random.bounded(2u))
            qToBigEndian(value, changed.data() + at);
        else
            qToLittleEndian(quint16(value), changed.data() + at);
        return changed;
    }
    }
}

} // namespace

QStringList MakeHostileCorpus(const QString& folder, int count)
{
    const std::vector<Seed> seeds = MakeSeeds(folder);
    std::vector<Damaged> files = Bombs(seeds);
    // All the random files draw from this one generator in turn, so an extra draw or a new seed
    // changes the files after it. A larger count only adds files behind those of a smaller one.
    QRandomGenerator random(20261216);
    for (int i = 0; qsizetype(files.size()) < count; ++i) {
        const Seed& seed = seeds[std::size_t(i) % seeds.size()];
        QByteArray kind;
        // The kind changes after a full round of the nine seeds, so 45 files cover every pairing.
        // For i = 20 the seed is 20 % 9 = 2, a PNG, and the kind is 20 / 9 = 2, flipped bits.
        QByteArray bytes = Damage(seed.bytes, seed.extension, int((i / int(seeds.size())) % 5), random, kind);
        files.push_back({kind, seed.extension, std::move(bytes)});
    }
    QStringList paths;
    // The bombs are all built whatever the count, so a small count must cut the list here.
    for (int i = 0; i < count && i < int(files.size()); ++i) {
        const Damaged& file = files[std::size_t(i)];
        // Zero-padding to four digits makes name order equal corpus order up to 9999. The window
        // test picks its files by the dash in the name.
        const QString path = QDir(folder).filePath(QStringLiteral("%1-%2.%3")
                                                       .arg(i, 4, 10, QLatin1Char('0'))
                                                       .arg(QLatin1String(file.kind), QLatin1String(file.extension)));
        if (!WriteBytes(path, file.bytes))
            throw std::runtime_error("cannot write " + path.toStdString());
        paths.append(path);
    }
    return paths;
}

} // namespace lumidex::test
