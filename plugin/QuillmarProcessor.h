#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/CompressorEngine.h"
#include "core/MeterSnapshot.h"
#include "core/Nonblocking.h"
#include "presets/ApvtsPresetHost.h"

#include <atomic>

// The audio processor the host creates for every instance of the plug-in.
//
// It owns the parameter tree, one CompressorEngine that it runs over every
// block, stereo-linked, and the meter values it publishes after each block.
// Threads: processBlock runs on the audio thread only; prepareToPlay,
// releaseResources and the state operations come from the host while no block
// runs or on the message thread; parameter callbacks may come from any thread
// and only raise an atomic flag, which the next block picks up.
//
// Through its ApvtsPresetHost base it is the preset host of its own preset
// library: the host's programs are the presets of the shared bank store, and
// the state chunk names the current preset and whether it was modified.
class QuillmarProcessor final : public juce::AudioProcessor,
                                public qel::ApvtsPresetHost,
                                private juce::AudioProcessorValueTreeState::Listener
{
public:
    QuillmarProcessor();
    ~QuillmarProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    using juce::AudioProcessor::processBlock;
    // Audio thread: compresses the block in place and publishes the meters.
    // Allocates nothing and takes no lock.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) QUILLMAR_NONBLOCKING override;

    using juce::AudioProcessor::processBlockBypassed;
    // Audio thread, while the host's bypass is on: the input passes unchanged
    // and a mono input feeds both outputs of a stereo layout, as it does when
    // processing (the framework's default would silence the second output).
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) QUILLMAR_NONBLOCKING override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    // The host's programs, one per preset of the library as it stood when this
    // instance joined it, named "<bank> / <preset>". A program change asked
    // for on another thread (the audio thread included) is applied on the
    // message thread shortly after.
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    // Message thread (or the host's state thread): the framework's XML state
    // chunk of the "Parameters" tree, with the current preset's bank, name and
    // modified mark. Takes the tree's lock only while copying or replacing it;
    // the audio thread never waits for it.
    void getStateInformation (juce::MemoryBlock& destData) override;
    // A chunk that is not a "Parameters" state (too short, another magic,
    // unparsable XML, another root tag) is ignored and changes nothing. A
    // restore never reads a bank file: it names the preset it remembers.
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The parameter tree (state type "Parameters"). The editor binds its
    // controls to it and reads raw values on the message thread.
    juce::AudioProcessorValueTreeState apvts;

    // The meter values of the last block; the editor's timer reads them
    // without a lock (relaxed atomics).
    MeterSnapshot meters;

private:
    friend struct QuillmarProcessorTestAccess;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Reads the ten raw parameter values into the engine. Audio thread (at the
    // start of a block after a change) or prepareToPlay.
    void updateParameters() noexcept;

    CompressorEngine engine;

    // Set by any parameter change, taken by the next block. True after
    // construction, so the first block applies every parameter even when the
    // host never prepared the processor.
    std::atomic<bool> parametersChanged { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmarProcessor)
};
