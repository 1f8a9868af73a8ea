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

#include "BenchSignal.h"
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
using namespace benchsignal;

const char* const modes[] { "Precise", "Opto", "FET", "Vari-Mu" };
const char* const types[] { "Peak", "Analytic", "RMS", "Loudness" };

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
    const auto process = [&]
    {
        midi.clear();
        instance->processBlock (block, midi);
    };
    measureBlocks (state, block, process);
    instance->releaseResources();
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
