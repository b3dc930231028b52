// Pages of distinct values behind a selection list; see SelectionListModel.h.
#include "browse/SelectionListModel.h"

#include "LumidexError.h"
#include "browse/TextForms.h"

namespace lumidex {

namespace {

constexpr auto AllEntry = "All";

} // namespace

void SelectionListModel::Load(const DistinctPage& first, PageReader reader)
{
    beginResetModel();
    m_entries.clear();
    m_after.reset();
    m_reader = std::move(reader);
    Append(first);
    endResetModel();
}

void SelectionListModel::Clear()
{
    beginResetModel();
    m_entries.clear();
    m_after.reset();
    m_reader = nullptr;
    endResetModel();
}

void SelectionListModel::Append(const DistinctPage& page)
{
    for (const QVariant& value : page.values)
        m_entries.append(StandardText(value));
    // "All" leads once there are two values; a first page of one value is the whole list.
    if (m_after == std::nullopt && m_entries.size() > 1)
        m_entries.prepend(QString::fromLatin1(AllEntry));
    m_after = page.after;
    if (page.last)
        m_reader = nullptr;
}

int SelectionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant SelectionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    return m_entries.at(index.row());
}

bool SelectionListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_reader != nullptr && !m_held;
}

void SelectionListModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    DistinctPage page;
    try {
        page = m_reader(m_after, PageSize);
    } catch (const Error& error) {
        m_reader = nullptr;
        emit ReadFailed(error.Description());
        return;
    }
    if (page.values.empty()) {
        m_reader = nullptr;
        return;
    }
    const int first = static_cast<int>(m_entries.size());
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
        if (!before(value, next))
            return false;
    } else if (m_reader) {
        return true;  // after every value read so far: a page still to come brings it
    }
    beginInsertRows({}, low, low);
    m_entries.insert(low, value);
    endInsertRows();
    if (m_entries.size() == 2) {
        beginInsertRows({}, 0, 0);
        m_entries.prepend(QString::fromLatin1(AllEntry));
        endInsertRows();
    }
    return true;
}

} // namespace lumidex
