#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Levels a host can measure from the audio alone: the plug-in's own meters are
// not reachable through VST3, so gain reduction is the output level over the
// input level of the same stretch of samples.
namespace LevelAnalysis
{
// dB of an amplitude, with -200 for silence so that the JSON stays finite.
[[nodiscard]] double toDb (double amplitude) noexcept;

// Peak and RMS (dBFS) of one channel over [start, start + length).
[[nodiscard]] double peakDb (const juce::AudioBuffer<float>& buffer, int channel, int start, int length);
[[nodiscard]] double rmsDb (const juce::AudioBuffer<float>& buffer, int channel, int start, int length);

// Output RMS over input RMS (dB) of channel 0 over [start, start + length);
// 0 when the input is silent there.
[[nodiscard]] double gainDb (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                             int start, int length);

// The lowest gain of any 10 ms window of the signal (0 or below): the deepest
// gain reduction measured. Windows whose input is below -80 dBFS are skipped.
[[nodiscard]] double deepestGainDb (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                                    double sampleRate);
} // namespace LevelAnalysis
