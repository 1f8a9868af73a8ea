#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// How the test host finds and sets a hosted plug-in's parameters. A VST3 host
// sees parameter IDs only as numbers hashed from the plug-in's own IDs, so a
// parameter is named by its title ("Threshold") or by its index ("#1").
// Message thread only.
namespace ParameterAccess
{
// The parameter with that title, or at "#<index>"; nullptr when there is none.
[[nodiscard]] juce::AudioProcessorParameter* find (juce::AudioProcessor& processor, const juce::String& nameOrIndex);

// Applies one "Name=value" setting. The value is text that the plug-in parses
// itself (as a host's text entry does), or, with asNormalised, a normalised
// value from 0 to 1. Returns false with a message for an unknown parameter, a
// missing '=' or a normalised value outside 0 to 1.
[[nodiscard]] bool apply (juce::AudioProcessor& processor, const juce::String& setting, bool asNormalised, juce::String& error);

// Every parameter as {index, name, value (normalised), text}.
[[nodiscard]] juce::var describeValues (juce::AudioProcessor& processor);
} // namespace ParameterAccess
