#pragma once

// Bank files for the preset tests, made by the hand-made container builder of
// ContainerFixtures.h (not by the library's own writer), and a reader that
// pulls a bank file apart again with the plain container reader.

#include "support/ContainerFixtures.h"

#include "container/ResourceFile.h"

#include <string>
#include <utility>
#include <vector>

namespace banktest
{
using containertest::bytesOf;
using containertest::FixtureContainer;
using containertest::FixtureEntry;

// How an entry's payload is stored.
enum class Storage
{
    plain,
    gzip
};

// A bank file's entries as JSON texts, in table order; meta first when given.
struct BankSpec
{
    std::string meta; // the meta entry's text; empty for no meta entry
    std::vector<std::pair<std::string, std::string>> entries;
    Storage storage = Storage::gzip;

    [[nodiscard]] FixtureContainer container() const
    {
        FixtureContainer c;
        const auto add = [&] (const std::string& name, juce::uint32 type, const std::string& text)
        {
            const auto bytes = bytesOf (text);
            if (storage == Storage::gzip)
                c.entries.push_back ({ name, type, 1, containertest::gzipOf (bytes) });
            else
                c.entries.push_back ({ name, type, 0, bytes });
        };

        if (! meta.empty())
            add ("__PRESET_META__", 2, meta);
        for (const auto& [name, text] : entries)
            add (name, 5, text);
        return c;
    }

    juce::File writeTo (const juce::File& file) const
    {
        const auto bytes = container().build();
        EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())) << file.getFullPathName();
        return file;
    }
};

// The meta text of a bank: display name and preset names (JSON strings).
inline std::string metaText (const std::string& displayName, const std::vector<std::string>& names,
                             const std::vector<std::string>& folders = {})
{
    std::string text = "{\"display_name\":\"" + displayName + "\",\"version\":1,\"preset_names\":[";
    for (size_t i = 0; i < names.size(); ++i)
        text += (i > 0 ? "," : "") + ("\"" + names[i] + "\"");
    text += "]";
    if (! folders.empty())
    {
        text += ",\"folder_names\":[";
        for (size_t i = 0; i < folders.size(); ++i)
            text += (i > 0 ? "," : "") + ("\"" + folders[i] + "\"");
        text += "]";
    }
    return text + "}";
}

// A preset object whose "params" hold one threshold value, so that each
// preset of a test is told apart by it.
inline std::string presetText (const std::string& name, const std::string& threshold)
{
    return "{\"name\":\"" + name + "\",\"params\":{\"threshold\":\"" + threshold + "\"}}";
}

// A bank of presets named by names, preset i holding threshold "-<i + 1>".
inline BankSpec simpleBank (const std::string& displayName, const std::vector<std::string>& names,
                            const std::vector<std::string>& folders = {})
{
    BankSpec spec;
    spec.meta = metaText (displayName, names, folders);
    for (size_t i = 0; i < names.size(); ++i)
    {
        char entry[32];
        std::snprintf (entry, sizeof (entry), "preset_%03d", (int) i);
        spec.entries.emplace_back (entry, presetText (names[i], "-" + std::to_string (i + 1)));
    }
    return spec;
}

// One entry of a bank file as text, read with the plain container reader;
// empty when the file or the entry is missing.
inline juce::String entryText (const juce::File& file, const juce::String& entryName)
{
    ResourceFile rf;
    juce::String error;
    if (! rf.open (file, error))
        return {};
    const auto data = rf.readEntry (entryName, {});
    return juce::String::fromUTF8 (static_cast<const char*> (data.getData()), (int) data.getSize());
}

// The entry names of a bank file in table order.
inline juce::StringArray entryNames (const juce::File& file)
{
    ResourceFile rf;
    juce::String error;
    juce::StringArray names;
    if (rf.open (file, error))
        for (const auto& e : rf.entries)
            names.add (juce::String::fromUTF8 (e.name, (int) e.getNameLength()));
    return names;
}
} // namespace banktest
