#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

// A state chunk in the framework's layout ("VC2!", the text's length, the
// text and a terminating zero) around XML text as it stands, unparsed: the
// bytes a host hands back, however hostile.
// The text may hold NULs of its own.
inline juce::MemoryBlock rawStateChunk (std::string_view xmlText)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356); // "VC2!"
    out.writeInt ((int) xmlText.size());
    out.write (xmlText.data(), xmlText.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}
