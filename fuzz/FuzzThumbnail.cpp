// Fuzz target: a stored thumbnail's bytes, decoded as the record panel shows them. Any bytes must
// either give a picture or be refused with the imaging error.
#include "FuzzTarget.h"

#include "LumidexError.h"
#include "PictureSource.h"

#include <QByteArray>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    lumidex::fuzz::SilenceQtMessages();
    lumidex::fuzz::LoadPictureCodecs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        lumidex::DecodeThumbnail(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const lumidex::Error&) {
    }
    return 0;
}
