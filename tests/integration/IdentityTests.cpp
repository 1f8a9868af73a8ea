// What a VST3 host reads about the plug-in before and after creating it.
#include "HostProcess.h"

#include <gtest/gtest.h>

namespace
{
juce::uint32 fourCharCode (const char* code)
{
    return ((juce::uint32) (juce::uint8) code[0] << 24) | ((juce::uint32) (juce::uint8) code[1] << 16) | ((juce::uint32) (juce::uint8) code[2] << 8) | (juce::uint32) (juce::uint8) code[3];
}

// The unique ID that JUCE's PluginDescription gives a VST3 class: a hash of
// the four 32-bit words of its class ID. A JUCE-built component's class ID is
// 0xABCDEF01, 0x9182FAEB, then the manufacturer and plug-in codes.
int expectedUniqueId (const char* manufacturerCode, const char* pluginCode)
{
    const juce::uint32 words[] { 0xABCDEF01u, 0x9182FAEBu, fourCharCode (manufacturerCode), fourCharCode (pluginCode) };
    juce::uint32 hash = 0;

    for (auto word : words)
        hash = hash * 31u + word;

    return (int) hash;
}
} // namespace

TEST (HostIdentity, HostReadsNameVendorVersionCategoryAndClassId)
{
    const auto run = HostProcess::run ("identity", {});
    ASSERT_TRUE (HostProcess::succeeded (run));

    const auto plugin = run.json["plugin"];
    EXPECT_EQ (plugin["name"].toString(), "Quillmar");
    EXPECT_EQ (plugin["instanceName"].toString(), "Quillmar");
    EXPECT_EQ (plugin["manufacturer"].toString(), "Tenvok");
    EXPECT_EQ (plugin["version"].toString(), "1.0.0");
    EXPECT_EQ (plugin["format"].toString(), "VST3");
    EXPECT_TRUE (juce::StringArray::fromTokens (plugin["category"].toString(), "|", "").contains ("Fx"))
        << plugin["category"].toString();
    EXPECT_FALSE ((bool) plugin["isInstrument"]);
    EXPECT_EQ ((int) plugin["uniqueId"], expectedUniqueId ("Tnvk", "Qlmr"));
}

TEST (HostIdentity, InstanceHasStereoBusesEditorNoMidiAndNoTail)
{
    const auto run = HostProcess::run ("identity", {});
    ASSERT_TRUE (HostProcess::succeeded (run));

    const auto plugin = run.json["plugin"];
    EXPECT_EQ ((int) plugin["numInputChannels"], 2);
    EXPECT_EQ ((int) plugin["numOutputChannels"], 2);
    EXPECT_EQ ((int) plugin["numInputBuses"], 1);
    EXPECT_EQ ((int) plugin["numOutputBuses"], 1);
    EXPECT_EQ (plugin["inputBusName"].toString(), "Input");
    EXPECT_EQ (plugin["outputBusName"].toString(), "Output");
    EXPECT_TRUE ((bool) plugin["hasEditor"]);
    EXPECT_FALSE ((bool) plugin["acceptsMidi"]);
    EXPECT_FALSE ((bool) plugin["producesMidi"]);
    EXPECT_EQ ((double) plugin["tailSeconds"], 0.0);
    EXPECT_EQ ((int) plugin["latencySamples"], 0);
}

TEST (HostIdentity, MissingBundleFailsWithMessage)
{
    const auto missing = HostProcess::getOutputFolder().getChildFile ("no-such-plugin.vst3").getFullPathName();

    // A second --plugin overrides the bundle that every run passes first.
    const auto run = HostProcess::run ("identity", { "--plugin", missing });
    EXPECT_EQ (run.exitCode, 1) << run.describe();
    EXPECT_FALSE ((bool) run.json["ok"]) << run.describe();
    EXPECT_TRUE (run.json["error"].toString().contains ("no-such-plugin.vst3")) << run.describe();
}
