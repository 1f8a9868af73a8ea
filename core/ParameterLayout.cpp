#include "core/ParameterLayout.h"

#include "core/DetectorChoices.h"

const juce::StringArray DetectorMode (DetectorModes::names, DetectorModes::count);
const juce::StringArray DetectionType (DetectionTypes::names, DetectionTypes::count);

namespace
{
using StringFromValue = juce::String (*) (float, int);

std::unique_ptr<juce::AudioParameterFloat> makeFloat (const char* id,
                                                      const char* name,
                                                      juce::NormalisableRange<float> range,
                                                      float defaultValue,
                                                      const char* label,
                                                      StringFromValue toText)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 },
                                                        name,
                                                        range,
                                                        defaultValue,
                                                        juce::AudioParameterFloatAttributes()
                                                            .withLabel (label)
                                                            .withStringFromValueFunction (toText));
}

juce::NormalisableRange<float> range (float start, float end, float interval, float skew)
{
    return { start, end, interval, skew, false };
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (makeFloat ("inputGain", "Input Gain", range (-24.0f, 24.0f, 0.1f, 1.0f), 0.0f, "dB", formatSignedDb));
    layout.add (makeFloat ("threshold", "Threshold", range (-60.0f, 0.0f, 0.1f, 1.0f), -20.0f, "dB", formatDb));
    layout.add (makeFloat ("ratio", "Ratio", range (1.0f, 20.0f, 0.01f, 0.4f), 4.0f, ":1", formatRatio));
    layout.add (makeFloat ("kneeWidth", "Knee", range (0.0f, 24.0f, 0.1f, 1.0f), 6.0f, "dB", formatDb));
    layout.add (makeFloat ("attack", "Attack", range (0.1f, 200.0f, 0.01f, 0.4f), 10.0f, "ms", formatTimeMs));
    layout.add (makeFloat ("release", "Release", range (10.0f, 3000.0f, 1.0f, 0.4f), 150.0f, "ms", formatTimeMs));
    layout.add (makeFloat ("makeupGain", "Makeup", range (0.0f, 40.0f, 0.1f, 1.0f), 0.0f, "dB", formatDb));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "detectorMode", 1 }, "Mode", DetectorMode, 0));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "detectionType", 1 }, "Detection", DetectionType, 0));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "autoMakeup", 1 }, "Auto Makeup", false));

    return layout;
}

juce::String formatDb (float value, int)
{
    return juce::String (static_cast<double> (value), 1) + " dB";
}

juce::String formatSignedDb (float value, int)
{
    return (value >= 0.0f ? "+" : "") + juce::String (static_cast<double> (value), 1) + " dB";
}

juce::String formatRatio (float value, int)
{
    if (value >= 19.5f)
        return "Inf:1";

    return juce::String (static_cast<double> (value), 1) + ":1";
}

juce::String formatTimeMs (float value, int)
{
    if (value < 1.0f)
        return juce::String (static_cast<double> (value * 1000.0f)) + " us";

    return juce::String (static_cast<double> (value), 1) + " ms";
}
