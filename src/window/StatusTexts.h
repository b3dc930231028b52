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

// The size message for a file, read now as a 64-bit length. Throws lumidex::Error (53, naming
// the file) when the file cannot be found.
QString DatabaseSizeMessageForFile(const QString& path, const QLocale& locale = QLocale());

} // namespace lumidex
