// Writes the bank fuzzer's seeds into the folder named on the command line:
// bank files written by the preset library itself (a new user bank, one with
// presets in folders, one with a preset whose every parameter is set).
#include "SeedMain.h"

#include "presets/SharedBanks.h"

#include <cstdio>

namespace
{
juce::StringPairArray valuesOf (std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    juce::StringPairArray values;
    for (const auto& [id, value] : pairs)
        values.set (id, value);
    return values;
}
} // namespace

bool writeSeeds (const juce::File& folder)
{
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("quillmar-bank-seeds-" + juce::Uuid().toString());
    const auto user = scratch.getChildFile ("user");
    if (! user.createDirectory())
        return false;

    auto written = true;
    {
        qel::SharedBanks store;
        store.initPresetLibrary (scratch.getChildFile ("factory"), user, {}, "My Presets");

        juce::String error;
        const auto check = [&] (bool ok)
        {
            if (! ok)
            {
                std::fprintf (stderr, "%s\n", error.toRawUTF8());
                written = false;
            }
        };

        const auto plain = store.createUserBank ("Seed Bank", user, error);
        check (plain >= 0);
        if (plain >= 0)
        {
            check (store.addPreset (plain, "Gentle", valuesOf ({ { "threshold", "-18" }, { "ratio", "2" } }), error));
            check (store.addPreset (plain, "Drums/Kick", valuesOf ({ { "threshold", "-30" }, { "attack", "0.5" } }), error));
            check (store.addPreset (plain, "Drums/Snare", valuesOf ({ { "detectorMode", "2" } }), error));
        }

        const auto full = store.createUserBank ("Every Parameter", user, error);
        check (full >= 0);
        if (full >= 0)
            check (store.addPreset (full, "All Set",
                                    valuesOf ({ { "inputGain", "3" }, { "threshold", "-40" }, { "ratio", "12" }, { "kneeWidth", "0" }, { "attack", "2.5" }, { "release", "800" }, { "makeupGain", "6" }, { "detectorMode", "3" }, { "detectionType", "1" }, { "autoMakeup", "1" } }),
                                    error));
    }

    for (const auto& file : user.findChildFiles (juce::File::findFiles, false, "*.qel"))
        written = file.copyFileTo (folder.getChildFile (file.getFileName())) && written;

    scratch.deleteRecursively();
    return written;
}
