// libFuzzer target for state chunks: every input is restored into a processor
// with the product's parameters and preset host, the way the plug-in's
// setStateInformation restores a host's chunk, and the state is saved again.
// A crash, a sanitizer report, a leak or a JUCE assertion is a finding.
//
// The framework, the processor and its preset library are made once per
// process; each input starts from the processor's initial state, so that a
// finding replays from its input alone.
#include "AbortOnAssertion.h"
#include "StateProcessor.h"

#include <cstdint>
#include <cstdlib>

namespace
{
struct Fuzzing
{
    Fuzzing()
    {
        juce::Logger::setCurrentLogger (&logger);
        setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
        processor = std::make_unique<StateProcessor>();
    }
    ~Fuzzing()
    {
        processor.reset();
        dataHome.deleteRecursively();
        juce::Logger::setCurrentLogger (nullptr);
    }

    AbortOnAssertionLogger logger;
    juce::ScopedJuceInitialiser_GUI juce;
    juce::File dataHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("quillmar-state-fuzz-" + juce::Uuid().toString());
    std::unique_ptr<StateProcessor> processor;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static Fuzzing fuzzing;
    auto& p = *fuzzing.processor;
    p.resetToInitialState();
    p.setStateInformation (data, (int) juce::jmin (size, (std::size_t) std::numeric_limits<int>::max()));

    // Saving what was restored, and restoring that, must work for any chunk.
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    juce::ignoreUnused (p.getCurrentProgram(), p.isPresetDirty());
    return 0;
}
