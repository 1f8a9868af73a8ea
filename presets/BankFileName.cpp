// Bank file names that stay plain children of the user presets folder.
#include "presets/BankFileName.h"

namespace qel
{
namespace
{
// Names that Windows opens as a device rather than a file, also when an
// extension follows.
bool isWindowsDeviceName (const juce::String& base)
{
    static const char* const names[] { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$" };
    for (const auto* name : names)
        if (base.equalsIgnoreCase (name))
            return true;

    // COM1..COM9 and LPT1..LPT9, and the superscript digits 1, 2 and 3 that
    // Windows counts as the same ports.
    if (base.length() != 4 || ! (base.startsWithIgnoreCase ("COM") || base.startsWithIgnoreCase ("LPT")))
        return false;

    const auto digit = base[3];
    return (digit >= '1' && digit <= '9') || digit == 0xb9 || digit == 0xb2 || digit == 0xb3;
}

// The longest start of text that takes at most maxBytes in UTF-8.
juce::String cutToUtf8Bytes (const juce::String& text, int maxBytes)
{
    if ((int) text.getNumBytesAsUTF8() <= maxBytes)
        return text;

    auto end = text.getCharPointer();
    int bytes = 0;
    for (;;)
    {
        const auto c = *end;
        const auto size = (int) juce::CharPointer_UTF8::getBytesRequiredFor (c);
        if (c == 0 || bytes + size > maxBytes)
            break;
        bytes += size;
        ++end;
    }
    return { text.getCharPointer(), end };
}
} // namespace

juce::String portableFileStem (const juce::String& stem)
{
    auto result = stem;

    if (result.startsWithChar ('~'))
        result = "_" + result.substring (1);

    if (isWindowsDeviceName (result.upToFirstOccurrenceOf (".", false, false)))
        result = "_" + result;

    return cutToUtf8Bytes (result, maxBankFileStemBytes);
}

juce::String bankFileStemFor (const juce::String& name)
{
    return portableFileStem (name.replaceCharacters (" /\\:*?\"<>|", "__________"));
}

juce::File bankFileIn (const juce::File& folder, const juce::String& stem)
{
    return folder.getChildFile (stem + ".qel");
}

juce::File nonexistentBankFileIn (const juce::File& folder, const juce::String& stem)
{
    return folder.getNonexistentChildFile (stem, ".qel", false);
}
} // namespace qel
