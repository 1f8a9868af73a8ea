// Writes the bank fuzzer's seeds into the folder named on the command line:
// bank files written by the preset library itself (a new user bank, one with
// presets in folders, one with a preset whose every parameter is set).
#include "SeedMain.h"

#include "core/ParameterIds.h"
#include "presets/SharedBanks.h"

#include <cstdio>

namespace
{
// Builds the parameter id to value text table that addPreset takes. An id given twice keeps the
// last value.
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
    // The random name gives each run its own scratch folder, so findChildFiles below meets only
    // banks written by this run.
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("quillmar-bank-seeds-" + juce::Uuid().toString());
    const auto user = scratch.getChildFile ("user");
    if (! user.createDirectory())
        return false;

    // Stays true only while every step succeeds. A failure does not stop the run; the remaining
    // seeds are still attempted.
    auto written = true;
    {
        // The inner scope destroys the store before its files are copied and the scratch folder is
        // deleted.
        qel::SharedBanks store;
        store.initPresetLibrary (scratch.getChildFile ("factory"), user, {}, "My Presets");

        juce::String error;
        // The store call in the argument runs before this body, so error, captured by reference,
        // already holds that call's message when it is printed.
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
        // A negative index means that the bank was not created, so no preset may be added under
        // it.
        if (plain >= 0)
        {
            check (store.addPreset (plain, "Gentle", valuesOf ({ { ParameterIds::threshold, "-18" }, { ParameterIds::ratio, "2" } }), error));
            check (store.addPreset (plain, "Drums/Kick", valuesOf ({ { ParameterIds::threshold, "-30" }, { ParameterIds::attack, "0.5" } }), error));
            check (store.addPreset (plain, "Drums/Snare", valuesOf ({ { ParameterIds::detectorMode, "2" } }), error));
        }

        const auto full = store.createUserBank ("Every Parameter", user, error);
        check (full >= 0);
        if (full >= 0)
            check (store.addPreset (full, "All Set",
                                    valuesOf ({ { ParameterIds::inputGain, "3" }, { ParameterIds::threshold, "-40" }, { ParameterIds::ratio, "12" }, { ParameterIds::kneeWidth, "0" }, { ParameterIds::attack, "2.5" }, { ParameterIds::release, "800" }, { ParameterIds::makeupGain, "6" }, { ParameterIds::detectorMode, "3" }, { ParameterIds::detectionType, "1" }, { ParameterIds::autoMakeup, "1" } }),
                                    error));
    }

    for (const auto& file : user.findChildFiles (juce::File::findFiles, false, "*.qel"))
        written = file.copyFileTo (folder.getChildFile (file.getFileName())) && written;

    // Reached after failed seeds too, so the scratch folder is removed in either case.
    scratch.deleteRecursively();
    return written;
}
