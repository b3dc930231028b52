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

struct Recordset::Impl {
    enum class At { BeforeFirst, Record, AfterLast, Deleted };
    enum class Pending { None, AddNew, Edit };

    Impl(std::shared_ptr<engine::Store> store, engine::SelectQuery query);

    std::shared_ptr<engine::Store> store;
    std::vector<const engine::ColumnDef*> columns;
    bool distinct = false;

    std::deque<qint64> keys;             // dynaset: the records, in record-source order; a deque, so
                                         // that deleting the first record, as Delete All does, is cheap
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
    std::optional<qint32> Find(const engine::Condition& condition);
    // Whether the keys are those of every record in the table now, in the same order.
    bool HoldsWholeTable();
};

} // namespace lumidex
