// Fuzz target: a picture file chosen with Select Image or named to `add`: the bytes are written
// to a file, which is loaded, fitted into the picture control and scaled to a size class, as
// the window and the companion do.
#include "FuzzTarget.h"

#include "LumidexError.h"
#include "PictureSource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString& PicturePath()
{
    static const QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/lumidex-fuzz-XXXXXX"));
    static const QString path = folder.filePath(QStringLiteral("picture"));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    lumidex::fuzz::SilenceQtMessages();
    lumidex::fuzz::LoadPictureCodecs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QFile file(PicturePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        return 0;
    file.close();
    try {
        const lumidex::PictureSource source = lumidex::PictureSource::Load(PicturePath());
        source.FittedInto(QSize(205, 205));
        source.Scaled(100);
    } catch (const lumidex::Error&) {
    }
    return 0;
}
