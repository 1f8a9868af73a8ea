// The cost per stereo frame of the built Quillmar.vst3 as a host meets it:
// loaded through the framework's VST3 hosting and run block by block the way
// the test host renders (tools/host), for every pair of detector mode and
// detection type, next to the framework's own compressor run in the same
// process on the same blocks.
//
// 48 kHz stereo in blocks of 512 frames of the same noise as quillmar_bench
// (uniform, peak 0.5, well above the -20 dB threshold). The counter "frame" is
// the time per stereo frame. The bundle is the one built beside this program,
// or the path given by QUILLMAR_BUNDLE.
#include <benchmark/benchmark.h>

#include "tools/host/HostedPlugin.h"
#include "tools/host/OfflineRenderer.h"
#include "tools/host/ParameterAccess.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int signalBlocks = 64;

const char* const modes[] { "Precise", "Opto", "FET", "Vari-Mu" };
const char* const types[] { "Peak", "Analytic", "RMS", "Loudness" };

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

HostedPlugin& plugin()
{
    static HostedPlugin opened;
    return opened;
}

void hosted (benchmark::State& state, int mode, int type)
{
    juce::String error;
    auto instance = plugin().createInstance (error);
    juce::AudioProcessor::BusesLayout layout;

    if (instance == nullptr || ! OfflineRenderer::layoutFromName ("stereo", layout, error) || ! OfflineRenderer::prepare (*instance, layout, sampleRate, blockSize, error) || ! ParameterAccess::apply (*instance, juce::String ("Mode=") + modes[mode], false, error) || ! ParameterAccess::apply (*instance, juce::String ("Detection=") + types[type], false, error))
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    // As a host does while playing: the real-time flag set, the parameter
    // changes delivered with the next process call.
    instance->setNonRealtime (false);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int index = 0;

    for (int i = 0; i < signalBlocks; ++i)
    {
        loadBlock (block, index++);
        instance->processBlock (block, midi);
    }

    for (auto _ : state)
    {
        loadBlock (block, index++);
        midi.clear();
        instance->processBlock (block, midi);
        benchmark::DoNotOptimize (block.getWritePointer (0));
        benchmark::DoNotOptimize (block.getWritePointer (1));
        benchmark::ClobberMemory();
    }

    reportPerFrame (state);
    instance->releaseResources();
}

// The framework's compressor with Quillmar's default threshold, ratio and
// times (-20 dB, 4:1, 10 ms, 150 ms), run on the same blocks.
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
} // namespace

int main (int argc, char** argv)
{
    // The framework's VST3 hosting runs on the message thread.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const auto bundlePath = juce::SystemStats::getEnvironmentVariable ("QUILLMAR_BUNDLE", QUILLMAR_BUILT_BUNDLE);
    juce::String error;

    if (! plugin().open (juce::File (bundlePath), error))
    {
        std::fprintf (stderr, "%s\n", error.toRawUTF8());
        return 1;
    }

    const auto withMinimum = [] (benchmark::internal::Benchmark* b)
    {
        b->ComputeStatistics ("min", [] (const std::vector<double>& v)
                              { return *std::min_element (v.begin(), v.end()); });
    };

    for (int mode = 0; mode < 4; ++mode)
        for (int type = 0; type < 4; ++type)
        {
            const auto name = juce::String ("Hosted/") + modes[mode] + "/" + types[type];
            withMinimum (benchmark::RegisterBenchmark (name.toRawUTF8(), hosted, mode, type));
        }

    withMinimum (benchmark::RegisterBenchmark ("Reference/juce::dsp::Compressor", frameworkCompressor));

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
