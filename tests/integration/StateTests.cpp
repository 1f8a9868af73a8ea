// State saved by the host from one instance and restored into a second one.
#include "HostProcess.h"

#include <gtest/gtest.h>

namespace
{
struct Setting
{
    const char* name;
    const char* given; // as typed into a host's text entry
    const char* text;  // what the plug-in shows afterwards
    const char* id;    // the parameter tree's ID inside the state chunk
    double value;      // its plain value there
};

// Every parameter away from its default.
const Setting settings[] {
    { "Input Gain", "-4.5", "-4.5 dB", "inputGain", -4.5 },
    { "Threshold", "-33.3", "-33.3 dB", "threshold", -33.3 },
    { "Ratio", "7.5", "7.5:1", "ratio", 7.5 },
    { "Knee", "3", "3.0 dB", "kneeWidth", 3.0 },
    { "Attack", "0.5", "500 us", "attack", 0.5 },
    { "Release", "420", "420.0 ms", "release", 420.0 },
    { "Makeup", "12", "12.0 dB", "makeupGain", 12.0 },
    { "Mode", "Vari-Mu", "Vari-Mu", "detectorMode", 3.0 },
    { "Detection", "Loudness", "Loudness", "detectionType", 3.0 },
    { "Auto Makeup", "On", "On", "autoMakeup", 1.0 },
};

// A PARAM entry of the chunk's tree by its parameter ID.
juce::var findParam (const juce::var& params, const juce::String& id)
{
    return HostProcess::findByProperty (params, "id", id);
}
} // namespace

TEST (HostState, ParametersRestoredIntoSecondInstance)
{
    juce::StringArray arguments;

    for (const auto& s : settings)
        arguments.addArray ({ "--set", juce::String (s.name) + "=" + s.given });

    const auto run = HostProcess::run ("state", arguments);
    ASSERT_TRUE (HostProcess::succeeded (run));

    // The settings reached the first instance, and the second one came back
    // with exactly its values and texts.
    const auto changed = run.json["changedBySettings"];

    for (const auto& s : settings)
    {
        SCOPED_TRACE (s.name);
        EXPECT_TRUE (changed.getArray() != nullptr && changed.getArray()->contains (juce::var (s.name)));
        EXPECT_EQ (HostProcess::findByName (run.json["saved"], s.name)["text"].toString(), s.text);
        EXPECT_EQ (HostProcess::findByName (run.json["restored"], s.name)["text"].toString(), s.text);
    }

    EXPECT_TRUE ((bool) run.json["matches"]) << juce::JSON::toString (run.json["mismatches"]);
}

TEST (HostState, ChunkIsTheParameterTreeAsXmlStateBlock)
{
    juce::StringArray arguments;

    for (const auto& s : settings)
        arguments.addArray ({ "--set", juce::String (s.name) + "=" + s.given });

    const auto run = HostProcess::run ("state", arguments);
    ASSERT_TRUE (HostProcess::succeeded (run));

    // The component state begins with the framework's XML block, whose root
    // is the "Parameters" tree with one PARAM per parameter in plain units.
    const auto chunk = run.json["chunk"];
    EXPECT_EQ (chunk["componentMagic"].toString(), "VC2!");
    EXPECT_EQ (chunk["componentXmlTag"].toString(), "Parameters");

    const auto params = chunk["componentParams"];
    ASSERT_NE (params.getArray(), nullptr) << juce::JSON::toString (chunk);
    EXPECT_EQ (params.getArray()->size(), 10);

    for (const auto& s : settings)
    {
        SCOPED_TRACE (s.id);
        const auto param = findParam (params, s.id);
        ASSERT_FALSE (param.isVoid());
        EXPECT_NEAR (param["value"].toString().getDoubleValue(), s.value, 1.0e-3);
    }

    // Saved again from the restored instance, the parameter values are the same.
    const auto again = run.json["chunkAfterRestore"]["componentParams"];
    ASSERT_NE (again.getArray(), nullptr);

    for (const auto& s : settings)
        EXPECT_EQ (findParam (again, s.id)["value"].toString(), findParam (params, s.id)["value"].toString()) << s.id;
}
