#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Runs a whole buffer through a hosted plug-in, block by block, as an offline
// host does. Message thread only (JUCE's VST3 hosting prepares on it).
namespace OfflineRenderer
{
// "stereo" (2 in, 2 out), "mono" (1 in, 1 out) or "mono-stereo" (1 in, 2 out).
[[nodiscard]] bool layoutFromName (const juce::String& name, juce::AudioProcessor::BusesLayout& layout,
                                   juce::String& error);

// Puts the instance into the layout and prepares it for the rate and block
// size. Returns false with a message when the plug-in refuses the layout.
[[nodiscard]] bool prepare (juce::AudioPluginInstance& instance, const juce::AudioProcessor::BusesLayout& layout,
                            double sampleRate, int blockSize, juce::String& error);

// Processes one block of silence: hosts deliver parameter changes with a
// process call, so this makes pending changes reach the plug-in.
void processSilentBlock (juce::AudioPluginInstance& instance, int blockSize);

// Processes the input (its channels feed the input bus; missing ones are
// silent) and returns the output bus's channels. The instance must be
// prepared with this block size.
[[nodiscard]] juce::AudioBuffer<float> process (juce::AudioPluginInstance& instance,
                                                const juce::AudioBuffer<float>& input, int blockSize);
} // namespace OfflineRenderer
