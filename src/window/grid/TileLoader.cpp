// The tile reader's thread: one connection opened on first need and kept, one statement per page.
#include "grid/TileLoader.h"

#include "DBEngine.h"
#include "PictureSource.h"

#include <unordered_map>

namespace lumidex {

std::vector<LoadedTile> ReadTilePage(Database& database, const std::vector<qint64>& keys, int longestSide)
{
    std::unordered_map<qint64, ThumbnailTile> found;
    for (ThumbnailTile& tile : database.ReadThumbnails(keys))
        found.emplace(tile.id, std::move(tile));
    std::vector<LoadedTile> tiles;
    tiles.reserve(keys.size());
    for (const qint64 key : keys) {
        LoadedTile loaded;
        loaded.key = key;
        if (const auto at = found.find(key); at != found.end()) {
            const ThumbnailTile& tile = at->second;
            loaded.present = true;
            loaded.imageName = tile.imageName.toString();
            loaded.sizeClass = tile.thumbnailSize;
            loaded.width = tile.imageWidth;
            loaded.height = tile.imageHeight;
            if (!tile.thumbnail.isEmpty()) {
                try {
                    loaded.image = PictureSource::FromBytes(tile.thumbnail, QString()).FittedInto({longestSide, longestSide});
                } catch (const std::exception&) {
                    // Bytes that are no picture show the "no picture" tile.
                }
            }
        }
        tiles.push_back(std::move(loaded));
    }
    return tiles;
}

TileLoader::TileLoader(QString locator, int longestSide, Deliver deliver)
    : m_locator(std::move(locator)), m_longestSide(longestSide), m_deliver(std::move(deliver)),
      m_thread([this](const std::stop_token& stop) { Run(stop); })
{
}

TileLoader::~TileLoader()
{
    m_thread.request_stop();
    m_wake.notify_all();
}

void TileLoader::Request(TileRequest request)
{
    std::vector<TileRequest> dropped;
    {
        const std::lock_guard lock(m_mutex);
        m_waiting.push_back(std::move(request));
        while (m_waiting.size() > MaxWaiting) {
            dropped.push_back(std::move(m_waiting.front()));
            m_waiting.pop_front();
        }
    }
    m_wake.notify_one();
    for (TileRequest& old : dropped)
        m_deliver(LoadedPage{std::move(old), false, {}});
}

void TileLoader::Run(const std::stop_token& stop)
{
    std::optional<DBEngine> engine;
    std::optional<Database> database;
    while (true) {
        TileRequest request;
        {
            std::unique_lock lock(m_mutex);
            if (!m_wake.wait(lock, stop, [this] { return !m_waiting.empty(); }))
                return;
            request = std::move(m_waiting.back());
            m_waiting.pop_back();
        }
        LoadedPage page{std::move(request), false, {}};
        try {
            if (!database) {
                engine.emplace();
                database = engine->OpenDatabase(m_locator);
            }
            page.tiles = ReadTilePage(*database, page.request.keys, m_longestSide);
            page.read = true;
        } catch (const std::exception&) {
            // A catalogue gone or busy shows nothing for these tiles; the next page opens it anew.
            database.reset();
        }
        m_deliver(std::move(page));
    }
}

} // namespace lumidex
