// `check FILE`: the engine checks the catalogue; this prints each check with its result and ends
// with one verdict line. The exit status is 0 only for a sound catalogue.
#include "Commands.h"
#include "ToolSupport.h"

#include "DBEngine.h"
#include "Locator.h"
#include "EngineError.h"

#include <QCoreApplication>

namespace lumidex::tool {

namespace {

// Made when asked for, after main() installed the translation of the user's language.
CommandHelp Help()
{
    return {
        QStringLiteral("check"),
        QCoreApplication::translate("Companion", "FILE"),
        QCoreApplication::translate("Companion", "Checks that FILE is a sound catalogue: SQLite's integrity check of every page, then the\n"
            "catalogue format (application id, tables and columns, every other schema object such as\n"
            "an index, trigger, view or table, format version). A catalogue on a server is checked\n"
            "the same way: its tables with their columns, types, defaults, keys and indexes, and no\n"
            "other relation in its schema, no trigger, rule or policy on its tables. Opens FILE\n"
            "read-only and never changes it; temporary files that killed copies to FILE left beside\n"
            "it are removed. Exit status 0 for a sound catalogue, 1 otherwise.\n"
            "\n"
            "Options:\n"
            "  -h, --help   show this help")};
}

QString VerdictText(const CheckReport& report, const QString& file)
{
    // Each case returns its own sentence except Unreadable, which breaks out to the return below
    // the switch, so the function also returns a text for a value that no case matches.
    switch (report.verdict) {
    case Verdict::Sound:
        return QCoreApplication::translate("Companion", "%1: a sound catalogue.").arg(Quoted(file));
    case Verdict::Damaged:
        return QCoreApplication::translate("Companion", "%1: DAMAGED: the integrity check found faults; keep a copy before anything writes to it.")
            .arg(Quoted(file));
    case Verdict::Incomplete:
        return QCoreApplication::translate("Companion", "%1: INCOMPLETE COPY: a copy into it stopped before it finished, so nothing opens it; "
                              "remove its tables and copy again.")
            .arg(Quoted(file));
    case Verdict::NotACatalogue:
        // The reason is optional here: empty gives "NOT A CATALOGUE.", while "no tables" would
        // give "NOT A CATALOGUE: no tables." Passing both values to one arg() call keeps a "%2"
        // inside the file name from being replaced.
        return QCoreApplication::translate("Companion", "%1: NOT A CATALOGUE%2.")
            .arg(Quoted(file), report.reason.isEmpty() ? QString() : QStringLiteral(": ") + report.reason);
    case Verdict::Unreadable:
        break;
    }
    return QCoreApplication::translate("Companion", "%1: could not be checked: %2").arg(Quoted(file), report.reason);
}

int Check(const QString& locator)
{
    // A server address is named without its password.
    const QString file = Locator(locator).Shown();
    CheckReport report;
    try {
        // The engine gets the locator as typed, because the shown form lacks the password;
        // messages use only the shown form.
        report = DBEngine().Check(locator);
    } catch (const EngineError& error) {
        // Only a missing file is reported here, in the command's own words; any other engine error
        // is rethrown unchanged and leaves through the RunGuarded() call in RunCheck().
        if (error.Number() == EngineErrorNumber::FileNotFound)
            return Fail(Help().name, QCoreApplication::translate("Companion", "%1 does not exist").arg(Quoted(file)));
        throw;
    }
    for (const CheckItem& item : report.items) {
        // Pads the name and its colon to 16 columns: "Tables:" is 7 characters and gets 9 spaces.
        // A longer label is not cut, it just pushes its result to the right.
        const QString label = (item.name + QLatin1Char(':')).leftJustified(16);
        // value(0) yields an empty string when the check has no details, where at(0) would be out
        // of range.
        const QString first = item.details.value(0);
        // A first detail that is empty or just "ok" is dropped, so a passed check reads "ok" and
        // not "ok - ok".
        PrintOut(label + (item.passed ? QCoreApplication::translate("Companion", "ok") : QCoreApplication::translate("Companion", "FAILED")) +
                 (first.isEmpty() || first == QLatin1String("ok") ? QString() : QStringLiteral(" - ") + first));
        // Starts at 1 because the first detail is already on the label's line; the 16 spaces match
        // the label width above, so the two must change together.
        for (qsizetype i = 1; i < item.details.size(); ++i)
            PrintOut(QString(16, QLatin1Char(' ')) + item.details.at(i));
    }
    PrintOut(VerdictText(report, file));
    return report.verdict == Verdict::Sound ? ExitOk : ExitFailed;
}

} // namespace

int RunCheck(const QStringList& arguments)
{
    QCommandLineParser parser;
    // The command takes exactly one operand, and constFirst() below relies on that, as it must not
    // be called on an empty list.
    if (const std::optional<int> exit = ParseCommand(parser, Help(), arguments, 1, 1))
        return *exit;
    const QString file = parser.positionalArguments().constFirst();
    return RunGuarded(Help().name, [&] { return Check(file); });
}

} // namespace lumidex::tool
