// The gallery page of a contact sheet: plain HTML and CSS, no script. Every text from the
// catalogue is escaped for HTML (and control characters made visible) before it is written, a
// content security policy forbids scripts should anything slip through, and the thumbnail files
// are named by record ID only, so no stored name ever becomes a path.
#include "ContactSheet.h"
#include "NameText.h"
#include "OutputFile.h"

#include "LumidexError.h"
#include "PictureSource.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <exception>

namespace lumidex::tool {

namespace {

// The order matters. toHtmlEscaped() leaves the apostrophe alone, so it is replaced afterwards;
// done before, the ampersand of &#39; would itself be escaped and the reader would see the code
// instead of the character.
QString Html(const QString& text)
{
    return PrintableName(text).toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

[[noreturn]] void CannotWrite(const QString& path, const QString& cause)
{
    throw Error(0, QCoreApplication::translate("Companion", "cannot write %1: %2").arg(QDir::toNativeSeparators(path), cause));
}

// The arg() calls bind to the second literal only, so a title that contains %1 is left as it is.
// Both %2 marks take the box height. The policy admits data: images for the embedded gallery and
// inline styles for the style block below.
QByteArray PageStart(const QString& title, int columns, int box)
{
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
               "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src 'self' file: data:; "
               "style-src 'unsafe-inline'\">\n"
               "<title>") .toUtf8() + Html(title).toUtf8() + QStringLiteral(
               "</title>\n<style>\n"
               "body{font-family:sans-serif;margin:16px;background:#fff;color:#202020}\n"
               ".sheet{display:grid;grid-template-columns:repeat(%1,minmax(0,1fr));gap:10px}\n"
               "figure{margin:0;padding:6px;background:#f2f2f2;text-align:center;overflow-wrap:anywhere}\n"
               ".box{height:%2px;display:flex;align-items:center;justify-content:center}\n"
               ".box img{max-width:100%;max-height:%2px}\n"
               ".none{color:#999;border:1px solid #999}\n"
               "figcaption{font-size:12px;margin-top:6px}\n"
               ".name{font-weight:bold}.folder,.dates{color:#606060}\n"
               "</style>\n</head>\n<body>\n").arg(columns).arg(box).toUtf8();
}

// The class attribute is left open so that each branch can end it, as "box" or as "box none". The
// image source goes in unescaped, which holds because WriteGallery builds it from a type and
// base64 text or from a record ID and extension, never from a stored name.
QByteArray Figure(const ScannedRecord& record, const QByteArray& imageSource, const std::optional<ShowableThumbnail>& shown)
{
    const QString name = Html(FileNamePart(record.imageName));
    // The folder is what stands before the file name, its separator included: for a/b/c.jpg with
    // the name c.jpg, the first 9 - 5 = 4 characters, a/b/.
    const QString folder = Html(record.imageName.left(record.imageName.size() - FileNamePart(record.imageName).size()));
    QByteArray html = "<figure><div class=\"box";
    if (shown) {
        html += "\"><img src=\"" + imageSource + "\" width=\"" + QByteArray::number(shown->size.width()) +
                "\" height=\"" + QByteArray::number(shown->size.height()) + "\" alt=\"" + name.toUtf8() + "\">";
    } else {
        html += " none\">no thumbnail";
    }
    html += "</div><figcaption><div class=\"name\">" + name.toUtf8() + "</div><div class=\"folder\">" +
            folder.toUtf8() + "</div><div>" + Html(PixelSizeText(record.imageWidth, record.imageHeight)).toUtf8() +
            ", size class " + Html(record.thumbnailSize.toString()).toUtf8() + "</div><div class=\"dates\">picture " +
            Html(DayText(record.imageDate)).toUtf8() + ", stored " + Html(DayText(record.thumbnailDate)).toUtf8() +
            "</div></figcaption></figure>\n";
    return html;
}

// A size class that is not a number counts as 0. Classes 96 and 160 give a box of 160, no records
// give 32, and 1024 gives 512, where the style sheet's max-height shrinks the picture to fit.
int LargestBox(const std::vector<ScannedRecord>& records)
{
    int largest = 0;
    for (const ScannedRecord& record : records)
        largest = std::max(largest, record.thumbnailSize.toInt());
    return std::clamp(largest, 32, 512);
}

} // namespace

std::optional<ShowableThumbnail> Showable(const QByteArray& stored)
{
    try {
        // Probes the header and checks that the data is complete, without decoding it.
        const PictureSource source = PictureSource::FromBytes(stored, QString());
        QBuffer buffer;
        buffer.setData(stored);
        buffer.open(QIODevice::ReadOnly);
        // The format is read from the bytes themselves, since a stored thumbnail comes with no
        // file name to tell it.
        const QByteArray format = QImageReader::imageFormat(&buffer);
        static const QList<QPair<QByteArray, QByteArray>> Shown{
            {"jpeg", "jpg"}, {"png", "png"}, {"gif", "gif"}, {"webp", "webp"}};
        for (const auto& [type, extension] : Shown) {
            if (format == type)
                return ShowableThumbnail{stored, "image/" + type, QString::fromLatin1(extension), source.PixelSize()};
        }
        // For a format outside the list, such as BMP. The encoder may produce PNG or JPEG, so the
        // signature of the new bytes decides the type and extension.
        const QByteArray bytes = EncodeThumbnail(DecodeThumbnail(stored));
        const bool png = bytes.startsWith("\x89PNG");
        return ShowableThumbnail{bytes, png ? "image/png" : "image/jpeg", png ? QStringLiteral("png") : QStringLiteral("jpg"),
                                 source.PixelSize()};
    } catch (const std::exception&) {
        // A failure in probing, decoding or encoding ends here, so one bad thumbnail becomes a "no
        // thumbnail" box and the rest of the gallery goes on.
        return std::nullopt;
    }
}

// The page stays under its temporary name while the thumbnails are written, and takes its real
// name last. If something throws midway, an earlier page is left as it was, but thumbnail files
// already written stay in the folder.
QString WriteGallery(Recordset& source, const std::vector<ScannedRecord>& records, const QString& output,
                     int columns, bool embedded, const QString& title)
{
    const QDir folder(output);
    // An embedded gallery needs no folder of its own, as output is then the page file itself.
    if (!embedded && !folder.mkpath(QStringLiteral(".")))
        CannotWrite(output, QCoreApplication::translate("Companion", "the folder cannot be made"));
    const QString pagePath = embedded ? output : folder.filePath(QStringLiteral("index.html"));
    OutputFile page(pagePath);
    page.Write(PageStart(title, columns, LargestBox(records)));
    page.Write("<h1>" + Html(title).toUtf8() + "</h1>\n<p>" + QByteArray::number(qsizetype(records.size())) +
                                   " thumbnails</p>\n<div class=\"sheet\">\n");
    RecordWalker walker(source);
    for (const ScannedRecord& record : records) {
        const std::optional<ShowableThumbnail> shown =
            Showable(walker.At(record).FieldValue(QStringLiteral("ThumbnailImage")).toByteArray());
        QByteArray imageSource;
        // Without a thumbnail the source stays empty, and Figure() does not use it.
        if (shown && embedded) {
            imageSource = "data:" + shown->mimeType + ";base64," + shown->bytes.toBase64();
        } else if (shown) {
            const QString fileName = QStringLiteral("thumb%1.%2").arg(record.key).arg(shown->extension);
            // Not synced one by one: the page, written last and whole, is what makes the gallery.
            WriteOutputFile(folder.filePath(fileName), shown->bytes, OutputFile::Sync::Later);
            // A bare file name is relative to the page, so the folder can be moved as a whole.
            imageSource = fileName.toUtf8();
        }
        page.Write(Figure(record, imageSource, shown));
    }
    page.Write("</div>\n</body>\n</html>\n");
    // Without this call the destructor would delete the temporary file and no page would appear.
    page.Commit();
    return pagePath;
}

} // namespace lumidex::tool
