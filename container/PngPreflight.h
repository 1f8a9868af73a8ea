#pragma once

#include <juce_core/juce_core.h>

// Checks that a PNG file can be decoded by juce::PNGImageFormat without
// reaching libpng's error path.
//
// JUCE 7.0.5's PNG reader installs an error handler that does not unwind
// (it calls setjmp where it should jump), so any libpng error, even "Not a PNG
// file", crashes the process. A container entry may hold anything, so every
// image goes through this check first. It accepts exactly the PNG files whose
// decoding libpng finishes without an error: the signature, a first IHDR with
// valid values, every chunk's type, length and CRC, no unknown critical chunk,
// PLTE before IDAT where needed, one run of IDAT chunks whose zlib stream is
// complete and valid and holds every row with a valid filter type, and an IEND.
// It decodes no pixels and keeps nothing. Any thread.
[[nodiscard]] bool isDecodablePng (const void* data, size_t size);
