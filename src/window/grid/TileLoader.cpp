// The tile reader's thread: one connection opened on first need and kept, one statement per page.
#include "grid/TileLoader.h"

#include "DBEngine.h"
#include "PictureSource.h"

#include <unordered_map>

namespace lumidex {

// Matches rows to keys through a map, so the result follows the order of keys whatever order the
// rows come in. Keys 7, 3, 9 with no row for 3 give three tiles, the middle one with present
// false.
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
            // Read in place, not moved out, so a key listed twice gets the same tile twice.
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
    : m_locator(std::move(locator)), m_longestSide(longestSide), m_shared(std::make_shared<Shared>())
{
    // Set before the thread starts: Run takes an empty deliver as its signal to end.
    m_shared->deliver = std::move(deliver);
    // The detached thread gets its own copies of the arguments and never touches this object,
    // which may be destroyed during a read.
    std::thread(&TileLoader::Run, m_shared, m_locator, m_longestSide).detach();
}

TileLoader::~TileLoader()
{
    {
        // Run delivers under this mutex, so a delivery under way ends before destruction goes on;
        // destroying the loader from inside that delivery would deadlock.
        const std::lock_guard lock(m_shared->mutex);
        m_shared->deliver = nullptr;
        m_shared->waiting.clear();
    }
    m_shared->wake.notify_all();
}

void TileLoader::Request(TileRequest request)
{
    std::vector<TileRequest> dropped;
    Deliver deliver;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->waiting.push_back(std::move(request));
        // With eight waiting, a ninth request pushes out the one at the front, the oldest.
        while (m_shared->waiting.size() > MaxWaiting) {
            dropped.push_back(std::move(m_shared->waiting.front()));
            m_shared->waiting.pop_front();
        }
        deliver = m_shared->deliver;
    }
    m_shared->wake.notify_one();
    // Dropped requests are answered on the caller's thread, after the lock is released.
    for (TileRequest& old : dropped)
        deliver(LoadedPage{std::move(old), false, {}});
}

void TileLoader::Run(const std::shared_ptr<Shared>& shared, const QString& locator, int longestSide)
{
    // Declared before the database, so that it is destroyed after it.
    std::optional<DBEngine> engine;
    std::optional<Database> database;
    while (true) {
        TileRequest request;
        {
            std::unique_lock lock(shared->mutex);
            // The condition is tested before sleeping, so a request queued before the thread got
            // here is not missed.
            shared->wake.wait(lock, [&] { return !shared->waiting.empty() || !shared->deliver; });
            if (!shared->deliver)
                return;
            request = std::move(shared->waiting.back());
            shared->waiting.pop_back();
        }
        LoadedPage page{std::move(request), false, {}};
        try {
            if (!database) {
                engine.emplace();
                database = engine->OpenDatabase(locator);
            }
            // If this throws, read stays false and tiles stays empty.
            page.tiles = ReadTilePage(*database, page.request.keys, longestSide);
            page.read = true;
        } catch (const std::exception&) {
            // A catalogue gone or busy shows nothing for these tiles; the next page opens it anew.
            database.reset();
        }
        // Under the lock, so that the loader cannot go while its owner is told.
        const std::lock_guard lock(shared->mutex);
        // The loader may have gone during the read; the page is then discarded.
        if (!shared->deliver)
            return;
        shared->deliver(std::move(page));
    }
}

} // namespace lumidex
