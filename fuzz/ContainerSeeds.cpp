// Writes the container fuzzer's seeds with the product's own writer into the
// folder named on the command line: containers as the skin generator and the
// preset store write them, and copies damaged the ways a file on disk gets
// damaged (cut short, a count or an offset rewritten).
#include "SeedMain.h"

#include "container/ResourceWriter.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstring>

namespace
{
juce::MemoryBlock textBlock (const char* text)
{
    return { text, std::strlen (text) };
}

// A 2 x 2 RGBA PNG, as the skin's images are stored.
juce::MemoryBlock smallPng()
{
    juce::MemoryBlock png;
    png.loadFromHexString ("89504e470d0a1a0a0000000d494844520000000200000002080600000072b60d24"
                           "000000124944415478da63f8cfc0f01f081b18600c00405706fb567cc5a600000000"
                           "49454e44ae426082");
    return png;
}

ResourceItem item (const juce::String& name, juce::uint32 type, juce::MemoryBlock data)
{
    return { name, type, std::move (data) };
}
} // namespace

bool writeSeeds (const juce::File& folder)
{
    const std::pair<const char*, juce::Array<ResourceItem>> containers[] {
        { "written-empty", {} },
        { "written-text", { item ("note", 1, textBlock ("hello")) } },
        { "written-empty-entry", { item ("nothing", 0, {}) } },
        { "written-images", { item ("panel", 0, smallPng()), item ("film", 0, smallPng()) } },
        { "written-bank", { item ("__PRESET_META__", 2, textBlock ("{\"display_name\":\"Seed\",\"version\":1,\"preset_names\":[\"A\",\"B\"]}")), item ("preset_0", 5, textBlock ("{\"ratio\":4}")), item ("preset_1", 5, textBlock ("{\"threshold\":-30}")) } },
        { "written-long-names", { item (juce::String::repeatedString ("n", 80), 7, textBlock ("long")), item (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9"), 8, textBlock ("utf-8")) } },
    };

    for (const auto& [name, items] : containers)
    {
        const auto file = folder.getChildFile (juce::String (name) + ".qel");
        juce::String error;
        if (! writeResourceFile (file, items, error))
        {
            std::fprintf (stderr, "%s\n", error.toRawUTF8());
            return false;
        }

        // Damaged copies of each written file.
        juce::MemoryBlock bytes;
        if (! file.loadFileAsData (bytes) || bytes.getSize() < 16)
            return false;

        const auto stem = juce::String (name);
        const auto damaged = [&folder, &stem] (const char* how, juce::MemoryBlock copy)
        { return folder.getChildFile (stem + "-" + how + ".qel").replaceWithData (copy.getData(), copy.getSize()); };

        if (! damaged ("cut", juce::MemoryBlock (bytes.getData(), bytes.getSize() * 2 / 3)))
            return false;

        auto countRaised = bytes;
        countRaised[12] = (char) 0xff;
        countRaised[13] = (char) 0x7f;
        if (! damaged ("count", countRaised))
            return false;

        if (bytes.getSize() > 16 + 96)
        {
            // The first entry's stored size, far past the end of the file.
            auto sizeRaised = bytes;
            sizeRaised[16 + 64 + 16 + 7] = (char) 0x40;
            if (! damaged ("size", sizeRaised))
                return false;
        }
    }

    return true;
}
