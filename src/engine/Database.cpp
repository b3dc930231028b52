// An open catalogue and its transactions. A Database and its record sources share one Store;
// it closes when the last of them lets go.
#include "Database.h"

#include "Failure.h"
#include "RecordsetImpl.h"

#include <QCoreApplication>

namespace lumidex {

using namespace engine;
using namespace EngineErrorNumber;

namespace {

// Gives an open catalogue its public calls: it turns query texts into record sources, reads pages
// of column values and thumbnail tiles as typed values, and brackets writes in transactions. The
// methods below reach the store through this helper, which raises ObjectClosed once Close or a
// move has emptied the pointer. Record sources and transactions take their own share of the store,
// so they go on working after the Database is closed. A Transaction begins its write on
// construction and rolls it back on destruction unless Commit has succeeded.
Store& Live(const std::shared_ptr<Store>& store)
{
    if (!store)
        Raise(ObjectClosed, QCoreApplication::translate("Engine", "The catalogue has been closed."));
    return *store;
}

} // namespace

Database::Database(std::shared_ptr<Store> store) : m_store(std::move(store)) {}
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::~Database() = default;

Recordset Database::OpenRecordset(const QString& query, int type)
{
    // Called for its check alone, so that a closed catalogue is reported before the type or the
    // query text is looked at.
    Live(m_store);
    if (type != dbOpenDynaset)
        Raise(OperationNotSupported, QCoreApplication::translate("Engine", "Record sources can only be opened as dynasets."));
    auto impl = std::make_unique<Recordset::Impl>(m_store, ParseQuery(query));
    impl->name = query;
    return Recordset(std::move(impl));
}

DistinctPage Database::ReadDistinctPage(const QString& column, const std::optional<QVariant>& after, int limit)
{
    Store& store = Live(m_store);
    const ColumnDef* def = FindColumn(column);
    if (!def)
        Raise(ItemNotFound, QCoreApplication::translate("Engine", "The catalogue has no field '%1'.").arg(column));
    if (def->kind == ColumnKind::Blob || limit < 1)
        Raise(OperationNotSupported, QCoreApplication::translate("Engine", "The field '%1' cannot be listed a page at a time.").arg(column));
    Store::DistinctSlice slice = store.DistinctAfter(*def, after, limit);
    DistinctPage page;
    // A full page cannot tell whether more values follow: 200 values at a limit of 100 take a
    // third, empty page to end the listing.
    page.last = static_cast<int>(slice.values.size()) < limit;
    // An empty page hands the caller's own mark back, so asking again starts from the same place.
    page.after = slice.values.empty() && after ? *after : slice.next;
    page.values.reserve(slice.values.size());
    for (QVariant& value : slice.values)
        page.values.push_back(TypedValue(*def, std::move(value)));
    return page;
}

std::vector<ThumbnailTile> Database::ReadThumbnails(std::span<const qint64> keys)
{
    Store& store = Live(m_store);
    if (keys.empty())
        return {};
    std::vector<Store::TileRow> rows = store.ReadTiles(keys);
    std::vector<ThumbnailTile> tiles;
    tiles.reserve(rows.size());
    for (Store::TileRow& row : rows) {
        // FindColumn's result is used without a null check, so these four names must stay in the
        // column table.
        tiles.push_back({row.key, TypedValue(*FindColumn(QStringLiteral("ImageName")), std::move(row.imageName)),
                         TypedValue(*FindColumn(QStringLiteral("ThumbnailSize")), std::move(row.thumbnailSize)),
                         TypedValue(*FindColumn(QStringLiteral("ImageWidth")), std::move(row.imageWidth)),
                         TypedValue(*FindColumn(QStringLiteral("ImageHeight")), std::move(row.imageHeight)),
                         row.thumbnail.toByteArray(), row.tooLarge});
    }
    return tiles;
}

void Database::Close()
{
    Live(m_store);
    m_store.reset();
}

QString Database::Name() const
{
    return Live(m_store).Name();
}

void Database::RequireRecordsReadable()
{
    Live(m_store).RequireReadable();
}

qint64 Database::SizeInBytes() const
{
    return Live(m_store).SizeInBytes();
}

bool Database::InTransaction() const
{
    return Live(m_store).InTransaction();
}

void Database::Compact()
{
    Live(m_store).Compact();
}

Transaction::Transaction(Database& database) : m_store(database.m_store)
{
    // The write lock is taken now, so a catalogue locked by another program fails here rather
    // than halfway through the writes.
    Live(m_store).BeginWrite();
    // Set after BeginWrite has returned, so m_open is true only while there is a write to end.
    m_open = true;
}

Transaction::Transaction(Recordset& recordset)
{
    if (!recordset.d)
        Raise(ObjectClosed, QCoreApplication::translate("Engine", "The record source has been closed."));
    // Sharing the store keeps it open for this transaction even if the record source is closed
    // first.
    m_store = recordset.d->store;
    m_store->BeginWrite();
    m_open = true;
}

Transaction::~Transaction()
{
    if (m_open)
        m_store->Rollback();
}

void Transaction::Commit()
{
    if (!m_open)
        Raise(ObjectClosed, QCoreApplication::translate("Engine", "The transaction has already ended."));
    m_store->Commit();
    // Cleared after the store's Commit returns; if that throws, m_open stays true and the
    // destructor rolls back.
    m_open = false;
}

} // namespace lumidex
