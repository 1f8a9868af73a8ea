// The cost of QuillmarProcessor::processBlock per stereo frame, for every
// pair of detector mode and detection type, next to the framework's own
// compressor as the peer reference and a plain gain multiply as the floor.
//
// All runs process 48 kHz stereo in blocks of 512 frames of the same noise
// (uniform, peak 0.5: well above the -20 dB threshold, so every compressor
// works on every sample). The counter "frame" is the time per stereo frame.
#include <benchmark/benchmark.h>

#include "BenchSignal.h"
#include "core/ParameterIds.h"
#include "core/ParameterLayout.h"
#include "plugin/QuillmarProcessor.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
using namespace benchsignal;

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
    setParameter (*processor, ParameterIds::detectorMode, static_cast<float> (mode));
    setParameter (*processor, ParameterIds::detectionType, static_cast<float> (type));

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    measureBlocks (state, block, [&]
                   { processor->processBlock (block, midi); });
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
