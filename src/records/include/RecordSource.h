// The query of the window's record source: every record, or those of one exact image name, of one
// size class, or of both. The one place that writes it, for the window and the companion alike,
// and the only query text above the engine.
#pragma once

#include <QString>

#include <optional>

namespace lumidex {

// "Select * from tblImages", narrowed by "[ImageName]=<name>" (between double quotes, its own
// double quotes doubled) and "[ThumbnailSize]=<size>", joined by " AND " when both are given. The
// name is joined in, never arg()-substituted, so no character of it can change the query. The size
// is any whole number, so that a size another program stored beyond 16 bits selects its records.
QString RecordSourceQuery(std::optional<QString> imageName, std::optional<qint64> thumbnailSize);

// The same records with every column but the thumbnail, for a listing that never shows one.
QString RecordListQuery(std::optional<QString> imageName, std::optional<qint64> thumbnailSize);

// The search condition "[ImageName] LIKE '*<part>*'": the names that hold `part`, letter case
// aside. Each of the pattern's own characters in `part` (* ? # [) is written between brackets,
// so every character of it finds only itself.
QString NameContainsCriteria(const QString& part);

} // namespace lumidex
