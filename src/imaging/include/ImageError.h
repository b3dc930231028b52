// Errors of the picture control and of picture decoding.
#pragma once

#include "LumidexError.h"

namespace lumidex {

namespace ImageErrorNumber {
inline constexpr int CannotRead = 481;        // a file or bytes that cannot be decoded
inline constexpr int NoPicture = 482;         // an operation that needs a held picture
inline constexpr int TooLarge = 483;          // a picture beyond the decoding limits
inline constexpr int CannotEncode = 484;      // encoding a thumbnail failed
inline constexpr int BadSize = 485;           // a thumbnail size below one pixel
} // namespace ImageErrorNumber

class ImageError : public Error {
public:
    using Error::Error;
};

} // namespace lumidex
