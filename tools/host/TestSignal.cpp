/*
 * Turns the signal's settings into samples: getSegments divides the rounded length into stretches
 * of constant level, and render writes the sine for each into channel 0, then copies it to the
 * others.
 */
#include "tools/host/TestSignal.h"

juce::Array<TestSignal::Segment> TestSignal::getSegments() const
{
    const auto total = (int) std::llround (seconds * sampleRate);
    juce::Array<Segment> segments;

    if (kind == "sine")
        segments.add ({ 0, total, levelDb });
    else if (kind == "burst")
        for (int i = 0; i < 4; ++i)
        {
            // Both ends come from the same integer division, so segments meet without gaps: a
            // total of 10 gives starts 0, 2, 5, 7 and lengths 2, 3, 2, 3.
            const auto start = total * i / 4;
            segments.add ({ start, total * (i + 1) / 4 - start, i % 2 == 0 ? quietLevelDb : levelDb });
        }

    return segments;
}

juce::AudioBuffer<float> TestSignal::render() const
{
    // Rounded as in getSegments, so the last segment ends at the buffer's end.
    const auto total = (int) std::llround (seconds * sampleRate);
    juce::AudioBuffer<float> buffer (juce::jmax (1, numChannels), total);
    buffer.clear();

    const auto phaseStep = juce::MathConstants<double>::twoPi * frequency / sampleRate;

    for (const auto& segment : getSegments())
    {
        const auto amplitude = juce::Decibels::decibelsToGain ((double) segment.levelDb, -1000.0);

        // One continuous phase across segments, so level changes cause no click.
        for (int i = segment.start; i < segment.start + segment.length; ++i)
            buffer.setSample (0, i, (float) (amplitude * std::sin (phaseStep * (double) i)));
    }

    for (int channel = 1; channel < buffer.getNumChannels(); ++channel)
        buffer.copyFrom (channel, 0, buffer, 0, 0, total);

    return buffer;
}
