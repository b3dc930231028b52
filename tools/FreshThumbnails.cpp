// Groups the records by size class, since a pipeline makes one size class.
#include "FreshThumbnails.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <map>

namespace lumidex::tool {

void ForEachFreshThumbnail(const std::vector<const ScannedRecord*>& records,
                           const std::function<void(const ScannedRecord&, Thumbnailed&)>& visit)
{
    // The map holds pointers to the caller's records, which must outlive the call, and its size
    // classes are walked in ascending order.
    std::map<qint16, std::vector<const ScannedRecord*>> bySize;
    for (const ScannedRecord* record : records) {
        // A record without a 16-bit size is visited at once, ahead of the pipelined ones: sizes
        // 96, text, 48, 96 are visited as text, 48, 96, 96.
        if (record->thumbnailSize.typeId() == QMetaType::Short) {
            bySize[record->thumbnailSize.value<qint16>()].push_back(record);
            continue;
        }
        Thumbnailed none{record->imageName, std::nullopt,
                         QCoreApplication::translate("Companion", "its stored size class is not a number a thumbnail can be made at")};
        visit(*record, none);
    }
    // Eight cores give 4 workers and 10 as the pipeline's last argument.
    const int workers = std::clamp(QThread::idealThreadCount(), 1, 4);
    for (const auto& [sizeClass, group] : bySize) {
        QStringList paths;
        paths.reserve(qsizetype(group.size()));
        for (const ScannedRecord* record : group)
            paths.append(record->imageName);
        ThumbnailPipeline pipeline(paths, sizeClass, workers, 2 * workers + 2);
        // Paths and group share one order and Next() is called once per path, which pairs each
        // outcome with its record.
        for (const ScannedRecord* record : group) {
            std::optional<Thumbnailed> outcome = pipeline.Next();
            visit(*record, *outcome);
        }
    }
}

} // namespace lumidex::tool
