// `add FILE [--size N] PICTURE_OR_FOLDER...`: stores many thumbnails by the window's Store
// rules. Worker threads make the records while this thread writes them in batches, each batch
// in one transaction: an interrupted run keeps every batch it finished, and the catalogue is
// never left half-written.
#include "AddProgress.h"
#include "Commands.h"
#include "PictureWalk.h"
#include "ThumbnailPipeline.h"
#include "NameText.h"
#include "ToolSupport.h"

#include "CatalogueRecords.h"
#include "DBEngine.h"
#include "EngineError.h"
#include "LumidexError.h"
#include "ThumbnailRules.h"

#include <QCoreApplication>
#include <QLocale>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <vector>

namespace lumidex::tool {

namespace {

// Made when asked for, after main() installed the translation of the user's language.
CommandHelp Help()
{
    return {
        QStringLiteral("add"),
        QCoreApplication::translate("Companion", "FILE [--size N] PICTURE_OR_FOLDER..."),
        QCoreApplication::translate("Companion", "Stores the thumbnail of every picture named, and of every picture in the folders named\n"
            "(walked with their subfolders, in name order), in the catalogue FILE at size class N.\n"
            "A picture already stored at that size class is rewritten, as the window's Store does;\n"
            "files that cannot be read as pictures are skipped, and the summary says why.\n"
            "Pictures are written in batches of %1, each batch completely or not at all.\n"
            "\n"
            "Options:\n"
            "  --size N     size class: the longer side of the thumbnail in pixels (default 100)\n"
            "  -h, --help   show this help\n"
            "\n"
            "Exit status: 0 when every file was stored, 3 when some were skipped, 1 when none could\n"
            "be stored or the run failed, 2 for a wrong command line.")
            .arg(BatchSize)};
}

// The --size value read as the window reads its size box, in the C locale. A thumbnail needs at
// least one pixel, so sizes below 1, which the window would store, are refused here.
std::optional<qint16> ParseSizeClass(const QString& text)
{
    const std::optional<qint16> size = SizeClassFromText(text, QLocale::c());
    if (!size || *size < 1)
        return std::nullopt;
    return size;
}

struct Skipped {
    QString path;  // as printed
    QString reason;
};

struct AddSummary {
    qsizetype added = 0;
    qsizetype rewritten = 0;
    std::vector<Skipped> skipped;
};

void WriteBatch(Database& catalogue, std::vector<ThumbnailRecord>& batch, AddSummary& summary,
                AddProgress& progress)
{
    if (batch.empty())
        return;
    std::vector<StoreResult> results;
    results.reserve(batch.size());
    Transaction transaction(catalogue);
    for (const ThumbnailRecord& record : batch)
        results.push_back(StoreRecord(catalogue, record));
    transaction.Commit();
    for (std::size_t i = 0; i < batch.size(); ++i) {
        ++(results[i] == StoreResult::Added ? summary.added : summary.rewritten);
        progress.Stored(PrintableName(batch[i].imageName), results[i]);
    }
    batch.clear();
}

void PrintSummary(const AddSummary& summary, qint16 sizeClass, const QString& file)
{
    PrintOut(QCoreApplication::translate("Companion", "Added %1, rewritten %2, skipped %3 at size class %4 in %5.")
                 .arg(summary.added)
                 .arg(summary.rewritten)
                 .arg(summary.skipped.size())
                 .arg(sizeClass)
                 .arg(Quoted(file)));
    for (const Skipped& skipped : summary.skipped)
        PrintOut(QCoreApplication::translate("Companion", "  skipped %1: %2").arg(skipped.path, PrintableName(skipped.reason)));
}

// Something skipped is worth a status of its own, so that a script notices; nothing stored at
// all is a failure.
int ExitStatusOf(const AddSummary& summary)
{
    if (summary.skipped.empty())
        return ExitOk;
    return summary.added + summary.rewritten > 0 ? ExitSkipped : ExitFailed;
}

// `add` fills a catalogue and never makes one: a misspelt name must not become a new file.
Database OpenForAdding(const QString& file)
{
    try {
        return DBEngine().OpenDatabase(file);
    } catch (const EngineError& error) {
        if (error.Number() != EngineErrorNumber::FileNotFound)
            throw;
        throw EngineError(error.Number(), QCoreApplication::translate("Companion", "The catalogue %1 does not exist. Make it first with "
                                                         "lumidex-catalogue new %1, then add to it.")
                                              .arg(Quoted(file)));
    }
}

int AddPictures(const QString& file, qint16 sizeClass, const QStringList& inputs)
{
    Database catalogue = OpenForAdding(file);
    const CollectedFiles collected = CollectFiles(inputs);
    const QStringList& pictures = collected.files;

    // Two cores give about one core's throughput here, so a few workers suffice; the pictures
    // in flight bound the memory, however many are listed.
    const int workers = std::clamp(QThread::idealThreadCount(), 1, 4);
    ThumbnailPipeline pipeline(pictures, sizeClass, workers, 2 * workers + 2);
    AddProgress progress(pictures.size() + qsizetype(collected.unusable.size()), isatty(STDERR_FILENO) != 0);
    AddSummary summary;
    for (const UnusableFile& unusable : collected.unusable) {
        progress.Made(unusable.shownName, unusable.reason);
        summary.skipped.push_back({unusable.shownName, unusable.reason});
    }
    std::vector<ThumbnailRecord> batch;
    try {
        while (std::optional<Thumbnailed> outcome = pipeline.Next()) {
            const QString shown = PrintableName(outcome->path);
            progress.Made(shown, outcome->skipReason);
            if (!outcome->record) {
                summary.skipped.push_back({shown, outcome->skipReason});
                continue;
            }
            batch.push_back(std::move(*outcome->record));
            if (batch.size() >= BatchSize)
                WriteBatch(catalogue, batch, summary, progress);
        }
        WriteBatch(catalogue, batch, summary, progress);
    } catch (const Error& error) {
        progress.Finish();
        PrintSummary(summary, sizeClass, file);
        // The batch in hand when the server went away during its COMMIT may have been kept.
        const QString outcome = error.Number() == EngineErrorNumber::CommitUnknown
            ? QCoreApplication::translate("Companion", "Stopped; the pictures counted above are stored, the next %1 may or may not be, the rest "
                             "are not.").arg(qsizetype(batch.size()))
            : QCoreApplication::translate("Companion", "Stopped; the pictures counted above are stored, the rest are not.");
        return Fail(Help().name, error.Description() + QLatin1Char('\n') + outcome);
    }
    progress.Finish();
    PrintSummary(summary, sizeClass, file);
    return ExitStatusOf(summary);
}

} // namespace

int RunAdd(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption sizeOption(QStringLiteral("size"), QCoreApplication::translate("Companion", "size class"),
                                        QStringLiteral("N"), QStringLiteral("100"));
    parser.addOption(sizeOption);
    if (const std::optional<int> exit = ParseCommand(parser, Help(), arguments, 2, -1))
        return *exit;
    // The parser keeps the last of several; which one was meant is the user's to say.
    if (parser.values(sizeOption).size() > 1)
        return UsageError(Help().name, QCoreApplication::translate("Companion", "--size is given %1 times; give one size class per run")
                                         .arg(parser.values(sizeOption).size()));
    const std::optional<qint16> sizeClass = ParseSizeClass(parser.value(sizeOption));
    if (!sizeClass)
        return UsageError(Help().name, QCoreApplication::translate("Companion", "--size %1: a size class is a whole number from 1 to 32767").arg(parser.value(sizeOption)));
    QStringList inputs = parser.positionalArguments();
    const QString file = inputs.takeFirst();
    return RunGuarded(Help().name, [&] { return AddPictures(file, *sizeClass, inputs); });
}

} // namespace lumidex::tool
