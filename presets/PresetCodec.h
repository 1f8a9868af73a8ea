#pragma once

// The one encoding of a preset's values, both ways: what a processor's
// parameters are captured as when a preset is saved, and how a stored preset
// is applied to them again.
//
// A preset object is {"name": <its full name>, "params": {...}}. Its "params"
// hold, in this order: one member per ranged parameter, keyed by the
// parameter's ID, whose value is the text of the parameter's real value
// (snapped to its steps; a choice as its item index, a switch as 0 or 1);
// what the preset host adds; "__FX_CHAIN__" and "__FORMAT_VERSION__". The
// preset manager's save, the factory-bank tool and the benchmarks all write
// presets through here, so that a bank says the same whoever wrote it; a
// reader takes any JSON value that converts to a number.
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace qel
{
class PresetHost;

// The text a preset stores for a plain value: the value as a double in
// general notation with up to six significant digits ("-20", "0.3",
// "1234.57"), as the framework writes a double with no fixed decimals.
[[nodiscard]] juce::String presetValueText (float plainValue);

// The "params" values of the given parameters as the preset save stores them,
// keys compared ignoring case: for every ranged parameter, in parameter
// order, its ID and presetValueText of its normalised value clamped to 0..1,
// converted with its range and snapped to its steps. Other parameters are
// left out.
[[nodiscard]] juce::StringPairArray captureParameterValues (const juce::Array<juce::AudioProcessorParameter*>& parameters);

// Ends captured values with "__FX_CHAIN__" = fxChainState (also when empty)
// and "__FORMAT_VERSION__" = formatVersion in decimal. Setting a key that is
// there already replaces its value in place.
void addPresetTrailer (juce::StringPairArray& values, const juce::String& fxChainState, int formatVersion);

// Everything the preset save stores for the host's parameters: their values,
// what the host's addExtraPresetValues adds, then the trailer with the host's
// FX chain state and preset format version. Message thread.
[[nodiscard]] juce::StringPairArray capturePresetValues (PresetHost& host);

// A "params" object of the values: one property per pair, in pair order, each
// value stored as the text it holds.
[[nodiscard]] juce::var makePresetParams (const juce::StringPairArray& values);

// {"name": name, "params": params}, in that order.
[[nodiscard]] juce::var makePresetObject (const juce::String& name, const juce::var& params);

// Sets every ranged parameter from params: a stored value (any JSON value that
// converts to a number) snapped to the parameter's steps and clamped to its
// range; a parameter that params does not mention goes back to its default.
// Parameters for which isExcluded returns true are left alone; keys that name
// no parameter are ignored.
void applyPresetParams (const juce::DynamicObject& params, const juce::Array<juce::AudioProcessorParameter*>& parameters,
                        const std::function<bool (const juce::String&)>& isExcluded);
} // namespace qel
