// `copy SOURCE DESTINATION`: copies a whole catalogue between any two stores (file to server,
// server to file, file to file), keeping IDs, order and bytes, and checks the copy as it goes.
#include "Commands.h"
#include "ProgressBar.h"
#include "ToolSupport.h"

#include "DBEngine.h"
#include "Locator.h"

#include <optional>
#include <utility>

#include <unistd.h>

#include <QCoreApplication>

namespace lumidex::tool {

namespace {

// Made when asked for, after main() installed the translation of the user's language.
CommandHelp Help()
{
    return {
        QStringLiteral("copy"),
        QCoreApplication::translate("Companion", "SOURCE DESTINATION"),
        QCoreApplication::translate("Companion", "Copies every record of the catalogue SOURCE into a new catalogue DESTINATION, keeping\n"
            "each record's ID, the order and every byte. Either may be a file or the address of a\n"
            "catalogue on a PostgreSQL server (postgresql://...). DESTINATION must not exist yet: a\n"
            "file is refused, and so is a schema that holds anything.\n"
            "\n"
            "The copy is of SOURCE as it was when the copy began: SOURCE is read in one read-only\n"
            "transaction (on a server, of REPEATABLE READ isolation), so records that another program\n"
            "adds, changes or deletes meanwhile are not copied, nor left out part-way. Programs that\n"
            "write to a SOURCE file meanwhile wait for the copy, or are told the file is in use.\n"
            "\n"
            "The records go over in batches, each read back and compared before the next. A file\n"
            "copy appears only when it is whole. A copy that fails removes what it made; one that is\n"
            "killed leaves a hidden temporary file, which the next copy or check of that destination\n"
            "removes, or a catalogue on a server that 'lumidex-catalogue check' calls an incomplete\n"
            "copy and that nothing opens.\n"
            "\n"
            "Options:\n"
            "  -h, --help   show this help")};
}

// A server address is shown without any password it carries.
QString Shown(const QString& locator)
{
    return Quoted(Locator(locator).Shown());
}

// CopyCatalogue does the whole copy and reports through the callback, which shares the bar and the
// running count with this function by reference. If the copy throws, neither Finish() nor the
// closing message is reached, and the exception goes up to the RunGuarded call in RunCopy.
int Copy(const QString& source, const QString& destination)
{
    // Empty until the first report, because the bar needs the total and that arrives only with the
    // callback.
    std::optional<ProgressBar> progress;
    qint64 lastDone = 0;
    const qint64 copied = DBEngine().CopyCatalogue(source, destination, [&](qint64 done, qint64 total) {
        if (!progress)
            progress.emplace(QStringLiteral("copy"), qsizetype(total), isatty(STDERR_FILENO) != 0);
        // The reported count is a running total while Step() takes an increment, so exchange
        // stores the new total and hands back the previous one. Reports of 100 and then 250 step
        // the bar by 100 and then by 150.
        progress->Step(qsizetype(done) - qsizetype(std::exchange(lastDone, done)));
    });
    // A copy that made no report has no bar to finish.
    if (progress)
        progress->Finish();
    PrintOut(QCoreApplication::translate("Companion", "Copied %1 from %2 to %3").arg(CountOf(copied, "record"), Shown(source), Shown(destination)));
    return ExitOk;
}

} // namespace

int RunCopy(const QStringList& arguments)
{
    QCommandLineParser parser;
    // Two names are required, no more and no fewer; a status returned here ends the command before
    // either catalogue is touched.
    if (const std::optional<int> exit = ParseCommand(parser, Help(), arguments, 2, 2))
        return *exit;
    const QStringList names = parser.positionalArguments();
    // An empty string still counts as an argument, so copy "" b passes the count of two and has to
    // be turned away here.
    if (names.at(0).isEmpty() || names.at(1).isEmpty())
        return UsageError(Help().name, QCoreApplication::translate("Companion", "a catalogue name is empty; name both catalogues"));
    return RunGuarded(Help().name, [&] { return Copy(names.at(0), names.at(1)); });
}

} // namespace lumidex::tool
