// Pages of distinct values behind a selection list; see SelectionListModel.h.
#include "browse/SelectionListModel.h"

#include "LumidexError.h"
#include "browse/TextForms.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>

namespace lumidex {

namespace {

// The window compares a selected entry with its own translation of this text, so the context and
// wording here must match those it uses, or choosing "All" would filter by it as a value.
constexpr auto AllEntry = QT_TRANSLATE_NOOP("lumidex::frmDataBase", "All");

} // namespace

// The old position has to go before Append runs, because Append takes an absent m_after to mean a
// first page and only then considers adding "All".
void SelectionListModel::Load(const DistinctPage& first, PageReader reader)
{
    beginResetModel();
    m_entries.clear();
    m_after.reset();
    m_reader = std::move(reader);
    m_complete = false;
    Append(first);
    endResetModel();
}

void SelectionListModel::Clear()
{
    beginResetModel();
    m_entries.clear();
    m_after.reset();
    m_reader = nullptr;
    m_complete = true;
    endResetModel();
}

// Callers announce the row change to the views; this only alters the entries and the reading
// position.
void SelectionListModel::Append(const DistinctPage& page)
{
    for (const QVariant& value : page.values)
        m_entries.append(StandardText(value));
    // "All" leads once there are two values; a first page of one value is the whole list.
    if (m_after == std::nullopt && m_entries.size() > 1)
        m_entries.prepend(QCoreApplication::translate("lumidex::frmDataBase", AllEntry));
    m_after = page.after;
    if (page.last)
        m_complete = true;
}

int SelectionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant SelectionListModel::data(const QModelIndex& index, int role) const
{
    // The tooltip holds the whole entry, which the list may show elided.
    if (!index.isValid() || index.row() >= m_entries.size()
        || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole))
        return {};
    return m_entries.at(index.row());
}

bool SelectionListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_reader != nullptr && !m_complete && !m_held;
}

void SelectionListModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    DistinctPage page;
    try {
        page = m_reader(m_after, PageSize);
    } catch (const Error& error) {
        // Ends the reading, so that neither a scrolling view nor the loop in AllEntries asks for
        // the failed page again.
        m_complete = true;
        emit ReadFailed(error.Description());
        return;
    }
    // An empty page would give an insertion range whose last row lies before its first.
    if (page.values.empty()) {
        m_complete = true;
        return;
    }
    const int first = static_cast<int>(m_entries.size());
    // The range counts the page's values alone, which holds because m_after is set by now and
    // Append adds no "All". With 257 entries and a page of 10, rows 257 to 266 are announced.
    beginInsertRows({}, first, first + static_cast<int>(page.values.size()) - 1);
    Append(page);
    endInsertRows();
}

QStringList SelectionListModel::AllEntries()
{
    while (canFetchMore({}))
        fetchMore({});
    return m_entries;
}

bool SelectionListModel::Insert(const QString& value, const std::function<bool(const QString&, const QString&)>& before)
{
    // Finds the first value not before the new one, leaving "All" out of the search. For 100 among
    // All, 64, 128, 256 the bounds go from 1 and 4 to 1 and 2, then meet at row 2.
    const int first = FirstValueRow();
    int low = first;
    int high = static_cast<int>(m_entries.size());
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (before(m_entries.at(middle), value))
            low = middle + 1;
        else
            high = middle;
    }
    if (low > first && !before(m_entries.at(low - 1), value))
        return false;
    if (low < m_entries.size()) {
        const QString& next = m_entries.at(low);
        if (next == value)
            return true;
        // Neither sorts before the other though the texts differ, or the order is broken here, so
        // the place is undecided.
        if (!before(value, next))
            return false;
    } else if (!m_complete) {
        return true;  // after every value read so far: a page still to come brings it
    }
    beginInsertRows({}, low, low);
    m_entries.insert(low, value);
    endInsertRows();
    // The list held a single value without "All" until now; the second value calls for it.
    if (m_entries.size() == 2) {
        beginInsertRows({}, 0, 0);
        m_entries.prepend(QCoreApplication::translate("lumidex::frmDataBase", AllEntry));
        endInsertRows();
    }
    return true;
}

void SelectionListModel::Refresh(PageReader reader)
{
    // Counts values without "All", and at least one so that an empty list still reads a page.
    // Whole pages are read, so 300 values wanted can bring in 512.
    const qsizetype wanted = std::max<qsizetype>(m_entries.size() - (FirstValueRow() > 0 ? 1 : 0), 1);
    QStringList values;
    std::optional<QVariant> after;
    bool last = false;
    // Pages gather in locals, so an exception from the reader leaves the members untouched.
    while (!last && values.size() < wanted) {
        const DistinctPage page = reader(after, PageSize);
        for (const QVariant& value : page.values)
            values.append(StandardText(value));
        // An empty page counts as the end, since it could never bring the loop nearer to the
        // wanted count.
        last = page.last || page.values.empty();
        after = page.after;
    }
    if (values.size() > 1)
        values.prepend(QCoreApplication::translate("lumidex::frmDataBase", AllEntry));
    Merge(values);
    m_reader = std::move(reader);
    m_after = values.isEmpty() ? std::nullopt : after;
    m_complete = last;
}

// "All" is treated like any other entry. Going from A, B, C to A, C, D, both common lists are A,
// C, so B is removed and D inserted at row 2.
void SelectionListModel::Merge(const QStringList& fresh)
{
    const QSet<QString> now(fresh.begin(), fresh.end());
    const QSet<QString> before(m_entries.begin(), m_entries.end());
    QStringList kept;
    for (const QString& entry : m_entries)
        if (now.contains(entry))
            kept.append(entry);
    QStringList common;
    for (const QString& entry : fresh)
        if (before.contains(entry))
            common.append(entry);
    // Two equal entries (a text another program stored as "All", say) or a changed order cannot
    // be placed row by row.
    if (now.size() != fresh.size() || before.size() != m_entries.size() || kept != common) {
        beginResetModel();
        m_entries = fresh;
        endResetModel();
        return;
    }
    // From the bottom up, so a removal does not shift rows still to be checked.
    for (int row = static_cast<int>(m_entries.size()) - 1; row >= 0; --row) {
        if (now.contains(m_entries.at(row)))
            continue;
        beginRemoveRows({}, row, row);
        m_entries.removeAt(row);
        endRemoveRows();
    }
    // From the top down, so the rows above already match `fresh` and each new entry goes straight
    // to its final row.
    for (int row = 0; row < fresh.size(); ++row) {
        if (before.contains(fresh.at(row)))
            continue;
        beginInsertRows({}, row, row);
        m_entries.insert(row, fresh.at(row));
        endInsertRows();
    }
}

} // namespace lumidex
