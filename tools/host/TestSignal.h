#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The built-in test signals. "burst" alternates a quiet and a loud sine in four
// equal segments (quiet, loud, quiet, loud), so a compressor's gain reduction
// shows on the loud segments and its release on the quiet ones; "sine" is one
// steady sine; "silence" is all zeros. Every channel carries the same samples.
struct TestSignal final
{
    struct Segment
    {
        int start = 0;
        int length = 0;
        float levelDb = 0.0f; // peak level of the sine in dBFS
    };

    juce::String kind = "burst";
    double sampleRate = 48000.0;
    double seconds = 4.0;
    double frequency = 1000.0;
    float levelDb = -6.0f;       // the sine's peak level (loud segments of the burst)
    float quietLevelDb = -36.0f; // the burst's quiet segments
    int numChannels = 2;

    [[nodiscard]] juce::AudioBuffer<float> render() const;

    // The stretches of constant level, in order (none for silence).
    [[nodiscard]] juce::Array<Segment> getSegments() const;
};
