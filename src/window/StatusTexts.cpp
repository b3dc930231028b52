// The record counter and the database size message, the two texts of the status labels. The
// catalogue's size comes from the engine, whatever kind of store holds it.
#include "StatusTexts.h"

#include "DBEngine.h"
#include "EngineError.h"

#include <QCoreApplication>

namespace lumidex {

QString RecordCounterText(qint32 currentRecord, qint32 totalRecords)
{
    return QString::number(currentRecord) + u'/' + QString::number(totalRecords);
}

namespace {

// Digits grouped by threes with the locale's separator. Grouped by hand: QLocale's own number
// forms follow locales that group otherwise (en_IN) and omit separators in the C locale.
QString GroupedDigits(qint64 value, const QLocale& locale)
{
    const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    const QString digits = QString::number(magnitude);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += locale.groupSeparator();
        grouped += digits[i];
    }
    return value < 0 ? u'-' + grouped : grouped;
}

} // namespace

QString DatabaseSizeMessage(qint64 lengthInBytes, const QLocale& locale)
{
    QString message = QCoreApplication::translate("lumidex::frmDataBase", "Database Size: \r\n");
    if (lengthInBytes != 0)
        message += GroupedDigits(lengthInBytes, locale);
    return message;
}

QString DatabaseSizeMessageForFile(const QString& path, const QLocale& locale)
{
    try {
        return DatabaseSizeMessage(DBEngine().SizeInBytes(path), locale);
    } catch (const EngineError& error) {
        // The window's own number for a file that is gone, as its handlers know it.
        if (error.Number() == EngineErrorNumber::FileNotFound)
            throw Error(FileNotFoundNumber, error.Description());
        throw;
    }
}

} // namespace lumidex
