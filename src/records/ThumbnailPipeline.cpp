// Workers claim pictures in list order but never more than m_inFlight ahead of the consumer;
// finished outcomes wait in a map keyed by position until the consumer reaches them. Decoding
// and scaling use QImage only, which is safe on any thread.
#include "ThumbnailPipeline.h"

#include "LumidexError.h"
#include "PictureSource.h"

#include <algorithm>
#include <exception>
#include <new>

#include <QCoreApplication>

namespace lumidex {

Thumbnailed MakeThumbnail(const QString& path, qint16 sizeClass)
{
    try {
        return {path, MakeThumbnailRecord(PictureSource::Load(path), sizeClass), {}};
    } catch (const Error& error) {
        return {path, std::nullopt, error.Description()};
    } catch (const std::bad_alloc&) {
        return {path, std::nullopt, QCoreApplication::translate("Records", "not enough memory to decode it")};
    } catch (const std::exception& error) {
        return {path, std::nullopt, QString::fromLocal8Bit(error.what())};
    }
}

ThumbnailPipeline::ThumbnailPipeline(QStringList paths, qint16 sizeClass, int workers, int inFlight)
    : m_paths(std::move(paths)), m_sizeClass(sizeClass), m_inFlight(std::max(1, inFlight))
{
    const int count = std::clamp(workers, 1, int(m_inFlight));
    m_workers.reserve(count);
    for (int i = 0; i < count; ++i)
        m_workers.emplace_back([this](std::stop_token stop) { Work(stop); });
}

ThumbnailPipeline::~ThumbnailPipeline()
{
    for (std::jthread& worker : m_workers)
        worker.request_stop();
    // The jthreads join as m_workers is destroyed, before the members they use.
}

void ThumbnailPipeline::Work(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        const bool mayStart = m_changed.wait(lock, stop, [this] {
            return m_nextToStart >= m_paths.size() || m_nextToStart < m_nextToTake + m_inFlight;
        });
        if (!mayStart || stop.stop_requested() || m_nextToStart >= m_paths.size())
            return;
        const qsizetype index = m_nextToStart++;
        lock.unlock();
        Thumbnailed outcome = MakeThumbnail(m_paths.at(index), m_sizeClass);
        lock.lock();
        m_done.emplace(index, std::move(outcome));
        m_changed.notify_all();
    }
}

std::optional<Thumbnailed> ThumbnailPipeline::Next()
{
    std::unique_lock lock(m_mutex);
    if (m_nextToTake >= m_paths.size())
        return std::nullopt;
    m_changed.wait(lock, [this] { return m_done.contains(m_nextToTake); });
    auto node = m_done.extract(m_nextToTake);
    ++m_nextToTake;
    m_changed.notify_all();
    return std::move(node.mapped());
}

} // namespace lumidex
