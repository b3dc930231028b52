// The records on show as a list of tiles: one row per key of the window's record source, asked
// for by position (the keys stay where the engine keeps them, as a run or a list), never a widget
// or an item object per record. A tile's name, picture and sizes come in pages from a
// TileLoader and are kept in a cache bounded in bytes; a row not in the cache shows as loading
// and asks for its page. A key the catalogue no longer holds shows nothing and cannot be chosen.
#pragma once

#include "grid/TileLoader.h"

#include <QAbstractListModel>
#include <QCache>

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace lumidex {

class GridModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class TileState { Loading, Shown, NoPicture, Missing };
    enum Role {
        ImageRole = Qt::UserRole + 1,  // QImage, null when there is none to show
        StateRole,                     // TileState as int
        SizeClassRole,                 // the size class's text
        PathRole,                      // the picture's full path
    };
    // What the grid shows: how many records, the key at a position, and where to read them.
    struct Source {
        std::function<int()> count;
        std::function<std::optional<qint64>(int)> keyAt;
        QString locator;
    };
    static constexpr int PageSize = 64;
    static constexpr qint64 CacheBytes = qint64(64) << 20;

    explicit GridModel(QObject* parent = nullptr);
    ~GridModel() override;

    // Shows `source` from the start, every tile read afresh; `longestSide` bounds the decoded
    // pictures in device pixels.
    void SetSource(Source source, int longestSide);
    // Shows nothing and lets the catalogue's connection go.
    void Clear();
    // After the record source changed in place (a record deleted): starts afresh when the count
    // changed.
    void FollowCount();
    // The record of `row` turned out gone before its tile was read: it shows nothing from now on.
    void MarkMissing(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Keyboard search among the tiles already read: searching names not yet read would read the
    // whole record source.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override;

    // Pages read since the source was set, for the scenario driver and the benchmark.
    int PagesRead() const { return m_pagesRead; }
    bool Idle() const { return m_requested.empty(); }

signals:
    void pageArrived(int page);

private:
    struct Tile {
        LoadedTile loaded;
        QString fileName;
    };
    const Tile* TileAt(int row) const;
    void Receive(const LoadedPage& page);
    void RequestPage(int page) const;

    Source m_source;
    int m_count = 0;
    quint64 m_generation = 0;
    std::unique_ptr<TileLoader> m_loader;
    mutable QCache<qint64, Tile> m_cache;
    mutable std::set<int> m_requested;  // pages asked for and not yet back
    int m_pagesRead = 0;
};

} // namespace lumidex
