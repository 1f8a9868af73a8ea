#pragma once

// The user presets folder that a hosted plug-in scans, and user banks written
// into it with the product's own file layout, for the tests that drive the
// bundle through the test host.

#include "container/ResourceWriter.h"
#include "support/UserPresetsFolder.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace hostfolder
{
inline ResourceItem textItem (const juce::String& name, juce::uint32 type, const juce::String& text)
{
    ResourceItem item;
    item.name = name;
    item.type = type;
    item.data.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return item;
}

// The user presets folder that the host's plug-in will scan, and the files a
// test writes into it, removed again at the end: under Wine the folder is
// shared with every later test.
class HostUserFolder : public UserPresetsFolder
{
public:
    ~HostUserFolder()
    {
        for (const auto& f : written)
            f.deleteFile();
    }

    // A user bank written with the product's own file layout: a meta entry
    // and one JSON entry per preset, each gzip-compressed.
    void writeBank (const juce::String& fileName, const juce::String& displayName,
                    const std::vector<std::pair<juce::String, juce::String>>& presetsAndThresholds)
    {
        juce::Array<ResourceItem> items;
        juce::Array<juce::var> names;
        for (size_t i = 0; i < presetsAndThresholds.size(); ++i)
            names.add (presetsAndThresholds[i].first);

        auto* meta = new juce::DynamicObject();
        meta->setProperty ("display_name", displayName);
        meta->setProperty ("version", 1);
        meta->setProperty ("preset_names", names);
        items.add (textItem ("__PRESET_META__", 2, juce::JSON::toString (juce::var (meta))));

        for (size_t i = 0; i < presetsAndThresholds.size(); ++i)
        {
            auto* params = new juce::DynamicObject();
            params->setProperty ("threshold", presetsAndThresholds[i].second);
            auto* preset = new juce::DynamicObject();
            preset->setProperty ("name", presetsAndThresholds[i].first);
            preset->setProperty ("params", juce::var (params));
            items.add (textItem (juce::String::formatted ("preset_%03d", (int) i), 5, juce::JSON::toString (juce::var (preset))));
        }

        const auto file = get().getChildFile (fileName);
        ASSERT_TRUE (get().createDirectory().wasOk()) << get().getFullPathName();
        juce::String error;
        ASSERT_TRUE (writeResourceFile (file, items, error)) << error;
        written.add (file);
    }

    // A file the plug-in writes here, removed again at the end like the banks
    // written above: under Wine the folder is shared with every later test.
    void removeAtEnd (const juce::File& file) { written.add (file); }

private:
    juce::Array<juce::File> written;
};
} // namespace hostfolder
