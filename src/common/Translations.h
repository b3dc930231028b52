// Speaks the user's language: installs the program's own translation for the system locale and
// Qt's, which covers what Qt itself shows (the buttons of message boxes, the file dialog, the
// editing menu of a text box). Both programs call it once, right after making the application.
#pragma once

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

namespace lumidex {

// Where the program's .qm files lie: share/lumidex/translations beside the folder of the program.
// One rule serves an install under any prefix (/usr/bin and /usr/share/lumidex/translations) and
// the build tree, whose programs sit one folder below the top of it as well.
inline QString TranslationsFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../share/lumidex/translations");
}

// A locale of "C" or "POSIX" asks for the untranslated texts, whatever LANGUAGE says, as it does
// for every program that uses gettext; this is also how the tests keep the programs in English.
inline void InstallTranslations(QCoreApplication& application, const QString& folder = TranslationsFolder())
{
    const QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        return;
    auto* const qt = new QTranslator(&application);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    auto* const own = new QTranslator(&application);
    if (own->load(locale, QStringLiteral("lumidex"), QStringLiteral("_"), folder))
        QCoreApplication::installTranslator(own);
}

} // namespace lumidex
