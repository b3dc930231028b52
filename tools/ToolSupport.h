// What every command of lumidex-catalogue shares: its help text, parsing of its arguments,
// printing, the exit statuses and the one place where failures become messages.
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <optional>

namespace lumidex::tool {

inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;  // the command ran and failed, or found a fault
inline constexpr int ExitUsage = 2;   // the command line itself is wrong
inline constexpr int ExitSkipped = 3; // the command did its work but left some inputs out

struct CommandHelp {
    QString name;         // "add"
    QString synopsis;     // "FILE [--size N] PICTURE_OR_FOLDER..."
    QString description;  // paragraphs and the options, ready to print
};

void PrintOut(const QString& line);
void PrintErr(const QString& line);

// "lumidex-catalogue add: <message>" on stderr; returns ExitFailed.
int Fail(const QString& command, const QString& message);
// The message and a pointer to --help on stderr; returns ExitUsage.
int UsageError(const QString& command, const QString& message);

// Parses `arguments` (those after the command's name) with the options already added to
// `parser`. Prints the help or a usage error and returns the exit status when the command
// should not run; nullopt when it should. `maxPositional` < 0 means no upper limit.
std::optional<int> ParseCommand(QCommandLineParser& parser, const CommandHelp& help,
                                const QStringList& arguments, qsizetype minPositional,
                                qsizetype maxPositional);

// Runs `body`; an engine or picture error (or any other exception) reaching it becomes a message
// naming the command, and the exit status ExitFailed.
int RunGuarded(const QString& command, const std::function<int()>& body);

// "1 thumbnail", "0 thumbnails", "2 thumbnails": a count and its noun, which takes an s unless
// the count is one.
QString CountOf(qint64 count, const char* noun);

// A file name as the messages show it: quoted, with native separators.
QString Quoted(const QString& path);

} // namespace lumidex::tool
