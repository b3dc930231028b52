// Help, argument parsing, printing and failure reporting shared by the companion's commands.
#include "ToolSupport.h"

#include "Locator.h"

#include "LumidexError.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <exception>

namespace lumidex::tool {

namespace {

// Gives the commands a common way to parse, print and finish. Both print functions go through one
// writer, which adds the newline, converts to the local encoding and flushes at once. Fail and
// UsageError print to stderr and return the exit status, so a caller can report and return in one
// statement. ParseCommand yields a status when the command should stop, and RunGuarded turns
// exceptions from the command's work into Fail.
void Print(std::FILE* stream, const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stream);
    std::fflush(stream);
}

QString Prefix(const QString& command)
{
    return QStringLiteral("lumidex-catalogue %1: ").arg(command);
}

} // namespace

void PrintOut(const QString& line) { Print(stdout, line); }
void PrintErr(const QString& line) { Print(stderr, line); }

int Fail(const QString& command, const QString& message)
{
    // The message is appended after arg() has run, so a "%1" inside it stays as written.
    PrintErr(Prefix(command) + message);
    return ExitFailed;
}

int UsageError(const QString& command, const QString& message)
{
    PrintErr(Prefix(command) + message);
    PrintErr(QCoreApplication::translate("Companion", "Try 'lumidex-catalogue %1 --help'.").arg(command));
    return ExitUsage;
}

std::optional<int> ParseCommand(QCommandLineParser& parser, const CommandHelp& help,
                                const QStringList& arguments, qsizetype minPositional,
                                qsizetype maxPositional)
{
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QCoreApplication::translate("Companion", "Show this help."));
    parser.addOption(helpOption);
    // Makes -deep mean --deep; by default Qt would read it as the short options d, e, e and p.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // QCommandLineParser skips the first element as the program's name.
    if (!parser.parse(QStringList{QStringLiteral("lumidex-catalogue")} + arguments))
        return UsageError(help.name, parser.errorText());
    // Tested before the arguments are counted, so `stale --help` works without a FILE.
    if (parser.isSet(helpOption)) {
        // One arg() call with all three texts replaces the markers in a single pass, so a marker
        // inside a text is left alone.
        PrintOut(QCoreApplication::translate("Companion", "Usage: lumidex-catalogue %1 %2\n\n%3")
                     .arg(help.name, help.synopsis, help.description.trimmed()));
        return ExitOk;
    }
    // With limits 1 and 1, no argument fails the first test and two fail the second.
    const qsizetype count = parser.positionalArguments().size();
    if (count < minPositional)
        return UsageError(help.name, QCoreApplication::translate("Companion", "missing arguments; usage: lumidex-catalogue %1 %2")
                                         .arg(help.name, help.synopsis));
    if (maxPositional >= 0 && count > maxPositional)
        return UsageError(help.name, QCoreApplication::translate("Companion", "too many arguments; usage: lumidex-catalogue %1 %2")
                                         .arg(help.name, help.synopsis));
    return std::nullopt;
}

int RunGuarded(const QString& command, const std::function<int()>& body)
{
    try {
        // Error is caught first so that its own Description() is used for the message.
        return body();
    } catch (const Error& error) {
        return Fail(command, error.Description());
    } catch (const std::exception& error) {
        return Fail(command, QString::fromLocal8Bit(error.what()));
    }
}

QString CountOf(qint64 count, const char* noun)
{
    // The noun must be Latin-1 and form its plural with a plain s.
    return QString::number(count) + QLatin1Char(' ') + QLatin1StringView(noun) + (count == 1 ? "" : "s");
}

QString Quoted(const QString& path)
{
    // A server address is never printed with its password.
    return QLatin1Char('"') + QDir::toNativeSeparators(Locator(path).Shown()) + QLatin1Char('"');
}

} // namespace lumidex::tool
