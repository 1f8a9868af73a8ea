// A small module laid out like a plug-in bundle next to the platform tests: it
// links the product library, so the tests can ask the platform layer, from
// inside a loaded module, which file holds its code.
#include "platform/Platform.h"

#include <cstring>

#if JUCE_WINDOWS
#define QUILLMAR_PROBE_EXPORT extern "C" __declspec(dllexport)
#else
#define QUILLMAR_PROBE_EXPORT extern "C" __attribute__ ((visibility ("default")))
#endif

// Writes qel::platform::getModuleFile() as seen from this module into buffer as
// NUL-terminated UTF-8. Returns the length without the terminator, or -1 when the
// path is unknown or does not fit.
QUILLMAR_PROBE_EXPORT int quillmarProbeModuleFile (char* buffer, int size)
{
    const auto path = qel::platform::getModuleFile().getFullPathName();
    const auto length = static_cast<int> (path.getNumBytesAsUTF8());
    if (path.isEmpty() || buffer == nullptr || length >= size)
        return -1;
    std::memcpy (buffer, path.toRawUTF8(), static_cast<size_t> (length) + 1);
    return length;
}
