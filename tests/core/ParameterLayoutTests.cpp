// The ten host parameters as a host sees them, and the texts of their values.
#include <gtest/gtest.h>

#include "core/ParameterIds.h"
#include "core/ParameterLayout.h"
#include "core/StubProcessor.h"

namespace
{
// The smallest processor that holds a parameter tree of the layout, so that
// the parameters are seen exactly as a host sees them.
class LayoutHost final : public StubProcessor
{
public:
    // The tree registers the layout's parameters with the processor handed to it, so
    // getParameters() lists them in the layout's order. The nullptr means no undo manager.
    LayoutHost()
        : apvts (*this, nullptr, "Parameters", createParameterLayout()) {}

    juce::AudioProcessorValueTreeState apvts;
};

// Selects the JUCE parameter class a row must have. Choices and toggles have a range too, with a
// step of 1, so the range alone would not tell them from a float.
enum class Kind
{
    floating,
    choice,
    toggle
};

// Values are in real units, not normalised, and the range fields are compared exactly, so a
// changed limit or step in the layout needs the same change here.
struct ParameterRow
{
    const char* id;
    const char* name;
    Kind kind;
    // For a choice, end is the last index: 3 for four entries. A skew below 1 gives low values
    // more of the travel: the ratio's default 4 sits at ((4 - 1) / 19)^0.4, about 0.48, instead of
    // 0.16.
    float start, end, interval, skew, defaultValue;
    const char* label;
};

// The order is the order in which the host lists the parameters. The IDs are
// the strings saved states and banks hold.
const ParameterRow rows[] {
    { "inputGain", "Input Gain", Kind::floating, -24.0f, 24.0f, 0.1f, 1.0f, 0.0f, "dB" },
    { "threshold", "Threshold", Kind::floating, -60.0f, 0.0f, 0.1f, 1.0f, -20.0f, "dB" },
    { "ratio", "Ratio", Kind::floating, 1.0f, 20.0f, 0.01f, 0.4f, 4.0f, ":1" },
    { "kneeWidth", "Knee", Kind::floating, 0.0f, 24.0f, 0.1f, 1.0f, 6.0f, "dB" },
    { "attack", "Attack", Kind::floating, 0.1f, 200.0f, 0.01f, 0.4f, 10.0f, "ms" },
    { "release", "Release", Kind::floating, 10.0f, 3000.0f, 1.0f, 0.4f, 150.0f, "ms" },
    { "makeupGain", "Makeup", Kind::floating, 0.0f, 40.0f, 0.1f, 1.0f, 0.0f, "dB" },
    { "detectorMode", "Mode", Kind::choice, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, "" },
    { "detectionType", "Detection", Kind::choice, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, "" },
    { "autoMakeup", "Auto Makeup", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "" },
};
} // namespace

TEST (ParameterLayout, HostSeesTheTenParametersInOrder)
{
    LayoutHost processor;
    const auto& parameters = processor.getParameters();
    // These two are assertions because the loop below indexes both lists up to 9.
    ASSERT_EQ (parameters.size(), 10);
    ASSERT_EQ (ParameterIds::count, 10);

    for (int i = 0; i < 10; ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.id);

        // The table everything names a parameter by holds the stored ID, in
        // the host's order.
        EXPECT_STREQ (ParameterIds::all[i], row.id);

        // The processor lists plain base-class parameters; the ID and the range belong to the
        // ranged class, so nothing below can be asked without this cast.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (ranged, nullptr);

        EXPECT_EQ (ranged->getParameterID(), juce::String (row.id));
        EXPECT_EQ (ranged->getVersionHint(), 1);
        // 100 is the maximum length, well above the longest name (11 characters), so nothing is
        // cut off.
        EXPECT_EQ (ranged->getName (100), juce::String (row.name));
        EXPECT_EQ (ranged->getLabel(), juce::String (row.label));
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);

        const auto& range = ranged->getNormalisableRange();
        EXPECT_EQ (range.start, row.start);
        EXPECT_EQ (range.end, row.end);
        EXPECT_EQ (range.interval, row.interval);
        EXPECT_EQ (range.skew, row.skew);
        // The skew is measured from the start of the range, not outwards from its centre.
        EXPECT_FALSE (range.symmetricSkew);

        // The default in normalised form follows from the range and the skew.
        EXPECT_FLOAT_EQ (ranged->getDefaultValue(), range.convertTo0to1 (row.defaultValue));
        // Back from the normalised default to real units. The skew's power is taken once each way,
        // hence the comparison with a float tolerance.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), row.defaultValue);
        // The raw value is in real units, unlike getDefaultValue(), and holds the default as soon
        // as the tree is built.
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (row.id)->load(), row.defaultValue);

        switch (row.kind)
        {
            case Kind::floating: EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (ranged), nullptr); break;
            case Kind::choice: EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (ranged), nullptr); break;
            case Kind::toggle: EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (ranged), nullptr); break;
        }
    }
}

TEST (ParameterLayout, ChoiceListsKeepTheirOrder)
{
    // A choice's value is its index in the list, so moving an entry changes what a stored number
    // means: 2 is FET only while FET stays third.
    EXPECT_EQ (DetectorMode, juce::StringArray ({ "Precise", "Opto", "FET", "Vari-Mu" }));
    EXPECT_EQ (DetectionType, juce::StringArray ({ "Peak", "Analytic", "RMS", "Loudness" }));

    LayoutHost processor;
    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("detectorMode"));
    auto* type = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("detectionType"));
    ASSERT_NE (mode, nullptr);
    ASSERT_NE (type, nullptr);
    EXPECT_EQ (mode->choices, DetectorMode);
    EXPECT_EQ (type->choices, DetectionType);

    // Hosts set normalised values: index 3 of 0..3 becomes 1.0, which must select the last name.
    mode->setValueNotifyingHost (mode->convertTo0to1 (3.0f));
    type->setValueNotifyingHost (type->convertTo0to1 (3.0f));
    EXPECT_EQ (mode->getCurrentChoiceName(), juce::String ("Vari-Mu"));
    EXPECT_EQ (type->getCurrentChoiceName(), juce::String ("Loudness"));
}

//==============================================================================
struct TextCase
{
    const char* id;
    float value;
    const char* text;
};

// Each case is checked twice: through the plain function of the value, and
// through the parameter as a host asks for it (normalised value in, text out).
TEST (ValueTexts, ShowEachParametersUnitAndDecimals)
{
    // Several values sit where the text changes form: 19.49 rounds to 19.5:1 but 19.5 itself reads
    // Inf:1, and 0.99 ms reads 990 us while 1.0 switches to ms.
    const TextCase cases[] {
        { "inputGain", 0.0f, "+0.0 dB" },
        { "inputGain", 24.0f, "+24.0 dB" },
        { "inputGain", -24.0f, "-24.0 dB" },
        { "inputGain", -3.5f, "-3.5 dB" },
        { "inputGain", 6.3f, "+6.3 dB" },
        { "threshold", 0.0f, "0.0 dB" },
        { "threshold", -20.0f, "-20.0 dB" },
        { "threshold", -60.0f, "-60.0 dB" },
        { "kneeWidth", 6.0f, "6.0 dB" },
        { "kneeWidth", 0.0f, "0.0 dB" },
        { "makeupGain", 40.0f, "40.0 dB" },
        { "makeupGain", 12.3f, "12.3 dB" },
        { "ratio", 4.0f, "4.0:1" },
        { "ratio", 1.0f, "1.0:1" },
        { "ratio", 19.49f, "19.5:1" },
        { "ratio", 19.5f, "Inf:1" },
        { "ratio", 20.0f, "Inf:1" },
        { "ratio", 2.5f, "2.5:1" },
        { "attack", 0.1f, "100 us" },
        { "attack", 0.25f, "250 us" },
        { "attack", 0.99f, "990 us" },
        { "attack", 1.0f, "1.0 ms" },
        { "attack", 10.0f, "10.0 ms" },
        { "attack", 200.0f, "200.0 ms" },
        { "release", 10.0f, "10.0 ms" },
        { "release", 150.0f, "150.0 ms" },
        { "release", 3000.0f, "3000.0 ms" },
    };

    using Format = juce::String (*) (float, int);
    // Only inputGain uses the signed form, with a plus at 0 and above. A case whose ID has no
    // entry here ends the test at the null check below.
    const std::pair<const char*, Format> formats[] {
        { "inputGain", formatSignedDb },
        { "threshold", formatDb },
        { "kneeWidth", formatDb },
        { "makeupGain", formatDb },
        { "ratio", formatRatio },
        { "attack", formatTimeMs },
        { "release", formatTimeMs },
    };

    LayoutHost processor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));

        Format format = nullptr;
        for (const auto& [id, f] : formats)
            if (juce::String (id) == c.id)
                format = f;

        ASSERT_NE (format, nullptr);
        EXPECT_EQ (format (c.value, 0), juce::String (c.text));
        EXPECT_EQ (format (c.value, 3), juce::String (c.text)); // the maximum length is ignored

        auto* parameter = processor.apvts.getParameter (c.id);
        ASSERT_NE (parameter, nullptr);
        // The value passes through the skewed range and back before it is formatted, so each case
        // must lie on its parameter's grid: 19.49 fits the ratio's step of 0.01.
        EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (c.value), 1024), juce::String (c.text));
    }

    // Every microsecond value on the attack's grid shows as a whole number.
    for (int hundredths = 10; hundredths < 100; ++hundredths)
        EXPECT_EQ (formatTimeMs (static_cast<float> (hundredths) * 0.01f), juce::String (hundredths * 10) + " us");
}

TEST (ValueTexts, TypedTextIsParsedByTheFrameworkDefaults)
{
    LayoutHost processor;
    auto& apvts = processor.apvts;

    // getValueForText gives a normalised value, which is turned back into real units for
    // comparison. The id must be one of the layout's, as the pointer is used at once.
    auto parse = [&apvts] (const char* id, const char* text)
    {
        auto* parameter = apvts.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValueForText (text));
    };

    // The unit is ignored and the number snaps to the 0.1 dB step.
    EXPECT_FLOAT_EQ (parse ("threshold", "-12.34 dB"), -12.3f);
    // Numbers outside the range are held at its nearest end, here the start.
    EXPECT_FLOAT_EQ (parse ("threshold", "-99"), -60.0f);
    // Reading stops at the colon, so only the leading 8 counts.
    EXPECT_FLOAT_EQ (parse ("ratio", "8:1"), 8.0f);
    // A choice's name is turned into its index in the list.
    EXPECT_FLOAT_EQ (parse ("detectorMode", "FET"), 2.0f);
    EXPECT_FLOAT_EQ (parse ("detectionType", "Analytic"), 1.0f);
    EXPECT_FLOAT_EQ (parse ("autoMakeup", "On"), 1.0f);
}
