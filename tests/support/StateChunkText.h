#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

// A state chunk in the framework's layout ("VC2!", the text's length, the
// text and a terminating zero) around XML text as it stands, unparsed: the
// bytes a host hands back, however hostile.
inline juce::MemoryBlock rawStateChunk (const char* xmlText)
{
    const auto length = std::strlen (xmlText);
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356); // "VC2!"
    out.writeInt ((int) length);
    out.write (xmlText, length);
    out.writeByte (0);
    return out.getMemoryBlock();
}
