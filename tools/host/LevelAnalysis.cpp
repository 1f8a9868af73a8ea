/*
 * Measures peak, RMS and gain over stretches of sample buffers. Every stretch is cut to the buffer
 * before it is read, and an empty stretch or an absent channel counts as amplitude 0, which is
 * -200 dB. The gain functions compare channel 0 of both buffers.
 */
#include "tools/host/LevelAnalysis.h"

namespace LevelAnalysis
{
double toDb (double amplitude) noexcept
{
    // The limit meets the floor without a jump, as 1.0e-10 is exactly -200 dB. An amplitude of 0.5
    // gives about -6.02.
    return amplitude > 1.0e-10 ? 20.0 * std::log10 (amplitude) : -200.0;
}

namespace
{
// In a buffer of 1000 samples, start 900 with length 200 becomes 900 to 1000. A negative length
// counts as 0.
juce::Range<int> clip (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    return juce::Range<int> (0, buffer.getNumSamples()).getIntersectionWith ({ start, start + juce::jmax (0, length) });
}

double rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    const auto range = clip (buffer, start, length);

    if (range.isEmpty() || ! juce::isPositiveAndBelow (channel, buffer.getNumChannels()))
        return 0.0;

    const auto* samples = buffer.getReadPointer (channel);
    double sum = 0.0;

    for (int i = range.getStart(); i < range.getEnd(); ++i)
        sum += (double) samples[i] * (double) samples[i];

    return std::sqrt (sum / (double) range.getLength());
}
} // namespace

double peakDb (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    const auto range = clip (buffer, start, length);

    if (range.isEmpty() || ! juce::isPositiveAndBelow (channel, buffer.getNumChannels()))
        return toDb (0.0);

    return toDb ((double) buffer.getMagnitude (channel, range.getStart(), range.getLength()));
}

double rmsDb (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    return toDb (rms (buffer, channel, start, length));
}

double gainDb (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int start, int length)
{
    const auto in = rms (input, 0, start, length);

    // Otherwise a silent input would count as -200 dB and turn faint output noise into an enormous
    // gain.
    if (in <= 1.0e-10)
        return 0.0;

    return toDb (rms (output, 0, start, length)) - toDb (in);
}

double deepestGainDb (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, double sampleRate)
{
    // 480 samples at 48 kHz. The minimum of 1 keeps the loop advancing.
    const auto window = juce::jmax (1, (int) (sampleRate * 0.01));
    double deepest = 0.0;

    // A remainder shorter than one window is not measured.
    for (int start = 0; start + window <= input.getNumSamples(); start += window)
        if (rmsDb (input, 0, start, window) > -80.0)
            deepest = juce::jmin (deepest, gainDb (input, output, start, window));

    return deepest;
}
} // namespace LevelAnalysis
