// The cost of QuillmarProcessor::processBlock per stereo frame, for every
// pair of detector mode and detection type, next to the framework's own
// compressor as the peer reference and a plain gain multiply as the floor.
//
// All runs process 48 kHz stereo in blocks of 512 frames of the same noise
// (uniform, peak 0.5: well above the -20 dB threshold, so every compressor
// works on every sample). The counter "frame" is the time per stereo frame.
#include <benchmark/benchmark.h>

#include "core/ParameterLayout.h"
#include "plugin/QuillmarProcessor.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int signalBlocks = 64;

// The input: signalBlocks blocks of stereo noise, cycled through so the
// detectors see a moving signal rather than one block again and again.
const juce::AudioBuffer<float>& noise()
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

void loadBlock (juce::AudioBuffer<float>& block, int index)
{
    const auto& source = noise();
    const auto start = (index % signalBlocks) * blockSize;
    for (int ch = 0; ch < 2; ++ch)
        block.copyFrom (ch, 0, source, ch, start, blockSize);
}

void reportPerFrame (benchmark::State& state)
{
    state.counters["frame"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void setParameter (QuillmarProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void quillmar (benchmark::State& state, int mode, int type)
{
    auto processor = std::make_unique<QuillmarProcessor>();
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    setParameter (*processor, "detectorMode", static_cast<float> (mode));
    setParameter (*processor, "detectionType", static_cast<float> (type));

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int index = 0;

    for (int i = 0; i < signalBlocks; ++i)
    {
        loadBlock (block, index++);
        processor->processBlock (block, midi);
    }

    for (auto _ : state)
    {
        loadBlock (block, index++);
        processor->processBlock (block, midi);
        benchmark::DoNotOptimize (block.getWritePointer (0));
        benchmark::DoNotOptimize (block.getWritePointer (1));
        benchmark::ClobberMemory();
    }

    reportPerFrame (state);
}

// The peer reference: the framework's compressor with the same threshold,
// ratio and times as Quillmar's defaults (-20 dB, 4:1, 10 ms, 150 ms).
void frameworkCompressor (benchmark::State& state)
{
    juce::dsp::Compressor<float> compressor;
    compressor.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 });
    compressor.setThreshold (-20.0f);
    compressor.setRatio (4.0f);
    compressor.setAttack (10.0f);
    compressor.setRelease (150.0f);

    juce::AudioBuffer<float> block (2, blockSize);
    int index = 0;

    auto run = [&]
    {
        juce::ScopedNoDenormals noDenormals;
        loadBlock (block, index++);
        juce::dsp::AudioBlock<float> audio (block);
        compressor.process (juce::dsp::ProcessContextReplacing<float> (audio));
    };

    for (int i = 0; i < signalBlocks; ++i)
        run();

    for (auto _ : state)
    {
        run();
        benchmark::DoNotOptimize (block.getWritePointer (0));
        benchmark::DoNotOptimize (block.getWritePointer (1));
        benchmark::ClobberMemory();
    }

    reportPerFrame (state);
}

// The floor: loading the block and one gain multiply per sample.
void plainGain (benchmark::State& state)
{
    juce::AudioBuffer<float> block (2, blockSize);
    int index = 0;

    for (auto _ : state)
    {
        loadBlock (block, index++);
        for (int ch = 0; ch < 2; ++ch)
        {
            auto* data = block.getWritePointer (ch);
            for (int i = 0; i < blockSize; ++i)
                data[i] *= 0.5f;
        }
        benchmark::DoNotOptimize (block.getWritePointer (0));
        benchmark::DoNotOptimize (block.getWritePointer (1));
        benchmark::ClobberMemory();
    }

    reportPerFrame (state);
}
} // namespace

int main (int argc, char** argv)
{
    // The processor's parameter tree uses the framework's timers.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // With repetitions, the fastest run is also reported: on a shared machine it
    // is the least disturbed one.
    const auto withMinimum = [] (benchmark::internal::Benchmark* b)
    {
        b->ComputeStatistics ("min", [] (const std::vector<double>& v)
                              { return *std::min_element (v.begin(), v.end()); });
    };

    for (int mode = 0; mode < DetectorMode.size(); ++mode)
        for (int type = 0; type < DetectionType.size(); ++type)
        {
            const auto name = "Quillmar/" + DetectorMode[mode] + "/" + DetectionType[type];
            withMinimum (benchmark::RegisterBenchmark (name.toRawUTF8(), quillmar, mode, type));
        }

    withMinimum (benchmark::RegisterBenchmark ("Reference/juce::dsp::Compressor", frameworkCompressor));
    withMinimum (benchmark::RegisterBenchmark ("Floor/GainMultiply", plainGain));

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
