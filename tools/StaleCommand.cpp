// `stale FILE [--name-like PATTERN] [--size N] [--deep] [--json]`: the records whose picture is gone,
// out of reach, unreadable or changed since it was stored. Reads the catalogue and the pictures, writes nothing.
#include "Commands.h"
#include "FreshThumbnails.h"
#include "NameText.h"
#include "ProgressBar.h"
#include "RecordScan.h"
#include "StaleCheck.h"
#include "ToolSupport.h"

#include "DBEngine.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace lumidex::tool {

namespace {

// Sorts the selected records into unchanged ones and findings, then reports the findings.
// ListStale scans the catalogue and runs the quick check over every scanned record; with --deep,
// the records that passed are compared by thumbnail and may add findings. Findings and candidates
// point into the vector of scanned records, so it must stay alive and keep its size until printing
// is over. The findings are sorted back into record order, printed as text or JSON, and decide the
// exit status. RunStale parses the command line and runs all of this under RunGuarded.
constexpr int OptionColumn = 23;  // where the texts of the options begin in --help

// Made when asked for, after main() installed the translation of the user's language.
CommandHelp Help()
{
    // The values fill name, synopsis and description by position, so their order must follow
    // CommandHelp. ParseCommand trims the description before printing it.
    return {
        QStringLiteral("stale"),
        QCoreApplication::translate("Companion", "FILE [--name PATTERN] [--size N] [--deep] [--json]"),
        QCoreApplication::translate("Companion", "Lists the records of the catalogue FILE whose picture is missing, cannot be read as a\n"
            "picture, or has changed since it was stored: its file's modification day differs from\n"
            "the stored picture date, or its pixel size (read from the header, nothing decoded)\n"
            "differs from the stored width and height. A picture edited on the day its thumbnail was\n"
            "stored, keeping its size, is not found this way; --deep finds it.\n"
            "A picture not found is missing only when its folder is there, can be read and lacks it;\n"
            "it is unreachable when a folder on the way cannot be opened or is missing from a folder\n"
            "disks are mounted in, a link on the way leads nowhere, or its folder is empty (as the\n"
            "mount point of a disk that is not mounted is).\n"
            "One line per stale record: ID, size class, state, name and what differs.\n"
            "Exit status 0 when no record is stale or unreachable, 1 when some are (or the catalogue\n"
            "cannot be read).\n"
            "\n"
            "Options:\n")
            + SelectionOptionsHelp(OptionColumn)
            + QCoreApplication::translate("Companion", "  --deep               also decode every picture and compare a fresh thumbnail with\n"
                "                       the stored one (as slow as add)\n"
                "  --json               a JSON array of objects instead, one per stale record\n"
                "  -h, --help           show this help")};
}

struct Finding {
    // Not owned; sorting and printing dereference it without a null check.
    const ScannedRecord* record;
    // Never Unchanged: the quick pass keeps such records out, and the deep pass adds only
    // Unreadable or Changed.
    StaleVerdict verdict;
};

// Compares the fresh thumbnail of every record that passed the quick check with its stored one.
void DeepCheck(Recordset& thumbnails, const std::vector<const ScannedRecord*>& candidates,
               std::vector<Finding>& findings)
{
    ProgressBar progress(QStringLiteral("stale --deep"), qsizetype(candidates.size()), isatty(STDERR_FILENO) != 0);
    RecordWalker walker(thumbnails);
    // The callback changes the progress bar, the walker and the findings without a lock, so it
    // relies on being called for one record at a time.
    ForEachFreshThumbnail(candidates, [&](const ScannedRecord& record, Thumbnailed& outcome) {
        progress.Step();
        // Without a fresh thumbnail there is nothing to compare, so the reason for the skip
        // becomes the reason of the finding.
        if (!outcome.record) {
            findings.push_back({&record, {Staleness::Unreadable, outcome.skipReason}});
            return;
        }
        const QByteArray stored = walker.At(record).FieldValue(QStringLiteral("ThumbnailImage")).toByteArray();
        // Only a returned reason makes a finding; a record whose thumbnails differ by mere
        // encoding noise leaves no trace in the report.
        if (const std::optional<QString> difference = ThumbnailDifference(stored, outcome.record->thumbnailImage))
            findings.push_back({&record, {Staleness::Changed, *difference}});
    });
}

// Joined rather than filled in with arg(): a stored value holding "%1" stays as it is.
QString FindingLine(const Finding& finding)
{
    const QString two(2, QLatin1Char(' '));
    // The widths are minimums, since justifying pads but does not cut. Key 42 gets four spaces in
    // front, while 1234567 is printed whole and shifts the rest of its line by one.
    return QString::number(finding.record->key).rightJustified(6) + two +
           PrintableName(finding.record->thumbnailSize.toString()).rightJustified(5) + two +
           StateName(finding.verdict.state).leftJustified(10) + two + PrintableName(finding.record->imageName) +
           QStringLiteral(": ") + PrintableName(finding.verdict.reason);
}

// Name and reason go in as they are, without PrintableName, because QJsonDocument escapes quotes
// and control characters itself.
QByteArray FindingJson(const Finding& finding)
{
    // QJsonObject keeps its keys sorted, so the order written here does not set the order of the
    // output.
    const QJsonObject object{
        {QStringLiteral("ID"), finding.record->key},
        {QStringLiteral("ImageName"), finding.record->imageName},
        {QStringLiteral("ThumbnailSize"), QJsonValue::fromVariant(finding.record->thumbnailSize)},
        {QStringLiteral("State"), StateName(finding.verdict.state)},
        {QStringLiteral("Reason"), finding.verdict.reason},
    };
    // The compact form holds no line breaks, which gives each finding one line in the array.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString SummaryLine(const std::vector<Finding>& findings, qsizetype checked)
{
    // A selection that matches no record ends here too, with a count of 0.
    if (findings.empty())
        return QCoreApplication::translate("Companion", "None of the %1 records checked is stale.").arg(checked);
    // As no finding is Unchanged, the four counts add up to the total: 2 changed, 1 missing and 1
    // unreachable make 4 stale records. A new state would need its own count here.
    const auto count = [&](Staleness state) {
        return std::count_if(findings.begin(), findings.end(), [state](const Finding& f) { return f.verdict.state == state; });
    };
    // Each arg() fills the lowest marker left, so the calls must follow the order %1 to %6.
    // Chaining works because only numbers go in, and they bring no markers of their own.
    return QCoreApplication::translate("Companion", "%1 of %2 records checked are stale: %3 changed, %4 missing, %5 unreadable, %6 unreachable.")
        .arg(qsizetype(findings.size()))
        .arg(checked)
        .arg(count(Staleness::Changed))
        .arg(count(Staleness::Missing))
        .arg(count(Staleness::Unreadable))
        .arg(count(Staleness::Unreachable));
}

void PrintFindings(const std::vector<Finding>& findings, qsizetype checked, bool json)
{
    if (!json) {
        for (const Finding& finding : findings)
            PrintOut(FindingLine(finding));
        // The summary belongs to the text form only; after a JSON array it would make the output
        // unparsable.
        PrintOut(SummaryLine(findings, checked));
        return;
    }
    std::fputs("[", stdout);
    for (std::size_t i = 0; i < findings.size(); ++i) {
        // The comma goes before each element but the first, so none trails the last one, which
        // JSON forbids. With no findings the brackets still form a valid empty array.
        std::fputs(i == 0 ? "\n" : ",\n", stdout);
        // toJson() returns UTF-8, and fputs passes the bytes on unchanged. PrintOut would convert
        // the text to the local encoding.
        std::fputs(FindingJson(findings[i]).constData(), stdout);
    }
    std::fputs("\n]\n", stdout);
    std::fflush(stdout);
}

int ListStale(const QString& file, const RecordSelection& selection, bool deep, bool json)
{
    // The recordset serves twice, for the scan and for the stored thumbnails of the deep check, so
    // it and its database stay open for the whole function.
    Database catalogue = DBEngine().OpenDatabase(file);
    Recordset records = catalogue.OpenRecordset(selection.QueryText());
    const std::vector<ScannedRecord> scanned = ScanRecords(records, selection);

    std::vector<Finding> findings;
    std::vector<const ScannedRecord*> unchanged;
    std::vector<StaleVerdict> verdicts = QuickCheckAll(scanned);
    // QuickCheckAll keeps the order of its input, so verdict i belongs to record i. A verdict is
    // moved out only when it becomes a finding and is not read again here.
    for (std::size_t i = 0; i < scanned.size(); ++i) {
        if (verdicts[i].state == Staleness::Unchanged)
            unchanged.push_back(&scanned[i]);
        else
            findings.push_back({&scanned[i], std::move(verdicts[i])});
    }
    // Only records that passed the quick check are decoded, which saves work and keeps a record
    // from being reported twice.
    if (deep)
        DeepCheck(records, unchanged, findings);
    // Deep findings were appended behind the quick ones. Quick findings at positions 1 and 4 and a
    // deep one at 2 arrive as 1, 4, 2 and are printed as 1, 2, 4.
    std::sort(findings.begin(), findings.end(),
              [](const Finding& a, const Finding& b) { return a.record->position < b.record->position; });
    PrintFindings(findings, qsizetype(scanned.size()), json);
    return findings.empty() ? ExitOk : ExitFailed;
}

} // namespace

int RunStale(const QStringList& arguments)
{
    QCommandLineParser parser;
    const SelectionOptions selectionOptions(parser);
    const QCommandLineOption deepOption(QStringLiteral("deep"), QCoreApplication::translate("Companion", "compare thumbnails"));
    const QCommandLineOption jsonOption(QStringLiteral("json"), QCoreApplication::translate("Companion", "JSON output"));
    // Options must be added before ParseCommand, which parses at once and rejects unknown ones.
    parser.addOptions({deepOption, jsonOption});
    // Exactly one positional argument is required, so constFirst() below has an element to return.
    if (const std::optional<int> exit = ParseCommand(parser, Help(), arguments, 1, 1))
        return *exit;
    RecordSelection selection;
    if (const std::optional<QString> problem = RecordSelection::Parse(parser, selectionOptions, selection))
        return UsageError(Help().name, *problem);
    const QString file = parser.positionalArguments().constFirst();
    // The lambda captures by reference, which holds because RunGuarded calls it before returning.
    return RunGuarded(Help().name, [&] { return ListStale(file, selection, parser.isSet(deepOption), parser.isSet(jsonOption)); });
}

} // namespace lumidex::tool
