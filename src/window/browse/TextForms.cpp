// Text forms of column values for the status panel and the selection lists.
#include "TextForms.h"

namespace lumidex {
namespace {

// The locale's long time form names the time zone; catalogue dates are naive local times, so the
// zone (and brackets left empty by removing it) are dropped. Quoted literal text is kept.
QString TimeFormatWithoutZone(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        result += c;
    }
    return result.remove(QStringLiteral("()")).trimmed();
}

} // namespace

QString GeneralDateText(const QDateTime& value, const QLocale& locale)
{
    if (!value.isValid())
        return {};
    const QString date = locale.toString(value.date(), QLocale::ShortFormat);
    if (value.time() == QTime(0, 0))
        return date;
    return date + u' ' + locale.toString(value.time(), TimeFormatWithoutZone(locale));
}

QString LongDateText(const QVariant& value, const QLocale& locale)
{
    if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid())
        return locale.toString(value.toDateTime().date(), QLocale::LongFormat);
    if (value.typeId() == QMetaType::QDate && value.toDate().isValid())
        return locale.toString(value.toDate(), QLocale::LongFormat);
    return StandardText(value, locale);
}

QString StandardText(const QVariant& value, const QLocale& locale)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return GeneralDateText(value.toDateTime(), locale);
    case QMetaType::QDate:
        return GeneralDateText(value.toDate().startOfDay(), locale);
    default:
        // Numbers become plain decimal digits (no grouping), text stays as stored.
        return value.toString();
    }
}

} // namespace lumidex
