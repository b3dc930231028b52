// lumidex-catalogue: makes, fills, lists, checks and exports thumbnail catalogues from the
// command line, with the same engine and the same storing rules as the window.
#include "Commands.h"
#include "LumidexVersion.h"
#include "ToolSupport.h"
#include "Translations.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <array>
#include <cstring>
#include <memory>
#include <utility>

namespace {

using Command = int (*)(const QStringList&);

// Chooses a command by the first argument and hands it the remaining ones. The application object
// comes first, because the translations and the argument list depend on it. main answers help and
// version requests itself, then searches this table, and the chosen function's result becomes the
// exit status. The general help is a separate text, so a new command needs an entry in both.
constexpr auto Commands = std::to_array<std::pair<const char*, Command>>({
    {"new", lumidex::tool::RunNew},
    {"add", lumidex::tool::RunAdd},
    {"list", lumidex::tool::RunList},
    {"check", lumidex::tool::RunCheck},
    {"export", lumidex::tool::RunExport},
    {"stale", lumidex::tool::RunStale},
    {"refresh", lumidex::tool::RunRefresh},
    {"sheet", lumidex::tool::RunSheet},
    {"copy", lumidex::tool::RunCopy},
});

QString GeneralHelp()
{
    return QCoreApplication::translate("Companion", "Usage: lumidex-catalogue COMMAND [ARGUMENTS]\n"
        "\n"
        "Makes and fills catalogues of picture thumbnails for the Korvane Lumidex Thumbnail Viewer.\n"
        "\n"
        "Commands:\n"
        "  new FILE                              make an empty catalogue\n"
        "  add FILE [--size N] PICTURE_OR_FOLDER...\n"
        "                                        store the thumbnails of pictures and folders\n"
        "  list FILE [--name TEXT] [--size N] [--json]\n"
        "                                        show the records\n"
        "  check FILE                            check that a file is a sound catalogue\n"
        "  export FILE DIR                       write every thumbnail as a picture file\n"
        "  stale FILE [--name PATTERN] [--size N] [--deep] [--json]\n"
        "                                        list the records whose picture changed or is gone\n"
        "  refresh FILE [--deep] [--prune] [--dry-run]\n"
        "                                        store changed pictures again, drop gone ones\n"
        "  sheet FILE OUTPUT [--name PATTERN] [--size N] [--columns C]\n"
        "                                        a contact sheet: OUTPUT.png, OUTPUT.html or a folder\n"
        "  copy SOURCE DESTINATION               copy a catalogue, file or server, to a new one\n"
        "\n"
        "'lumidex-catalogue COMMAND --help' describes a command.");
}

// `sheet` draws text, and fonts need a QGuiApplication; it shows no window, so it runs on the
// offscreen platform and needs no display.
std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char* argv[])
{
    // Reads argv directly, because the kind of application must be chosen before an object exists
    // to ask for arguments(). Only the first argument counts.
    if (argc > 1 && std::strcmp(argv[1], "sheet") == 0) {
        // Must be set before the constructor runs, which reads it to load the platform plugin. It
        // replaces any value the user had set.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argc, argv);
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt keeps a reference to argc, so MakeApplication takes it by reference and main's own
    // variable outlives the application.
    const std::unique_ptr<QCoreApplication> application = MakeApplication(argc, argv);
    // Comes before any help or message is built, since translate() looks a text up at the moment
    // it is called.
    lumidex::InstallTranslations(*application);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    // A bare call is a usage error, with the help on stderr; help that was asked for goes to
    // stdout with status 0.
    if (arguments.isEmpty()) {
        lumidex::tool::PrintErr(GeneralHelp());
        return lumidex::tool::ExitUsage;
    }
    // takeFirst() also removes the name, so for `stale a.cat --deep` the command receives only
    // "a.cat" and "--deep".
    const QString name = arguments.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        lumidex::tool::PrintOut(GeneralHelp());
        return lumidex::tool::ExitOk;
    }
    if (name == QLatin1String("--version")) {
        lumidex::tool::PrintOut(QStringLiteral("lumidex-catalogue %1").arg(QString::fromLatin1(lumidex::ProgramVersion)));
        return lumidex::tool::ExitOk;
    }
    // The match is exact and case-sensitive, so "Stale" or a shortened name falls through to the
    // error below.
    for (const auto& [commandName, run] : Commands) {
        if (name == QLatin1String(commandName))
            return run(arguments);
    }
    // The help is joined on after arg() has put in the name, so arg() does not touch the help
    // text.
    lumidex::tool::PrintErr(QCoreApplication::translate("Companion", "lumidex-catalogue: unknown command '%1'\n\n").arg(name) + GeneralHelp());
    return lumidex::tool::ExitUsage;
}
