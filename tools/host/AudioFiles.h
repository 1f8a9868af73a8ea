#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// WAV input and output of the test host.
namespace AudioFiles
{
// Reads a WAV (or any format JUCE reads natively) into a buffer. Returns false
// with a message naming the file when it is missing or cannot be decoded.
[[nodiscard]] bool read (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate,
                         juce::String& error);

// Writes the buffer as a 24-bit WAV, replacing the file. Returns false with a
// message naming the file when it cannot be written.
[[nodiscard]] bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate,
                             juce::String& error);
} // namespace AudioFiles
