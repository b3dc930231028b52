// What the fuzz targets share.
#include "FuzzTarget.h"

#include <QImageReader>
#include <QtGlobal>

namespace lumidex::fuzz {

void SilenceQtMessages()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

void LoadPictureCodecs()
{
    QImageReader::supportedImageFormats();
}

} // namespace lumidex::fuzz
