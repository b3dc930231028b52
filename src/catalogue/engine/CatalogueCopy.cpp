// Copying a catalogue between any two stores. Records go over in batches, each in one write
// transaction on the destination and read back and compared before the next, so that a copy
// that is reported done holds exactly what its source held; the destination stays unopenable
// until then, so an interrupted copy never passes for a whole catalogue.
#include "DBEngine.h"

#include "Failure.h"
#include "store/StoreFactory.h"

#include <span>

namespace lumidex {

using namespace engine;
using namespace EngineErrorNumber;

namespace {

constexpr std::size_t BatchSize = 500;

struct CopiedRecord {
    Key key;
    ColumnValues values;
};

ColumnValues ValuesOf(Store& store, Key key, const PlainRow& row)
{
    ColumnValues values;
    for (const ColumnDef& column : Columns) {
        values[static_cast<std::size_t>(ColumnIndex(column))] =
            column.plainIndex < 0 ? store.ReadThumbnail(key) : row[static_cast<std::size_t>(column.plainIndex)];
    }
    return values;
}

// Records deleted from the source since its keys were read are left out.
std::vector<CopiedRecord> ReadBatch(Store& source, std::span<const Key> keys)
{
    std::vector<CopiedRecord> batch;
    batch.reserve(keys.size());
    for (const Key key : keys) {
        if (const std::optional<PlainRow> row = source.ReadRow(key))
            batch.push_back({key, ValuesOf(source, key, *row)});
    }
    return batch;
}

void WriteBatch(CopyTarget& target, const std::vector<CopiedRecord>& batch)
{
    Store& records = target.Records();
    records.BeginWrite();
    try {
        for (const CopiedRecord& record : batch)
            target.Append(record.key, record.values);
        records.Commit();
    } catch (...) {
        records.Rollback();
        throw;
    }
}

[[noreturn]] void RaiseMismatch(const Locator& destination, const QString& what)
{
    Raise(IntegrityFailed, QStringLiteral("The copy in %1 does not match its source (%2); it was not finished.")
                               .arg(Quoted(destination.Shown()), what));
}

void VerifyBatch(Store& written, const std::vector<CopiedRecord>& batch, const Locator& destination)
{
    for (const CopiedRecord& record : batch) {
        const std::optional<PlainRow> row = written.ReadRow(record.key);
        if (!row || ValuesOf(written, record.key, *row) != record.values)
            RaiseMismatch(destination, QStringLiteral("record %1").arg(record.key));
    }
}

} // namespace

qint64 DBEngine::CopyCatalogue(const QString& source, const QString& destination, const CopyProgress& progress) const
{
    const StoreOptions& options = *m_options;
    const Locator to(destination);
    const std::unique_ptr<Store> from = OpenStore(Locator(source), options);
    const std::vector<Key> keys = from->Keys(nullptr);
    const std::unique_ptr<CopyTarget> target = CreateCopyTarget(to, options);
    const auto total = static_cast<qint64>(keys.size());
    qint64 copied = 0;
    for (std::size_t first = 0; first < keys.size(); first += BatchSize) {
        const std::span<const Key> part(keys.begin() + static_cast<std::ptrdiff_t>(first),
                                        std::min(BatchSize, keys.size() - first));
        const std::vector<CopiedRecord> batch = ReadBatch(*from, part);
        WriteBatch(*target, batch);
        VerifyBatch(target->Records(), batch, to);
        copied += static_cast<qint64>(batch.size());
        if (progress)
            progress(static_cast<qint64>(first + part.size()), total);
    }
    if (static_cast<qint64>(target->Records().Keys(nullptr).size()) != copied)
        RaiseMismatch(to, QStringLiteral("the number of records"));
    target->Finish();
    return copied;
}

} // namespace lumidex
