/*
 * Answers JUCE's processor queries with fixed values: no MIDI, no tail and a single unnamed
 * program. It keeps no data of its own, so the prepare, release and state calls have nothing to
 * do.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Placeholder until the compressor lands: passes audio through unchanged.
class QuillmarProcessor final : public juce::AudioProcessor
{
public:
    QuillmarProcessor();
    ~QuillmarProcessor() override = default;

    const juce::String getName() const override { return "Quillmar"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    // JUCE passes input and output in the same buffer, so leaving it untouched is what carries the
    // audio through.
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    // The caller takes ownership of the editor, which JUCE's generic class builds from the
    // processor's parameter list.
    juce::AudioProcessorEditor* createEditor() override { return new juce::GenericAudioProcessorEditor (*this); }
    bool hasEditor() const override { return true; }
    // JUCE expects at least one program, even where programs are not used.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
