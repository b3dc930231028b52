// The storage below the cursor, in catalogue terms: a Recordset keeps keys, position, the edit
// buffer and the typing of values, and asks a Store for everything that lives in the catalogue.
// Each kind of catalogue (an SQLite file, a server) is one implementation; conditions arrive as
// the parsed query tree and each store turns them into its own statements with bound values.
// Private to the engine.
#pragma once

#include "Query.h"
#include "Schema.h"

#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace lumidex::engine {

// A record's ID: its place in record order.
using Key = qint64;

// Values cross the seam in their stored forms: qint64, double, QString, QByteArray, or an
// invalid QVariant for NULL. A row holds the plain columns, indexed by ColumnDef::plainIndex.
using PlainRow = std::array<QVariant, PlainColumnCount>;
// The columns one write sets, indexed by ColumnIndex(). An empty slot is left as it is by
// Rewrite and stored as NULL by Insert.
using ColumnValues = std::array<std::optional<QVariant>, Columns.size()>;

// A text as the store holds it, byte for byte. A file written by another program may hold a name
// that is not UTF-8, which a QString would turn into replacement characters; a copy carries its
// texts in this form, writes them as they are and compares them byte by byte.
struct StoredText {
    QByteArray bytes;
    bool operator==(const StoredText&) const = default;
};

inline const StoredText* AsStoredText(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<StoredText>() ? static_cast<const StoredText*>(value.constData())
                                                                 : nullptr;
}

// A whole record: every column set, a NULL as an invalid QVariant.
struct StoredRecord {
    Key key = 0;
    ColumnValues values;
    bool operator==(const StoredRecord&) const = default;
};

inline ColumnValues WholeValues(const PlainRow& row, const QVariant& thumbnail)
{
    ColumnValues values;
    for (const ColumnDef& column : Columns)
        values[static_cast<std::size_t>(ColumnIndex(column))] =
            column.plainIndex < 0 ? thumbnail : row[static_cast<std::size_t>(column.plainIndex)];
    return values;
}

class Store;

// How a program hears of the commits other connections make to the catalogue it shows.
class ChangeWatcher {
public:
    ChangeWatcher() = default;
    ChangeWatcher(const ChangeWatcher&) = delete;
    ChangeWatcher& operator=(const ChangeWatcher&) = delete;
    virtual ~ChangeWatcher() = default;
    // From now on the commits of `own` (a connection to the same catalogue, of the same store)
    // are the program's own, and no news.
    virtual void Adopt(Store& own) = 0;
    // True when another connection committed since the last call (or since Adopt). Never waits
    // for a lock or a server: a change it cannot see yet it reports at a later call. Raises
    // ServerUnavailable when it can hear nothing more.
    virtual bool Changed() = 0;
};

class Store {
public:
    Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    virtual ~Store() = default;

    // The catalogue as the user knows it: the absolute file path, or the server address without
    // any password. Every error text names the catalogue this way.
    virtual QString Name() const = 0;

    // --- reading; `where` null means every record ---
    // The keys of the matching records, ascending.
    virtual std::vector<Key> Keys(const Condition* where) = 0;
    // How many records there are and their lowest and highest keys, read at one moment. When
    // the count fills the range, the keys are every number in it and need not be read one by one.
    struct KeySpan {
        qint64 count = 0;
        Key first = 0;
        Key last = 0;
    };
    virtual KeySpan Span() = 0;
    // Reads the records table as opening a record source over all of it would, so that a
    // catalogue whose records cannot be read fails here with that opening's error. A store that
    // pays for a whole count on each reading may read less, as long as it meets the same refusals.
    virtual void RequireReadable() = 0;
    // The distinct value rows of `columns` over the matching records, ordered by the values
    // (binary order), row after row in one list.
    virtual std::vector<QVariant> DistinctValues(const std::vector<const ColumnDef*>& columns,
                                                 const Condition* where) = 0;
    // Up to `limit` distinct values of one plain column over every record, in the order
    // DistinctValues gives them, from the first (`from` nullopt) or from where an earlier slice
    // said the next one starts; served page by page from the column's index.
    struct DistinctSlice {
        std::vector<QVariant> values;
        QVariant next;  // where the next slice starts, in the store's own terms
    };
    virtual DistinctSlice DistinctAfter(const ColumnDef& column, const std::optional<QVariant>& from, int limit) = 0;
    // Calls `visit` with the keys of the matching records in ascending order, beginning after
    // `after` when given, until it returns false. The search sees every record committed before
    // it starts, or before the write transaction it runs in began.
    virtual void FindKeys(const Condition& condition, std::optional<Key> after, const std::function<bool(Key)>& visit) = 0;
    // The plain columns of one record; nullopt when there is no such record. `thumbnailNext`: the
    // caller may ask for its thumbnail next, which a store that pays a round trip for each
    // statement may read along; a record source that does not show thumbnails never has one read.
    virtual std::optional<PlainRow> ReadRow(Key key, bool thumbnailNext) = 0;
    // The thumbnail bytes of one record; invalid when it has none. DiskError for one larger than
    // MaxValueBytes, which is never read.
    virtual QVariant ReadThumbnail(Key key) = 0;
    // The whole records of the ascending `keys` that exist, in that order: one statement where a
    // store pays a round trip for each. Texts come as StoredText, exactly as stored.
    virtual std::vector<StoredRecord> ReadRecords(std::span<const Key> keys) = 0;
    // What a grid of tiles shows of each of `keys` that exists, in ascending key order, in one
    // statement whatever the number of keys. A thumbnail larger than MaxValueBytes is left where
    // it is and comes back invalid with `tooLarge` set.
    struct TileRow {
        Key key = 0;
        QVariant imageName, thumbnailSize, imageWidth, imageHeight;  // stored forms
        QVariant thumbnail;
        bool tooLarge = false;
    };
    virtual std::vector<TileRow> ReadTiles(std::span<const Key> keys) = 0;

    // --- writing; only inside a write scope (below) ---
    // Adds a record and its thumbnail; returns the new key, higher than every key before it.
    // A StoredText value is written as its bytes.
    virtual Key Insert(const ColumnValues& values) = 0;
    // Rewrites the set columns of one record; RecordDeleted when it is gone.
    virtual void Rewrite(Key key, const ColumnValues& values) = 0;
    // Puts whole records back, each under its own key, values byte for byte, where no record
    // holds that key now; returns the indexes in `records` of those whose key was taken, for
    // which nothing was written.
    virtual std::vector<std::size_t> PutBack(std::span<const StoredRecord> records) = 0;
    // Removes one record and its thumbnail; RecordDeleted when it is gone.
    virtual void Remove(Key key) = 0;
    // Removes every record and thumbnail of the catalogue, by set. Only inside a write
    // transaction, which holds off the other writers between the caller's check and this.
    virtual void RemoveAll() = 0;

    // --- transactions ---
    // A write transaction holds off every other writer from its start: ReadOnly for a catalogue
    // that cannot be written, FileLocked when another program holds it past the busy timeout.
    virtual bool InTransaction() const = 0;
    virtual void BeginWrite() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() noexcept = 0;
    // A scope groups the statements of one record write: a transaction of its own outside a
    // write transaction, a nested part of it inside one. RollbackScope leaves no trace of it.
    virtual void BeginScope() = 0;
    virtual void ReleaseScope() = 0;
    virtual void RollbackScope() noexcept = 0;

    // --- one moment ---
    // A read-only transaction: every read between BeginSnapshot and EndSnapshot sees the
    // catalogue as it was when BeginSnapshot returned, whatever other programs commit meanwhile.
    // Not inside a write transaction. On a file, other programs' writes wait until it ends.
    virtual void BeginSnapshot() = 0;
    virtual void EndSnapshot() noexcept = 0;

    // --- the catalogue as a whole ---
    // The space the catalogue takes, in bytes.
    virtual qint64 SizeInBytes() = 0;
    // Checks the catalogue's integrity, then rewrites it compactly in place under the store's
    // own locking, so that other programs on it wait or are told it is busy, never lose a record.
    // IntegrityFailed (nothing changed) when the check finds faults. Not inside a transaction.
    virtual void Compact() = 0;

    // --- changes other programs make ---
    // A watcher that takes this connection as the program's own. On a server it listens on a
    // connection of its own, made here (raising as an opening does).
    virtual std::unique_ptr<ChangeWatcher> WatchChanges() = 0;
};

// Rolls a write scope back unless released, also when an exception leaves it.
class WriteScope {
public:
    explicit WriteScope(Store& store) : m_store(store) { m_store.BeginScope(); }
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;
    ~WriteScope()
    {
        if (m_open)
            m_store.RollbackScope();
    }
    void Release()
    {
        m_store.ReleaseScope();
        m_open = false;
    }

private:
    Store& m_store;
    bool m_open = true;
};

// Reads a store as of one moment while it lives (BeginSnapshot).
class ReadSnapshot {
public:
    explicit ReadSnapshot(Store& store) : m_store(store) { m_store.BeginSnapshot(); }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;
    ~ReadSnapshot() { m_store.EndSnapshot(); }

private:
    Store& m_store;
};

} // namespace lumidex::engine
