// lumidex-catalogue: makes, fills, lists, checks and exports thumbnail catalogues from the
// command line, with the same engine and the same storing rules as the window.
#include "Commands.h"
#include "ToolSupport.h"

#include <QCoreApplication>

#include <array>
#include <utility>

namespace {

using Command = int (*)(const QStringList&);

constexpr std::array<std::pair<const char*, Command>, 5> Commands{{
    {"new", lumidex::tool::RunNew},
    {"add", lumidex::tool::RunAdd},
    {"list", lumidex::tool::RunList},
    {"check", lumidex::tool::RunCheck},
    {"export", lumidex::tool::RunExport},
}};

QString GeneralHelp()
{
    return QStringLiteral(
        "Usage: lumidex-catalogue COMMAND [ARGUMENTS]\n"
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
        "\n"
        "'lumidex-catalogue COMMAND --help' describes a command.");
}

} // namespace

int main(int argc, char* argv[])
{
    const QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        lumidex::tool::PrintErr(GeneralHelp());
        return lumidex::tool::ExitUsage;
    }
    const QString name = arguments.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        lumidex::tool::PrintOut(GeneralHelp());
        return lumidex::tool::ExitOk;
    }
    for (const auto& [commandName, run] : Commands) {
        if (name == QLatin1String(commandName))
            return run(arguments);
    }
    lumidex::tool::PrintErr(QStringLiteral("lumidex-catalogue: unknown command '%1'\n\n").arg(name) + GeneralHelp());
    return lumidex::tool::ExitUsage;
}
