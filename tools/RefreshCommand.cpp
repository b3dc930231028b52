// `refresh FILE [--deep] [--prune] [--dry-run]`: stores the changed pictures of a catalogue again
// by `add`'s rules (the first record of the picture and size class is rewritten) and, with
// --prune, deletes the records of pictures that are gone (never of those merely out of reach).
// Writes go in batches, each batch in one transaction, so a run stopped at any moment leaves a
// sound catalogue with every finished batch.
#include "Commands.h"
#include "FreshThumbnails.h"
#include "NameText.h"
#include "ProgressBar.h"
#include "RecordScan.h"
#include "StaleCheck.h"
#include "ToolSupport.h"

#include "CatalogueRecords.h"
#include "DBEngine.h"
#include "EngineError.h"
#include "LumidexError.h"
#include "RecordSource.h"

#include <QCoreApplication>
#include <QHash>

#include <unistd.h>

#include <vector>

namespace lumidex::tool {

namespace {

// Made when asked for, after main() installed the translation of the user's language.
CommandHelp Help()
{
    return {
        QStringLiteral("refresh"),
        QCoreApplication::translate("Companion", "FILE [--deep] [--prune] [--dry-run]"),
        QCoreApplication::translate("Companion", "Finds the stale records of the catalogue FILE as 'stale' does and stores their pictures\n"
            "again by the rules of 'add': same fields, dates and thumbnail bytes, the first record of\n"
            "the picture at that size class rewritten. Records of pictures that are gone are kept\n"
            "unless --prune is given. Writes go in batches of %1, each completely or not at all, so\n"
            "an interrupted refresh leaves a sound catalogue; run it again to finish.\n"
            "The summary counts the records refreshed, pruned, unchanged, failed and unreachable\n"
            "(pictures out of reach, which are not checked, see 'stale'); exit status 0 when every\n"
            "record was checked and none failed, 3 when some were unreachable and none failed, 1\n"
            "when some failed.\n"
            "\n"
            "Options:\n"
            "  --deep      also decode every picture and store again those whose fresh thumbnail\n"
            "              differs from the stored one (as slow as add)\n"
            "  --prune     delete the records of pictures that are gone: the folder that held the\n"
            "              picture is there, can be read and lacks it. A picture that cannot be\n"
            "              read or reached (a disk not mounted, a folder you may not open, an\n"
            "              empty folder where a disk belongs) is never taken for gone\n"
            "  --dry-run   say what would be done, and write nothing\n"
            "  -h, --help  show this help")
            .arg(BatchSize)};
}

struct Options {
    bool deep = false;
    bool prune = false;
    bool dryRun = false;
};

// A record left as it was, and why.
struct LeftAlone {
    const ScannedRecord* record;
    QString reason;
};

struct Summary {
    qsizetype refreshed = 0;
    qsizetype pruned = 0;
    qsizetype unchanged = 0;
    qsizetype goneKept = 0;
    std::vector<LeftAlone> failed;
    std::vector<LeftAlone> unreachable;  // not checked, and never pruned
};

// A pending write: a fresh record to store, or (without one) a record to delete.
struct Write {
    const ScannedRecord* record;
    std::optional<ThumbnailRecord> fresh;
    QString reason;
};

// One refresh: the record sources it reads and writes through, and what it has done so far.
struct Run {
    Run(Database& catalogue, Options chosen)
        : catalogue(catalogue),
          options(chosen),
          scan(catalogue.OpenRecordset(RecordSourceQuery(std::nullopt, std::nullopt))),
          stored(catalogue.OpenRecordset(RecordSourceQuery(std::nullopt, std::nullopt)))
    {
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    Database& catalogue;  // stored into by key, as `add` does
    const Options options;
    Recordset scan;    // the scanned record source: deletes go through it, by position
    Recordset stored;  // read for the stored thumbnails
    RecordWalker deleter{scan};
    RecordWalker reader{stored};
    QHash<const ScannedRecord*, QString> quickReasons;  // changed or unreadable by the quick check
    QHash<const ScannedRecord*, qint64> laterOfKey;     // not the first of its picture and size class
    std::vector<Write> batch;
    Summary summary;
    const bool plainLines = isatty(STDERR_FILENO) == 0;
};

// One line per record when stderr is no terminal, once its fate is final (committed or failed).
void Say(const Run& run, const QString& what, const ScannedRecord& record, const QString& reason = {})
{
    if (run.plainLines)
        PrintOut(what + QLatin1Char(' ') + PrintableName(record.imageName) + QCoreApplication::translate("Companion", " at size ") +
                 PrintableName(record.thumbnailSize.toString()) +
                 (reason.isEmpty() ? QString() : QStringLiteral(": ") + PrintableName(reason)));
}

void Commit(Run& run)
{
    if (run.batch.empty())
        return;
    if (!run.options.dryRun) {
        Transaction transaction(run.catalogue);
        for (const Write& write : run.batch) {
            if (write.fresh)
                StoreRecord(run.catalogue, *write.fresh);
            else
                run.deleter.Delete(*write.record);
        }
        transaction.Commit();
    }
    const bool dry = run.options.dryRun;
    for (const Write& write : run.batch) {
        ++(write.fresh ? run.summary.refreshed : run.summary.pruned);
        const QString verb = write.fresh ? (dry ? QCoreApplication::translate("Companion", "would refresh") : QCoreApplication::translate("Companion", "refreshed"))
                                         : (dry ? QCoreApplication::translate("Companion", "would prune") : QCoreApplication::translate("Companion", "pruned"));
        Say(run, verb, *write.record, write.reason);
    }
    run.batch.clear();
}

void Queue(Run& run, Write write)
{
    run.batch.push_back(std::move(write));
    if (run.batch.size() >= BatchSize)
        Commit(run);
}

void Failed(Run& run, const ScannedRecord& record, const QString& reason)
{
    run.summary.failed.push_back({&record, reason});
    Say(run, QCoreApplication::translate("Companion", "failed"), record, reason);
}

void Visit(Run& run, const ScannedRecord& record, Thumbnailed& outcome)
{
    if (!outcome.record)
        return Failed(run, record, outcome.skipReason);
    QString reason = run.quickReasons.value(&record);
    if (!run.quickReasons.contains(&record)) {
        const QByteArray stored = run.reader.At(record).FieldValue(QStringLiteral("ThumbnailImage")).toByteArray();
        const std::optional<QString> difference = ThumbnailDifference(stored, outcome.record->thumbnailImage);
        if (!difference) {
            ++run.summary.unchanged;
            return;
        }
        reason = *difference;
    }
    if (const auto first = run.laterOfKey.constFind(&record); first != run.laterOfKey.cend())
        return Failed(run, record, QCoreApplication::translate("Companion", "record %1 holds the same picture at the same size class, and only "
                                                  "the first such record is rewritten, as add does")
                                       .arg(*first));
    Queue(run, {&record, std::move(outcome.record), reason});
}

// Sorts the scanned records into gone ones and ones to make afresh (in record order), noting
// why each changed and which are not the first of their key.
void Classify(Run& run, const std::vector<ScannedRecord>& scanned, std::vector<const ScannedRecord*>& gone,
              std::vector<const ScannedRecord*>& toMake)
{
    QHash<std::pair<QString, QString>, qint64> firstOfKey;
    const std::vector<StaleVerdict> verdicts = QuickCheckAll(scanned);
    for (std::size_t i = 0; i < scanned.size(); ++i) {
        const ScannedRecord& record = scanned[i];
        const StaleVerdict& verdict = verdicts[i];
        const std::pair<QString, QString> key{record.imageName, record.thumbnailSize.toString()};
        if (const auto first = firstOfKey.constFind(key); first != firstOfKey.cend())
            run.laterOfKey.insert(&record, *first);
        else
            firstOfKey.insert(key, record.key);
        if (verdict.state == Staleness::Missing) {
            gone.push_back(&record);
        } else if (verdict.state == Staleness::Unreachable) {
            run.summary.unreachable.push_back({&record, verdict.reason});
            Say(run, QCoreApplication::translate("Companion", "unreachable"), record, verdict.reason);
        } else if (verdict.state == Staleness::Unreadable) {
            // Not read again: what cannot be read as a picture gives no thumbnail, and a pipe
            // in a picture's place would block the reader.
            Failed(run, record, verdict.reason);
        } else if (verdict.state == Staleness::Changed) {
            run.quickReasons.insert(&record, verdict.reason);
            toMake.push_back(&record);
        } else if (run.options.deep) {
            toMake.push_back(&record);
        } else {
            ++run.summary.unchanged;
        }
    }
}

void PrintSummary(const Summary& summary, const Options& options, const QString& file)
{
    if (options.dryRun)
        PrintOut(QCoreApplication::translate("Companion", "Would refresh %1 and prune %2; unchanged %3, failed %4, unreachable %5 in %6. "
                                "Nothing was written (--dry-run).")
                     .arg(summary.refreshed).arg(summary.pruned).arg(summary.unchanged)
                     .arg(qsizetype(summary.failed.size())).arg(qsizetype(summary.unreachable.size()))
                     .arg(Quoted(file)));
    else
        PrintOut(QCoreApplication::translate("Companion", "Refreshed %1, pruned %2, unchanged %3, failed %4, unreachable %5 in %6.")
                     .arg(summary.refreshed).arg(summary.pruned).arg(summary.unchanged)
                     .arg(qsizetype(summary.failed.size())).arg(qsizetype(summary.unreachable.size()))
                     .arg(Quoted(file)));
    if (summary.goneKept > 0)
        PrintOut(QCoreApplication::translate("Companion", "%1 records are of pictures that are gone; they are kept (--prune deletes them).")
                     .arg(summary.goneKept));
    if (!summary.unreachable.empty())
        PrintOut(QCoreApplication::translate("Companion", "%1 records are of pictures out of reach; they were not checked and are kept.")
                     .arg(qsizetype(summary.unreachable.size())));
    const auto printRecord = [](const char* what, const LeftAlone& failure) {
        PrintOut(QCoreApplication::translate("Companion", what) + PrintableName(failure.record->imageName) + QCoreApplication::translate("Companion", " at size ") +
                 PrintableName(failure.record->thumbnailSize.toString()) + QStringLiteral(": ") +
                 PrintableName(failure.reason));
    };
    for (const LeftAlone& failure : summary.failed)
        printRecord(QT_TRANSLATE_NOOP("Companion", "  failed "), failure);
    for (const LeftAlone& failure : summary.unreachable)
        printRecord(QT_TRANSLATE_NOOP("Companion", "  unreachable "), failure);
}

int ExitStatus(const Summary& summary)
{
    if (!summary.failed.empty())
        return ExitFailed;
    return summary.unreachable.empty() ? ExitOk : ExitSkipped;
}

int RefreshCatalogue(const QString& file, const Options& options)
{
    Database catalogue = DBEngine().OpenDatabase(file);
    Run run(catalogue, options);
    const std::vector<ScannedRecord> scanned = ScanRecords(run.scan, RecordSelection());
    std::vector<const ScannedRecord*> gone;
    std::vector<const ScannedRecord*> toMake;
    Classify(run, scanned, gone, toMake);
    if (!options.prune)
        run.summary.goneKept = qsizetype(gone.size());

    ProgressBar progress(QStringLiteral("refresh"), qsizetype(toMake.size() + (options.prune ? gone.size() : 0)),
                         !run.plainLines);
    try {
        if (options.prune) {
            for (const ScannedRecord* record : gone) {
                Queue(run, {record, std::nullopt, {}});
                progress.Step();
            }
            Commit(run);
        }
        ForEachFreshThumbnail(toMake, [&](const ScannedRecord& record, Thumbnailed& outcome) {
            progress.Step();
            Visit(run, record, outcome);
        });
        Commit(run);
    } catch (const Error& error) {
        progress.Finish();
        PrintSummary(run.summary, options, file);
        // The batch in hand when the server went away during its COMMIT may have been written.
        const QString outcome = error.Number() == EngineErrorNumber::CommitUnknown
            ? QCoreApplication::translate("Companion", "Stopped; the records counted above are done, the next %1 may or may not be, the others "
                             "are as they were.").arg(qsizetype(run.batch.size()))
            : QCoreApplication::translate("Companion", "Stopped; the records counted above are done, the others are as they were.");
        return Fail(Help().name, error.Description() + QLatin1Char('\n') + outcome);
    }
    progress.Finish();
    PrintSummary(run.summary, options, file);
    return ExitStatus(run.summary);
}

} // namespace

int RunRefresh(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption deepOption(QStringLiteral("deep"), QCoreApplication::translate("Companion", "compare thumbnails"));
    const QCommandLineOption pruneOption(QStringLiteral("prune"), QCoreApplication::translate("Companion", "delete records of gone pictures"));
    const QCommandLineOption dryRunOption(QStringLiteral("dry-run"), QCoreApplication::translate("Companion", "write nothing"));
    parser.addOptions({deepOption, pruneOption, dryRunOption});
    if (const std::optional<int> exit = ParseCommand(parser, Help(), arguments, 1, 1))
        return *exit;
    const Options options{parser.isSet(deepOption), parser.isSet(pruneOption), parser.isSet(dryRunOption)};
    const QString file = parser.positionalArguments().constFirst();
    return RunGuarded(Help().name, [&] { return RefreshCatalogue(file, options); });
}

} // namespace lumidex::tool
