// The parameters as a VST3 host lists them: order, names, labels, defaults
// and the plug-in's own value texts, read through the host at normalised
// values computed here from each parameter's range and skew.
#include "HostProcess.h"

#include <gtest/gtest.h>

namespace
{
// Compares the host's parameter report with two tables: rows holds the expected list, textCases
// the expected value texts. The fixture normalises the values of textCases, passes them to one
// host run and shares the parsed result between the tests. Each test then reads the report by
// position, so a row's index must equal the parameter's place in the host's list. The text test
// repeats the same normalisation to find its entry again.
struct ParameterRow
{
    const char* name;
    const char* label;
    double start, end, skew, defaultValue;
    // Counts the states, not the gaps between them: Mode runs from 0 to 3 and so has 4.
    int numSteps; // 0 for continuous parameters
};

// In the order the host must list them.
const ParameterRow rows[] {
    { "Input Gain", "dB", -24.0, 24.0, 1.0, 0.0, 0 },
    { "Threshold", "dB", -60.0, 0.0, 1.0, -20.0, 0 },
    { "Ratio", ":1", 1.0, 20.0, 0.4, 4.0, 0 },
    { "Knee", "dB", 0.0, 24.0, 1.0, 6.0, 0 },
    { "Attack", "ms", 0.1, 200.0, 0.4, 10.0, 0 },
    { "Release", "ms", 10.0, 3000.0, 0.4, 150.0, 0 },
    { "Makeup", "dB", 0.0, 40.0, 1.0, 0.0, 0 },
    { "Mode", "", 0.0, 3.0, 1.0, 0.0, 4 },
    { "Detection", "", 0.0, 3.0, 1.0, 0.0, 4 },
    { "Auto Makeup", "", 0.0, 1.0, 1.0, 0.0, 2 },
};

// Maps start to 0 and end to 1, with the skew as exponent: Ratio 4 gives (3 / 19) ^ 0.4, about
// 0.478. A value below start would give a negative base, which has no real result for a fractional
// skew.
double toNormalised (const ParameterRow& row, double value)
{
    return std::pow ((value - row.start) / (row.end - row.start), row.skew);
}

struct TextCase
{
    // Indexes rows and the host's parameter list alike, so reordering rows means renumbering these
    // cases.
    int index;
    double value; // in the parameter's own units (choice index, 0/1 for the switch)
    const char* text;
};

// Some neighbouring cases sit on either side of a change in format: Ratio turns to "Inf:1" between
// 19.49 and 19.5, Attack from us to ms between 0.99 and 1.0.
const TextCase textCases[] {
    { 0, 0.0, "+0.0 dB" },
    { 0, 24.0, "+24.0 dB" },
    { 0, -24.0, "-24.0 dB" },
    { 0, -3.5, "-3.5 dB" },
    { 1, 0.0, "0.0 dB" },
    { 1, -20.0, "-20.0 dB" },
    { 1, -60.0, "-60.0 dB" },
    { 2, 1.0, "1.0:1" },
    { 2, 4.0, "4.0:1" },
    { 2, 19.49, "19.5:1" },
    { 2, 19.5, "Inf:1" },
    { 2, 20.0, "Inf:1" },
    { 3, 6.0, "6.0 dB" },
    { 3, 0.0, "0.0 dB" },
    { 3, 24.0, "24.0 dB" },
    { 4, 0.1, "100 us" },
    { 4, 0.25, "250 us" },
    { 4, 0.99, "990 us" },
    { 4, 1.0, "1.0 ms" },
    { 4, 10.0, "10.0 ms" },
    { 4, 200.0, "200.0 ms" },
    { 5, 10.0, "10.0 ms" },
    { 5, 150.0, "150.0 ms" },
    { 5, 3000.0, "3000.0 ms" },
    { 6, 0.0, "0.0 dB" },
    { 6, 40.0, "40.0 dB" },
    { 7, 0.0, "Precise" },
    { 7, 1.0, "Opto" },
    { 7, 2.0, "FET" },
    { 7, 3.0, "Vari-Mu" },
    { 8, 0.0, "Peak" },
    { 8, 1.0, "Analytic" },
    { 8, 2.0, "RMS" },
    { 8, 3.0, "Loudness" },
    { 9, 0.0, "Off" },
    { 9, 1.0, "On" },
};

class HostParameters : public ::testing::Test
{
protected:
    // One host run for the whole suite: every parameter's text at every
    // normalised value any case needs.
    static void SetUpTestSuite()
    {
        juce::StringArray values;

        // Different parameters often share a normalised value (every range start becomes 0), so
        // duplicates are dropped. Nine decimals keep the rounding far below the 1.0e-6 tolerance
        // used when the texts are looked up.
        for (const auto& c : textCases)
            values.addIfNotAlreadyThere (juce::String (toNormalised (rows[c.index], c.value), 9));

        run = new HostRun (HostProcess::run ("parameters", { "--values", values.joinIntoString (",") }));
    }

    static void TearDownTestSuite()
    {
        delete run;
        run = nullptr;
    }

    void SetUp() override
    {
        // A failed host run is reported here, for each test; a fatal failure in SetUp keeps the
        // test body from running, so parameters() can dereference the array unchecked.
        ASSERT_TRUE (HostProcess::succeeded (*run));
        ASSERT_NE (run->json["parameters"].getArray(), nullptr) << run->describe();
    }

    static const juce::Array<juce::var>& parameters() { return *run->json["parameters"].getArray(); }

    static HostRun* run;
};

HostRun* HostParameters::run = nullptr;

TEST_F (HostParameters, TenParametersInOrderWithNamesLabelsAndDefaults)
{
    // A minimum, not an exact count, because further entries may follow the ten; it also keeps the
    // indices below in range.
    ASSERT_GE (parameters().size(), 10);

    for (int i = 0; i < 10; ++i)
    {
        const auto& row = rows[i];
        const auto& p = parameters().getReference (i);
        SCOPED_TRACE (row.name);

        EXPECT_EQ (p["name"].toString(), row.name);
        EXPECT_EQ (p["label"].toString(), row.label);
        EXPECT_NEAR ((double) p["default"], toNormalised (row, row.defaultValue), 1.0e-5);
        EXPECT_NEAR ((double) p["value"], (double) p["default"], 1.0e-6) << "a fresh instance starts at its defaults";
        EXPECT_TRUE ((bool) p["isAutomatable"]);
        EXPECT_FALSE ((bool) p["isBypass"]);

        if (row.numSteps > 0)
        {
            EXPECT_TRUE ((bool) p["isDiscrete"]);
            EXPECT_EQ ((int) p["numSteps"], row.numSteps);
        }
        else
        {
            EXPECT_FALSE ((bool) p["isDiscrete"]);
        }
    }

    EXPECT_EQ (parameters()[0]["defaultText"].toString(), "+0.0 dB");
    EXPECT_EQ (parameters()[1]["defaultText"].toString(), "-20.0 dB");
    EXPECT_EQ (parameters()[2]["defaultText"].toString(), "4.0:1");
    EXPECT_EQ (parameters()[4]["defaultText"].toString(), "10.0 ms");
    EXPECT_EQ (parameters()[5]["defaultText"].toString(), "150.0 ms");
}

TEST_F (HostParameters, OnlyTheWrappersBypassAndProgramFollowTheTen)
{
    int bypassCount = 0;

    for (int i = 10; i < parameters().size(); ++i)
    {
        const auto& p = parameters().getReference (i);

        // Exactly one bypass is required, while the number of "Program" entries is left open, zero
        // included.
        if ((bool) p["isBypass"])
            ++bypassCount;
        else
            EXPECT_EQ (p["name"].toString(), "Program") << "unexpected parameter at " << i;
    }

    EXPECT_EQ (bypassCount, 1);
}

TEST_F (HostParameters, ValueTextsAtChosenValues)
{
    for (const auto& c : textCases)
    {
        const auto& p = parameters().getReference (c.index);
        const auto normalised = toNormalised (rows[c.index], c.value);
        SCOPED_TRACE (juce::String (rows[c.index].name) + " at " + juce::String (c.value));

        const auto* texts = p["texts"].getArray();
        ASSERT_NE (texts, nullptr);
        // Compared with a tolerance because the value went to the host as decimal text and came
        // back through JSON.
        const auto* found = std::find_if (texts->begin(), texts->end(), [&] (const juce::var& t)
                                          { return std::abs ((double) t["value"] - normalised) < 1.0e-6; });
        ASSERT_NE (found, texts->end());
        EXPECT_EQ ((*found)["text"].toString(), c.text);
    }
}

TEST_F (HostParameters, RangeEndsShowTheirTexts)
{
    // The ends come from the report's own minText and maxText fields, independent of the values
    // requested in SetUpTestSuite.
    EXPECT_EQ (parameters()[0]["minText"].toString(), "-24.0 dB");
    EXPECT_EQ (parameters()[0]["maxText"].toString(), "+24.0 dB");
    EXPECT_EQ (parameters()[2]["maxText"].toString(), "Inf:1");
    EXPECT_EQ (parameters()[4]["minText"].toString(), "100 us");
    EXPECT_EQ (parameters()[5]["maxText"].toString(), "3000.0 ms");
    EXPECT_EQ (parameters()[7]["maxText"].toString(), "Vari-Mu");
    EXPECT_EQ (parameters()[8]["maxText"].toString(), "Loudness");
}
} // namespace
