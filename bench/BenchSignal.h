#pragma once

// What the processor benchmarks share, in process (quillmar_bench) and through
// the built bundle (quillmar_hosted_bench), so that the two measure on the
// same input and report alike: 48 kHz stereo in blocks of 512 frames of the
// same noise (uniform, peak 0.5: well above the -20 dB threshold, so every
// compressor works on every sample), the framework's own compressor as the
// peer reference, and the counter "frame", the time per stereo frame.
#include <benchmark/benchmark.h>

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <vector>

namespace benchsignal
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int signalBlocks = 64;

// The input: signalBlocks blocks of stereo noise, cycled through so the
// detectors see a moving signal rather than one block again and again.
inline const juce::AudioBuffer<float>& noise()
{
    static const auto buffer = []
    {
        juce::AudioBuffer<float> b (2, blockSize * signalBlocks);
        juce::Random random (12345);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);
        return b;
    }();
    return buffer;
}

inline void loadBlock (juce::AudioBuffer<float>& block, int index)
{
    const auto& source = noise();
    const auto start = (index % signalBlocks) * blockSize;
    for (int ch = 0; ch < 2; ++ch)
        block.copyFrom (ch, 0, source, ch, start, blockSize);
}

inline void reportPerFrame (benchmark::State& state)
{
    state.counters["frame"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Runs process on the block loaded with the next stretch of noise: through
// the whole signal once to settle, then for each timed iteration; reports the
// time per frame.
template <typename Process>
void measureBlocks (benchmark::State& state, juce::AudioBuffer<float>& block, Process&& process)
{
    int index = 0;

    for (int i = 0; i < signalBlocks; ++i)
    {
        loadBlock (block, index++);
        process();
    }

    for (auto _ : state)
    {
        loadBlock (block, index++);
        process();
        benchmark::DoNotOptimize (block.getWritePointer (0));
        benchmark::DoNotOptimize (block.getWritePointer (1));
        benchmark::ClobberMemory();
    }

    reportPerFrame (state);
}

// The peer reference: the framework's compressor with the same threshold,
// ratio and times as Quillmar's defaults (-20 dB, 4:1, 10 ms, 150 ms).
inline void frameworkCompressor (benchmark::State& state)
{
    juce::dsp::Compressor<float> compressor;
    compressor.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 });
    compressor.setThreshold (-20.0f);
    compressor.setRatio (4.0f);
    compressor.setAttack (10.0f);
    compressor.setRelease (150.0f);

    juce::AudioBuffer<float> block (2, blockSize);
    const auto process = [&]
    {
        juce::ScopedNoDenormals noDenormals;
        juce::dsp::AudioBlock<float> audio (block);
        compressor.process (juce::dsp::ProcessContextReplacing<float> (audio));
    };
    measureBlocks (state, block, process);
}

// With repetitions, the fastest run is also reported: on a shared machine it
// is the least disturbed one.
inline void withMinimum (benchmark::internal::Benchmark* b)
{
    b->ComputeStatistics ("min", [] (const std::vector<double>& v)
                          { return *std::min_element (v.begin(), v.end()); });
}
} // namespace benchsignal
