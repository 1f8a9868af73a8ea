#include "plugin/QuillmarProcessor.h"

#include "core/DetectorChoices.h"
#include "core/ParameterIds.h"
#include "core/ParameterLayout.h"
#include "plugin/QuillmarEditor.h"

#include <algorithm>
#include <cmath>

QuillmarProcessor::QuillmarProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , qel::ApvtsPresetHost (static_cast<juce::AudioProcessor&> (*this), "Quillmar")
    , apvts (*this, nullptr, "Parameters", createParameterLayout())
{
    // Every parameter, so that any change reaches the next block.
    for (const auto* id : ParameterIds::all)
        apvts.addParameterListener (id, this);

    // Last: the parameters exist now. The first instance of the process scans
    // the preset library; every instance builds its program list.
    initialise();
}

QuillmarProcessor::~QuillmarProcessor() = default;

const juce::String QuillmarProcessor::getName() const
{
    return "Quillmar";
}

void QuillmarProcessor::prepareToPlay (double sampleRate, int)
{
    // The parameters go in first, so that the one clear of every detector
    // state and the snap of the smoothed gains in prepare come after them:
    // the engine starts from zero at the rate and with the targets just set.
    // (Times applied here at the old rate are recomputed by prepare.)
    updateParameters();
    engine.prepare (sampleRate);
}

void QuillmarProcessor::releaseResources()
{
    engine.resetAndSnap();
}

void QuillmarProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) QUILLMAR_NONBLOCKING
{
    const auto n = buffer.getNumSamples();

    if (getTotalNumInputChannels() < 2 && getTotalNumOutputChannels() > 1 && n > 0)
        buffer.copyFrom (1, 0, buffer, 0, 0, n);
}

void QuillmarProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) QUILLMAR_NONBLOCKING
{
    juce::ScopedNoDenormals noDenormals;

    if (parametersChanged.exchange (false))
        updateParameters();

    // The wrapper's buffer holds at least as many channels as the layout has
    // inputs and outputs; isBusesLayoutSupported admits only mono and stereo.
    const auto n = buffer.getNumSamples();
    auto* left = buffer.getWritePointer (0);
    const auto stereoIn = getTotalNumInputChannels() >= 2;

    // Mono in: every sample runs as both channels of the linked detector.
    const auto summary = engine.processBlock (left, stereoIn ? buffer.getWritePointer (1) : left, n);

    if (! stereoIn && getTotalNumOutputChannels() > 1 && n > 0)
        buffer.copyFrom (1, 0, buffer, 0, 0, n);

    meters.inputLevelDb.store (gainToDb (summary.inputPeak * engine.inputGainCurrent), std::memory_order_relaxed);
    meters.gainReductionDb.store (summary.minGainChange, std::memory_order_relaxed);
    meters.outputLevelDb.store (gainToDb (summary.outputPeak), std::memory_order_relaxed);
    meters.detectorLevelDb.store (gainToDb (engine.currentEnvelope()), std::memory_order_relaxed);
    meters.displayRatio.store (engine.effectiveRatio (engine.ratio), std::memory_order_relaxed);
}

void QuillmarProcessor::updateParameters() noexcept
{
    const auto raw = [this] (const char* id)
    { return apvts.getRawParameterValue (id)->load(); };

    engine.setInputGain (raw (ParameterIds::inputGain));
    engine.setThreshold (raw (ParameterIds::threshold));
    engine.setRatio (raw (ParameterIds::ratio));
    engine.setKnee (raw (ParameterIds::kneeWidth));
    engine.setAttack (raw (ParameterIds::attack));
    engine.setRelease (raw (ParameterIds::release));
    engine.setMakeup (raw (ParameterIds::makeupGain));
    engine.setAutoMakeup (raw (ParameterIds::autoMakeup) > 0.5f);

    engine.setDetectorMode (choiceIndexFromRaw (raw (ParameterIds::detectorMode)));
    engine.setDetectionType (choiceIndexFromRaw (raw (ParameterIds::detectionType)));
}

void QuillmarProcessor::parameterChanged (const juce::String&, float)
{
    parametersChanged.store (true);
}

double QuillmarProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool QuillmarProcessor::acceptsMidi() const
{
    return false;
}

bool QuillmarProcessor::producesMidi() const
{
    return false;
}

bool QuillmarProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* QuillmarProcessor::createEditor()
{
    return new QuillmarEditor (*this);
}

bool QuillmarProcessor::hasEditor() const
{
    return true;
}

int QuillmarProcessor::getNumPrograms()
{
    return programCount();
}

int QuillmarProcessor::getCurrentProgram()
{
    return currentProgramIndex();
}

void QuillmarProcessor::setCurrentProgram (int index)
{
    selectProgram (index);
}

const juce::String QuillmarProcessor::getProgramName (int index)
{
    return programName (index);
}

// Programs are the library's presets; they are renamed in the preset manager.
void QuillmarProcessor::changeProgramName (int, const juce::String&) {}

void QuillmarProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    saveStateChunk (apvts, destData);
}

void QuillmarProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreStateChunk (apvts, data, sizeInBytes);
}

bool QuillmarProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    if (in != mono && in != stereo)
        return false;

    return out == in || (in == mono && out == stereo);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuillmarProcessor();
}
