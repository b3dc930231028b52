// Picture pages of a contact sheet. The cell fits the largest size class shown (thumbnails are
// never enlarged, so each shows its stored pixels), and a page holds as many rows as fit in
// MaxPageHeight, so that each page opens in any viewer.
#include "ContactSheet.h"
#include "NameText.h"
#include "OutputFile.h"

#include "LumidexError.h"
#include "PictureSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace lumidex::tool {

namespace {

constexpr int MaxPageSide = 8000;
constexpr int Margin = 12;
constexpr int Padding = 6;
constexpr int MinBox = 32;
constexpr int MaxBox = 512;
constexpr int MinTextWidth = 120;
constexpr int FontPixels = 12;
// PNG pages are large and mostly flat colour: a light compression level is much faster and
// costs little size.
constexpr int PngQuality = 70;
constexpr int JpegQuality = 90;

struct Layout {
    int box = 100;      // the square a thumbnail is fitted into
    int columns = 1;
    QSize cell;
    int lineHeight = 0;
    int rowsPerPage = 1;
    QFont font;

    QSize PageSize(int cells) const
    {
        const int rows = (cells + columns - 1) / columns;
        return {2 * Margin + columns * cell.width(), 2 * Margin + rows * cell.height()};
    }
};

Layout MakeLayout(const std::vector<ScannedRecord>& records, int columns)
{
    Layout layout;
    int largest = 0;
    for (const ScannedRecord& record : records)
        largest = std::max(largest, record.thumbnailSize.toInt());
    layout.box = largest > 0 ? std::clamp(largest, MinBox, MaxBox) : 100;
    // Many columns of large thumbnails would make a page too wide to open: the thumbnails shrink.
    layout.box = std::max(MinBox, std::min(layout.box, (MaxPageSide - 2 * Margin) / columns - 2 * Padding));
    layout.columns = columns;
    layout.font = QFont(QStringLiteral("DejaVu Sans"));
    layout.font.setPixelSize(FontPixels);
    layout.lineHeight = QFontMetrics(layout.font).height();
    layout.cell = QSize(std::max(layout.box, MinTextWidth) + 2 * Padding, layout.box + 3 * Padding + 2 * layout.lineHeight);
    layout.rowsPerPage = std::max(1, (MaxPageSide - 2 * Margin) / layout.cell.height());
    return layout;
}

QImage StoredPicture(const QByteArray& bytes)
{
    try {
        return DecodeThumbnail(bytes);
    } catch (const std::exception&) {
        return {};
    }
}

void DrawCell(QPainter& painter, const Layout& layout, QPoint origin, const ScannedRecord& record, const QByteArray& bytes)
{
    const QRect cell(origin, layout.cell - QSize(2, 2));
    painter.fillRect(cell, QColor(0xf2, 0xf2, 0xf2));
    const QRect box(origin + QPoint((layout.cell.width() - layout.box) / 2, Padding), QSize(layout.box, layout.box));
    QImage picture = StoredPicture(bytes);
    if (picture.isNull()) {
        painter.setPen(QColor(0x99, 0x99, 0x99));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.drawText(box, Qt::AlignCenter, QCoreApplication::translate("Companion", "no thumbnail"));
    } else {
        if (picture.width() > layout.box || picture.height() > layout.box)
            picture = picture.scaled(box.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(box.topLeft() + QPoint((layout.box - picture.width()) / 2, (layout.box - picture.height()) / 2),
                          picture);
    }
    const int textWidth = layout.cell.width() - 2 * Padding;
    const QRect nameLine(origin.x() + Padding, box.bottom() + 1 + Padding, textWidth, layout.lineHeight);
    const QString name = painter.fontMetrics().elidedText(PrintableName(FileNamePart(record.imageName)),
                                                          Qt::ElideMiddle, textWidth);
    painter.setPen(QColor(0x20, 0x20, 0x20));
    painter.drawText(nameLine, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, name);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.drawText(nameLine.translated(0, layout.lineHeight), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     PixelSizeText(record.imageWidth, record.imageHeight) + QCoreApplication::translate("Companion", ", size ")
                         + record.thumbnailSize.toString());
}

// The first page is OUTPUT itself, the name asked for; the pages after it OUTPUT-2, OUTPUT-3, ...
QString PagePath(const QString& output, int page)
{
    if (page == 1)
        return output;
    const QFileInfo info(output);
    const QString suffix = info.suffix();
    return output.left(output.size() - suffix.size() - 1) + QLatin1Char('-') + QString::number(page) + QLatin1Char('.') + suffix;
}

void WritePage(const QImage& page, const QString& path)
{
    const QByteArray format = QFileInfo(path).suffix().toLower() == QLatin1String("png") ? "png" : "jpeg";
    OutputFile file(path);
    QImageWriter writer(&file.Device(), format);
    writer.setQuality(format == "png" ? PngQuality : JpegQuality);
    if (!writer.write(page))
        file.Fail(writer.error() != QImageWriter::UnknownError ? writer.errorString() : file.Device().errorString());
    file.Commit();
}

// One page's work: its cells (records first .. first + thumbnails.size() - 1) and where it goes.
struct Page {
    int first = 0;
    std::vector<QByteArray> thumbnails;
    QString path;
    std::exception_ptr failure;
};

// Draws and writes a page; runs on a worker thread, so a failure is kept for the caller.
void MakePage(const Layout& layout, const std::vector<ScannedRecord>& records, Page& page) noexcept
{
    try {
        const int cells = int(page.thumbnails.size());
        QImage image(layout.PageSize(cells), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(layout.font);
        for (int i = 0; i < cells; ++i) {
            const QPoint origin(Margin + i % layout.columns * layout.cell.width(),
                                Margin + i / layout.columns * layout.cell.height());
            DrawCell(painter, layout, origin, records[std::size_t(page.first + i)], page.thumbnails[std::size_t(i)]);
        }
        painter.end();
        page.thumbnails.clear();
        WritePage(image, page.path);
    } catch (...) {
        page.failure = std::current_exception();
    }
}

} // namespace

QStringList WritePictureSheets(Recordset& source, const std::vector<ScannedRecord>& records, const QString& output,
                               int columns)
{
    const Layout layout = MakeLayout(records, columns);
    const int perPage = layout.rowsPerPage * columns;
    const int count = int(records.size());
    const int pages = std::max(1, (count + perPage - 1) / perPage);
    // Encoding a page costs more than all else, so a few pages are drawn and encoded at once; the
    // catalogue is read on this thread only.
    const int atOnce = std::clamp(QThread::idealThreadCount(), 1, 4);
    RecordWalker walker(source);
    QStringList written;
    for (int group = 0; group < pages; group += atOnce) {
        std::vector<Page> batch;
        for (int page = group; page < std::min(pages, group + atOnce); ++page) {
            Page& next = batch.emplace_back();
            next.first = page * perPage;
            next.path = PagePath(output, page + 1);
            for (int i = next.first; i < std::min(count, next.first + perPage); ++i)
                next.thumbnails.push_back(walker.At(records[std::size_t(i)]).FieldValue(QStringLiteral("ThumbnailImage")).toByteArray());
        }
        {
            std::vector<std::jthread> workers;
            for (std::size_t i = 1; i < batch.size(); ++i)
                workers.emplace_back([&, i] { MakePage(layout, records, batch[i]); });
            MakePage(layout, records, batch[0]);
        }
        for (Page& page : batch) {
            if (page.failure)
                std::rethrow_exception(page.failure);
            written.append(page.path);
        }
    }
    return written;
}

} // namespace lumidex::tool
