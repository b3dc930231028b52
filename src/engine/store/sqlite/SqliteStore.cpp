// The SQLite file store. Opening checks the file before SQLite sees it and only reads from it,
// so a file that turns out not to be a catalogue is left exactly as it was. Conditions become
// SQL with identifiers from the column table and every literal bound.
#include "store/sqlite/SqliteStore.h"

#include "Failure.h"
#include "store/sqlite/CheckedFiles.h"
#include "store/sqlite/SqliteChangeWatcher.h"
#include "store/sqlite/SqliteConnection.h"
#include "store/sqlite/SqliteFiles.h"
#include "store/sqlite/SqliteFormat.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <mutex>
#include <thread>

namespace lumidex::engine {

// The SQLite store's memory: the files it found sound, shared by all the engine's connections
// and, through the user's ledger, with the next engines.
struct StoreMemory {
    std::shared_ptr<sqlite::CheckedFiles> checkedFiles =
        std::make_shared<sqlite::CheckedFiles>(sqlite::VerdictLedger(sqlite::VerdictLedger::UserFolder()));
};

std::shared_ptr<StoreMemory> NewStoreMemory()
{
    return std::make_shared<StoreMemory>();
}

} // namespace lumidex::engine

namespace lumidex::engine::sqlite {

namespace {

// Null without a memory: then every connection checks a file anew.
std::shared_ptr<CheckedFiles> CheckedFilesOf(const StoreOptions& options)
{
    return options.memory ? options.memory->checkedFiles : nullptr;
}

using namespace EngineErrorNumber;

// The expression that yields a column's value for the tblImages row in scope. The thumbnail
// lives beside the row, so that scans and counts never read picture bytes.
const char* ColumnExpression(const ColumnDef& column)
{
    if (column.plainIndex < 0)
        return "(SELECT tblThumbnails.ThumbnailImage FROM tblThumbnails WHERE tblThumbnails.ID = tblImages.ID)";
    return column.name;
}

void AppendOperand(const Operand& operand, QByteArray& sql, std::vector<QVariant>& parameters)
{
    if (const auto* column = std::get_if<const ColumnDef*>(&operand)) {
        sql += ColumnExpression(**column);
    } else {
        sql += '?';
        parameters.push_back(std::get<QVariant>(operand));
    }
}

void AppendCondition(const Condition& condition, QByteArray& sql, std::vector<QVariant>& parameters)
{
    sql += '(';
    switch (condition.kind) {
    case Condition::Kind::Compare:
        AppendOperand(condition.left, sql, parameters);
        sql += ' ';
        sql += condition.op;
        sql += ' ';
        AppendOperand(condition.right, sql, parameters);
        if (qstrcmp(condition.op, "LIKE") == 0) {
            // SQLite's LIKE ignores the case of ASCII letters; the escape comes bound too.
            sql += " ESCAPE ?";
            parameters.emplace_back(QStringLiteral("\\"));
        }
        break;
    case Condition::Kind::Not:
        sql += "NOT ";
        AppendCondition(*condition.first, sql, parameters);
        break;
    case Condition::Kind::And:
    case Condition::Kind::Or:
        AppendCondition(*condition.first, sql, parameters);
        sql += condition.kind == Condition::Kind::And ? " AND " : " OR ";
        AppendCondition(*condition.second, sql, parameters);
        break;
    }
    sql += ')';
}

// " WHERE <condition>" (nothing for null) with its literals in `parameters`, in `?` order.
QByteArray WhereSql(const Condition* where, std::vector<QVariant>& parameters)
{
    if (!where)
        return {};
    QByteArray sql = " WHERE ";
    AppendCondition(*where, sql, parameters);
    return sql;
}

Statement Prepared(Connection& connection, const QByteArray& sql, const std::vector<QVariant>& parameters)
{
    Statement statement(connection, sql);
    for (std::size_t i = 0; i < parameters.size(); ++i)
        statement.Bind(static_cast<int>(i + 1), parameters[i]);
    return statement;
}

QByteArray PlainColumnList()
{
    QByteArray list;
    for (const ColumnDef& column : Columns) {
        if (column.plainIndex < 0)
            continue;
        list += list.isEmpty() ? "" : ", ";
        list += column.name;
    }
    return list;
}

// A value as the file holds it, a text as its own bytes.
QVariant StoredValue(const Statement& statement, int column)
{
    return statement.Type(column) == SQLITE_TEXT ? QVariant::fromValue(StoredText{statement.Bytes(column)})
                                                 : statement.Value(column);
}

[[noreturn]] void RecordGone()
{
    Raise(RecordDeleted, QCoreApplication::translate("Engine", "The record has been deleted, perhaps by another program."));
}

bool IntegrityOk(Connection& connection)
{
    Statement check(connection, "PRAGMA integrity_check");
    StatementScope scope(check);
    return check.Step() && check.Value(0).toString() == QLatin1StringView("ok");
}

// A damaged catalogue may be read as far as it reads, but a write could spread the damage over
// records that are still whole, so every command that writes stops here with this one message.
[[noreturn]] void RefuseDamaged(const QString& file)
{
    Raise(IntegrityFailed, QCoreApplication::translate("Engine", "The file %1 is damaged: it fails its integrity check, so nothing was "
                                          "changed in it. 'lumidex-catalogue check' shows what is wrong; keep a copy "
                                          "of the file before anything writes to it.")
                               .arg(Quoted(file)));
}

class SqliteStore final : public Store {
public:
    SqliteStore(std::unique_ptr<Connection> connection, std::shared_ptr<CheckedFiles> checked)
        : m_connection(std::move(connection)), m_checked(std::move(checked))
    {
    }
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;
    ~SqliteStore() override { EndOwnWrite(); }

    QString Name() const override { return m_connection->File(); }

    std::vector<Key> Keys(const Condition* where) override
    {
        std::vector<QVariant> parameters;
        Statement statement = Prepared(*m_connection, "SELECT ID FROM tblImages" + WhereSql(where, parameters) + " ORDER BY ID",
                                       parameters);
        StatementScope scope(statement);
        std::vector<Key> keys;
        while (statement.Step())
            keys.push_back(statement.Int(0));
        return keys;
    }

    KeySpan Span() override
    {
        // Three subqueries, so that each is served by its own shortcut (a count of the smallest
        // index, the two ends of the key order), in one statement and so one snapshot.
        Statement statement(*m_connection, "SELECT (SELECT count(*) FROM tblImages), (SELECT min(ID) FROM tblImages), "
                                           "(SELECT max(ID) FROM tblImages)");
        StatementScope scope(statement);
        statement.Step();
        return {statement.Int(0), statement.Int(1), statement.Int(2)};
    }

    // The count walks the smallest index whole, as an opening does, so that damage there is met now.
    void RequireReadable() override { Span(); }

    std::vector<QVariant> DistinctValues(const std::vector<const ColumnDef*>& columns, const Condition* where) override
    {
        // Ordered by the values themselves, which SQLite serves from the indexes (binary order).
        QByteArray list, order;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            list += (i ? ", " : "") + QByteArray(ColumnExpression(*columns[i]));
            order += (i ? ", " : "") + QByteArray::number(static_cast<qint64>(i + 1));
        }
        std::vector<QVariant> parameters;
        Statement statement = Prepared(
            *m_connection, "SELECT DISTINCT " + list + " FROM tblImages" + WhereSql(where, parameters) + " ORDER BY " + order,
            parameters);
        StatementScope scope(statement);
        std::vector<QVariant> values;
        while (statement.Step()) {
            for (std::size_t i = 0; i < columns.size(); ++i)
                values.push_back(statement.Value(static_cast<int>(i)));
        }
        return values;
    }

    DistinctSlice DistinctAfter(const ColumnDef& column, const std::optional<QVariant>& from, int limit) override
    {
        // NULL comes first. The next slice starts after the last value as SQLite holds it, its
        // kind and its bytes (a text need not be UTF-8, so its QString would not do), and SQLite
        // orders it among values of the other kinds by its own rules.
        const QByteArray name = ColumnExpression(column);
        const QVariantList position = from ? from->toList() : QVariantList();
        const int kind = position.isEmpty() ? SQLITE_NULL : position[0].toInt();
        QByteArray where;
        if (from)
            where = kind == SQLITE_NULL ? " WHERE " + name + " IS NOT NULL"
                                        : " WHERE " + name + (kind == SQLITE_TEXT ? " > CAST(?1 AS TEXT)" : " > ?1");
        Statement statement(*m_connection, "SELECT DISTINCT " + name + " FROM tblImages" + where + " ORDER BY 1 LIMIT "
                                               + QByteArray::number(limit));
        if (from && kind != SQLITE_NULL)
            statement.Bind(1, position[1]);
        StatementScope scope(statement);
        DistinctSlice slice;
        while (statement.Step()) {
            slice.values.push_back(statement.Value(0));
            const int type = statement.Type(0);
            slice.next = QVariantList{type, type == SQLITE_TEXT ? QVariant(statement.Bytes(0)) : slice.values.back()};
        }
        return slice;
    }

    void FindKeys(const Condition& condition, std::optional<Key> after, const std::function<bool(Key)>& visit) override
    {
        std::vector<QVariant> parameters;
        QByteArray where = WhereSql(&condition, parameters);
        if (after) {
            where += " AND ID > ?";
            parameters.emplace_back(QVariant::fromValue<qint64>(*after));
        }
        Statement search = Prepared(*m_connection, "SELECT ID FROM tblImages" + where + " ORDER BY ID", parameters);
        StatementScope scope(search);
        while (search.Step()) {
            if (!visit(search.Int(0)))
                return;
        }
    }

    std::optional<PlainRow> ReadRow(Key key, bool /*thumbnailNext*/) override
    {
        if (!m_readRow)
            m_readRow = Statement(*m_connection, "SELECT " + PlainColumnList() + " FROM tblImages WHERE ID = ?1");
        m_readRow.Bind(1, key);
        StatementScope scope(m_readRow);
        if (!m_readRow.Step())
            return std::nullopt;
        PlainRow row;
        for (int i = 0; i < PlainColumnCount; ++i)
            row[static_cast<std::size_t>(i)] = m_readRow.Value(i);
        return row;
    }

    QVariant ReadThumbnail(Key key) override
    {
        if (!m_readThumbnail)
            m_readThumbnail = Statement(*m_connection, "SELECT ThumbnailImage FROM tblThumbnails WHERE ID = ?1");
        m_readThumbnail.Bind(1, key);
        StatementScope scope(m_readThumbnail);
        return m_readThumbnail.Step() ? m_readThumbnail.Value(0) : QVariant();
    }

    std::vector<StoredRecord> ReadRecords(std::span<const Key> keys) override
    {
        // Rows of a local file are as cheap one by one. Texts keep their bytes: another program
        // may have stored a name that is not UTF-8.
        if (!m_readRecord) {
            m_readRecord = Statement(*m_connection, "SELECT " + PlainColumnList() + ", " + ColumnExpression(ThumbnailColumn)
                                                        + " FROM tblImages WHERE ID = ?1");
        }
        std::vector<StoredRecord> records;
        records.reserve(keys.size());
        for (const Key key : keys) {
            m_readRecord.Bind(1, key);
            StatementScope scope(m_readRecord);
            if (!StepRecord(m_readRecord, key))
                continue;
            PlainRow row;
            for (int i = 0; i < PlainColumnCount; ++i)
                row[static_cast<std::size_t>(i)] = StoredValue(m_readRecord, i);
            records.push_back({key, WholeValues(row, StoredValue(m_readRecord, PlainColumnCount))});
        }
        return records;
    }

    std::vector<TileRow> ReadTiles(std::span<const Key> keys) override
    {
        // The keys go as one bound JSON array, so a page is one statement of any length. A
        // thumbnail's length is read from its header, so one too large is never loaded.
        if (!m_readTiles) {
            m_readTiles = Statement(*m_connection,
                                    "SELECT i.ID, i.ImageName, i.ThumbnailSize, i.ImageWidth, i.ImageHeight, "
                                    "CASE WHEN length(t.ThumbnailImage) > ?2 THEN NULL ELSE t.ThumbnailImage END, "
                                    "coalesce(length(t.ThumbnailImage) > ?2, 0) FROM tblImages i "
                                    "LEFT JOIN tblThumbnails t ON t.ID = i.ID "
                                    "WHERE i.ID IN (SELECT value FROM json_each(?1)) ORDER BY i.ID");
        }
        QByteArray list = "[";
        for (const Key key : keys)
            list += (list.size() > 1 ? "," : "") + QByteArray::number(key);
        m_readTiles.Bind(1, QVariant(QString::fromLatin1(list + ']')));
        m_readTiles.Bind(2, static_cast<qint64>(MaxValueBytes));
        StatementScope scope(m_readTiles);
        std::vector<TileRow> tiles;
        while (m_readTiles.Step()) {
            tiles.push_back({m_readTiles.Int(0), m_readTiles.Value(1), m_readTiles.Value(2), m_readTiles.Value(3),
                             m_readTiles.Value(4), m_readTiles.Value(5), m_readTiles.Int(6) != 0});
        }
        return tiles;
    }

    Key Insert(const ColumnValues& values) override
    {
        if (!m_insertRow)
            m_insertRow = Statement(*m_connection, "INSERT INTO tblImages (" + PlainColumnList() + ") VALUES (?, ?, ?, ?, ?, ?)");
        return *InsertThrough(m_insertRow, 1, values);
    }

    // A copy keeps each record's ID.
    void InsertWithKey(Key key, const ColumnValues& values)
    {
        if (!m_insertRowWithKey) {
            m_insertRowWithKey = Statement(*m_connection, "INSERT INTO tblImages (ID, " + PlainColumnList()
                                                              + ") VALUES (?, ?, ?, ?, ?, ?, ?)");
        }
        m_insertRowWithKey.Bind(1, key);
        InsertThrough(m_insertRowWithKey, 2, values);
    }

    std::vector<std::size_t> PutBack(std::span<const StoredRecord> records) override
    {
        if (!m_putBackRow) {
            m_putBackRow = Statement(*m_connection, "INSERT INTO tblImages (ID, " + PlainColumnList()
                                                        + ") VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (ID) DO NOTHING");
        }
        std::vector<std::size_t> taken;
        for (std::size_t i = 0; i < records.size(); ++i) {
            m_putBackRow.Bind(1, records[i].key);
            if (!InsertThrough(m_putBackRow, 2, records[i].values))
                taken.push_back(i);
        }
        return taken;
    }

    void Rewrite(Key key, const ColumnValues& values) override
    {
        QByteArray assignments;
        std::vector<QVariant> parameters;
        for (const ColumnDef& column : Columns) {
            const auto& value = values[static_cast<std::size_t>(ColumnIndex(column))];
            if (column.plainIndex < 0 || !value)
                continue;
            assignments += (assignments.isEmpty() ? "" : ", ") + QByteArray(column.name) + " = ?";
            parameters.push_back(*value);
        }
        parameters.push_back(QVariant::fromValue<qint64>(key));
        Statement update = Prepared(
            *m_connection, "UPDATE tblImages SET " + (assignments.isEmpty() ? QByteArray("ID = ID") : assignments) + " WHERE ID = ?",
            parameters);
        update.Run();
        if (sqlite3_changes(m_connection->Handle()) == 0)
            RecordGone();
        const auto& thumbnail = values[static_cast<std::size_t>(ColumnIndex(ThumbnailColumn))];
        if (!thumbnail)
            return;
        Statement upsert(*m_connection, "INSERT INTO tblThumbnails (ID, ThumbnailImage) VALUES (?1, ?2) "
                                        "ON CONFLICT (ID) DO UPDATE SET ThumbnailImage = excluded.ThumbnailImage");
        upsert.Bind(1, key);
        upsert.Bind(2, *thumbnail);
        upsert.Run();
    }

    void Remove(Key key) override
    {
        if (!m_deleteRow) {
            // Both deletes are explicit: the foreign key's cascade depends on a per-connection pragma.
            m_deleteThumbnail = Statement(*m_connection, "DELETE FROM tblThumbnails WHERE ID = ?1");
            m_deleteRow = Statement(*m_connection, "DELETE FROM tblImages WHERE ID = ?1");
        }
        m_deleteThumbnail.Bind(1, key);
        m_deleteThumbnail.Run();
        m_deleteRow.Bind(1, key);
        m_deleteRow.Run();
        if (sqlite3_changes(m_connection->Handle()) == 0)
            RecordGone();
    }

    void RemoveAll() override
    {
        // Without a WHERE clause SQLite drops the pages of each table whole.
        m_connection->Execute("DELETE FROM tblThumbnails; DELETE FROM tblImages");
    }

    bool InTransaction() const override { return m_connection->InTransaction(); }
    void BeginWrite() override
    {
        RequireSound();
        m_connection->BeginWrite();
        NoteWriteStart();
    }
    void Commit() override
    {
        const FileState::Entry unwritten = EntryOf(m_connection->File());
        m_connection->Execute("COMMIT");
        FollowOwnWrite(unwritten);
    }
    void Rollback() noexcept override
    {
        EndOwnWrite();
        sqlite3_exec(m_connection->Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }

    void BeginScope() override
    {
        const bool outermost = !m_connection->InTransaction();
        if (outermost)
            RequireSound();
        m_connection->Execute("SAVEPOINT lumidex_write");
        m_scopes.push_back(outermost);
        if (outermost)
            NoteWriteStart();
    }

    void ReleaseScope() override
    {
        const FileState::Entry unwritten = EntryOf(m_connection->File());
        m_connection->Execute("RELEASE lumidex_write");
        if (m_scopes.back())
            FollowOwnWrite(unwritten);
        m_scopes.pop_back();
    }

    void RollbackScope() noexcept override
    {
        // An outermost scope whose release (commit) failed is still a transaction: end it whole.
        const bool outermost = m_scopes.back();
        m_scopes.pop_back();
        if (outermost)
            EndOwnWrite();
        sqlite3_exec(m_connection->Handle(), outermost ? "ROLLBACK" : "ROLLBACK TO lumidex_write; RELEASE lumidex_write",
                     nullptr, nullptr, nullptr);
    }

    void BeginSnapshot() override
    {
        // A deferred transaction takes its read lock, and so its moment, at the first read,
        // made here; the lock holds the file as it is until the transaction ends.
        m_connection->Execute("BEGIN; SELECT count(*) FROM sqlite_schema");
    }
    void EndSnapshot() noexcept override { sqlite3_exec(m_connection->Handle(), "ROLLBACK", nullptr, nullptr, nullptr); }

    qint64 SizeInBytes() override
    {
        const QFileInfo file(m_connection->File());
        if (!file.isFile())
            Raise(FileNotFound, QCoreApplication::translate("Engine", "The file %1 does not exist.").arg(Quoted(m_connection->File())));
        return file.size();
    }

    void Compact() override
    {
        if (m_connection->InTransaction())
            Raise(OperationNotSupported, QCoreApplication::translate("Engine", "A catalogue cannot be compacted while it is being written to."));
        RequireSound(true);
        NoteWriteStart();
        const FileState::Entry unwritten = EntryOf(m_connection->File());
        // VACUUM rewrites the file through SQLite's own journal and locks: other programs wait
        // for it or are told the file is busy, and a crash part-way is rolled back on next open.
        try {
            m_connection->Execute("VACUUM");
        } catch (...) {
            EndOwnWrite();
            throw;
        }
        FollowOwnWrite(unwritten);
    }

    std::unique_ptr<ChangeWatcher> WatchChanges() override { return WatchConnection(*m_connection); }
    Connection& OwnConnection() { return *m_connection; }

private:
    // Steps a read of the record `key`; a value larger than this program reads is refused with
    // the record it is in.
    bool StepRecord(Statement& statement, Key key)
    {
        try {
            return statement.Step();
        } catch (const EngineError& error) {
            if ((error.Cause() & 0xff) != SQLITE_TOOBIG)
                throw;
            Raise(DiskError, QCoreApplication::translate("Engine", "The record with ID %1 in the file %2 holds a value larger than %3 MB, which "
                                            "this program does not read or write.")
                                 .arg(key)
                                 .arg(Quoted(m_connection->ShownAs()), QString::number(MaxValueBytes >> 20)),
                  error.Cause());
        }
    }

    // Runs `row` with the plain columns bound from parameter `firstPlain` on, then stores the
    // thumbnail under the new record's ID.
    // Runs `row` with the plain values bound from `firstPlain` on, then writes the thumbnail of
    // the row it inserted; an insert that wrote no row (its ID taken) writes no thumbnail either.
    // Returns the key of the row inserted, nullopt for none.
    std::optional<Key> InsertThrough(Statement& row, int firstPlain, const ColumnValues& values)
    {
        if (!m_insertThumbnail) {
            // A thumbnail left behind under a reused ID by another program is replaced, not kept.
            m_insertThumbnail = Statement(*m_connection, "INSERT OR REPLACE INTO tblThumbnails (ID, ThumbnailImage) VALUES (?1, ?2)");
        }
        QVariant thumbnail;
        for (const ColumnDef& column : Columns) {
            const QVariant value = values[static_cast<std::size_t>(ColumnIndex(column))].value_or(QVariant());
            if (column.plainIndex < 0)
                thumbnail = value;
            else
                row.Bind(column.plainIndex + firstPlain, value);
        }
        row.Run();
        if (sqlite3_changes(m_connection->Handle()) == 0)
            return std::nullopt;
        const Key key = sqlite3_last_insert_rowid(m_connection->Handle());
        m_insertThumbnail.Bind(1, key);
        m_insertThumbnail.Bind(2, thumbnail);
        m_insertThumbnail.Run();
        return key;
    }

    // Checked before a write unless the engine found the file sound as it is now: another
    // program may damage it between two writes of one connection. Without the engine's memo, a
    // connection checks before its first write only. `always` for a compaction, which must read
    // every page anyway and must not copy damage into fresh pages.
    void RequireSound(bool always = false)
    {
        if (m_sound && !m_checked && !always)
            return;
        const QString& file = m_connection->File();
        std::optional<FileState> before = m_checked ? StateOf(*m_connection) : std::nullopt;
        // A check the engine runs ahead on this file gives its verdict first.
        if (!always && before && !m_checked->Sound(file, *before) && m_checked->AwaitCheck(file))
            before = StateOf(*m_connection);
        if (!always && before && m_checked->Sound(file, *before)) {
            m_sound = true;
            return;
        }
        // Pages this connection read earlier stay cached while the header's change counter is
        // unchanged, which damage from outside SQLite leaves as it is: the check reads the disk.
        sqlite3_db_release_memory(m_connection->Handle());
        bool sound = false;
        try {
            sound = IntegrityOk(*m_connection);
        } catch (const EngineError& error) {
            // Pages too broken for the check to go on: damaged all the same.
            const int code = error.Cause() & 0xff;
            if (code != SQLITE_CORRUPT && code != SQLITE_NOTADB)
                throw;
        }
        if (!sound)
            RefuseDamaged(file);
        m_sound = true;
        // Kept only when nobody changed the file while it was being read.
        if (before && StateOf(*m_connection) == before)
            m_checked->MarkSound(file, *before);
    }

    // Taken once the write has begun: if the engine knows the file sound as it is now, the
    // file this write leaves is sound as well.
    void NoteWriteStart()
    {
        EndOwnWrite();
        if (!m_checked)
            return;
        m_checked->BeginOwnWrite();
        m_ownWrite = true;
        std::optional<FileState> state = StateOf(*m_connection);
        if (state && m_checked->Sound(m_connection->File(), *state))
            m_writeStart = std::move(state);
    }

    // `unwritten`: the file just before the commit. A write that reached the file before its
    // commit (SQLite spills a large transaction's pages early) cannot be told from another
    // program's in place, so it is followed by a check at the next write instead.
    void FollowOwnWrite(const FileState::Entry& unwritten)
    {
        const std::optional<FileState> before = std::exchange(m_writeStart, std::nullopt);
        if (before && unwritten == before->file) {
            if (const std::optional<FileState> after = StateOf(*m_connection))
                m_checked->Follow(m_connection->File(), *before, *after);
        }
        EndOwnWrite();
    }

    void EndOwnWrite() noexcept
    {
        m_writeStart.reset();
        if (std::exchange(m_ownWrite, false))
            m_checked->EndOwnWrite();
    }

    // The connection comes first so that it outlives every statement below.
    std::unique_ptr<Connection> m_connection;
    const std::shared_ptr<CheckedFiles> m_checked;  // may be null: then every connection checks
    bool m_sound = false;  // found sound by this connection; all that counts without a memo
    std::optional<FileState> m_writeStart;  // while a write runs on a file known sound
    bool m_ownWrite = false;  // announced to the engine's memo while it runs
    std::vector<bool> m_scopes;  // per open scope: whether it is a transaction of its own
    Statement m_readRow;
    Statement m_readThumbnail;
    Statement m_readRecord;
    Statement m_readTiles;
    Statement m_insertRow;
    Statement m_insertRowWithKey;
    Statement m_putBackRow;
    Statement m_insertThumbnail;
    Statement m_deleteRow;
    Statement m_deleteThumbnail;
};

void CheckIsSqliteFile(const QString& file)
{
    const QFileInfo info(file);
    if (!info.exists())
        Raise(FileNotFound, QCoreApplication::translate("Engine", "The file %1 does not exist.").arg(Quoted(file)));
    if (info.isDir())
        Raise(NotAFile, QCoreApplication::translate("Engine", "The path %1 is a folder, not a catalogue file.").arg(Quoted(file)));
    if (!info.isFile())
        Raise(NotAFile, QCoreApplication::translate("Engine", "The path %1 is not an ordinary file, so it cannot be a catalogue.").arg(Quoted(file)));
    // SQLite would take an empty file for an empty database and write a schema into it.
    if (info.size() == 0)
        Raise(NotACatalogue, QCoreApplication::translate("Engine", "The file %1 is empty; it is not a Lumidex catalogue.").arg(Quoted(file)));
    QFile handle(file);
    if (!handle.open(QIODevice::ReadOnly))
        Raise(DiskError, QCoreApplication::translate("Engine", "The file %1 cannot be opened.").arg(Quoted(file)));
    static constexpr char Magic[] = "SQLite format 3";  // 16 bytes with its terminating zero
    if (handle.read(sizeof Magic) != QByteArray(Magic, sizeof Magic))
        Raise(NotADatabase, QCoreApplication::translate("Engine", "The file %1 is not a database.").arg(Quoted(file)));
}

void VacuumInto(Connection& source, const QString& destination)
{
    Statement vacuum(source, "VACUUM INTO ?1");
    vacuum.Bind(1, QVariant(destination));
    try {
        vacuum.Run();
    } catch (const EngineError& error) {
        // Running out of room or failing to write concerns the copy, not the catalogue.
        const int rc = error.Cause() & 0xff;
        if (rc == SQLITE_FULL || rc == SQLITE_IOERR || rc == SQLITE_CANTOPEN || rc == SQLITE_READONLY)
            RaiseSqlite(rc, destination);
        throw;
    }
}

// Writes the empty catalogue's schema into `file`, which this program has just made empty.
void WriteEmptyCatalogue(const QString& file, const QString& shownAs, const StoreOptions& options)
{
    const auto connection = Connection::Open(file, options.busyTimeout, shownAs);
    connection->Execute("BEGIN");
    connection->Execute(CreateSchemaSql);
    connection->Execute("COMMIT");
}

// A copy is written under a temporary name beside its destination and linked into place only
// when it is finished, so that an interrupted copy never leaves a file that looks whole.
class FileCopyTarget final : public CopyTarget {
public:
    FileCopyTarget(const QFileInfo& target, const StoreOptions& options)
        : m_target(target), m_file(target)
    {
        WriteEmptyCatalogue(m_file.File(), target.absoluteFilePath(), options);
        m_store = std::make_unique<SqliteStore>(Connection::Open(m_file.File(), options.busyTimeout, target.absoluteFilePath()),
                                                 nullptr);
    }

    Store& Records() override { return *m_store; }
    void Append(Key key, const ColumnValues& values) override
    {
        // Refused here, naming the record it comes from: SQLite would blame this file.
        for (const ColumnDef& column : Columns) {
            const QVariant value = values[static_cast<std::size_t>(ColumnIndex(column))].value_or(QVariant());
            const StoredText* text = AsStoredText(value);
            const qint64 size = text ? text->bytes.size() : value.typeId() == QMetaType::QByteArray ? value.toByteArray().size() : 0;
            if (size > MaxValueBytes) {
                Raise(DataTypeConversion, QCoreApplication::translate("Engine", "The record with ID %1 of the source cannot be copied to a file: its "
                                                         "%2 holds more than the %3 MB a catalogue file holds.")
                                              .arg(key)
                                              .arg(QString::fromLatin1(column.name), QString::number(MaxValueBytes >> 20)));
            }
        }
        m_store->InsertWithKey(key, values);
    }
    void Finish() override
    {
        m_store.reset();
        SyncToDisk(m_file.File(), m_target.absoluteFilePath());
        PutInPlace(m_file.File(), m_target);
    }

private:
    const QFileInfo m_target;
    FileInTheMaking m_file;  // removed when the copy ends, finished (then linked in place) or not
    // Declared last, so that its connection closes before the file's lock does.
    std::unique_ptr<SqliteStore> m_store;
};

} // namespace

QByteArray ConditionSql(const Condition& condition, std::vector<QVariant>& parameters)
{
    QByteArray sql;
    AppendCondition(condition, sql, parameters);
    return sql;
}

namespace {

// Below this size a file is checked in a few milliseconds at its first write.
constexpr qint64 CheckAheadFrom = 16 << 20;

// Checks a file on a thread of its own and, when it is sound and nobody changed it meanwhile,
// tells the engine's memo. A failure is left for the write, which checks again and reports it.
class CheckAheadTask final : public BackgroundTask {
public:
    CheckAheadTask(QString file, std::shared_ptr<CheckedFiles> checked, std::chrono::milliseconds busyTimeout)
        : m_file(std::move(file)), m_checked(std::move(checked))
    {
        m_checked->BeginCheck(m_file);
        try {
            m_thread = std::jthread([this, busyTimeout] { Run(busyTimeout); });
        } catch (...) {
            m_checked->EndCheck(m_file);
            throw;
        }
    }
    ~CheckAheadTask() override
    {
        {
            const std::scoped_lock lock(m_mutex);
            m_stopping = true;
            if (m_handle)
                sqlite3_interrupt(m_handle);
        }
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void Run(std::chrono::milliseconds busyTimeout)
    {
        // However the check ends, no write may go on waiting for it.
        struct Ends {
            CheckedFiles& checked;
            const QString& file;
            ~Ends() { checked.EndCheck(file); }
        } const ends{*m_checked, m_file};
        try {
            CheckIsSqliteFile(m_file);
            const std::unique_ptr<Connection> connection = Connection::Open(m_file, busyTimeout);
            // Not while a write is under way, the engine's own (often made at once on the verdict
            // the opening found) or another program's (a journal with something in it): the file
            // will have changed before a check of it could end.
            const std::optional<quint64> quiet = m_checked->QuietSince();
            const std::optional<FileState> before = StateOf(*connection);
            if (!before || !quiet || m_checked->QuietSince() != quiet || before->rollbackJournal.size > 0
                || m_checked->Sound(m_file, *before))
                return;
            bool sound = false;
            if (Attach(connection->Handle())) {
                try {
                    sound = IntegrityOk(*connection);
                } catch (const std::exception&) {
                    // Interrupted, locked out or too damaged to read: the write decides.
                }
            }
            Attach(nullptr);  // before the connection closes
            if (sound && StateOf(*connection) == before)
                m_checked->MarkSound(m_file, *before);
        } catch (const std::exception&) {
            // Gone, or no longer a catalogue: the write decides, and says so.
        }
    }

    // Lets the destructor interrupt the check; false once it has asked to stop.
    bool Attach(sqlite3* handle)
    {
        const std::scoped_lock lock(m_mutex);
        m_handle = handle;
        return !m_stopping;
    }

    const QString m_file;
    const std::shared_ptr<CheckedFiles> m_checked;
    std::mutex m_mutex;
    sqlite3* m_handle = nullptr;
    bool m_stopping = false;
    std::jthread m_thread;
};

} // namespace

std::unique_ptr<BackgroundTask> CheckAhead(const QString& path, const StoreOptions& options)
{
    const QFileInfo file(QFileInfo(path).absoluteFilePath());
    if (!CheckedFilesOf(options) || !file.isFile() || file.size() < CheckAheadFrom)
        return nullptr;
    return std::make_unique<CheckAheadTask>(file.absoluteFilePath(), CheckedFilesOf(options), options.busyTimeout);
}

Connection& ConnectionOf(Store& store)
{
    auto* file = dynamic_cast<SqliteStore*>(&store);
    if (!file)
        Raise(OperationNotSupported, QCoreApplication::translate("Engine", "A catalogue file cannot be watched through a server's connection."));
    return file->OwnConnection();
}

std::unique_ptr<Store> Open(const QString& path, const StoreOptions& options)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    CheckIsSqliteFile(file);
    auto connection = Connection::Open(file, options.busyTimeout);
    RequireFormat(connection->Handle(), connection->File());
    return std::make_unique<SqliteStore>(std::move(connection), CheckedFilesOf(options));
}

void Create(const QString& path, const StoreOptions& options)
{
    const QFileInfo target(QFileInfo(path).absoluteFilePath());
    RefuseExisting(target);
    FileInTheMaking made(target);
    WriteEmptyCatalogue(made.File(), target.absoluteFilePath(), options);
    SyncToDisk(made.File(), target.absoluteFilePath());
    PutInPlace(made.File(), target);
}

std::unique_ptr<CopyTarget> CreateCopyTarget(const QString& path, const StoreOptions& options)
{
    const QFileInfo target(QFileInfo(path).absoluteFilePath());
    RemoveStaleTemporaries(target);
    RefuseExisting(target);
    return std::make_unique<FileCopyTarget>(target, options);
}

void CompactInto(const QString& source, const QString& destination, const StoreOptions& options)
{
    const QFileInfo target(QFileInfo(destination).absoluteFilePath());
    RefuseExisting(target);
    // Made empty and exclusively first (VACUUM INTO accepts an empty file), so that a failure
    // removes only a file this call created.
    if (!CreateExclusive(target.absoluteFilePath(), target.absoluteFilePath()))
        RefuseExisting(target);
    FileInTheMaking copy(target.absoluteFilePath());
    {
        CheckIsSqliteFile(QFileInfo(source).absoluteFilePath());
        const auto catalogue = Connection::Open(QFileInfo(source).absoluteFilePath(), options.busyTimeout);
        RequireFormat(catalogue->Handle(), catalogue->File());
        VacuumInto(*catalogue, copy.File());
    }
    {
        const auto compacted = Connection::Open(copy.File(), options.busyTimeout);
        if (!IntegrityOk(*compacted)) {
            Raise(IntegrityFailed, QCoreApplication::translate("Engine", "The compacted copy of %1 failed its integrity check and was "
                                                  "removed; the catalogue itself is unchanged.")
                                       .arg(Quoted(QFileInfo(source).absoluteFilePath())));
        }
    }
    SyncToDisk(copy.File(), copy.File());
    SyncFolder(copy.File());
    copy.Keep();
}

} // namespace lumidex::engine::sqlite
