// Starts the application: reads the command line (a catalogue to open, --help, --version), shows
// the one window and opens the catalogue named there, as File, Open would, or else the last one
// opened, when the person's settings say so.
#include "LumidexVersion.h"
#include "Prompts.h"
#include "Translations.h"
#include "frmDataBase.h"

#include <QCoreApplication>
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QSettings>

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr int ExitUsage = 2;

void Print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// The argument as the system passed it: the window must see a name that is not valid text as
// it is, not as the replacement characters Qt decoded it into.
QByteArray RawArgument(int argc, char* argv[], const QString& decoded)
{
    for (int i = 1; i < argc; ++i)
        if (QFile::decodeName(argv[i]) == decoded)
            return argv[i];
    return QFile::encodeName(decoded);
}

// The catalogue to open, none, or the exit status when the program should end at once.
struct StartRequest {
    std::optional<QByteArray> catalogue;
    std::optional<int> exitStatus;
};

// Qt takes its own options (-reverse, -style, -platform, ...) wherever they stand, so it is given
// only the arguments before "--": after it, every argument is a name, "-reverse" included.
int QtArgumentCount(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--") == 0)
            return i;
    return argc;
}

// What Qt left of its part of the command line, then the rest as the system passed it.
QStringList ProgramArguments(int argc, char* argv[], int namesFrom)
{
    QStringList arguments = QCoreApplication::arguments();
    for (int i = namesFrom; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));
    return arguments;
}

StartRequest ReadCommandLine(int argc, char* argv[], int namesFrom)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("Program", "Korvane Lumidex Thumbnail Viewer: browse a catalogue of picture "
                                                    "thumbnails and store new ones."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QCoreApplication::translate("Program", "Show this help and exit."));
    parser.addOption(help);
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QCoreApplication::translate("Program", "Show the version and exit."));
    parser.addOption(version);
    parser.addPositionalArgument(QCoreApplication::translate("Program", "catalogue"),
                                 QCoreApplication::translate("Program", "The catalogue to open at start, as File, Open would open it."),
                                 QCoreApplication::translate("Program", "[CATALOGUE]"));
    const auto usageError = [&parser](const QString& message) {
        Print(stderr, QStringLiteral("lumidex: %1\n\n").arg(message) + parser.helpText().trimmed() + u'\n');
        return StartRequest{std::nullopt, ExitUsage};
    };
    if (!parser.parse(ProgramArguments(argc, argv, namesFrom)))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        Print(stdout, parser.helpText().trimmed() + u'\n');
        return {std::nullopt, 0};
    }
    if (parser.isSet(version)) {
        Print(stdout, QStringLiteral("lumidex %1\n").arg(QString::fromLatin1(lumidex::ProgramVersion)));
        return {std::nullopt, 0};
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return usageError(QCoreApplication::translate("Program", "one catalogue at most, %1 given").arg(positional.size()));
    if (positional.isEmpty())
        return {};
    if (positional.front().isEmpty())
        return usageError(QCoreApplication::translate("Program", "the catalogue's name is empty"));
    return {RawArgument(argc, argv, positional.front()), std::nullopt};
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt keeps both for the application's lifetime and removes the options it takes from them.
    const int namesFrom = QtArgumentCount(argc, argv);
    int qtArgc = namesFrom;
    std::vector<char*> qtArgv(argv, argv + qtArgc);
    qtArgv.push_back(nullptr);
    QApplication app(qtArgc, qtArgv.data());
    QCoreApplication::setApplicationName(QStringLiteral("lumidex"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(lumidex::ProgramVersion));
    // Lets a desktop match the window to its entry, and so to its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("lumidex"));
    lumidex::InstallTranslations(app);
    const StartRequest request = ReadCommandLine(argc, argv, namesFrom);
    if (request.exitStatus)
        return *request.exitStatus;

    lumidex::QtPrompts prompts;
    lumidex::frmDataBase window(prompts);
    // The recent catalogues live in the person's own settings file (~/.config/Korvane/lumidex.conf).
    window.RememberIn(std::make_unique<QSettings>(QStringLiteral("Korvane"), QStringLiteral("lumidex")));
    window.show();
    if (request.catalogue)
        window.OpenCatalogueAtStart(*request.catalogue);
    else
        window.ReopenLastCatalogue();
    return QApplication::exec();
}
