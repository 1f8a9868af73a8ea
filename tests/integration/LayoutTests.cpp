// The channel layouts a host may ask for.
#include "HostProcess.h"

#include <gtest/gtest.h>

// Runs the host's layouts command once and looks up four input and output channel pairs in its
// JSON, so a pair the report leaves out fails just as one with the wrong supported flag does.
TEST (HostLayouts, MonoAndStereoAcceptedStereoToMonoRefused)
{
    const auto run = HostProcess::run ("layouts", {});
    ASSERT_TRUE (HostProcess::succeeded (run));

    struct Case
    {
        int inputs, outputs;
        bool supported;
    };

    const Case cases[] { { 1, 1, true }, { 2, 2, true }, { 1, 2, true }, { 2, 1, false } };
    const auto* layouts = run.json["layouts"].getArray();
    ASSERT_NE (layouts, nullptr) << run.describe();

    for (const auto& c : cases)
    {
        // Matching on both channel counts makes the report's order irrelevant; found may be
        // dereferenced only after the check against end().
        const auto* found = std::find_if (layouts->begin(), layouts->end(), [&] (const juce::var& layout)
                                          { return (int) layout["input"] == c.inputs && (int) layout["output"] == c.outputs; });
        ASSERT_NE (found, layouts->end()) << c.inputs << " -> " << c.outputs;
        EXPECT_EQ ((bool) (*found)["supported"], c.supported) << (*found)["name"].toString();
    }
}
