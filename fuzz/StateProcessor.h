#pragma once

// The plug-in's state steps on the product's parameters (the plug-in's own
// class would bring the editor into the fuzzer), for the state-chunk fuzzer
// and the program that writes its seeds.
#include "core/ParameterLayout.h"
#include "core/StubProcessor.h"
#include "presets/ApvtsPresetHost.h"

class StateProcessor final : public StubProcessor,
                             public qel::ApvtsPresetHost
{
public:
    StateProcessor()
        : qel::ApvtsPresetHost (static_cast<juce::AudioProcessor&> (*this), "Quillmar")
        , apvts (*this, nullptr, "Parameters", createParameterLayout())
    {
        initialise();
        initialState = apvts.copyState();
    }

    void getStateInformation (juce::MemoryBlock& destData) override { saveStateChunk (apvts, destData); }
    void setStateInformation (const void* data, int sizeInBytes) override { restoreStateChunk (apvts, data, sizeInBytes); }

    int getNumPrograms() override { return programCount(); }
    int getCurrentProgram() override { return currentProgramIndex(); }
    void setCurrentProgram (int index) override { selectProgram (index); }
    const juce::String getProgramName (int index) override { return programName (index); }

    // Back to the state the processor was made with: every parameter at its
    // default, no current preset, nothing modified; a new instance would cost
    // the whole parameter layout and preset host again. A chunk that the
    // restore turns away leaves the parameters as they were, so without this
    // one input's outcome would hang on the inputs before it.
    void resetToInitialState()
    {
        applyingPreset.exchange (true);
        apvts.replaceState (initialState.createCopy());
        applyingPreset.exchange (false);
        readState (apvts.state);
    }

    juce::AudioProcessorValueTreeState apvts;

private:
    juce::ValueTree initialState;
};
