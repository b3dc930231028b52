// Copying a catalogue between any two stores. The source is read in one snapshot, as it was
// when the copy began. Records go over in batches, each in one write transaction on the
// destination and read back and compared before the next, so that a copy that is reported done
// holds exactly what its source held; the destination stays unopenable until then, so an
// interrupted copy never passes for a whole catalogue.
#include "DBEngine.h"

#include "Failure.h"
#include "store/StoreFactory.h"

#include <span>

#include <QCoreApplication>

namespace lumidex {

using namespace engine;
using namespace EngineErrorNumber;

namespace {

constexpr std::size_t BatchSize = 500;

void WriteBatch(CopyTarget& target, const std::vector<StoredRecord>& batch)
{
    Store& records = target.Records();
    records.BeginWrite();
    try {
        for (const StoredRecord& record : batch)
            target.Append(record.key, record.values);
        records.Commit();
    } catch (...) {
        records.Rollback();
        throw;
    }
}

[[noreturn]] void RaiseMismatch(const Locator& destination, const QString& what)
{
    Raise(IntegrityFailed, QCoreApplication::translate("Engine", "The copy in %1 does not match its source (%2); it was not finished.")
                               .arg(Quoted(destination.Shown()), what));
}

void VerifyBatch(Store& written, const std::vector<StoredRecord>& batch, const Locator& destination)
{
    std::vector<Key> keys;
    keys.reserve(batch.size());
    for (const StoredRecord& record : batch)
        keys.push_back(record.key);
    const std::vector<StoredRecord> read = written.ReadRecords(keys);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (i >= read.size() || read[i] != batch[i])
            RaiseMismatch(destination, QCoreApplication::translate("Engine", "record %1").arg(batch[i].key));
    }
}

} // namespace

qint64 DBEngine::CopyCatalogue(const QString& source, const QString& destination, const CopyProgress& progress) const
{
    const StoreOptions& options = *m_options;
    const Locator to(destination);
    const std::unique_ptr<Store> from = OpenStore(Locator(source), options);
    // The copy is of the source as it is now: what others change meanwhile is neither taken
    // in nor left out part-way.
    const ReadSnapshot moment(*from);
    const std::vector<Key> keys = from->Keys(nullptr);
    const std::unique_ptr<CopyTarget> target = CreateCopyTarget(to, options);
    const auto total = static_cast<qint64>(keys.size());
    qint64 copied = 0;
    for (std::size_t first = 0; first < keys.size(); first += BatchSize) {
        const std::span<const Key> part(keys.begin() + static_cast<std::ptrdiff_t>(first),
                                        std::min(BatchSize, keys.size() - first));
        const std::vector<StoredRecord> batch = from->ReadRecords(part);
        WriteBatch(*target, batch);
        VerifyBatch(target->Records(), batch, to);
        copied += static_cast<qint64>(batch.size());
        if (progress)
            progress(static_cast<qint64>(first + part.size()), total);
    }
    if (static_cast<qint64>(target->Records().Keys(nullptr).size()) != copied)
        RaiseMismatch(to, QCoreApplication::translate("Engine", "the number of records"));
    target->Finish();
    return copied;
}

} // namespace lumidex
