// Keeping deleted records aside, and putting them back. Putting back runs in one write
// transaction: every kept record returns, under its own ID while no record holds it, or none
// does. IDs that another program has taken meanwhile are given new ones at the end, after every
// record that could keep its own, so that no new ID takes the place of one still to come.
#include "KeptRecordsImpl.h"

#include "Database.h"
#include "Failure.h"

#include <QCoreApplication>

namespace lumidex {

using namespace EngineErrorNumber;
using engine::Raise;

namespace {

constexpr int PutBackBatch = 500;

QString MadeFolder(const QTemporaryDir& folder)
{
    if (!folder.isValid()) {
        Raise(DiskError, QCoreApplication::translate("Engine", "The deleted records cannot be kept for undoing: no temporary folder can be "
                                        "made (%1).")
                             .arg(folder.errorString()));
    }
    return folder.filePath(QStringLiteral("kept.sqlite"));
}

} // namespace

KeptRecords::Impl::Impl() : file(MadeFolder(folder)) {}

KeptRecords::KeptRecords() : d(std::make_unique<Impl>()) {}
KeptRecords::KeptRecords(KeptRecords&&) noexcept = default;
KeptRecords& KeptRecords::operator=(KeptRecords&&) noexcept = default;
KeptRecords::~KeptRecords() = default;

qint64 KeptRecords::Count() const
{
    return d->file.Count();
}

PutBackOutcome Database::PutBack(const KeptRecords& kept)
{
    engine::sqlite::KeepFile& file = kept.d->file;
    engine::Store& store = *m_store;
    PutBackOutcome outcome;
    std::vector<qint64> taken;  // places of records whose ID is no longer free
    std::optional<qint64> firstTaken;
    store.BeginWrite();
    try {
        for (qint64 after = 0;;) {
            const std::vector<engine::sqlite::KeepFile::Kept> batch = file.ReadAfter(after, PutBackBatch);
            if (batch.empty())
                break;
            std::vector<engine::StoredRecord> records;
            records.reserve(batch.size());
            for (const auto& one : batch)
                records.push_back(one.record);
            for (const std::size_t index : store.PutBack(records))
                taken.push_back(batch[index].place);
            if (after == 0)
                outcome.firstKey = batch.front().record.key;
            after = batch.back().place;
            outcome.count += static_cast<qint64>(batch.size());
        }
        for (const qint64 place : taken) {
            const auto one = file.ReadAfter(place - 1, 1);
            const engine::Key key = store.Insert(one.front().record.values);
            if (place == 1)
                firstTaken = key;
        }
        store.Commit();
    } catch (...) {
        store.Rollback();
        throw;
    }
    outcome.renumbered = static_cast<qint64>(taken.size());
    if (firstTaken)
        outcome.firstKey = *firstTaken;
    return outcome;
}

} // namespace lumidex
