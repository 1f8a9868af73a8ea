#pragma once

// A processor with the product's ten parameters and a preset host, and a user
// presets folder of its own for every test.

#include "support/BankFixtures.h"
#include "support/MessageLoop.h"
#include "core/StubProcessor.h"

#include "core/ParameterLayout.h"
#include "platform/Platform.h"
#include "presets/ApvtsPresetHost.h"

#include <cstdlib>

namespace hosttest
{
// The user presets folder the hosts of one test use, emptied before and
// after the test. On Linux the local application-data folder is pointed into
// a scratch folder; on Windows it is the shell's, inside the test prefix.
class UserFolder
{
public:
    UserFolder()
    {
#if ! JUCE_WINDOWS
        previous = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
        setenv ("XDG_DATA_HOME", scratch.get().getFullPathName().toRawUTF8(), 1);
#endif
        folder = qel::platform::getLocalAppDataFolder().getChildFile ("Tenvoksound").getChildFile ("Quillmar").getChildFile ("Presets");
        folder.deleteRecursively();
    }

    ~UserFolder()
    {
        folder.deleteRecursively();
#if ! JUCE_WINDOWS
        if (previous.isEmpty())
            unsetenv ("XDG_DATA_HOME");
        else
            setenv ("XDG_DATA_HOME", previous.toRawUTF8(), 1);
#endif
    }

    [[nodiscard]] juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    [[nodiscard]] const juce::File& get() const { return folder; }

private:
    ScratchFolder scratch;
    juce::String previous;
    juce::File folder;
};

// The product's parameters with a preset host on top, restoring state the way
// the product's processor does.
class HostedProcessor final : public StubProcessor, public qel::ApvtsPresetHost
{
public:
    HostedProcessor()
        : qel::ApvtsPresetHost (*this, "Quillmar")
        , apvts (*this, nullptr, "Parameters", createParameterLayout())
    {
        initialise();
    }

    // The parameter's value in its own units.
    [[nodiscard]] float value (const char* id) const { return apvts.getRawParameterValue (id)->load(); }

    void set (const char* id, float plainValue)
    {
        auto* p = apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    [[nodiscard]] juce::ValueTree saveState()
    {
        auto copy = apvts.copyState();
        writeState (copy);
        return copy;
    }

    void restoreState (const juce::ValueTree& tree)
    {
        applyingPreset.exchange (true);
        apvts.replaceState (tree);
        applyingPreset.exchange (false);
        readState (apvts.state);
    }

    // Counts the host notifications that the current program changed.
    int programChanges = 0;

    juce::AudioProcessorValueTreeState apvts;

private:
    struct ProgramCounter final : juce::AudioProcessorListener
    {
        explicit ProgramCounter (int& c)
            : count (c) {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.programChanged)
                ++count;
        }
        int& count;
    };

    ProgramCounter counter { programChanges };
    struct Registration
    {
        Registration (juce::AudioProcessor& p, juce::AudioProcessorListener& l)
            : processor (p), listener (l) { p.addListener (&l); }
        ~Registration() { processor.removeListener (&listener); }
        juce::AudioProcessor& processor;
        juce::AudioProcessorListener& listener;
    } registration { *this, counter };
};
} // namespace hosttest
