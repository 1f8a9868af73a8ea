#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The ten host parameters of Quillmar and the texts their values show as.
//
// The parameter IDs (ParameterIds.h, in the layout's order) key everything
// that names a parameter: the processor's listener and engine update, the
// editor's controls, presets and the saved state. Changing an ID or the order
// of the layout breaks saved projects and host automation.

// The choice lists of "detectorMode" and "detectionType". Their indices are the
// numbers the compressor engine switches on, so the order is part of the saved
// state: index 3 always means "Vari-Mu" and "Loudness". Built once when the
// module is loaded, before any processor exists; read-only afterwards.
extern const juce::StringArray DetectorMode;  // "Precise", "Opto", "FET", "Vari-Mu"
extern const juce::StringArray DetectionType; // "Peak", "Analytic", "RMS", "Loudness"

// Builds the ten parameters in the order the host lists them. Message thread
// (called once per processor, from its constructor).
[[nodiscard]] juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Value-to-text functions of the float parameters. The maximum length is
// accepted for the framework's signature and ignored. Any thread; they
// allocate (a juce::String), so the audio thread never calls them.

// The value with one decimal and " dB": -20 gives "-20.0 dB".
[[nodiscard]] juce::String formatDb (float value, int maximumLength = 0);
// Like formatDb, with a "+" before values of 0 and above: "+0.0 dB", "-3.5 dB".
[[nodiscard]] juce::String formatSignedDb (float value, int maximumLength = 0);
// "Inf:1" from 19.5 up, else the value with one decimal and ":1": "4.0:1".
[[nodiscard]] juce::String formatRatio (float value, int maximumLength = 0);
// Below 1 ms whole microseconds ("250 us"), else milliseconds with one decimal ("10.0 ms").
[[nodiscard]] juce::String formatTimeMs (float value, int maximumLength = 0);
