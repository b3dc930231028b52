// `sheet` on real catalogues whose thumbnails are solid, distinct colours: the picture pages are
// checked pixel by pixel (each cell holds its record's thumbnail, in record order, captioned, and
// pages split past the size limit), and the gallery page is opened in a real headless Chromium:
// every thumbnail is decoded and shown, hostile names show as text, no stored name becomes a
// file name, and no script or event handler reaches the page. The files of `sheet` and `export`
// replace a link planted at their names instead of writing where it points.
#include "CatalogueConditions.h"
#include "ToolRun.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include <unistd.h>

using namespace lumidex::test;

namespace {

// One record to build and later to look for: RecordsOf turns it into stored thumbnail bytes, and
// the tests then search the finished page for its colour and compare what they find with its size.
struct Cell {
    QString name;
    QColor colour;
    QSize size;  // empty: the record's thumbnail is not a picture
};

// Draws in memory and returns the encoded bytes. PNG is lossless, so the colour comes back exactly
// and the PNG pages can be compared with tolerance 0.
QByteArray SolidPng(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

// Keeps the order of the cells, so a cell's index is also its record's place in the catalogue. A
// cell with an empty size gets markup as its thumbnail bytes, which must neither be drawn nor
// reach the gallery as an element.
std::vector<FixtureRecord> RecordsOf(const std::vector<Cell>& cells, qint16 sizeClass)
{
    std::vector<FixtureRecord> records;
    for (const Cell& cell : cells)
        records.push_back(Record(cell.name, sizeClass,
                                 cell.size.isEmpty() ? QByteArray("<svg onload=alert(3)>") : SolidPng(cell.size, cell.colour)));
    return records;
}

// Compares channel by channel and includes the limits; alpha is ignored. With tolerance 8, a red
// of 220 accepts 212 to 228, and with tolerance 0 only the exact colour matches.
bool Near(QRgb pixel, QColor colour, int tolerance)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// The bounding box of the pixels of `colour`, and how many there are.
QRect FindColour(const QImage& image, QColor colour, int tolerance, int* count = nullptr)
{
    // Starts as a null rectangle, and uniting that with the first matching pixel gives just that
    // pixel. If no pixel matches, the box stays null with width and height 0, so a size check on
    // it fails.
    QRect box;
    int found = 0;
    for (int y = 0; y < image.height(); ++y) {
        // The cast reads four bytes for each pixel, so the image has to be in a 32-bit format.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (Near(line[x], colour, tolerance)) {
                // One matching pixel elsewhere on the page stretches the box, so a thumbnail drawn
                // twice or in pieces shows up as a box of another size.
                box |= QRect(x, y, 1, 1);
                ++found;
            }
        }
    }
    if (count)
        *count = found;
    return box;
}

// Dark means all three channels below 110. Each picture in HostileCells has a channel of at least
// 160, so a solid thumbnail cannot pass for the text of a caption.
bool HasDarkPixel(const QImage& image, const QRect& area)
{
    // The area may reach past the image's edge, as the strip below a thumbnail in the last row
    // can. Where nothing overlaps, the intersection is empty, the loops do not run and the answer
    // is false.
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qRed(pixel) < 110 && qGreen(pixel) < 110 && qBlue(pixel) < 110)
                return true;
        }
    }
    return false;
}

// A colour of its own for each of up to 500 records, exact in a PNG.
QColor IndexColour(int i)
{
    // The decimal digits of the index become the channels: ones in red, tens in green, hundreds in
    // blue. Index 237 gives red 50 + 7 * 20 = 190, green 50 + 3 * 20 = 110 and blue 50 + 2 * 40 =
    // 130.
    return QColor(50 + i % 10 * 20, 50 + i / 10 % 10 * 20, 50 + i / 100 * 40);
}

// The inverse of IndexColour, with -1 for a pixel that is not one of its colours. (190, 110, 130)
// leaves 140, 60 and 80, which is 200 + 30 + 7 = 237. The steps and limits here must change
// together with those of IndexColour.
int IndexOfColour(QRgb pixel)
{
    const int r = qRed(pixel) - 50;
    const int g = qGreen(pixel) - 50;
    const int b = qBlue(pixel) - 50;
    // The tests for negative values are needed beside the remainders, because -20 % 20 is 0 too:
    // without them (30, 70, 50) would be read as index 10 - 1 = 9.
    if (r < 0 || g < 0 || b < 0 || r % 20 || g % 20 || b % 40 || r > 180 || g > 180 || b > 160)
        return -1;
    return b / 40 * 100 + g / 20 * 10 + r / 20;
}

// The order matters: the sheet test works out row and column from the index, and takes the column
// spacing from the first two cells, so both of those must be pictures. Any two colours must also
// differ by more than 48 in some channel, or the JPEG row with tolerance 24 could count one pixel
// for both.
const std::vector<Cell> HostileCells{
    {"/p/<img src=x onerror=alert(1)>.jpg", QColor(220, 30, 30), {100, 75}},
    {"/p/%1 %2 \"q\" 'a' [b] & c.jpg", QColor(30, 160, 40), {60, 100}},
    {"/p/<script>alert(2)</script>.png", QColor(40, 60, 220), {100, 100}},
    {"/p/broken.jpg", QColor(), {}},
    {"/p/../../etc/passwd", QColor(230, 200, 20), {80, 60}},
    {QStringLiteral("/p/ctl\u0001\u001b[31m.jpg"), QColor(200, 40, 200), {90, 90}},
    {QStringLiteral("/p/photo\u202Egpj.exe"), QColor(240, 130, 40), {70, 90}},
    {"/p/plain.jpg", QColor(20, 200, 200), {100, 50}},
};

} // namespace

// Qt Test calls the private slots: a function ending in _data fills a table, and its namesake runs
// once for each row, with init before every run. Each test builds a catalogue in the row's own
// folder, runs the tool on it and then judges the files and the text it left.
class tst_tool_sheet : public QObject {
    Q_OBJECT

private slots:
    void init();
    void pictureSheetHoldsEachThumbnailInItsCell_data();
    void pictureSheetHoldsEachThumbnailInItsCell();
    void picturePagesSplitPastTheLimit();
    void galleryShowsEveryThumbnailAndNamesAsText_data();
    void galleryShowsEveryThumbnailAndNamesAsText();
    void refusesBadArgumentsAndWritesNothing_data();
    void refusesBadArgumentsAndWritesNothing();
    void helpNamesEveryKindOfSheet();
    void oneThumbnailIsCountedInTheSingular();
    void outputsReplaceSymlinksNeverFollowThem_data();
    void outputsReplaceSymlinksNeverFollowThem();

private:
    // Only puts a name together and creates nothing. It needs the folder made by init, so the
    // _data functions, which run before init, cannot use it.
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // A QTemporaryDir picks its folder when constructed, so a new folder takes a new object.
    // Replacing the pointer destroys the old object, which deletes its folder with everything in
    // it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Gives every row an empty folder, so the tests may compare complete directory listings. If the
// check fails here, Qt Test does not run the test function for that row.
void tst_tool_sheet::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_tool_sheet::pictureSheetHoldsEachThumbnailInItsCell_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("tolerance");

    QTest::newRow("one column") << "sheet.png" << QStringList{"--columns", "1"} << 1 << 0;
    QTest::newRow("three columns") << "sheet.png" << QStringList{"--columns", "3"} << 3 << 0;
    QTest::newRow("six columns by default") << "sheet.PNG" << QStringList{} << 6 << 0;
    // JPEG changes colours slightly and blurs edges, hence the tolerance of 24 where the PNG rows
    // have 0. The name in the next row is 123 letters of two UTF-8 bytes each plus four for the
    // extension: 246 + 4 = 250.
    QTest::newRow("JPEG, four columns") << "sheet.jpg" << QStringList{"--columns", "4"} << 4 << 24;
    // 250 bytes, near the 255 a name may have: the page's temporary name must fit too.
    QTest::newRow("a name of 250 bytes") << QString(123, QChar(0xe9)) + ".png" << QStringList{"--columns", "3"} << 3 << 0;
}

void tst_tool_sheet::pictureSheetHoldsEachThumbnailInItsCell()
{
    QFETCH(QString, output);
    QFETCH(QStringList, options);
    QFETCH(int, columns);
    QFETCH(int, tolerance);

    const QString catalogue = MakeCatalogue(path("c.mdb"), RecordsOf(HostileCells, 100));
    const ToolRun run = RunTool(QStringList{"sheet", catalogue, path(output)} + options);
    QVERIFY2(run.exitCode == 0, qPrintable(run.All()));
    const QImage sheet(path(output));
    QVERIFY(!sheet.isNull());
    // The full listing proves that all eight cells went onto a single page, even in one column,
    // and that no second page appeared beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), (QStringList{"c.mdb", output}));

    // The entry of a cell without a picture stays at (0, 0), so the comparisons below have to skip
    // it.
    std::vector<QPoint> centres(HostileCells.size());
    for (std::size_t i = 0; i < HostileCells.size(); ++i) {
        const Cell& cell = HostileCells[i];
        if (cell.size.isEmpty())
            continue;
        int count = 0;
        const QRect box = FindColour(sheet, cell.colour, tolerance, &count);
        // Integer division makes this 0 for PNG, where the size must be exact, and 24 / 12 = 2
        // pixels for the blurred edges of a JPEG.
        QVERIFY2(qAbs(box.width() - cell.size.width()) <= tolerance / 12 &&
                     qAbs(box.height() - cell.size.height()) <= tolerance / 12,
                 qPrintable(QStringLiteral("%1: %2 x %3").arg(cell.name).arg(box.width()).arg(box.height())));
        // The box alone could have holes. A count equal to its area, 100 * 75 = 7500 for the first
        // cell, shows that the thumbnail is solid and unscaled.
        if (tolerance == 0)
            QCOMPARE(count, cell.size.width() * cell.size.height());
        centres[i] = box.center();
        // The caption is looked for in a strip 45 pixels high right under the thumbnail and 10
        // pixels wider on either side, since text may be wider than a narrow picture.
        QVERIFY2(HasDarkPixel(sheet, QRect(box.left() - 10, box.bottom() + 1, box.width() + 20, 45)), qPrintable(cell.name));
    }
    // Cells in record order, row by row: one centre line per column and per row, evenly spaced.
    const auto same = [](int a, int b) { return qAbs(a - b) <= 1; };
    // Centres are whole pixels, so thumbnails of odd and even width can differ by one in the same
    // column, which is why `same` allows 1. With one column there is no spacing to measure.
    const int pitchX = columns > 1 ? centres[1].x() - centres[0].x() : 0;
    for (std::size_t i = 0; i < centres.size(); ++i) {
        for (std::size_t j = 0; j < centres.size(); ++j) {
            if (HostileCells[i].size.isEmpty() || HostileCells[j].size.isEmpty())
                continue;
            const int columnI = int(i) % columns, columnJ = int(j) % columns;
            const int rowI = int(i) / columns, rowJ = int(j) / columns;
            // With three columns, cell 2 is in column 2 and cell 4 in column 1, so the expected
            // distance from 2 to 4 is minus one spacing.
            QVERIFY(same(centres[j].x() - centres[i].x(), (columnJ - columnI) * pitchX));
            // Compares two truth values, so it fails both when one row lies on two lines and when
            // two rows share a line.
            QCOMPARE(rowI == rowJ, same(centres[i].y(), centres[j].y()));
            // The extra 1 matches the slack of `same`: a difference of up to 1 is the same line
            // and anything more is below it, never both.
            QCOMPARE(rowI < rowJ, centres[i].y() + 1 < centres[j].y());
        }
    }
    // The thumbnails are up to 100 pixels wide, so a smaller spacing would let neighbours touch or
    // overlap.
    QVERIFY(columns == 1 || pitchX > 100);
}

void tst_tool_sheet::picturePagesSplitPastTheLimit()
{
    // Must stay within the 500 indexes that IndexColour can tell apart. At 24 pixels each the
    // thumbnails alone take 6000 of the 8000 pixels a page may have, so the captions push a single
    // column over the limit.
    constexpr int Records = 250;
    std::vector<FixtureRecord> records;
    for (int i = 0; i < Records; ++i)
        records.push_back(Record(QStringLiteral("/p/r%1.jpg").arg(i), 32, SolidPng({32, 24}, IndexColour(i))));
    const QString catalogue = MakeCatalogue(path("c.mdb"), records);

    const ToolRun run = RunTool({"sheet", catalogue, path("sheet.png"), "--columns", "1"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.All()));
    // The first page has the name asked for; the next ones count on from 2.
    QVERIFY(!QFileInfo::exists(path("sheet-1.png")));
    const auto pagePath = [&](int page) {
        return path(page == 1 ? QStringLiteral("sheet.png") : QStringLiteral("sheet-%1.png").arg(page));
    };
    // Down the middle of each page, in page order: every record once, in record order. A
    // thumbnail is a run of 24 pixels of its colour; caption text is shorter.
    std::vector<int> seen;
    int pages = 0;
    // Stops at the first page number without a file. A gap in the numbering therefore hides the
    // later pages, and the count of records below fails.
    for (; QFileInfo::exists(pagePath(pages + 1)); ++pages) {
        QVERIFY2(run.out.contains(QStringLiteral("  \"%1\"").arg(pagePath(pages + 1))), qPrintable(run.out));
        const QImage page(pagePath(pages + 1));
        QVERIFY(page.height() <= 8000);
        // From here on `run` is a count of pixels and hides the tool's result of the same name. It
        // starts anew on each page, so a thumbnail cut in two by a page break is not counted.
        int run = 0;
        for (int y = 0; y < page.height(); ++y) {
            const int index = IndexOfColour(page.pixel(page.width() / 2, y));
            // Grows only while a pixel has the same valid index as the one above it. Grey text can
            // hit a colour by chance, (90, 90, 90) reads as 122, but does not keep it for 24 rows.
            // A run passes 24 only once, so each thumbnail is noted once.
            run = index >= 0 && y > 0 && index == IndexOfColour(page.pixel(page.width() / 2, y - 1)) ? run + 1 : 1;
            if (index >= 0 && run == 24)
                seen.push_back(index);
        }
    }
    QVERIFY2(pages >= 2, qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("Wrote %1 thumbnails on %2 pages:").arg(Records).arg(pages)), qPrintable(run.out));
    // Comes before the loop because a failed QCOMPARE leaves the function, so the loop cannot
    // index past the end of a shorter list.
    QCOMPARE(int(seen.size()), Records);
    for (int i = 0; i < Records; ++i)
        QCOMPARE(seen[std::size_t(i)], i);
}

void tst_tool_sheet::galleryShowsEveryThumbnailAndNamesAsText_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("page");

    QTest::newRow("folder") << "gallery" << "gallery/index.html";
    QTest::newRow("one page") << "gallery.html" << "gallery.html";
}

void tst_tool_sheet::galleryShowsEveryThumbnailAndNamesAsText()
{
    QFETCH(QString, output);
    QFETCH(QString, page);

    const QString catalogue = MakeCatalogue(path("c.mdb"), RecordsOf(HostileCells, 100));
    const ToolRun run = RunTool({"sheet", catalogue, path(output), "--columns", "4"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.All()));
    const qsizetype shown = std::count_if(HostileCells.begin(), HostileCells.end(), [](const Cell& c) { return !c.size.isEmpty(); });
    // The files are the page and one thumbnail per shown record, named by ID only.
    QStringList expected{"c.mdb", output};
    // Has to run before the browser starts, which puts its profile and the screenshot into this
    // same folder.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), expected);
    if (output == "gallery") {
        const QStringList files = QDir(path(output)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // Seven of the eight cells have pictures, so the folder holds seven thumbnails and
        // index.html, and nothing for the broken one.
        QCOMPARE(files.size(), shown + 1);
        for (const QString& file : files)
            QVERIFY2(QRegularExpression("^(index\\.html|thumb[0-9]+\\.png)$").match(file).hasMatch(), qPrintable(file));
    }

    const QString chromium = QStandardPaths::findExecutable("chromium");
    if (chromium.isEmpty())
        QSKIP("chromium is not installed (scripts/setup installs it)");
    QProcess browser;
    // One run delivers both proofs: the screenshot shows what was decoded, and the dumped DOM what
    // the page was parsed into. The screenshot covers only the window, so 1000 x 900 must hold all
    // rows. Chromium refuses to start as root without --no-sandbox.
    browser.start(chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                             "--disable-background-networking", "--disable-component-update", "--disable-sync",
                             "--user-data-dir=" + path("browser"), "--window-size=1000,900", "--hide-scrollbars",
                             "--screenshot=" + path("shot.png"), "--dump-dom",
                             QUrl::fromLocalFile(path(page)).toString()});
    QVERIFY(browser.waitForFinished(120'000));
    const QString dom = QString::fromUtf8(browser.readAllStandardOutput());
    const QImage shot(path("shot.png"));
    QVERIFY2(!shot.isNull(), qPrintable(browser.readAllStandardError()));

    // Every thumbnail decoded and shown whole: a broken image shows none of its colour.
    for (const Cell& cell : HostileCells) {
        if (cell.size.isEmpty())
            continue;
        int count = 0;
        FindColour(shot, cell.colour, 8, &count);
        // Allows a tenth of the pixels to be lost to scaling or edges: a 100 x 75 thumbnail needs
        // 7500 * 9 / 10 = 6750 pixels of its colour.
        QVERIFY2(count >= cell.size.width() * cell.size.height() * 9 / 10, qPrintable(cell.name));
    }
    // The names are text: the only elements are the page's own, and each img has only its own
    // attributes (values are quoted, so without them only the names remain).
    QVERIFY2(!dom.contains(QRegularExpression("<script", QRegularExpression::CaseInsensitiveOption)), qPrintable(dom));
    // Chromium writes text back with <, > and & escaped but quotes as they are, so these strings
    // show the parsed text and not the bytes of the HTML file.
    QVERIFY2(dom.contains("<div class=\"name\">&lt;img src=x onerror=alert(1)&gt;.jpg</div>"), qPrintable(dom));
    // The stored name is split at its last slash, which here is the one inside the closing tag, so
    // the markup is spread over name and folder and both halves must be escaped.
    QVERIFY(dom.contains("<div class=\"name\">script&gt;.png</div><div class=\"folder\">/p/&lt;script&gt;alert(2)&lt;/</div>"));
    QVERIFY(dom.contains("<div class=\"name\">%1 %2 \"q\" 'a' [b] &amp; c.jpg</div>"));
    QVERIFY(dom.contains("<div class=\"name\">ctl\\x01\\x1b[31m.jpg</div>"));
    // U+202E turns the direction of the text after it, which would make this name look as if it
    // ended in .jpg. It has to appear as a visible escape instead.
    QVERIFY2(dom.contains("<div class=\"name\">photo\\u202egpj.exe</div>"), qPrintable(dom));
    const QRegularExpression image("<img([^>]*)>");
    qsizetype images = 0;
    for (auto it = image.globalMatch(dom); it.hasNext(); ++images) {
        QString attributes = it.next().captured(1);
        // Removes each value with its equals sign, so src="x" alt="y" becomes src alt. An event
        // handler brought in by a name would be left over as an extra word.
        attributes.remove(QRegularExpression("=\"[^\"]*\""));
        QCOMPARE(attributes.simplified(), QStringLiteral("src width height alt"));
    }
    QCOMPARE(images, shown);
}

void tst_tool_sheet::refusesBadArgumentsAndWritesNothing_data()
{
    // The _data function runs before init has made the folder, so the rows hold placeholders and
    // the test puts the real paths in.
    QTest::addColumn<QStringList>("arguments");  // CAT: a catalogue, TEXT: a text file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("named");

    QTest::newRow("no columns") << QStringList{"sheet", "CAT", "s.png", "--columns", "0"} << 2 << "--columns 0";
    QTest::newRow("too many columns") << QStringList{"sheet", "CAT", "s.png", "--columns", "51"} << 2 << "51";
    QTest::newRow("columns not a number") << QStringList{"sheet", "CAT", "s.png", "--columns", "six"} << 2 << "six";
    // The message must repeat the argument as typed. If it were filled into a text whose other
    // markers are replaced afterwards, %2%1 would be replaced as well.
    QTest::newRow("columns holding markers") << QStringList{"sheet", "CAT", "s.png", "--columns", "%2%1"} << 2
                                             << "--columns %2%1: give one whole number from 1 to 50";
    QTest::newRow("no output") << QStringList{"sheet", "CAT"} << 2 << "missing arguments";
    QTest::newRow("unclosed set") << QStringList{"sheet", "CAT", "s.png", "--name", "[x"} << 2 << "[x";
    QTest::newRow("unclosed set, new spelling") << QStringList{"sheet", "CAT", "s.png", "--name-like", "[x"} << 2
                                                << "--name-like [x";
    QTest::newRow("both spellings") << QStringList{"sheet", "CAT", "s.png", "--name-like", "*", "--name", "*"} << 2
                                    << "once";
    QTest::newRow("no record like it") << QStringList{"sheet", "CAT", "s.png", "--name-like", "none*"} << 1
                                       << "nothing was written";
    QTest::newRow("output is a file") << QStringList{"sheet", "CAT", "TEXT"} << 1 << "notes.txt";
    QTest::newRow("no record chosen") << QStringList{"sheet", "CAT", "s.png", "--name", "none"} << 1 << "nothing was written";
    QTest::newRow("not a catalogue") << QStringList{"sheet", "TEXT", "s.png"} << 1 << "notes.txt";
}

void tst_tool_sheet::refusesBadArgumentsAndWritesNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, named);

    const QString catalogue = MakeCatalogue(path("c.mdb"), RecordsOf(HostileCells, 100));
    const QString text = path("notes.txt");
    QVERIFY(WriteBytes(text, "a list of pictures\n"));
    // The pattern is anchored, so only an argument that is exactly CAT is replaced and not one
    // that merely contains it.
    arguments.replaceInStrings(QRegularExpression("^CAT$"), catalogue);
    arguments.replaceInStrings(QRegularExpression("^TEXT$"), text);
    const QByteArray before = FileBytes(catalogue);

    const ToolRun run = RunTool(arguments, m_dir->path());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(named), qPrintable(run.err));
    QCOMPARE(FileBytes(catalogue), before);
    QCOMPARE(FileBytes(text), QByteArray("a list of pictures\n"));
    // An s.png written in spite of the error would be a third entry here.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"c.mdb", "notes.txt"}));
}

void tst_tool_sheet::oneThumbnailIsCountedInTheSingular()
{
    const QString catalogue = MakeCatalogue(path("c.mdb"), {RecordsOf(HostileCells, 100).front()});
    const ToolRun one = RunTool({"sheet", catalogue, path("one.png")});
    QVERIFY2(one.out.startsWith(QStringLiteral("Wrote 1 thumbnail on 1 page:\n")), qPrintable(one.All()));
    const ToolRun gallery = RunTool({"sheet", catalogue, path("one.html")});
    QVERIFY2(gallery.out.startsWith(QStringLiteral("Wrote 1 thumbnail to ")), qPrintable(gallery.All()));
    const ToolRun exported = RunTool({"export", catalogue, path("out")});
    QVERIFY2(exported.out.startsWith(QStringLiteral("Wrote 1 thumbnail to ")), qPrintable(exported.All()));
}

void tst_tool_sheet::helpNamesEveryKindOfSheet()
{
    const ToolRun run = RunTool({"sheet", "--help"});
    QCOMPARE(run.exitCode, 0);
    for (const char* words : {"Usage: lumidex-catalogue sheet FILE OUTPUT [--name PATTERN] [--size N] [--columns C]",
                              "OUTPUT.png or OUTPUT.jpg", "size class under it", "the first page is OUTPUT.png",
                              "OUTPUT-2.png", "OUTPUT.html", "index.html", "no picture is read",
                              "--name-like PATTERN", "the old spelling of --name-like"})
        QVERIFY2(run.out.contains(words), qPrintable(run.out));
    QVERIFY(RunTool({"--help"}).out.contains("  sheet FILE OUTPUT"));
}

// Five outputs times three kinds of link give fifteen rows. A planted name must be exactly the one
// the tool writes for the single record; otherwise the link stays where it is and the test fails.
void tst_tool_sheet::outputsReplaceSymlinksNeverFollowThem_data()
{
    QTest::addColumn<QStringList>("arguments");  // after the catalogue
    QTest::addColumn<QString>("planted");        // the name a link is planted at
    QTest::addColumn<QString>("link");           // symlink, dangling symlink or hard link

    const struct {
        const char* row;
        QStringList arguments;
        QString planted;
    } outputs[] = {
        {"gallery thumbnail", {"sheet", "out"}, "out/thumb1.png"},
        {"gallery index.html", {"sheet", "out"}, "out/index.html"},
        {"picture page", {"sheet", "out/s.png"}, "out/s.png"},
        {"one-file gallery", {"sheet", "out/g.html"}, "out/g.html"},
        {"exported thumbnail", {"export", "out"}, "out/1-plain-100.png"},
    };
    for (const auto& output : outputs) {
        for (const char* link : {"symlink", "dangling symlink", "hard link"})
            QTest::addRow("%s, %s", output.row, link) << output.arguments << output.planted << QString::fromLatin1(link);
    }
}

void tst_tool_sheet::outputsReplaceSymlinksNeverFollowThem()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, planted);
    QFETCH(QString, link);

    const QString catalogue = MakeCatalogue(path("c.mdb"), RecordsOf({{"/p/plain.jpg", QColor(20, 200, 200), {40, 30}}}, 100));
    QVERIFY(QDir().mkpath(path("out")) && QDir().mkpath(path("elsewhere")));
    const QString target = path("elsewhere/precious.txt");
    const QByteArray precious("not to be overwritten\n");
    const bool dangling = link == "dangling symlink";
    if (!dangling)
        QVERIFY(WriteBytes(target, precious));
    // The global link() needs its :: because the fetched variable of the same name hides it. A
    // hard link is a second name for the same file, so writing into the existing file would change
    // the target too.
    if (link == "hard link")
        QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(path(planted)).constData()), 0);
    else
        QVERIFY(QFile::link(target, path(planted)));

    const ToolRun run = RunTool({arguments.at(0), catalogue, path(arguments.at(1))});
    QVERIFY2(run.exitCode == 0, qPrintable(run.All()));
    if (dangling)
        QVERIFY2(!QFileInfo::exists(target), "the dangling symlink's target was made");
    else
        QCOMPARE(FileBytes(target), precious);
    // isFile and size follow a symlink to its target, so isSymLink is needed to show that the link
    // itself was replaced. For a hard link the proof is the unchanged target above.
    const QFileInfo written(path(planted));
    QVERIFY2(!written.isSymLink() && written.isFile() && written.size() > 0, qPrintable(planted));
    // No temporary file is left behind.
    QCOMPARE(QDir(path("out")).entryList({".*.tmp"}, QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

// The class is defined in this .cpp, so the code moc generates for its Q_OBJECT is included right
// here.
QTEST_MAIN(tst_tool_sheet)
#include "tst_tool_sheet.moc"
