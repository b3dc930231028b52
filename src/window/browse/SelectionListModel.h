// The entries of a selection list: "All" first when there are two values or more, then the
// distinct values of one column in the engine's order, read a page at a time as the list is
// scrolled towards its end, so that a list of a million names costs only the pages shown.
#pragma once

#include "Database.h"

#include <QAbstractListModel>
#include <QStringList>

#include <functional>
#include <optional>

namespace lumidex {

class SelectionListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // Reads the page after `after` (from the first when nullopt) of at most `limit` values.
    using PageReader = std::function<DistinctPage(const std::optional<QVariant>& after, int limit)>;
    static constexpr int PageSize = 256;

    explicit SelectionListModel(QObject* parent) : QAbstractListModel(parent) {}

    // Starts over on `first`, the first page `reader` gave; later pages come through `reader`.
    void Load(const DistinctPage& first, PageReader reader);
    void Clear();
    // A held list reads no further page until let go.
    void Hold(bool held) { m_held = held; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    QString Entry(int row) const { return m_entries.at(row); }
    // Every entry, reading the pages not read yet; stops early when one cannot be read.
    QStringList AllEntries();
    // Puts `value` among the values where the engine's order puts it (`before` orders two
    // entries), or leaves it to a page still unread that will bring it; false when the entries
    // around its place are out of that order, so that only reading the list again can place it.
    bool Insert(const QString& value, const std::function<bool(const QString&, const QString&)>& before);
    // The values as entries; every one when the list is read to its end.
    bool AllRead() const { return !m_reader; }
    int FirstValueRow() const { return m_entries.size() > 1 ? 1 : 0; }

signals:
    // A page could not be read: the list ends where it got to.
    void ReadFailed(const QString& description);

private:
    void Append(const DistinctPage& page);

    QStringList m_entries;
    std::optional<QVariant> m_after;
    PageReader m_reader;  // empty once the last page is read
    bool m_held = false;
};

} // namespace lumidex
