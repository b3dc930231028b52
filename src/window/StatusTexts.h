// The two texts the status labels show: the record counter and the database size message.
#pragma once

#include <QLocale>
#include <QString>

namespace lumidex {

// "3/17": plain decimal digits, no grouping.
QString RecordCounterText(qint32 currentRecord, qint32 totalRecords);

// "Database Size: \r\n" then the length grouped by threes with the locale's separator; a length
// of 0 gives no digits.
QString DatabaseSizeMessage(qint64 lengthInBytes, const QLocale& locale = QLocale());

inline constexpr int FileNotFoundNumber = 53;

// The size message for the catalogue `path` names, its size read now through the engine. Throws
// lumidex::Error (FileNotFoundNumber, naming the file) when there is no such file.
QString DatabaseSizeMessageForFile(const QString& path, const QLocale& locale = QLocale());

} // namespace lumidex
