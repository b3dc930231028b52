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
    bool AllRead() const { return m_complete; }
    // Whatever reads this list's pages; empty for a list cleared or never filled.
    const PageReader& Reader() const { return m_reader; }
    // Reads the list again from its first page through `reader`, as far as it had been read, and
    // puts in the entries that are new and takes out those that are gone, row by row, so that
    // the selected entry, the current one and the scroll position stay where they are. A failure
    // to read a page passes to the caller with the list unchanged.
    void Refresh(PageReader reader);
    int FirstValueRow() const { return m_entries.size() > 1 ? 1 : 0; }

signals:
    // A page could not be read: the list ends where it got to.
    void ReadFailed(const QString& description);

private:
    void Append(const DistinctPage& page);
    // Turns the entries into `fresh` by removals and insertions where both hold their common
    // entries in one order, by a reset otherwise.
    void Merge(const QStringList& fresh);

    QStringList m_entries;
    std::optional<QVariant> m_after;
    PageReader m_reader;
    bool m_complete = true;  // the last page has been read
    bool m_held = false;
};

} // namespace lumidex
