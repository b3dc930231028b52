// The state behind a Recordset: the keys (or, for DISTINCT, the values) read at opening, the
// position, the cached plain columns of the current row and the pending AddNew/Edit buffer.
// Private to the engine; Database.cpp builds it and Transaction reaches its store.
#pragma once

#include "Query.h"
#include "Recordset.h"
#include "store/Store.h"

#include <array>
#include <deque>
#include <optional>
#include <vector>

namespace lumidex {

// The keys of a dynaset in record-source order. While they are a run of consecutive numbers (a
// whole table nobody has deleted from, and records added at its end) only the run's ends are
// kept; a change that breaks the run writes every key out. A deque, so that deleting the first
// record is cheap either way.
class KeyList {
public:
    void AssignRun(qint64 first, qint64 count);
    void Assign(const std::vector<qint64>& keys);
    std::size_t size() const { return m_run ? static_cast<std::size_t>(m_count) : m_keys.size(); }
    bool empty() const { return size() == 0; }
    qint64 operator[](std::size_t index) const
    {
        return m_run ? m_first + static_cast<qint64>(index) : m_keys[index];
    }
    qint64 back() const { return (*this)[size() - 1]; }
    bool IsRun() const { return m_run; }
    void push_back(qint64 key);
    void erase(std::size_t index);
    void clear() { AssignRun(0, 0); }

private:
    void WriteOut();
    bool m_run = true;
    qint64 m_first = 0;
    qint64 m_count = 0;
    std::deque<qint64> m_keys;
};

// A stored value as its column's type, as FieldValue gives it; a value that does not fit comes
// back as stored.
QVariant TypedValue(const engine::ColumnDef& column, QVariant stored);

struct Recordset::Impl {
    enum class At { BeforeFirst, Record, AfterLast, Deleted };
    enum class Pending { None, AddNew, Edit };

    Impl(std::shared_ptr<engine::Store> store, engine::SelectQuery query);

    std::shared_ptr<engine::Store> store;
    QString name;                        // the query text
    std::vector<const engine::ColumnDef*> columns;
    bool distinct = false;

    KeyList keys;                        // dynaset: the records, in record-source order
    bool keysAscending = true;           // false once an added key is lower than the last one
    std::vector<QVariant> values;        // DISTINCT: the rows of values, typed, one after another

    At at = At::BeforeFirst;
    qint32 index = 0;                    // for Record; for Deleted: the record that followed

    std::optional<qint64> cachedKey;
    engine::PlainRow cachedRow;

    Pending pending = Pending::None;
    engine::ColumnValues buffer;         // stored forms
    bool noMatch = false;

    // The state of a record source still open; ObjectClosed after Close or a move.
    static Impl& Live(const std::unique_ptr<Impl>& d);
    qint32 Count() const;
    const engine::ColumnDef& Selected(const QString& name) const;
    void RequireCurrent() const;
    void RequireWritable() const;
    void DropPending();
    void MoveTo(At where, qint32 position = 0);

    QVariant Stored(const engine::ColumnDef& column);
    QVariant CurrentValue(const engine::ColumnDef& column);
    // The first match at or after the record-source position `from`.
    std::optional<qint32> Find(const engine::Condition& condition, std::size_t from);
    // Copies every record of the record source into `kept`.
    void Keep(KeptRecords& kept);
    // Whether the keys are those of every record in the table now, in the same order.
    bool HoldsWholeTable();
};

} // namespace lumidex
