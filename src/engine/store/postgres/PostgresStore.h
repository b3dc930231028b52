// A catalogue held by a PostgreSQL server: the store behind the engine's cursor for a
// `postgresql://` locator. Reads go one statement each (a record and its thumbnail in one round
// trip); writes go in transactions that first take the catalogue's own advisory lock, so two
// programs storing the same picture at once serialize and the second finds the first's record.
// Private to the engine; reached only through the store factory.
#pragma once

#include "CheckReport.h"
#include "PgConnection.h"
#include "PgSchema.h"
#include "store/Store.h"
#include "store/StoreFactory.h"

#include <memory>
#include <optional>
#include <vector>

namespace lumidex::engine::pg {

class PostgresStore final : public Store {
public:
    // Connects and checks that the schema holds a catalogue this program reads; changes nothing.
    // Only a copy filling it opens one that is still incomplete.
    enum class Completeness { Required, Unfinished };
    explicit PostgresStore(const QString& uri, const StoreOptions& options = {}, Completeness completeness = Completeness::Required);

    QString Name() const override { return m_locator.Shown(); }
    // "the catalogue 'db' on the server 'host:port'", as messages name it.
    const QString& Describe() const { return m_connection.Named(); }

    std::vector<Key> Keys(const Condition* where) override;
    KeySpan Span() override;
    void RequireReadable() override;
    std::vector<QVariant> DistinctValues(const std::vector<const ColumnDef*>& columns, const Condition* where) override;
    DistinctSlice DistinctAfter(const ColumnDef& column, const std::optional<QVariant>& from, int limit) override;
    void FindKeys(const Condition& condition, std::optional<Key> after, const std::function<bool(Key)>& visit) override;
    std::optional<PlainRow> ReadRow(Key key, bool thumbnailNext) override;
    QVariant ReadThumbnail(Key key) override;
    std::vector<StoredRecord> ReadRecords(std::span<const Key> keys) override;
    std::vector<TileRow> ReadTiles(std::span<const Key> keys) override;

    Key Insert(const ColumnValues& values) override;
    // A copy keeps each record's ID; the identity moves past them when the copy is marked complete.
    // Sent ahead without waiting; a failure shows at the next statement that waits.
    void InsertWithKey(Key key, const ColumnValues& values);
    void Rewrite(Key key, const ColumnValues& values) override;
    std::vector<std::size_t> PutBack(std::span<const StoredRecord> records) override;
    void Remove(Key key) override;
    void RemoveAll() override;

    bool InTransaction() const override { return m_transaction || !m_scopes.empty(); }
    void BeginWrite() override;
    void Commit() override;
    void Rollback() noexcept override;
    void BeginScope() override;
    void ReleaseScope() override;
    void RollbackScope() noexcept override;
    void BeginSnapshot() override;
    void EndSnapshot() noexcept override;

    // Tables with their indexes and TOAST, as the server counts them. Asked once and then kept
    // until this store writes, so that showing a record stays one round trip; a new opening
    // asks again.
    qint64 SizeInBytes() override;
    // VACUUM (ANALYZE) of the catalogue's tables, never VACUUM FULL, which would lock every
    // other user out.
    void Compact() override;

    // A catalogue made by a copy says it is incomplete until the copy marks it complete.
    void MarkComplete();
    // Drops the tables of a catalogue that still says it is incomplete, that a copy which failed
    // made; connects again first if the server went away. Left as it is when that fails.
    void RemoveUnfinished() noexcept;
    qint64 RoundTrips() const { return m_connection.RoundTrips(); }

    // Listens for other connections' commits on a connection of its own.
    std::unique_ptr<ChangeWatcher> WatchChanges() override;
    // The server session this store writes through.
    int SessionPid() const { return m_connection.BackendPid(); }

private:
    void Ready();
    // Sends a statement ahead; `mustChange`: RecordDeleted when it changes no row.
    void Send(const QByteArray& sql, const Params& params = {}, bool mustChange = false);
    // Waits for what was sent ahead and returns the answers; RecordDeleted for a removal that
    // found its record gone.
    std::vector<Result> Flush();
    QByteArray SavepointName() const;
    // Sends the innermost scope's savepoint ahead of a write that needs one.
    void NeedSavepoint();
    void StartTransaction();
    // Commits what was sent and run; the connection lost on the way raises CommitUnknown.
    void SendCommit();
    void EndTransaction(const char* how) noexcept;
    [[noreturn]] void RaiseStandby() const;
    [[noreturn]] void RaiseDeleted() const;
    [[noreturn]] void RaiseTooLarge(Key key) const;
    // `unlessTaken`: a key another record holds inserts nothing, and the answer holds no row.
    void SendInsert(std::optional<Key> key, const ColumnValues& values, bool unlessTaken = false);

    ServerLocator m_locator;
    PgConnection m_connection;
    Tables m_tables;
    bool m_transaction = false;
    bool m_snapshot = false;  // between BeginSnapshot and EndSnapshot
    // Open scopes, innermost last. One inside a transaction gets a savepoint, sent ahead with its
    // first insert or rewrite, so that a failed write leaves the transaction usable; a removal,
    // one statement, needs none: should it fail, the whole transaction fails and is rolled back.
    // Savepoints and removals are sent ahead without waiting (a Delete All of many records costs
    // one round trip per batch); their answers are checked before anything else runs.
    struct Scope {
        bool own = false;        // a transaction of its own
        bool savepoint = false;  // its savepoint has been sent
    };
    std::vector<Scope> m_scopes;
    std::vector<bool> m_mustChange;  // for each statement sent ahead: a removal
    std::optional<qint64> m_size;
    std::optional<Key> m_thumbnailKey;  // the thumbnail read with the last row, not yet asked for
    QVariant m_thumbnail;
    bool m_thumbnailTooLarge = false;   // that thumbnail was left on the server: larger than the bound
};

std::unique_ptr<Store> Open(const QString& uri, const StoreOptions& options = {});
// Makes an empty catalogue in the URI's schema, which must hold nothing yet (DatabaseExists).
// `complete` false marks one that a copy is still filling.
void Create(const QString& uri, bool complete = true, const StoreOptions& options = {});
// Makes an incomplete catalogue in the URI's schema for a copy to fill.
std::unique_ptr<CopyTarget> CreateCopyTarget(const QString& uri, const StoreOptions& options = {});
// Looks at whatever the URI's schema holds and says what is wrong with it; changes nothing.
CheckReport Check(const QString& uri, const StoreOptions& options = {});

} // namespace lumidex::engine::pg
