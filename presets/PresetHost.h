#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qel
{
struct SharedBanks;

// The one interface through which the preset user interfaces (bar, menu,
// manager) and the processor's host-program functions reach the preset
// library. Message thread only, except where an implementation says otherwise.
class PresetHost
{
public:
    virtual ~PresetHost() = default;

    // The shared bank store; null before the host joined it.
    [[nodiscard]] virtual SharedBanks* getBanks() = 0;
    [[nodiscard]] virtual const SharedBanks* getBanks() const = 0;

    // The processor's parameters, which presets are applied to and saved from.
    [[nodiscard]] virtual const juce::Array<juce::AudioProcessorParameter*>& getPresetParameters() const = 0;

    // Applies a stored preset to the parameters and makes it current; with a
    // negative index clears the current preset. False when nothing was applied.
    virtual bool loadPreset (int bankIndex, int presetIndex) = 0;

    // A user bank named "My Presets", or one of the given name: its index, or
    // -1 with the store's message.
    [[nodiscard]] virtual int createDefaultUserBank (juce::String& error) = 0;
    [[nodiscard]] virtual int createUserBank (const juce::String& name, juce::String& error) = 0;

    [[nodiscard]] virtual int getPresetFormatVersion() const = 0;

    // Makes a preset current without applying it (after it was saved): the
    // modified mark is cleared. Nothing happens unless both indices are >= 0.
    virtual void setCurrentPreset (int bankIndex, int presetIndex) = 0;
    // Makes the preset of these names current; the modified mark stays.
    virtual void setCurrentPresetByName (const juce::String& bankName, const juce::String& presetName) = 0;

    // The current preset's indices, found again by its names; -1 when none.
    [[nodiscard]] virtual int getCurrentBankIndex() = 0;
    [[nodiscard]] virtual int getCurrentPresetIndex() = 0;
    [[nodiscard]] virtual juce::String getCurrentBankName() const = 0;
    [[nodiscard]] virtual juce::String getCurrentPresetName() const = 0;

    // Called by the preset save before it writes the values.
    virtual void addExtraPresetValues (juce::StringPairArray& values) = 0;
    // What the preset save stores under "__FX_CHAIN__".
    [[nodiscard]] virtual juce::String getFxChainState() = 0;
    [[nodiscard]] virtual juce::String getExtraStateA() = 0;
    [[nodiscard]] virtual juce::String getExtraStateB() = 0;

    // A parameter that loading a preset leaves alone.
    [[nodiscard]] virtual bool isParameterExcluded (const juce::String& parameterID) const = 0;
};
} // namespace qel
