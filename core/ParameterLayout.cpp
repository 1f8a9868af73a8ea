/*
 * Turns the shared ID and range tables into JUCE parameter objects, and turns their values into
 * text. createParameterLayout passes each float parameter through makeFloat, which joins a table
 * row to a name, a unit label and one of the format functions below. JUCE keeps that function as
 * the parameter's value-to-text conversion, so a change to a formatter changes what the host
 * displays. The choice parameters take their texts from the two string arrays, which must be
 * constructed before a layout is built.
 */
#include "core/ParameterLayout.h"

#include "core/DetectorChoices.h"
#include "core/ParameterIds.h"
#include "core/ParameterRanges.h"

// A const object at namespace scope is normally local to its file. The extern declarations in the
// header, included above, are what make these two arrays visible to other files.
const juce::StringArray DetectorMode (DetectorModes::names, DetectorModes::count);
const juce::StringArray DetectionType (DetectionTypes::names, DetectionTypes::count);

namespace
{
using StringFromValue = juce::String (*) (float, int);

std::unique_ptr<juce::AudioParameterFloat> makeFloat (const char* id,
                                                      const char* name,
                                                      const ParameterRange& range,
                                                      const char* label,
                                                      StringFromValue toText)
{
    // The 1 beside the ID is JUCE's version hint for the parameter, and the final false turns
    // symmetric skew off. A skew below 1 gives low values more of the control's travel: for the
    // ratio, the midpoint is 1 + 19 * 0.5^(1 / 0.4), about 4.36, rather than 10.5.
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 },
                                                        name,
                                                        juce::NormalisableRange<float> { range.start, range.end, range.interval, range.skew, false },
                                                        range.defaultValue,
                                                        juce::AudioParameterFloatAttributes()
                                                            .withLabel (label)
                                                            .withStringFromValueFunction (toText));
}

} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (makeFloat (ParameterIds::inputGain, "Input Gain", ParameterRanges::inputGain, "dB", formatSignedDb));
    layout.add (makeFloat (ParameterIds::threshold, "Threshold", ParameterRanges::threshold, "dB", formatDb));
    layout.add (makeFloat (ParameterIds::ratio, "Ratio", ParameterRanges::ratio, ":1", formatRatio));
    layout.add (makeFloat (ParameterIds::kneeWidth, "Knee", ParameterRanges::kneeWidth, "dB", formatDb));
    layout.add (makeFloat (ParameterIds::attack, "Attack", ParameterRanges::attack, "ms", formatTimeMs));
    layout.add (makeFloat (ParameterIds::release, "Release", ParameterRanges::release, "ms", formatTimeMs));
    layout.add (makeFloat (ParameterIds::makeupGain, "Makeup", ParameterRanges::makeupGain, "dB", formatDb));
    // The last argument of a choice parameter is its default index, so a new instance starts on
    // the first name of each list.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParameterIds::detectorMode, 1 }, "Mode", DetectorMode, 0));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParameterIds::detectionType, 1 }, "Detection", DetectionType, 0));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParameterIds::autoMakeup, 1 }, "Auto Makeup", false));

    return layout;
}

juce::String formatDb (float value, int)
{
    return juce::String (static_cast<double> (value), 1) + " dB";
}

juce::String formatSignedDb (float value, int)
{
    // Only the plus is added by hand, as a negative number brings its own sign.
    return (value >= 0.0f ? "+" : "") + juce::String (static_cast<double> (value), 1) + " dB";
}

juce::String formatRatio (float value, int)
{
    // The ratio range ends at 20, so the last half unit of travel reads as infinite, while 19.4
    // still shows "19.4:1".
    if (value >= 19.5f)
        return "Inf:1";

    return juce::String (static_cast<double> (value), 1) + ":1";
}

juce::String formatTimeMs (float value, int)
{
    // The attack range starts at 0.1 ms, so its low end takes this branch: 0.25 becomes 250.
    // Release starts at 10 ms and does not reach it.
    if (value < 1.0f)
        return juce::String (static_cast<double> (value * 1000.0f)) + " us";

    return juce::String (static_cast<double> (value), 1) + " ms";
}
