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
    // `deliver` runs on the loader's thread, once for every request.
    using Deliver = std::function<void(LoadedPage)>;
    TileLoader(QString locator, int longestSide, Deliver deliver);
    TileLoader(const TileLoader&) = delete;
    TileLoader& operator=(const TileLoader&) = delete;
    ~TileLoader();

    void Request(TileRequest request);
    const QString& Locator() const { return m_locator; }
    int LongestSide() const { return m_longestSide; }

    static constexpr std::size_t MaxWaiting = 8;

private:
    void Run(const std::stop_token& stop);

    const QString m_locator;
    const int m_longestSide;
    const Deliver m_deliver;
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<TileRequest> m_waiting;  // newest last
    std::jthread m_thread;  // last, so that it starts after what it uses and stops before it goes
};

// The tiles of one page as read from `database`, decoded to fit `longestSide`.
std::vector<LoadedTile> ReadTilePage(Database& database, const std::vector<qint64>& keys, int longestSide);

} // namespace lumidex
