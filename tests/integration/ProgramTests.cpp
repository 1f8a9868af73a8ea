// The factory bank's presets as a host sees them through the bundle: named
// programs, and selecting one applies its preset.
#include "HostProcess.h"
#include "HostUserFolder.h"

#include "platform/Platform.h"
#include "support/BankFixtures.h"

#include <gtest/gtest.h>

namespace
{
// The bank the bundle ships, in bank order (presets/factory/Factory.json).
const char* const factoryPrograms[] {
    "Factory / Vocals/Gentle Leveler",
    "Factory / Vocals/Upfront Lead",
    "Factory / Vocals/Spoken Word",
    "Factory / Drums/Punchy Kick",
    "Factory / Drums/Snare Snap",
    "Factory / Drums/Room Smash",
    "Factory / Drums/Overheads Tame",
    "Factory / Bus/Mix Glue",
    "Factory / Bus/Drum Bus",
    "Factory / Bus/Bass Control",
    "Factory / Mastering/Gentle Glue",
    "Factory / Mastering/Peak Control",
    "Factory / Mastering/Warm Vari-Mu",
};

const char* const parameterNames[] { "Input Gain", "Threshold", "Ratio", "Knee", "Attack",
                                     "Release", "Makeup", "Mode", "Detection", "Auto Makeup" };

struct ProgramCase
{
    int program;
    const char* from; // the host thread that asks for it
    const char* preset;
    const char* texts[10]; // the ten parameters afterwards, as the plug-in shows them
};

const ProgramCase programCases[] {
    // Not program 0: while no preset is current the plug-in reports program 0
    // as current, and the framework's wrapper passes on only a change.
    { 1, "message", "Vocals/Upfront Lead", { "+0.0 dB", "-18.0 dB", "4.5:1", "4.0 dB", "3.0 ms", "90.0 ms", "5.0 dB", "FET", "Peak", "Off" } },
    { 2, "thread", "Vocals/Spoken Word", { "+2.0 dB", "-26.0 dB", "2.5:1", "12.0 dB", "20.0 ms", "300.0 ms", "0.0 dB", "Precise", "Loudness", "On" } },
    { 5, "message", "Drums/Room Smash", { "+3.0 dB", "-30.0 dB", "12.0:1", "0.0 dB", "500 us", "120.0 ms", "10.0 dB", "FET", "RMS", "Off" } },
    { 10, "thread", "Mastering/Gentle Glue", { "+0.0 dB", "-12.0 dB", "1.5:1", "12.0 dB", "40.0 ms", "600.0 ms", "1.0 dB", "Vari-Mu", "Loudness", "Off" } },
};

juce::String attribute (const juce::var& chunk, const char* name)
{
    return chunk["componentXmlAttributes"][name].toString();
}
} // namespace

TEST (HostPrograms, EveryFactoryPresetIsANamedProgram)
{
    const auto run = HostProcess::run ("programs", {});
    ASSERT_TRUE (HostProcess::succeeded (run));

    // The factory bank comes first; the empty user bank adds no program.
    const auto* names = run.json["programs"].getArray();
    ASSERT_NE (names, nullptr);
    ASSERT_EQ ((int) run.json["numPrograms"], (int) std::size (factoryPrograms));
    ASSERT_EQ (names->size(), (int) std::size (factoryPrograms));
    for (int i = 0; i < names->size(); ++i)
        EXPECT_EQ (names->getReference (i).toString(), factoryPrograms[i]) << "program " << i;

    // No preset is current in a new instance: the state names none.
    EXPECT_EQ ((int) run.json["currentProgram"], 0);
    EXPECT_FALSE (run.json["chunk"]["componentXmlAttributes"].hasProperty ("presetName"));
}

TEST (HostPrograms, SelectingAProgramAppliesItsPreset)
{
    for (const auto& c : programCases)
    {
        SCOPED_TRACE (juce::String (c.preset) + " from the " + c.from + " thread");
        const auto run = HostProcess::run ("programs", { "--program", juce::String (c.program), "--program-from", c.from });
        ASSERT_TRUE (HostProcess::succeeded (run));

        EXPECT_EQ ((int) run.json["currentProgramAfter"], c.program);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ (HostProcess::findByName (run.json["valuesAfter"], parameterNames[i])["text"].toString(), c.texts[i])
                << parameterNames[i];

        const auto chunk = run.json["chunk"];
        EXPECT_EQ (attribute (chunk, "presetBank"), "Factory");
        EXPECT_EQ (attribute (chunk, "presetName"), c.preset);
        EXPECT_EQ (attribute (chunk, "presetDirty"), "0");
    }
}

TEST (HostPrograms, PresetAndModifiedMarkRestoredIntoSecondInstance)
{
    struct Case
    {
        juce::StringArray settings;
        const char* dirty;
    };
    const Case cases[] {
        { {}, "0" },
        { { "--set", "Threshold=-31" }, "1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.settings.joinIntoString (" "));
        auto arguments = juce::StringArray { "--program", "7" };
        arguments.addArray (c.settings);
        const auto run = HostProcess::run ("state", arguments);
        ASSERT_TRUE (HostProcess::succeeded (run));

        // Saved by the first instance, and saved again by the second after the
        // restore: the same preset, the same mark, the same values.
        for (const auto* key : { "chunk", "chunkAfterRestore" })
        {
            SCOPED_TRACE (key);
            EXPECT_EQ (attribute (run.json[key], "presetBank"), "Factory");
            EXPECT_EQ (attribute (run.json[key], "presetName"), "Bus/Mix Glue");
            EXPECT_EQ (attribute (run.json[key], "presetDirty"), c.dirty);
        }
        EXPECT_TRUE ((bool) run.json["matches"]) << juce::JSON::toString (run.json["mismatches"]);
        EXPECT_EQ (HostProcess::findByName (run.json["restored"], "Threshold")["text"].toString(),
                   c.settings.isEmpty() ? "-18.0 dB" : "-31.0 dB");
        EXPECT_EQ (HostProcess::findByName (run.json["restored"], "Mode")["text"].toString(), "Vari-Mu");
    }
}

TEST (HostPrograms, PresetsSharingTheirNamesAreEachTheirOwnProgram)
{
    // Two presets "Lead" in one bank and a third in another bank of the same
    // display name; the user banks follow the factory bank's programs.
    hostfolder::HostUserFolder user;
    user.writeBank ("a.qel", "Dup", { { "Lead", "-11" }, { "Lead", "-13" } });
    user.writeBank ("b.qel", "Dup", { { "Lead", "-22" } });
    const auto first = (int) std::size (factoryPrograms);

    struct Case
    {
        int program;
        const char* from;
        const char* threshold;
    };
    const Case cases[] {
        { first + 1, "message", "-13.0 dB" },
        { first + 2, "thread", "-22.0 dB" },
        { first, "message", "-11.0 dB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("program " + juce::String (c.program) + " from the " + c.from + " thread");
        const auto run = HostProcess::run ("programs", { "--program", juce::String (c.program), "--program-from", c.from });
        ASSERT_TRUE (HostProcess::succeeded (run));

        const auto* names = run.json["programs"].getArray();
        ASSERT_NE (names, nullptr);
        ASSERT_EQ (names->size(), first + 3);
        for (int i = first; i < first + 3; ++i)
            EXPECT_EQ (names->getReference (i).toString(), "Dup / Lead") << "program " << i;

        EXPECT_EQ ((int) run.json["currentProgramAfter"], c.program);
        EXPECT_EQ (HostProcess::findByName (run.json["valuesAfter"], "Threshold")["text"].toString(), c.threshold);
        EXPECT_EQ (attribute (run.json["chunk"], "presetBank"), "Dup");
        EXPECT_EQ (attribute (run.json["chunk"], "presetName"), "Lead");
    }
}

TEST (HostPrograms, AUserPresetOfValuesThatAreNoNumbersShowsFiniteValues)
{
    // What the preset stores for Input Gain, Threshold, Ratio and Mode, and
    // what the host is shown for them after selecting it: no text is a
    // number but "5abc" (5), huge exponents are the ranges' ends, and all
    // else is 0, limited to each range.
    struct Case
    {
        const char* stored;
        const char* texts[4];
    };
    const Case cases[] {
        { "nan", { "+0.0 dB", "0.0 dB", "1.0:1", "Precise" } },
        { "inf", { "+0.0 dB", "0.0 dB", "1.0:1", "Precise" } },
        { "-Infinity", { "+0.0 dB", "0.0 dB", "1.0:1", "Precise" } },
        { "1e999", { "+24.0 dB", "0.0 dB", "Inf:1", "Vari-Mu" } },
        { "-9.5999e9942779541", { "-24.0 dB", "-60.0 dB", "1.0:1", "Precise" } },
        { "5abc", { "+5.0 dB", "0.0 dB", "5.0:1", "Vari-Mu" } },
    };
    const char* const ids[] { "inputGain", "threshold", "ratio", "detectorMode" };
    const char* const names[] { "Input Gain", "Threshold", "Ratio", "Mode" };

    banktest::BankSpec spec;
    std::vector<std::string> presetNames;
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        presetNames.push_back ("Case " + std::to_string (i));
        std::string params;
        for (const auto* id : ids)
            params += (params.empty() ? "\"" : ",\"") + std::string (id) + "\":\"" + cases[i].stored + "\"";
        char entry[32];
        std::snprintf (entry, sizeof (entry), "preset_%03d", (int) i);
        spec.entries.emplace_back (entry, "{\"name\":\"" + presetNames.back() + "\",\"params\":{" + params + "}}");
    }
    spec.meta = banktest::metaText ("Outside", presetNames);

    // The user bank the host's plug-in finds, removed again whatever happens.
    struct Removed
    {
        juce::File file;
        ~Removed() { file.deleteFile(); }
    } bank { spec.writeTo (qel::platform::getLocalAppDataFolder().getChildFile ("Tenvoksound/Quillmar/Presets/Outside.qel")) };

    const auto listed = HostProcess::run ("programs", {});
    ASSERT_TRUE (HostProcess::succeeded (listed));
    const auto* programs = listed.json["programs"].getArray();
    ASSERT_NE (programs, nullptr);

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].stored);
        const auto program = programs->indexOf ("Outside / " + juce::String (presetNames[i]));
        ASSERT_GE (program, 0);
        const auto run = HostProcess::run ("programs", { "--program", juce::String (program) });
        ASSERT_TRUE (HostProcess::succeeded (run));
        for (int p = 0; p < 4; ++p)
        {
            const auto parameter = HostProcess::findByName (run.json["valuesAfter"], names[p]);
            EXPECT_EQ (parameter["text"].toString(), cases[i].texts[p]) << names[p];
        }
    }
}
