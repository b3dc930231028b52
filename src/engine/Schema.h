// The catalogue format as the engine sees it: the seven columns every query knows, where each
// one is stored, and the format's marks. Every identifier a store ever puts into a statement
// comes from this table, never from a query text.
#pragma once

#include <QStringView>

#include <array>
#include <cstdint>

namespace lumidex::engine {

enum class ColumnKind { Text, Blob, Int16, DateTime };

struct ColumnDef {
    const char* name;     // as stored and as written into SQL
    ColumnKind kind;
    int plainIndex;       // place in the tblImages row the engine reads; -1: kept in tblThumbnails
};

// In the order of "Select *".
inline constexpr std::array<ColumnDef, 7> Columns{{
    {"ImageName", ColumnKind::Text, 0},
    {"ThumbnailImage", ColumnKind::Blob, -1},
    {"ImageHeight", ColumnKind::Int16, 1},
    {"ImageWidth", ColumnKind::Int16, 2},
    {"ImageDate", ColumnKind::DateTime, 3},
    {"ThumbnailDate", ColumnKind::DateTime, 4},
    {"ThumbnailSize", ColumnKind::Int16, 5},
}};
inline constexpr int PlainColumnCount = 6;
inline constexpr const ColumnDef& ImageNameColumn = Columns[0];
inline constexpr const ColumnDef& ThumbnailColumn = Columns[1];

// The column of that name (matched without regard to letter case), or nullptr.
const ColumnDef* FindColumn(QStringView name);
int ColumnIndex(const ColumnDef& column);
bool IsCatalogueTable(QStringView name);

// The largest value a catalogue reads or writes, in a file or on a server: a thumbnail's bytes
// stay well below it.
inline constexpr int MaxValueBytes = 256 << 20;

inline constexpr std::int32_t ApplicationId = 0x4C554D58;  // 'LUMX'
inline constexpr const char* TableName = "tblImages";
inline constexpr int FormatVersion = 1;

} // namespace lumidex::engine
