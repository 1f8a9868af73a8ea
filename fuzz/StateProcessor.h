#pragma once

// The plug-in's state steps on the product's parameters (the plug-in's own
// class would bring the editor into the fuzzer), for the state-chunk fuzzer
// and the program that writes its seeds.
#include "core/ParameterLayout.h"
#include "presets/ApvtsPresetHost.h"

class StateProcessor final : public juce::AudioProcessor,
                             public qel::ApvtsPresetHost
{
public:
    StateProcessor()
        : qel::ApvtsPresetHost (static_cast<juce::AudioProcessor&> (*this), "Quillmar")
        , apvts (*this, nullptr, "Parameters", createParameterLayout())
    {
        initialise();
    }

    void getStateInformation (juce::MemoryBlock& destData) override
    {
        auto state = apvts.copyState();
        writeState (state);
        if (const auto xml = state.createXml())
            copyXmlToBinary (*xml, destData);
    }

    void setStateInformation (const void* data, int sizeInBytes) override
    {
        const auto xml = qel::readStateChunk (data, sizeInBytes, apvts.state.getType().toString());
        if (xml == nullptr)
            return;
        applyingPreset.exchange (true);
        apvts.replaceState (juce::ValueTree::fromXml (*xml));
        applyingPreset.exchange (false);
        readState (apvts.state);
    }

    const juce::String getName() const override { return "Quillmar"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return programCount(); }
    int getCurrentProgram() override { return currentProgramIndex(); }
    void setCurrentProgram (int index) override { selectProgram (index); }
    const juce::String getProgramName (int index) override { return programName (index); }
    void changeProgramName (int, const juce::String&) override {}

    juce::AudioProcessorValueTreeState apvts;
};
