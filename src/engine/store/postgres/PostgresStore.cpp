// The statements of the server store. Each read is one statement; a record is read with its
// thumbnail in one round trip and the bytes kept until asked for (one thumbnail at most). Writes
// are single statements too (a record and its thumbnail through one data-modifying WITH), so
// Store's write costs the same few round trips whatever the catalogue holds.
#include "PostgresStore.h"

#include "Failure.h"
#include "PgChangeWatcher.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <algorithm>

namespace lumidex::engine::pg {

using namespace EngineErrorNumber;

namespace {

constexpr qint64 LockClass = 0x4C554D58;  // 'LUMX': our advisory locks apart from anyone else's
// Removals sent ahead before their answers are read: small enough that neither side's socket
// buffer fills while the other waits.
constexpr int RemovalBatch = 600;

QByteArray Quoted(const ColumnDef& column)
{
    return '"' + QByteArray(column.name) + '"';
}

QByteArray PlainColumns(const QByteArray& prefix)
{
    QByteArray list;
    for (const ColumnDef& column : Columns) {
        if (column.plainIndex >= 0)
            list += (list.isEmpty() ? "" : ", ") + prefix + Quoted(column);
    }
    return list;
}

// The thumbnail of the row in scope, or NULL when it is larger than the bound, and whether it is:
// its length is read from the value's header, so a huge one is never fetched nor unpacked. The
// bound is the statement's parameter $2.
constexpr const char* BoundedThumbnail = "CASE WHEN octet_length(t.\"ThumbnailImage\") > $2 THEN NULL "
                                         "ELSE t.\"ThumbnailImage\" END, coalesce(octet_length(t.\"ThumbnailImage\") > $2, false)";

QByteArray Placeholder(const Params& params)
{
    return '$' + QByteArray::number(params.Count());
}

std::vector<Key> KeysOf(const Result& result)
{
    std::vector<Key> keys;
    keys.reserve(static_cast<std::size_t>(result.Rows()));
    for (int row = 0; row < result.Rows(); ++row)
        keys.push_back(result.Int(row, 0));
    return keys;
}

// Keys as one int8 array literal, so that a page of them is one bound parameter.
QString KeyArray(std::span<const Key> keys)
{
    QByteArray list = "{";
    for (const Key key : keys)
        list += (list.size() > 1 ? "," : "") + QByteArray::number(key);
    return QString::fromLatin1(list + '}');
}

QString Capitalized(const QString& text)
{
    return text.isEmpty() ? text : text.at(0).toUpper() + text.sliced(1);
}

} // namespace

void PostgresStore::RaiseStandby() const
{
    Raise(ReadOnly, QCoreApplication::translate("Engine", "%1 cannot be changed: the server is a read-only standby.").arg(Capitalized(Describe())));
}

void PostgresStore::RaiseTooLarge(Key key) const
{
    Raise(DiskError, QCoreApplication::translate("Engine", "The record with ID %1 of %2 holds a value larger than %3 MB, which this program does "
                                    "not read or write.")
                         .arg(QString::number(key), Describe(), QString::number(MaxValueBytes >> 20)));
}

void PostgresStore::RaiseDeleted() const
{
    Raise(RecordDeleted, QCoreApplication::translate("Engine", "The record has been deleted, perhaps by another user of %1.").arg(Describe()));
}

PostgresStore::PostgresStore(const QString& uri, const StoreOptions& options, Completeness completeness)
    : m_locator(uri), m_connection(m_locator, options.whileServerWaits), m_tables(m_connection.Schema())
{
    const Marker marker = CheckIsCatalogue(m_connection, m_tables);
    if (!marker.complete && completeness == Completeness::Required) {
        Raise(NotACatalogue, QCoreApplication::translate("Engine", "%1 is incomplete: a copy into it was interrupted before it finished. "
                                            "Remove its tables and copy it again.")
                                 .arg(Capitalized(Describe())));
    }
}

void PostgresStore::Send(const QByteArray& sql, const Params& params, bool mustChange)
{
    m_connection.Queue(sql, params);
    m_mustChange.push_back(mustChange);
}

std::vector<Result> PostgresStore::Flush()
{
    if (m_connection.Queued() == 0)
        return {};
    const std::vector<bool> checks = std::exchange(m_mustChange, {});
    std::vector<Result> answers = m_connection.Drain();
    for (std::size_t i = 0; i < answers.size() && i < checks.size(); ++i) {
        if (checks[i] && answers[i].Affected() == 0)
            RaiseDeleted();
    }
    return answers;
}

void PostgresStore::Ready()
{
    Flush();
    // A server that went away costs the command that met it one message; the next one connects
    // again, as long as no write was under way and no read of one moment, which a new
    // connection could not go on with.
    if (!InTransaction() && !m_snapshot && m_connection.Broken())
        m_connection.Reconnect();
}

std::vector<Key> PostgresStore::Keys(const Condition* where)
{
    Ready();
    Params params;
    const QByteArray condition = where ? " WHERE " + ConditionSql(*where, m_tables, params) : QByteArray();
    return KeysOf(m_connection.Exec("SELECT \"ID\" FROM " + m_tables.images + condition + " ORDER BY \"ID\"", params,
                                    Access::Read, true));
}

Store::KeySpan PostgresStore::Span()
{
    Ready();
    // Three subqueries, so that each is served by its own shortcut (the count by a scan of the
    // smallest index, the two ends by one probe each of the key's), in one statement and so one
    // snapshot.
    const QByteArray& images = m_tables.images;
    const Result result = m_connection.Exec("SELECT (SELECT count(*) FROM " + images + "), coalesce((SELECT min(\"ID\") FROM "
                                                + images + "), 0), coalesce((SELECT max(\"ID\") FROM " + images + "), 0)",
                                            {}, Access::Read, true);
    return {result.Int(0, 0), result.Int(0, 1), result.Int(0, 2)};
}

void PostgresStore::RequireReadable()
{
    Ready();
    // The server keeps its own pages sound: what can refuse a reading of the table (a right not
    // granted, a lock held, a server gone) refuses one row as it would a count of them all.
    m_connection.Exec("SELECT EXISTS (SELECT 1 FROM " + m_tables.images + ")", {}, Access::Read, true);
}

std::vector<QVariant> PostgresStore::DistinctValues(const std::vector<const ColumnDef*>& columns, const Condition* where)
{
    Ready();
    Params params;
    QByteArray list, order;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        list += (i ? ", " : "") + ColumnSql(*columns[i], m_tables);
        order += (i ? ", " : "") + QByteArray::number(static_cast<qint64>(i + 1));
    }
    const QByteArray condition = where ? " WHERE " + ConditionSql(*where, m_tables, params) : QByteArray();
    const Result result = m_connection.Exec("SELECT DISTINCT " + list + " FROM " + m_tables.images + condition
                                                + " ORDER BY " + order,
                                            params, Access::Read, true);
    std::vector<QVariant> values;
    values.reserve(static_cast<std::size_t>(result.Rows()) * columns.size());
    for (int row = 0; row < result.Rows(); ++row) {
        for (int column = 0; column < result.Columns(); ++column)
            values.push_back(result.Value(row, column));
    }
    return values;
}

Store::DistinctSlice PostgresStore::DistinctAfter(const ColumnDef& column, const std::optional<QVariant>& from, int limit)
{
    // The server puts NULL last, as DistinctValues gives it: after the values, once, if any. The
    // next slice starts after the last value, or nowhere after NULL.
    if (from && !from->isValid())
        return {};
    Ready();
    const QByteArray name = ColumnSql(column, m_tables);
    Params params;
    QByteArray where = " WHERE " + name + " IS NOT NULL";
    if (from) {
        params.Stored(*from);
        where += " AND " + name + " > $1";
    }
    // Each next value is one probe of the column's index, from the last one on (the server has
    // no skip scan of its own): a few sizes among a million records cost a few probes, where a
    // DISTINCT would read the whole index to find them.
    const QByteArray next = "(SELECT " + name + " FROM " + m_tables.images + " WHERE " + name + " > s.v ORDER BY 1 LIMIT 1)";
    const Result result = m_connection.Exec("WITH RECURSIVE s(v, n) AS ((SELECT " + name + ", 1 FROM " + m_tables.images + where
                                                + " ORDER BY 1 LIMIT 1) UNION ALL SELECT " + next + ", s.n + 1 FROM s "
                                                  "WHERE s.v IS NOT NULL AND s.n < " + QByteArray::number(limit)
                                                + ") SELECT v FROM s WHERE v IS NOT NULL",
                                            params, Access::Read, true);
    DistinctSlice slice;
    for (int row = 0; row < result.Rows(); ++row)
        slice.values.push_back(result.Value(row, 0));
    if (static_cast<int>(slice.values.size()) < limit) {
        const Result nulls = m_connection.Exec("SELECT EXISTS (SELECT 1 FROM " + m_tables.images + " WHERE " + name + " IS NULL)",
                                               {}, Access::Read, true);
        if (nulls.Bool(0, 0))
            slice.values.emplace_back();
    }
    if (!slice.values.empty())
        slice.next = slice.values.back();
    return slice;
}

void PostgresStore::FindKeys(const Condition& condition, std::optional<Key> after, const std::function<bool(Key)>& visit)
{
    Ready();
    Params params;
    QByteArray where = ConditionSql(condition, m_tables, params);
    if (after) {
        params.Int(*after);
        where = '(' + where + ") AND \"ID\" > $" + QByteArray::number(params.Count()) + "::bigint";
    }
    const Result result = m_connection.Exec("SELECT \"ID\" FROM " + m_tables.images + " WHERE " + where
                                                + " ORDER BY \"ID\"",
                                            params, Access::Read, true);
    for (int row = 0; row < result.Rows(); ++row) {
        if (!visit(result.Int(row, 0)))
            return;
    }
}

std::optional<PlainRow> PostgresStore::ReadRow(Key key, bool thumbnailNext)
{
    Ready();
    Params params;
    params.Int(key);
    QByteArray sql = "SELECT " + PlainColumns("i.") + " FROM " + m_tables.images + " i WHERE i.\"ID\" = $1";
    if (thumbnailNext) {
        params.Int(MaxValueBytes);
        sql = "SELECT " + PlainColumns("i.") + ", " + BoundedThumbnail + " FROM " + m_tables.images + " i LEFT JOIN "
              + m_tables.thumbnails + " t ON t.\"ID\" = i.\"ID\" WHERE i.\"ID\" = $1";
    }
    const Result result = m_connection.Exec(sql, params, Access::Read, true);
    m_thumbnailKey.reset();
    m_thumbnail.clear();
    if (result.Rows() == 0)
        return std::nullopt;
    PlainRow row;
    for (int i = 0; i < PlainColumnCount; ++i)
        row[static_cast<std::size_t>(i)] = result.Value(0, i);
    if (thumbnailNext) {
        m_thumbnailKey = key;
        m_thumbnail = result.Value(0, PlainColumnCount);
        m_thumbnailTooLarge = result.Bool(0, PlainColumnCount + 1);
    }
    return row;
}

QVariant PostgresStore::ReadThumbnail(Key key)
{
    if (m_thumbnailKey == key) {
        m_thumbnailKey.reset();
        if (m_thumbnailTooLarge)
            RaiseTooLarge(key);
        return std::exchange(m_thumbnail, QVariant());
    }
    Ready();
    Params params;
    params.Int(key).Int(MaxValueBytes);
    const Result result = m_connection.Exec(QByteArray("SELECT ") + BoundedThumbnail + " FROM " + m_tables.thumbnails
                                                + " t WHERE t.\"ID\" = $1",
                                            params, Access::Read, true);
    if (result.Rows() > 0 && result.Bool(0, 1))
        RaiseTooLarge(key);
    return result.Rows() > 0 ? result.Value(0, 0) : QVariant();
}

std::vector<StoredRecord> PostgresStore::ReadRecords(std::span<const Key> keys)
{
    Ready();
    Params params;
    params.Text(KeyArray(keys)).Int(MaxValueBytes);
    const Result result = m_connection.Exec("SELECT i.\"ID\", " + PlainColumns("i.") + ", " + BoundedThumbnail + " FROM "
                                                + m_tables.images + " i LEFT JOIN " + m_tables.thumbnails
                                                + " t ON t.\"ID\" = i.\"ID\" WHERE i.\"ID\" = ANY ($1::bigint[]) ORDER BY i.\"ID\"",
                                            params, Access::Read, true);
    std::vector<StoredRecord> records;
    records.reserve(static_cast<std::size_t>(result.Rows()));
    for (int at = 0; at < result.Rows(); ++at) {
        if (result.Bool(at, PlainColumnCount + 2))
            RaiseTooLarge(result.Int(at, 0));
        PlainRow row;
        for (int i = 0; i < PlainColumnCount; ++i)
            row[static_cast<std::size_t>(i)] = result.StoredValue(at, i + 1);
        records.push_back({result.Int(at, 0), WholeValues(row, result.StoredValue(at, PlainColumnCount + 1))});
    }
    return records;
}

std::vector<Store::TileRow> PostgresStore::ReadTiles(std::span<const Key> keys)
{
    Ready();
    Params params;
    params.Text(KeyArray(keys)).Int(MaxValueBytes);
    const Result result = m_connection.Exec("SELECT i.\"ID\", i.\"ImageName\", i.\"ThumbnailSize\", i.\"ImageWidth\", "
                                            "i.\"ImageHeight\", " + QByteArray(BoundedThumbnail) + " FROM " + m_tables.images
                                                + " i LEFT JOIN " + m_tables.thumbnails + " t ON t.\"ID\" = i.\"ID\" "
                                                  "WHERE i.\"ID\" = ANY ($1::bigint[]) ORDER BY i.\"ID\"",
                                            params, Access::Read, true);
    std::vector<TileRow> tiles;
    tiles.reserve(static_cast<std::size_t>(result.Rows()));
    for (int at = 0; at < result.Rows(); ++at) {
        tiles.push_back({result.Int(at, 0), result.Value(at, 1), result.Value(at, 2), result.Value(at, 3),
                         result.Value(at, 4), result.Value(at, 5), result.Bool(at, 6)});
    }
    return tiles;
}

void PostgresStore::SendInsert(std::optional<Key> key, const ColumnValues& values, bool unlessTaken)
{
    Params params;
    QByteArray names, placeholders;
    if (key) {
        params.Int(*key);
        names = "\"ID\"";
        placeholders = Placeholder(params);
    }
    QVariant thumbnail;
    for (const ColumnDef& column : Columns) {
        const QVariant value = values[static_cast<std::size_t>(ColumnIndex(column))].value_or(QVariant());
        if (column.plainIndex < 0) {
            thumbnail = value;
            continue;
        }
        params.Stored(value);
        names += (names.isEmpty() ? "" : ", ") + Quoted(column);
        placeholders += (placeholders.isEmpty() ? "" : ", ") + Placeholder(params);
    }
    params.Stored(thumbnail);
    m_thumbnailKey.reset();
    m_size.reset();
    NeedSavepoint();
    // The record and its thumbnail in one statement, sent with the savepoint queued before it:
    // one round trip.
    Send("WITH r AS (INSERT INTO " + m_tables.images + " (" + names + ") VALUES (" + placeholders + ")"
             + (unlessTaken ? " ON CONFLICT (\"ID\") DO NOTHING" : "") + " RETURNING \"ID\") INSERT INTO " + m_tables.thumbnails + " (\"ID\", \"ThumbnailImage\") SELECT \"ID\", "
             + Placeholder(params) + "::bytea FROM r RETURNING \"ID\"",
         params);
}

std::vector<std::size_t> PostgresStore::PutBack(std::span<const StoredRecord> records)
{
    // Sent together and answered in one round trip; a record whose ID is taken inserts no row.
    Flush();
    for (const StoredRecord& record : records)
        SendInsert(record.key, record.values, true);
    const std::vector<Result> answers = Flush();
    std::vector<std::size_t> taken;
    const std::size_t first = answers.size() - records.size();
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (answers[first + i].Rows() == 0)
            taken.push_back(i);
    }
    return taken;
}

Key PostgresStore::Insert(const ColumnValues& values)
{
    SendInsert(std::nullopt, values);
    return Flush().back().Int(0, 0);
}

void PostgresStore::InsertWithKey(Key key, const ColumnValues& values)
{
    // Nothing to wait for: the answers are checked with the next statement that waits, at the
    // latest the COMMIT, so a copy's batch costs one round trip.
    SendInsert(key, values);
}

void PostgresStore::Rewrite(Key key, const ColumnValues& values)
{
    Params params;
    params.Int(key);
    QByteArray assignments;
    for (const ColumnDef& column : Columns) {
        const auto& value = values[static_cast<std::size_t>(ColumnIndex(column))];
        if (column.plainIndex < 0 || !value)
            continue;
        params.Stored(*value);
        assignments += (assignments.isEmpty() ? "" : ", ") + Quoted(column) + " = " + Placeholder(params);
    }
    if (assignments.isEmpty())
        assignments = "\"ID\" = \"ID\"";
    QByteArray sql = "WITH u AS (UPDATE " + m_tables.images + " SET " + assignments + " WHERE \"ID\" = $1 RETURNING \"ID\")";
    const auto& thumbnail = values[static_cast<std::size_t>(ColumnIndex(ThumbnailColumn))];
    if (thumbnail) {
        params.Stored(*thumbnail);
        sql += ", t AS (INSERT INTO " + m_tables.thumbnails + " (\"ID\", \"ThumbnailImage\") SELECT \"ID\", "
               + Placeholder(params) + "::bytea FROM u ON CONFLICT (\"ID\") DO UPDATE SET \"ThumbnailImage\" = "
               "EXCLUDED.\"ThumbnailImage\")";
    }
    m_thumbnailKey.reset();
    m_size.reset();
    NeedSavepoint();
    Send(sql + " SELECT count(*) FROM u", params);
    if (Flush().back().Int(0, 0) == 0)
        RaiseDeleted();
}

void PostgresStore::Remove(Key key)
{
    Params params;
    params.Int(key);
    m_thumbnailKey.reset();
    m_size.reset();
    // The thumbnail goes with its record through the foreign key's cascade.
    // Inside a transaction it is sent ahead; its answer is checked with the next batch, or when
    // the transaction commits.
    Send("DELETE FROM " + m_tables.images + " WHERE \"ID\" = $1", params, true);
    if (!InTransaction() || m_connection.Queued() >= RemovalBatch)
        Flush();
}

void PostgresStore::RemoveAll()
{
    m_thumbnailKey.reset();
    m_size.reset();
    NeedSavepoint();
    // The thumbnails first, so that the foreign key's cascade finds nothing left to remove.
    Send("DELETE FROM " + m_tables.thumbnails);
    Send("DELETE FROM " + m_tables.images);
    Flush();
}

void PostgresStore::StartTransaction()
{
    Ready();
    // One statement text, one round trip: the numbers are our own. READ WRITE makes a standby
    // refuse at once, before anything else happens. The schema is described again under the
    // lock, so that no write goes into one changed since it was opened (a trigger, a rule or a
    // view put in by another program).
    try {
        // The notification goes out when the transaction commits, and only then: whoever
        // listens hears of committed changes only. The channel is made of digits and letters.
        const Result shape = m_connection.Run("BEGIN READ WRITE; SELECT pg_advisory_xact_lock(" + QByteArray::number(LockClass)
                                                  + ", " + QByteArray::number(static_cast<qint32>(m_connection.SchemaId()))
                                                  + "); SELECT pg_notify('" + ChangeChannel(m_connection.SchemaId())
                                                  + "', ''); " + ShapeSql(m_connection.SchemaId()),
                                              Access::Write);
        RequireFormat(shape, Describe());
    } catch (const EngineError&) {
        if (m_connection.Broken())
            throw;
        if (m_connection.InTransaction())
            m_connection.Run("ROLLBACK");
        if (m_connection.Exec("SELECT pg_is_in_recovery()").Bool(0, 0))
            RaiseStandby();
        throw;
    }
}

void PostgresStore::EndTransaction(const char* how) noexcept
{
    m_mustChange.clear();
    try {
        if (m_connection.Queued() > 0)
            m_connection.Drain();
    } catch (const EngineError&) {
    }
    // A server that has gone has ended the transaction itself; nothing is left to undo.
    if (m_connection.Broken() || !m_connection.InTransaction())
        return;
    try {
        m_connection.Run(how);
    } catch (const EngineError&) {
    }
}

void PostgresStore::BeginWrite()
{
    StartTransaction();
    m_transaction = true;
}

void PostgresStore::Commit()
{
    // The server would answer COMMIT of a failed transaction by rolling it back, quietly.
    if (m_connection.TransactionFailed())
        Raise(DiskError, QCoreApplication::translate("Engine", "A change to %1 failed, so none of this command's changes were kept.").arg(Describe()));
    // Removals sent ahead are checked before anything is committed; savepoint releases may go
    // with the COMMIT, in one round trip, since a failure among them fails it too.
    if (std::find(m_mustChange.begin(), m_mustChange.end(), true) != m_mustChange.end())
        Flush();
    SendCommit();
    m_transaction = false;
}

void PostgresStore::SendCommit()
{
    try {
        if (m_connection.Queued() > 0) {
            Send("COMMIT");
            Flush();
        } else {
            m_connection.Run("COMMIT", Access::Write);
        }
    } catch (const EngineError& error) {
        // The server may have committed and then gone before its answer came: only a new
        // look at the catalogue tells, and the message must not say that nothing changed.
        if (error.Number() != ServerUnavailable)
            throw;
        Raise(CommitUnknown, QCoreApplication::translate("Engine", "The connection to %1 was lost while a change was being committed, so "
                                            "whether the change was kept is not known. Opening the catalogue again "
                                            "shows what it holds.")
                                 .arg(Describe()));
    }
}

void PostgresStore::Rollback() noexcept
{
    m_transaction = false;
    m_scopes.clear();
    m_thumbnailKey.reset();
    m_size.reset();
    EndTransaction("ROLLBACK");
}

QByteArray PostgresStore::SavepointName() const
{
    return "s" + QByteArray::number(static_cast<qint64>(m_scopes.size()));
}

void PostgresStore::NeedSavepoint()
{
    if (m_scopes.empty() || m_scopes.back().own || m_scopes.back().savepoint)
        return;
    m_scopes.back().savepoint = true;
    Send("SAVEPOINT " + SavepointName());
}

void PostgresStore::BeginScope()
{
    if (InTransaction()) {
        m_scopes.push_back({false, false});
        return;
    }
    StartTransaction();
    m_scopes.push_back({true, false});
}

void PostgresStore::ReleaseScope()
{
    // The scope stays open until it is released, so that a failure here leaves it to
    // RollbackScope.
    if (!m_scopes.back().own) {
        if (m_scopes.back().savepoint)
            Send("RELEASE SAVEPOINT s" + QByteArray::number(static_cast<qint64>(m_scopes.size())));
        m_scopes.pop_back();
        return;
    }
    Flush();
    if (m_connection.TransactionFailed())
        Raise(DiskError, QCoreApplication::translate("Engine", "A change to %1 failed, so it was not kept.").arg(Describe()));
    SendCommit();
    m_scopes.pop_back();
}

void PostgresStore::RollbackScope() noexcept
{
    if (m_scopes.empty())
        return;
    const Scope scope = m_scopes.back();
    m_thumbnailKey.reset();
    m_size.reset();
    if (scope.own) {
        m_scopes.pop_back();
        EndTransaction("ROLLBACK");
        return;
    }
    // Undone on the server with the next batch; the transaction around it goes on.
    try {
        if (scope.savepoint) {
            const QByteArray name = SavepointName();
            Send("ROLLBACK TO SAVEPOINT " + name);
            Send("RELEASE SAVEPOINT " + name);
        }
    } catch (const EngineError&) {
    }
    m_scopes.pop_back();
}

void PostgresStore::BeginSnapshot()
{
    Ready();
    // REPEATABLE READ takes its snapshot at the transaction's first statement, the SELECT, and
    // every later read of the transaction sees the catalogue as it was then.
    m_connection.Run("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY; SELECT 1");
    m_snapshot = true;
}

void PostgresStore::EndSnapshot() noexcept
{
    m_snapshot = false;
    EndTransaction("ROLLBACK");
}

qint64 PostgresStore::SizeInBytes()
{
    if (m_size)
        return *m_size;
    Ready();
    Params params;
    params.Text(QString::fromUtf8(m_tables.images)).Text(QString::fromUtf8(m_tables.thumbnails)).Text(QString::fromUtf8(m_tables.marker));
    m_size = m_connection
                 .Exec("SELECT pg_total_relation_size($1::regclass) + pg_total_relation_size($2::regclass) "
                       "+ pg_total_relation_size($3::regclass)",
                       params)
                 .Int(0, 0);
    return *m_size;
}

void PostgresStore::Compact()
{
    Ready();
    Params params;
    params.Text(QString::fromUtf8(m_tables.images)).Text(QString::fromUtf8(m_tables.thumbnails)).Text(QString::fromUtf8(m_tables.marker));
    // VACUUM only warns and skips tables the user does not own; say so plainly instead.
    const Result may = m_connection.Exec("SELECT pg_is_in_recovery(), bool_and(pg_has_role(c.relowner, 'USAGE')) "
                                         "FROM pg_class c WHERE c.oid IN ($1::regclass, $2::regclass, $3::regclass)",
                                         params);
    if (may.Bool(0, 0))
        RaiseStandby();
    if (!may.Bool(0, 1))
        Raise(ReadOnly, QCoreApplication::translate("Engine", "%1 cannot be changed by this user.").arg(Capitalized(Describe())));
    m_size.reset();
    m_connection.Run("VACUUM (ANALYZE) " + m_tables.images + ", " + m_tables.thumbnails + ", " + m_tables.marker, Access::Write);
    // VACUUM runs outside any transaction; its news goes on its own.
    Params channel;
    channel.TextBytes(ChangeChannel(m_connection.SchemaId()));
    m_connection.Exec("SELECT pg_notify($1, '')", channel, Access::Write);
}

std::unique_ptr<ChangeWatcher> PostgresStore::WatchChanges()
{
    Ready();
    return WatchServer(m_locator, *this);
}

void PostgresStore::MarkComplete()
{
    Ready();
    // Records copied with their IDs left the identity behind; the next added record follows them.
    Params params;
    params.Text(QString::fromUtf8(m_tables.images));
    m_connection.Exec("WITH c AS (UPDATE " + m_tables.marker + " SET \"Complete\" = true) "
                      "SELECT setval(pg_get_serial_sequence($1, 'ID'), coalesce((SELECT max(\"ID\") FROM "
                      + m_tables.images + "), 0) + 1, false)",
                      params, Access::Write);
}

void PostgresStore::RemoveUnfinished() noexcept
{
    EndTransaction("ROLLBACK");
    try {
        // A connection the server has dropped may look whole until a statement meets the end.
        try {
            m_connection.Run("SELECT 1");
        } catch (const EngineError&) {
            if (!m_connection.Broken())
                throw;
            m_connection.Reconnect();
        }
        // Under the marker's lock, so that it cannot be marked complete meanwhile; without
        // CASCADE, so that whatever another user built on the tables stops the drop.
        m_connection.Run("BEGIN; LOCK TABLE " + m_tables.marker + " IN ACCESS EXCLUSIVE MODE", Access::Write);
        const Result marker = m_connection.Exec("SELECT \"Complete\" FROM " + m_tables.marker);
        if (marker.Rows() == 1 && !marker.Bool(0, 0))
            m_connection.Run("DROP TABLE " + m_tables.marker + ", " + m_tables.thumbnails + ", " + m_tables.images, Access::Write);
        m_connection.Run("COMMIT", Access::Write);
    } catch (...) {
        EndTransaction("ROLLBACK");
    }
}

std::unique_ptr<Store> Open(const QString& uri, const StoreOptions& options)
{
    return std::make_unique<PostgresStore>(uri, options);
}

void Create(const QString& uri, bool complete, const StoreOptions& options)
{
    const ServerLocator locator(uri);
    PgConnection connection(locator, options.whileServerWaits);
    CreateCatalogueTables(connection, Tables(connection.Schema()), complete);
}

namespace {

// A server's text is UTF-8 without NUL; a file's may be anything. A text the server cannot hold
// stops the copy with the record it is in, rather than reaching the server changed.
void RequireServerText(Key key, const ColumnDef& column, const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(bytes);  // decoding is what sets hasError()
    const char* problem = bytes.contains('\0') ? QT_TRANSLATE_NOOP("Engine", "holds the character NUL")
                          : utf8.hasError()       ? QT_TRANSLATE_NOOP("Engine", "is not valid UTF-8")
                                                  : nullptr;
    if (problem) {
        Raise(DataTypeConversion, QCoreApplication::translate("Engine", "The record with ID %1 cannot be copied to a server: its %2 %3, which "
                                                 "text on a server cannot hold.")
                                      .arg(key)
                                      .arg(QString::fromLatin1(column.name), QCoreApplication::translate("Engine", problem)));
    }
}

// The catalogue says it is incomplete until Finish(); a copy dropped part-way removes it, and
// one killed part-way leaves it so.
class ServerCopyTarget final : public CopyTarget {
public:
    ServerCopyTarget(const QString& uri, const StoreOptions& options)
    {
        Create(uri, false, options);
        m_store = std::make_unique<PostgresStore>(uri, options, PostgresStore::Completeness::Unfinished);
    }

    Store& Records() override { return *m_store; }
    void Append(Key key, const ColumnValues& values) override
    {
        for (const ColumnDef& column : Columns) {
            const auto& value = values[static_cast<std::size_t>(ColumnIndex(column))];
            if (const StoredText* text = value ? AsStoredText(*value) : nullptr)
                RequireServerText(key, column, text->bytes);
        }
        m_store->InsertWithKey(key, values);
    }
    void Finish() override
    {
        m_store->MarkComplete();
        m_finished = true;
    }
    ~ServerCopyTarget() override
    {
        if (!m_finished)
            m_store->RemoveUnfinished();
    }
    ServerCopyTarget(const ServerCopyTarget&) = delete;
    ServerCopyTarget& operator=(const ServerCopyTarget&) = delete;

private:
    std::unique_ptr<PostgresStore> m_store;
    bool m_finished = false;
};

} // namespace

std::unique_ptr<CopyTarget> CreateCopyTarget(const QString& uri, const StoreOptions& options)
{
    return std::make_unique<ServerCopyTarget>(uri, options);
}

CheckReport Check(const QString& uri, const StoreOptions& options)
{
    const ServerLocator locator(uri);
    PgConnection connection(locator, options.whileServerWaits);
    return CheckCatalogue(connection, Tables(connection.Schema()));
}

} // namespace lumidex::engine::pg
