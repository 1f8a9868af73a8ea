#pragma once

// A processor with the product's ten parameters and a preset host, and a user
// presets folder of its own for every test.

#include "support/BankFixtures.h"
#include "support/MessageLoop.h"
#include "support/UserPresetsFolder.h"
#include "core/StubProcessor.h"

#include "core/ParameterLayout.h"
#include "presets/ApvtsPresetHost.h"

namespace hosttest
{
// The user presets folder the hosts of one test use, emptied before and
// after the test.
class UserFolder : public UserPresetsFolder
{
public:
    UserFolder() { get().deleteRecursively(); }
    ~UserFolder() { get().deleteRecursively(); }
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
