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

// Whether the locale that governs messages (LC_ALL, else LC_MESSAGES, else LANG, as POSIX has it)
// is C or POSIX, which ask for the untranslated texts whatever LANGUAGE says, as for every program
// that uses gettext. Qt's own QLocale::system() lets LANGUAGE win even then; this is also how the
// tests keep the programs in English (LC_ALL=C.UTF-8).
inline bool MessagesUntranslated()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (value.isEmpty())
            continue;
        const QString name = value.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
        return name == QLatin1String("C") || name == QLatin1String("POSIX");
    }
    return true;
}

inline void InstallTranslations(QCoreApplication& application, const QString& folder = TranslationsFolder())
{
    if (MessagesUntranslated())
        return;
    const QLocale locale = QLocale::system();
    auto* const qt = new QTranslator(&application);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    auto* const own = new QTranslator(&application);
    if (own->load(locale, QStringLiteral("lumidex"), QStringLiteral("_"), folder))
        QCoreApplication::installTranslator(own);
}

} // namespace lumidex
