// Reads pages of thumbnail tiles on a thread of its own, through a connection of its own to the
// catalogue (never the window's: a connection is used by one thread), and decodes the pictures
// there too, so that the window's thread never waits on the store or a decoder. The newest
// request is served first; one that waited behind too many newer ones is handed back unread,
// for it was for tiles already scrolled past.
#pragma once

#include <QImage>
#include <QString>
#include <QVariant>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace lumidex {

class Database;

struct TileRequest {
    quint64 generation = 0;
    int page = 0;
    std::vector<qint64> keys;
};

struct LoadedTile {
    qint64 key = 0;
    bool present = false;  // the catalogue still holds the record
    QString imageName;
    QVariant sizeClass, width, height;
    QImage image;          // null: nothing to show (none stored, too large, or not a picture)
};

struct LoadedPage {
    TileRequest request;
    bool read = false;     // false: dropped unread, or the read failed
    std::vector<LoadedTile> tiles;  // one per requested key, in the request's order
};

class TileLoader {
public:
    // `deliver` runs on the loader's thread, once for every request, until the loader is gone.
    using Deliver = std::function<void(LoadedPage)>;
    TileLoader(QString locator, int longestSide, Deliver deliver);
    TileLoader(const TileLoader&) = delete;
    TileLoader& operator=(const TileLoader&) = delete;
    // Returns at once, also while a read waits on a server that does not answer: the thread
    // finishes that read on its own, delivers nothing more and closes its connection.
    ~TileLoader();

    void Request(TileRequest request);
    const QString& Locator() const { return m_locator; }
    int LongestSide() const { return m_longestSide; }

    static constexpr std::size_t MaxWaiting = 8;

private:
    // What the thread shares with the loader; it outlives the loader while a read is under way.
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<TileRequest> waiting;  // newest last
        Deliver deliver;                  // empty once the loader is gone
    };
    static void Run(const std::shared_ptr<Shared>& shared, const QString& locator, int longestSide);

    const QString m_locator;
    const int m_longestSide;
    const std::shared_ptr<Shared> m_shared;
};

// The tiles of one page as read from `database`, decoded to fit `longestSide`.
std::vector<LoadedTile> ReadTilePage(Database& database, const std::vector<qint64>& keys, int longestSide);

} // namespace lumidex
