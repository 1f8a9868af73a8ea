// Writes the state-chunk fuzzer's seeds into the folder named on the command
// line: chunks saved by the plug-in's own state steps, with the defaults, with
// every parameter moved, and with a current preset (modified and not).
#include "SeedMain.h"
#include "StateProcessor.h"

#include <cstdlib>

bool writeSeeds (const juce::File& folder)
{
    // A data folder of its own: the preset library must not see the user's.
    const auto dataHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("quillmar-state-seeds-" + juce::Uuid().toString());
    setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);

    auto written = true;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        StateProcessor processor;

        const auto save = [&] (const char* name)
        {
            juce::MemoryBlock chunk;
            processor.getStateInformation (chunk);
            written = folder.getChildFile (juce::String (name) + ".state").replaceWithData (chunk.getData(), chunk.getSize()) && written;
        };

        save ("defaults");

        // Every parameter a little way from its default, then to each end.
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (0.3f);
        save ("moved");
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (1.0f);
        save ("top");
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (0.0f);
        save ("bottom");

        processor.setCurrentPresetByName ("My Presets", "Seed");
        save ("preset");
        processor.getParameters()[0]->setValueNotifyingHost (0.7f);
        save ("preset-modified");
    }

    dataHome.deleteRecursively();
    return written;
}
