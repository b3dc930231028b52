// The grid's tiles: positions to keys through the record source, keys to tiles through the cache
// and the loader.
#include "grid/GridModel.h"

#include <QFileInfo>

#include <limits>

namespace lumidex {
namespace {

// Rows become keys through m_source and keys become tiles through m_cache; a miss sends the row's
// whole page of keys to the loader, and the row shows as loading meanwhile. The loader's reply is
// queued to the model's event loop, where Receive fills the cache and emits dataChanged, so that
// the view asks again and finds the tiles. m_generation ties a reply to the source it was asked
// for, and m_requested keeps a pending page from being asked for twice.
QString SizeText(const QVariant& value)
{
    return value.isValid() ? value.toString() : QString();
}

// Bytes of the picture, two per character of the name, and a flat 256 so that a tile without a
// picture still counts. A 256 x 256 picture at 4 bytes a pixel costs about 262,400, so CacheBytes
// holds roughly 250 of them.
qint64 CostOf(const LoadedTile& tile)
{
    return tile.image.sizeInBytes() + tile.imageName.size() * 2 + 256;
}

} // namespace

GridModel::GridModel(QObject* parent) : QAbstractListModel(parent)
{
    m_cache.setMaxCost(CacheBytes);
}

GridModel::~GridModel() = default;

void GridModel::SetSource(Source source, int longestSide)
{
    beginResetModel();
    // The same catalogue at the same size keeps its loader; otherwise the old one is destroyed
    // before the new one is built, so the two never exist together.
    if (!m_loader || m_loader->Locator() != source.locator || m_loader->LongestSide() != longestSide) {
        m_loader.reset();
        m_loader = std::make_unique<TileLoader>(source.locator, longestSide, [this](LoadedPage page) {
            // Queued, so Receive runs on the model's thread, where the cache and the view may be
            // touched. With the model as context, Qt discards calls still waiting when it is
            // destroyed.
            QMetaObject::invokeMethod(this, [this, page = std::move(page)] { Receive(page); }, Qt::QueuedConnection);
        });
    }
    m_source = std::move(source);
    // Kept rather than asked again, so that rowCount gives the view one steady answer until the
    // next reset, even if the live count moves.
    m_count = m_source.count ? std::max(0, m_source.count()) : 0;
    ++m_generation;
    m_cache.clear();
    m_requested.clear();
    m_pagesRead = 0;
    endResetModel();
}

void GridModel::Clear()
{
    beginResetModel();
    m_loader.reset();
    m_source = {};
    m_count = 0;
    ++m_generation;
    m_cache.clear();
    m_requested.clear();
    endResetModel();
}

void GridModel::FollowCount()
{
    // SetSource takes its own copy of m_source, and with locator and size unchanged it keeps the
    // loader: only the tiles are read again.
    if (m_source.count && m_source.count() != m_count)
        SetSource(m_source, m_loader ? m_loader->LongestSide() : 256);
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

// The tile belongs to the cache and may be deleted by the next insert or clear, so use it at once
// and don't store it. Null means either no key at this row or a tile not read yet.
const GridModel::Tile* GridModel::TileAt(int row) const
{
    const std::optional<qint64> key = m_source.keyAt ? m_source.keyAt(row) : std::nullopt;
    if (!key)
        return nullptr;
    if (const Tile* tile = m_cache.object(*key))
        return tile;
    RequestPage(row / PageSize);
    return nullptr;
}

void GridModel::RequestPage(int page) const
{
    // The failed insert is what turns the misses of up to 64 rows into a single request.
    if (!m_loader || !m_requested.insert(page).second)
        return;
    TileRequest request{m_generation, page, {}};
    // The last page may be short: with 130 rows, page 2 covers rows 128 and 129.
    const int end = std::min(m_count, (page + 1) * PageSize);
    for (int row = page * PageSize; row < end; ++row) {
        if (const std::optional<qint64> key = m_source.keyAt(row))
            request.keys.push_back(*key);
    }
    m_loader->Request(std::move(request));
}

void GridModel::Receive(const LoadedPage& page)
{
    // Tested before m_requested is touched: the same page number may by now be pending for the new
    // source.
    if (page.request.generation != m_generation)
        return;
    m_requested.erase(page.request.page);
    if (page.read) {
        ++m_pagesRead;
        for (const LoadedTile& loaded : page.tiles) {
            auto tile = std::make_unique<Tile>(Tile{loaded, QFileInfo(loaded.imageName).fileName()});
            // The cache takes ownership here, and evicts the least recently used tiles when the
            // total cost passes its limit.
            m_cache.insert(loaded.key, tile.release(), CostOf(loaded));
        }
    }
    // A page dropped unread is asked for again if it is still in view when it is repainted.
    const int first = page.request.page * PageSize;
    const int last = std::min(m_count, first + PageSize) - 1;
    if (first <= last)
        emit dataChanged(index(first), index(last));
    emit pageArrived(page.request.page);
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_count)
        return {};
    // Reading a role of a row that isn't cached also asks for its page, so a repaint is enough to
    // start loading.
    const Tile* tile = TileAt(index.row());
    if (role == StateRole) {
        if (!tile)
            return int(m_source.keyAt && m_source.keyAt(index.row()) ? TileState::Loading : TileState::Missing);
        if (!tile->loaded.present)
            return int(TileState::Missing);
        return int(tile->loaded.image.isNull() ? TileState::NoPicture : TileState::Shown);
    }
    if (!tile || !tile->loaded.present)
        return {};
    const LoadedTile& loaded = tile->loaded;
    const QString pixels = tr("%1 x %2 pixels").arg(SizeText(loaded.width), SizeText(loaded.height));
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return tile->fileName;
    case Qt::ToolTipRole:
        // Rich text with every character of the path escaped, so that a name holding markup shows
        // as written rather than as markup.
        return QStringLiteral("<qt>%1<br>%2</qt>").arg(loaded.imageName.toHtmlEscaped(), pixels);
    case Qt::AccessibleDescriptionRole:
        return tr("size %1, %2, %3").arg(SizeText(loaded.sizeClass), pixels, loaded.imageName);
    case ImageRole:
        return loaded.image;
    case SizeClassRole:
        return SizeText(loaded.sizeClass);
    case PathRole:
        return loaded.imageName;
    default:
        return {};
    }
}

void GridModel::MarkMissing(int row)
{
    const std::optional<qint64> key = m_source.keyAt ? m_source.keyAt(row) : std::nullopt;
    if (!key)
        return;
    LoadedTile gone;
    gone.key = *key;
    // Cached under its key like a tile that was read, so TileAt finds it without asking for the
    // page.
    m_cache.insert(*key, new Tile{gone, QString()}, CostOf(gone));
    emit dataChanged(index(row), index(row));
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A row still loading stays selectable; only a missing one is refused.
    if (data(index, StateRole).toInt() == int(TileState::Missing))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QModelIndexList GridModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                 Qt::MatchFlags flags) const
{
    QModelIndexList found;
    if (role != Qt::DisplayRole || m_count == 0 || !m_source.keyAt)
        return found;
    const QString wanted = value.toString();
    const int from = start.isValid() ? start.row() : 0;
    const int rows = flags.testFlag(Qt::MatchWrap) ? m_count : m_count - from;
    // Only rows near the cached pages are worth a look; rows far from them have no name yet.
    for (int step = 0; step < rows && (hits < 0 || found.size() < hits); ++step) {
        const int row = (from + step) % m_count;
        const std::optional<qint64> key = m_source.keyAt(row);
        // Looks in the cache directly, since TileAt would ask for a page for each unread row the
        // search passes.
        const Tile* tile = key ? m_cache.object(*key) : nullptr;
        if (!tile) {
            const int nextPage = (row / PageSize + 1) * PageSize;
            step += std::max(0, nextPage - row - 1);
            continue;
        }
        if (tile->loaded.present && tile->fileName.startsWith(wanted, Qt::CaseInsensitive))
            found.append(index(row));
    }
    return found;
}

} // namespace lumidex
