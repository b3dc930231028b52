// Makes the thumbnail records of a list of pictures on worker threads while the caller writes
// them, handing them back in list order. At most a fixed number of pictures are in flight
// (being decoded or waiting to be taken), so memory stays bounded whatever the list's length.
#pragma once

#include "ThumbnailRules.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace lumidex {

// One picture's outcome: its record, or why it was skipped.
struct Thumbnailed {
    QString path;
    std::optional<ThumbnailRecord> record;
    QString skipReason;
};

class ThumbnailPipeline {
public:
    ThumbnailPipeline(QStringList paths, qint16 sizeClass, int workers, int inFlight);
    ThumbnailPipeline(const ThumbnailPipeline&) = delete;
    ThumbnailPipeline& operator=(const ThumbnailPipeline&) = delete;
    ~ThumbnailPipeline();

    // The next picture's outcome in list order, waiting for it if need be; nullopt after the last.
    std::optional<Thumbnailed> Next();

private:
    void Work(std::stop_token stop);

    const QStringList m_paths;
    const qint16 m_sizeClass;
    const qsizetype m_inFlight;

    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    qsizetype m_nextToStart = 0;  // guarded by m_mutex
    qsizetype m_nextToTake = 0;   // guarded by m_mutex
    std::map<qsizetype, Thumbnailed> m_done;  // guarded by m_mutex

    std::vector<std::jthread> m_workers;  // last: stopped and joined before the state above goes
};

// The picture's record, or the reason it cannot be stored. Never throws.
Thumbnailed MakeThumbnail(const QString& path, qint16 sizeClass);

} // namespace lumidex
