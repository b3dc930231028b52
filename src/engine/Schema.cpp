// The fixed column table of a catalogue.
#include "Schema.h"

#include <QString>

namespace lumidex::engine {

// The pointer leads into Columns itself, so its target suits ColumnIndex.
const ColumnDef* FindColumn(QStringView name)
{
    for (const ColumnDef& column : Columns) {
        if (name.compare(QLatin1StringView(column.name), Qt::CaseInsensitive) == 0)
            return &column;
    }
    return nullptr;
}

int ColumnIndex(const ColumnDef& column)
{
    // Pointer distance from the table's start: `column` must be an element of Columns, never a
    // copy; ThumbnailColumn gives 1.
    return static_cast<int>(&column - Columns.data());
}

bool IsCatalogueTable(QStringView name)
{
    return name.compare(QLatin1StringView(TableName), Qt::CaseInsensitive) == 0;
}

} // namespace lumidex::engine
