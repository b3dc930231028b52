// The text forms in which the status panel and the selection lists show column values: the
// standard form (numbers as plain digits, text as stored, dates in the general date form, null
// as empty text) and the long date form, both following the given locale.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace lumidex {

// The short date, followed by the time of day (the locale's long time without its time zone)
// only when the time is not midnight; the empty text for an invalid date-time.
QString GeneralDateText(const QDateTime& value, const QLocale& locale = QLocale());

// The date part in the locale's long date form; a value that is not a date shows in the standard
// form, as stored.
QString LongDateText(const QVariant& value, const QLocale& locale = QLocale());

QString StandardText(const QVariant& value, const QLocale& locale = QLocale());

} // namespace lumidex
