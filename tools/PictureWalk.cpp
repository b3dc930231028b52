// Walks folders in name order. QDirIterator gives no order, so each folder's entries are listed
// and sorted by name (exact character order, the same on every machine).
#include "PictureWalk.h"

#include "LumidexError.h"
#include "ToolSupport.h"

#include <QDir>
#include <QFileInfo>

namespace lumidex::tool {

namespace {

void Walk(const QString& folder, QStringList& files)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot,
                                                QDir::Unsorted);
    names.sort(Qt::CaseSensitive);
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        const QFileInfo entry(path);
        if (entry.isDir()) {
            if (!entry.isSymLink())
                Walk(path, files);
        } else {
            files.append(path);
        }
    }
}

} // namespace

QStringList CollectFiles(const QStringList& inputs)
{
    QStringList files;
    for (const QString& input : inputs) {
        const QFileInfo info(input);
        if (!info.exists())
            throw Error(0, QStringLiteral("%1 does not exist").arg(Quoted(input)));
        // Clean, as a file dialog gives it: "pics/" and "./pics//a.jpg" must name the same record.
        const QString path = QDir::cleanPath(info.absoluteFilePath());
        if (info.isDir())
            Walk(path, files);
        else
            files.append(path);
    }
    return files;
}

} // namespace lumidex::tool
