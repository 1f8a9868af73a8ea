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
    }

    void getStateInformation (juce::MemoryBlock& destData) override { saveStateChunk (apvts, destData); }
    void setStateInformation (const void* data, int sizeInBytes) override { restoreStateChunk (apvts, data, sizeInBytes); }

    int getNumPrograms() override { return programCount(); }
    int getCurrentProgram() override { return currentProgramIndex(); }
    void setCurrentProgram (int index) override { selectProgram (index); }
    const juce::String getProgramName (int index) override { return programName (index); }

    juce::AudioProcessorValueTreeState apvts;
};
