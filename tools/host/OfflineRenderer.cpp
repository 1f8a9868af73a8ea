/*
 * Turns a layout name into a bus layout, puts a hosted plug-in into it and drives processBlock
 * over silence or a whole buffer. A successful prepare has to come before either processing call.
 * Nothing is kept here between calls: whatever the plug-in remembers from one block to the next
 * stays in the instance.
 */
#include "tools/host/OfflineRenderer.h"

namespace OfflineRenderer
{
bool layoutFromName (const juce::String& name, juce::AudioProcessor::BusesLayout& layout, juce::String& error)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    // The caller's layout is emptied first, so buses never pile up on a reused object; an unknown
    // name leaves it empty.
    layout = {};

    if (name == "stereo")
    {
        layout.inputBuses.add (stereo);
        layout.outputBuses.add (stereo);
    }
    else if (name == "mono")
    {
        layout.inputBuses.add (mono);
        layout.outputBuses.add (mono);
    }
    else if (name == "mono-stereo")
    {
        layout.inputBuses.add (mono);
        layout.outputBuses.add (stereo);
    }
    else
    {
        error = "Unknown layout \"" + name + "\"";
        return false;
    }

    return true;
}

bool prepare (juce::AudioPluginInstance& instance, const juce::AudioProcessor::BusesLayout& layout,
              double sampleRate, int blockSize, juce::String& error)
{
    // Buses are changed only while the plug-in is released. After a refusal it stays released and
    // must not be given audio.
    instance.releaseResources();

    if (! instance.setBusesLayout (layout))
    {
        error = "The plug-in refuses the layout " + layout.getMainInputChannelSet().getDescription() + " in, " + layout.getMainOutputChannelSet().getDescription() + " out";
        return false;
    }

    // Set before prepareToPlay, so the plug-in already knows it renders offline when it allocates.
    instance.setNonRealtime (true);
    instance.prepareToPlay (sampleRate, blockSize);
    return true;
}

void processSilentBlock (juce::AudioPluginInstance& instance, int blockSize)
{
    // processBlock works in place, so one buffer must hold the wider of the two sides.
    juce::AudioBuffer<float> silence (juce::jmax (2, instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()),
                                      blockSize);
    silence.clear();
    juce::MidiBuffer midi;
    instance.processBlock (silence, midi);
}

juce::AudioBuffer<float> process (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                                  int blockSize)
{
    const auto numIn = instance.getTotalNumInputChannels();
    const auto numOut = instance.getTotalNumOutputChannels();
    const auto total = input.getNumSamples();

    juce::AudioBuffer<float> work (juce::jmax (1, numIn, numOut), blockSize);
    juce::AudioBuffer<float> output (juce::jmax (1, numOut), total);
    output.clear();
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += blockSize)
    {
        // The last block may be short: 1000 samples in blocks of 512 give n = 512, then 488.
        // blockSize must be above zero, or start would not advance.
        const auto n = juce::jmin (blockSize, total - start);
        // Wipes the previous block's output, which would otherwise feed the input channels that
        // the source lacks.
        work.clear();

        for (int channel = 0; channel < juce::jmin (numIn, input.getNumChannels()); ++channel)
            work.copyFrom (channel, 0, input, channel, start, n);

        // Refers to work's own memory with only the length changed, so the plug-in's output can be
        // read back from work.
        juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), work.getNumChannels(), n);
        midi.clear();
        instance.processBlock (block, midi);

        for (int channel = 0; channel < numOut; ++channel)
            output.copyFrom (channel, start, work, channel, 0, n);
    }

    return output;
}
} // namespace OfflineRenderer
