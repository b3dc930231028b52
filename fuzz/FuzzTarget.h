// The entry points every fuzz target defines: libFuzzer calls them when a target is built with
// clang's -fsanitize=fuzzer, and ReplayMain.cpp calls them to replay a corpus in an ordinary
// build.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace lumidex::fuzz {

// Qt's decoders warn about every damaged input they meet; a fuzzer meets little else.
void SilenceQtMessages();
// Loads Qt's picture codecs once, before the first input, so that what they keep for the whole
// run is not taken for a leak of that input.
void LoadPictureCodecs();

} // namespace lumidex::fuzz
