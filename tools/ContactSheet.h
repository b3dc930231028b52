// Contact sheets drawn from stored thumbnails alone: picture pages (PNG or JPEG) with a grid of
// thumbnails, each captioned with its file name and pixel size, and a gallery page (HTML) with
// the thumbnails as files beside it or embedded in it. No source picture is read.
#pragma once

#include "RecordScan.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumidex::tool {

// A stored thumbnail as a page shows it: bytes a browser decodes, their type and pixel size.
struct ShowableThumbnail {
    QByteArray bytes;
    QByteArray mimeType;   // "image/jpeg"
    QString extension;     // "jpg"
    QSize size;
};

// The stored bytes as they are when a browser shows them (JPEG, PNG, GIF, WebP), else decoded and
// encoded as a thumbnail is stored; nullopt when they hold no complete picture.
std::optional<ShowableThumbnail> Showable(const QByteArray& stored);

// Draws the pages of `records` (read through `source` at their positions) in `columns` columns;
// one page is written to `output`, several to "<base>-1.<ext>", "<base>-2.<ext>", ... Returns the
// files written. Throws lumidex::Error naming the file that cannot be written.
QStringList WritePictureSheets(Recordset& source, const std::vector<ScannedRecord>& records, const QString& output,
                               int columns);

// The gallery page: `folder`/index.html with each thumbnail beside it as thumb<ID>.<ext>, or, with
// `embedded`, the one file `output` with every thumbnail inside it. Returns the page written.
QString WriteGallery(Recordset& source, const std::vector<ScannedRecord>& records, const QString& output,
                     int columns, bool embedded, const QString& title);

} // namespace lumidex::tool
