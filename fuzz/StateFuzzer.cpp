// libFuzzer target for state chunks: every input is restored into a processor
// with the product's parameters and preset host, the way the plug-in's
// setStateInformation restores a host's chunk, and the state is saved again.
// A crash, a sanitizer report, a leak or a JUCE assertion is a finding.
#include "core/ParameterLayout.h"
#include "presets/ApvtsPresetHost.h"

#include <cstdint>
#include <cstdlib>

namespace
{
class AbortOnAssertionLogger final : public juce::Logger
{
public:
    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure"))
        {
            std::fprintf (stderr, "%s\n", message.toRawUTF8());
            std::abort();
        }
    }
};

// The plug-in's state steps on the product's parameters (the plug-in's own
// class would bring the editor into the fuzzer).
class StateProcessor final : public juce::AudioProcessor,
                             public qel::ApvtsPresetHost
{
public:
    StateProcessor()
        : qel::ApvtsPresetHost (static_cast<juce::AudioProcessor&> (*this), "Quillmar")
        , apvts (*this, nullptr, "Parameters", createParameterLayout())
    {
        initialise();
    }

    void getStateInformation (juce::MemoryBlock& destData) override
    {
        auto state = apvts.copyState();
        writeState (state);
        if (const auto xml = state.createXml())
            copyXmlToBinary (*xml, destData);
    }

    void setStateInformation (const void* data, int sizeInBytes) override
    {
        const auto xml = qel::readStateChunk (data, sizeInBytes, apvts.state.getType().toString());
        if (xml == nullptr)
            return;
        applyingPreset.exchange (true);
        apvts.replaceState (juce::ValueTree::fromXml (*xml));
        applyingPreset.exchange (false);
        readState (apvts.state);
    }

    const juce::String getName() const override { return "Quillmar"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return programCount(); }
    int getCurrentProgram() override { return currentProgramIndex(); }
    void setCurrentProgram (int index) override { selectProgram (index); }
    const juce::String getProgramName (int index) override { return programName (index); }
    void changeProgramName (int, const juce::String&) override {}

    juce::AudioProcessorValueTreeState apvts;
};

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
    p.setStateInformation (data, (int) juce::jmin (size, (std::size_t) std::numeric_limits<int>::max()));

    // Saving what was restored, and restoring that, must work for any chunk.
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    juce::ignoreUnused (p.getCurrentProgram(), p.isPresetDirty());
    return 0;
}
