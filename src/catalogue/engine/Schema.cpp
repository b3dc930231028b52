// The fixed column table and schema text of a catalogue.
#include "Schema.h"

#include <QString>

namespace lumidex::engine {

// Scans Columns ignoring case, so "imagename" finds ImageName; an unknown name gives nullptr,
// which the caller must test. The result points into Columns itself, as ColumnIndex requires.
const ColumnDef* FindColumn(QStringView name)
{
    for (const ColumnDef& column : Columns) {
        if (name.compare(QLatin1StringView(column.name), Qt::CaseInsensitive) == 0)
            return &column;
    }
    return nullptr;
}

// The index is the distance from the start of Columns, so the third entry gives 2. Pass a
// reference to an entry of Columns, never to a copy, or the subtraction is undefined.
int ColumnIndex(const ColumnDef& column)
{
    return static_cast<int>(&column - Columns.data());
}

bool IsCatalogueTable(QStringView name)
{
    return name.compare(QLatin1StringView(TableName), Qt::CaseInsensitive) == 0;
}

// The thumbnail subquery refers to tblImages.ID of the enclosing query, so it works only where
// tblImages is being read; it yields NULL for a record without a tblThumbnails row.
const char* ColumnExpression(const ColumnDef& column)
{
    // The thumbnail lives beside the row, so that scans and counts never read picture bytes.
    if (column.plainIndex < 0)
        return "(SELECT tblThumbnails.ThumbnailImage FROM tblThumbnails WHERE tblThumbnails.ID = tblImages.ID)";
    return column.name;
}

// SQLite honours ON DELETE CASCADE only on connections with foreign_keys switched on.
const char* const CreateSchemaSql = R"sql(
CREATE TABLE tblImages (
  ID             INTEGER PRIMARY KEY,
  ImageName      TEXT NOT NULL,
  ImageHeight    INTEGER,
  ImageWidth     INTEGER,
  ImageDate      DATETIME,
  ThumbnailDate  DATETIME,
  ThumbnailSize  INTEGER
);
CREATE TABLE tblThumbnails (
  ID             INTEGER PRIMARY KEY REFERENCES tblImages (ID) ON DELETE CASCADE,
  ThumbnailImage BLOB
);
CREATE INDEX tblImages_ImageName_ThumbnailSize ON tblImages (ImageName, ThumbnailSize);
CREATE INDEX tblImages_ThumbnailSize ON tblImages (ThumbnailSize);
PRAGMA application_id = 0x4C554D58;
PRAGMA user_version = 1;
)sql";

} // namespace lumidex::engine
