// The preset host: applying presets, the modified mark, the current preset,
// the preset part of the state, the host's programs, and several instances
// sharing one store.
#include "PresetHostFixtures.h"

#include <thread>

using namespace banktest;
using hosttest::HostedProcessor;

namespace
{
// A preset object with the given "params" JSON text.
std::string presetWithParams (const std::string& params) { return "{\"name\":\"x\",\"params\":" + params + "}"; }

// The user bank "Lib" holding the given presets (name, params JSON text).
void writeLibrary (const hosttest::UserFolder& user, const std::vector<std::pair<std::string, std::string>>& presets)
{
    BankSpec spec;
    std::vector<std::string> names;
    for (size_t i = 0; i < presets.size(); ++i)
    {
        names.push_back (presets[i].first);
        char entry[32];
        std::snprintf (entry, sizeof (entry), "preset_%03d", (int) i);
        if (presets[i].second != "-")
            spec.entries.emplace_back (entry, presetWithParams (presets[i].second));
    }
    spec.meta = metaText ("Lib", names);
    spec.writeTo (user.file ("Lib.qel"));
}

struct ParamValues
{
    float threshold, ratio, release, mode, autoMakeup;
};

ParamValues valuesOf (const HostedProcessor& p)
{
    return { p.value ("threshold"), p.value ("ratio"), p.value ("release"), p.value ("detectorMode"), p.value ("autoMakeup") };
}
} // namespace

TEST (PresetHostLoad, AppliesStoredValuesSnappedAndClamped)
{
    hosttest::UserFolder user;
    writeLibrary (user, {
                            { "Full", R"({"threshold":"-20.04","ratio":"8","release":"2999.6","detectorMode":"2","autoMakeup":"1","__FX_CHAIN__":"","unknown":"5"})" },
                            { "Text", R"({"threshold":"abc","ratio":"loud","release":99999,"detectorMode":7,"autoMakeup":true})" },
                            { "Null", R"({"threshold":null,"ratio":null})" },
                            { "Empty", R"({})" },
                        });
    HostedProcessor p;

    struct Case
    {
        int preset;
        ParamValues expected;
    };
    const Case cases[] {
        // -20.04 on 0.1 steps from -60 is -20; release on 1 ms steps.
        { 0, { -20.0f, 8.0f, 3000.0f, 2.0f, 1.0f } },
        // A text that is no number is 0, clamped into each range.
        { 1, { 0.0f, 1.0f, 3000.0f, 3.0f, 1.0f } },
        // null applies as 0, not as the default; the rest go to their defaults.
        { 2, { 0.0f, 1.0f, 150.0f, 0.0f, 0.0f } },
        { 3, { -20.0f, 4.0f, 150.0f, 0.0f, 0.0f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preset);
        p.set ("makeupGain", 7.0f);
        EXPECT_TRUE (p.isPresetDirty());
        EXPECT_TRUE (p.loadPreset (0, c.preset));
        const auto v = valuesOf (p);
        EXPECT_NEAR (v.threshold, c.expected.threshold, 1e-4);
        EXPECT_NEAR (v.ratio, c.expected.ratio, 1e-4);
        EXPECT_NEAR (v.release, c.expected.release, 1e-3);
        EXPECT_EQ (v.mode, c.expected.mode);
        EXPECT_EQ (v.autoMakeup, c.expected.autoMakeup);
        EXPECT_EQ (p.value ("makeupGain"), 0.0f);
        EXPECT_FALSE (p.isPresetDirty());
        EXPECT_EQ (p.getCurrentBankName(), "Lib");
        EXPECT_EQ (p.getCurrentPresetIndex(), c.preset);
    }
    EXPECT_EQ (p.programChanges, 4);
}

TEST (PresetHostLoad, FailuresChangeNothing)
{
    hosttest::UserFolder user;
    writeLibrary (user, { { "Good", R"({"threshold":"-30"})" }, { "NoParams", "-" }, { "ArrayParams", "[1]" } });
    {
        // "NoParams" has no entry at all; a preset whose "params" is missing:
        auto spec = BankSpec();
        spec.meta = metaText ("Other", { "Missing" });
        spec.entries.emplace_back ("preset_000", R"({"name":"Missing"})");
        spec.writeTo (user.file ("Other.qel"));
    }
    HostedProcessor p;
    ASSERT_TRUE (p.loadPreset (0, 0));
    p.set ("ratio", 9.0f);

    const std::pair<int, int> failing[] { { 0, 1 }, { 0, 2 }, { 1, 0 }, { 0, 3 }, { 2, 0 } };
    for (const auto& [b, preset] : failing)
    {
        EXPECT_FALSE (p.loadPreset (b, preset)) << b << "/" << preset;
        EXPECT_EQ (p.value ("ratio"), 9.0f);
        EXPECT_EQ (p.value ("threshold"), -30.0f);
        EXPECT_EQ (p.getCurrentPresetName(), "Good");
        EXPECT_TRUE (p.isPresetDirty());
    }
    EXPECT_EQ (p.programChanges, 1);

    // A negative index clears the current preset and the mark, nothing else.
    EXPECT_TRUE (p.loadPreset (-1, 0));
    EXPECT_EQ (p.getCurrentPresetName(), "");
    EXPECT_EQ (p.getCurrentBankName(), "");
    EXPECT_EQ (p.getCurrentBankIndex(), -1);
    EXPECT_EQ (p.getCurrentPresetIndex(), -1);
    EXPECT_FALSE (p.isPresetDirty());
    EXPECT_EQ (p.value ("ratio"), 9.0f);
}

TEST (PresetHostLoad, ALoadFromAParameterCallbackDuringALoadIsRefused)
{
    hosttest::UserFolder user;
    writeLibrary (user, { { "A", R"({"threshold":"-10"})" }, { "B", R"({"threshold":"-50"})" } });
    HostedProcessor p;

    struct Reentry final : juce::AudioProcessorListener
    {
        explicit Reentry (HostedProcessor& h)
            : host (h) {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
        {
            results.push_back (host.loadPreset (0, 1));
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        HostedProcessor& host;
        std::vector<bool> results;
    } reentry (p);

    p.addListener (&reentry);
    EXPECT_TRUE (p.loadPreset (0, 0));
    p.removeListener (&reentry);

    EXPECT_EQ (reentry.results, std::vector<bool> (10, false));
    EXPECT_EQ (p.value ("threshold"), -10.0f);
    EXPECT_EQ (p.getCurrentPresetName(), "A");
    EXPECT_FALSE (p.isPresetDirty());
}

TEST (PresetHostSelection, FollowsNamesNotIndices)
{
    hosttest::UserFolder user;
    simpleBank ("Twin", { "Only First" }).writeTo (user.file ("a.qel"));
    simpleBank ("Twin", { "Shared" }).writeTo (user.file ("b.qel"));
    simpleBank ("Twin", { "Shared" }).writeTo (user.file ("c.qel"));
    HostedProcessor p;
    auto& store = *p.getBanks();

    p.setCurrentPresetByName ("Twin", "Shared");
    EXPECT_EQ (p.getCurrentBankIndex(), 1);
    EXPECT_EQ (p.getCurrentPresetIndex(), 0);

    // The current bank gets another name: the next bank of the old name holds it.
    juce::String error;
    ASSERT_TRUE (store.renameBank (1, "Renamed", error)) << error;
    EXPECT_EQ (p.getCurrentBankIndex(), 2);
    ASSERT_TRUE (store.renameBank (2, "Gone", error)) << error;
    EXPECT_EQ (p.getCurrentBankIndex(), -1);
    EXPECT_EQ (p.getCurrentPresetIndex(), -1);
    EXPECT_EQ (p.getCurrentBankName(), "Twin");
    EXPECT_EQ (p.getCurrentPresetName(), "Shared");

    // Names no bank holds are kept, and saved.
    p.setCurrentPresetByName ("Nowhere", "Nothing");
    EXPECT_EQ (p.getCurrentBankIndex(), -1);
    const auto state = p.saveState();
    EXPECT_EQ (state["presetBank"].toString(), "Nowhere");
    EXPECT_EQ (state["presetName"].toString(), "Nothing");

    // setCurrentPreset makes a preset current after a save and clears the mark.
    p.set ("ratio", 3.0f);
    p.setCurrentPresetByName ("Twin", "Only First");
    EXPECT_TRUE (p.isPresetDirty());
    p.setCurrentPreset (0, -1);
    EXPECT_TRUE (p.isPresetDirty());
    p.setCurrentPreset (1, 0);
    EXPECT_FALSE (p.isPresetDirty());
    EXPECT_EQ (p.getCurrentBankName(), "Renamed");
    EXPECT_EQ (p.programChanges, 0);
}

TEST (PresetHostState, SavesAndRestoresThePresetAndItsMark)
{
    hosttest::UserFolder user;
    writeLibrary (user, { { "Dir/Vox", R"({"threshold":"-25","ratio":"3"})" } });
    HostedProcessor first;
    ASSERT_TRUE (first.loadPreset (0, 0));
    first.set ("ratio", 6.0f);
    const auto saved = first.saveState();
    EXPECT_EQ (saved["presetBank"].toString(), "Lib");
    EXPECT_EQ (saved["presetName"].toString(), "Dir/Vox");
    EXPECT_TRUE ((bool) saved["presetDirty"]);

    HostedProcessor second;
    second.restoreState (saved);
    EXPECT_EQ (second.getCurrentPresetName(), "Dir/Vox");
    EXPECT_EQ (second.getCurrentPresetIndex(), 0);
    EXPECT_TRUE (second.isPresetDirty());
    EXPECT_EQ (second.value ("ratio"), 6.0f);
    EXPECT_EQ (second.value ("threshold"), -25.0f);

    // A saved clean mark stays clean although the restore changed every value.
    auto clean = saved.createCopy();
    clean.setProperty ("presetDirty", false, nullptr);
    HostedProcessor third;
    third.set ("threshold", -59.0f);
    third.restoreState (clean);
    EXPECT_FALSE (third.isPresetDirty());
    EXPECT_EQ (third.value ("threshold"), -25.0f);
}

TEST (PresetHostState, NoCurrentPresetSavesNoPresetProperties)
{
    hosttest::UserFolder user;
    writeLibrary (user, { { "A", R"({})" } });
    HostedProcessor p;

    auto tree = p.saveState();
    EXPECT_FALSE (tree.hasProperty ("presetBank"));
    EXPECT_FALSE (tree.hasProperty ("presetName"));
    EXPECT_FALSE (tree.hasProperty ("presetDirty"));

    // Restored names, then "no preset" loaded: a later save must not repeat them.
    ASSERT_TRUE (p.loadPreset (0, 0));
    p.restoreState (p.saveState());
    EXPECT_EQ (p.getCurrentPresetName(), "A");
    ASSERT_TRUE (p.loadPreset (-1, -1));
    tree = p.saveState();
    EXPECT_FALSE (tree.hasProperty ("presetBank"));
    EXPECT_FALSE (tree.hasProperty ("presetName"));
    EXPECT_FALSE (tree.hasProperty ("presetDirty"));

    // A state without the properties leaves no current preset and no mark.
    p.set ("ratio", 2.0f);
    p.restoreState (tree);
    EXPECT_EQ (p.getCurrentPresetName(), "");
    EXPECT_EQ (p.getCurrentBankIndex(), -1);
    EXPECT_FALSE (p.isPresetDirty());
}

TEST (PresetHostPrograms, EmptyLibraryReportsOneUnnamedProgram)
{
    hosttest::UserFolder user;
    HostedProcessor p;

    EXPECT_EQ (p.getBanks()->banks.size(), 1); // the new, empty "My Presets"
    EXPECT_EQ (p.programCount(), 1);
    EXPECT_EQ (p.programName (0), "");
    EXPECT_EQ (p.programName (-1), "");
    EXPECT_EQ (p.currentProgramIndex(), 0);
    p.selectProgram (0);
    EXPECT_EQ (p.programChanges, 0);
}

TEST (PresetHostPrograms, ListIsFixedWhenTheHostJoins)
{
    hosttest::UserFolder user;
    simpleBank ("Alpha", { "One", "Dir/Two" }).writeTo (user.file ("a.qel"));
    simpleBank ("Beta", { "Three" }).writeTo (user.file ("b.qel"));
    HostedProcessor p;

    EXPECT_EQ (p.programCount(), 3);
    EXPECT_EQ (p.programName (0), "Alpha / One");
    EXPECT_EQ (p.programName (1), "Alpha / Dir/Two");
    EXPECT_EQ (p.programName (2), "Beta / Three");
    EXPECT_EQ (p.programName (3), "");

    p.selectProgram (2);
    EXPECT_EQ (p.getCurrentPresetName(), "Three");
    EXPECT_EQ (p.value ("threshold"), -1.0f);
    EXPECT_EQ (p.currentProgramIndex(), 2);
    EXPECT_EQ (p.programChanges, 1);

    // The current program, modified, is not loaded again.
    p.set ("threshold", -44.0f);
    p.selectProgram (2);
    EXPECT_EQ (p.value ("threshold"), -44.0f);
    EXPECT_TRUE (p.isPresetDirty());
    EXPECT_EQ (p.programChanges, 1);

    // A preset added later is no program; while it is current the host sees
    // the last program found.
    juce::String error;
    ASSERT_TRUE (p.getBanks()->addPreset (1, "Four", {}, error)) << error;
    p.setCurrentPresetByName ("Beta", "Four");
    EXPECT_EQ (p.programCount(), 3);
    EXPECT_EQ (p.currentProgramIndex(), 2);

    // A program whose preset was renamed no longer resolves.
    ASSERT_TRUE (p.getBanks()->renamePreset (0, 0, "Renamed", error)) << error;
    p.selectProgram (0);
    EXPECT_EQ (p.getCurrentPresetName(), "Four");
    EXPECT_EQ (p.programName (0), "Alpha / One");
}

// Presets that share their names, in one bank and in two banks of one display
// name, are each a program of their own: selecting one loads that preset and
// makes it the current program, while a restored state finds the first preset
// of those names.
TEST (PresetHostPrograms, PresetsSharingTheirNamesAreEachTheirOwnProgram)
{
    hosttest::UserFolder user;
    const auto bank = [] (const std::string& displayName, const std::vector<std::pair<std::string, std::string>>& presets)
    {
        BankSpec spec;
        std::vector<std::string> names;
        for (size_t i = 0; i < presets.size(); ++i)
        {
            names.push_back (presets[i].first);
            char entry[32];
            std::snprintf (entry, sizeof (entry), "preset_%03d", (int) i);
            spec.entries.emplace_back (entry, presetText (presets[i].first, presets[i].second));
        }
        spec.meta = metaText (displayName, names);
        return spec;
    };
    bank ("Dup", { { "Lead", "-11" }, { "Pad", "-12" }, { "Lead", "-13" } }).writeTo (user.file ("a.qel"));
    bank ("Dup", { { "Pad", "-21" }, { "Lead", "-22" } }).writeTo (user.file ("b.qel"));
    bank ("Solo", { { "Lead", "-31" } }).writeTo (user.file ("c.qel"));
    HostedProcessor p;

    struct Case
    {
        int program;
        const char* name;
        float threshold; // as the bank file holds it
        int bank, preset;
    };
    // Programs of the same names follow one another, where finding a preset
    // by names alone would load the first of them.
    const Case cases[] {
        { 2, "Dup / Lead", -13.0f, 0, 2 },
        { 0, "Dup / Lead", -11.0f, 0, 0 },
        { 4, "Dup / Lead", -22.0f, 1, 1 },
        { 2, "Dup / Lead", -13.0f, 0, 2 },
        { 3, "Dup / Pad", -21.0f, 1, 0 },
        { 1, "Dup / Pad", -12.0f, 0, 1 },
        { 3, "Dup / Pad", -21.0f, 1, 0 },
        { 4, "Dup / Lead", -22.0f, 1, 1 },
        { 5, "Solo / Lead", -31.0f, 2, 0 },
        { 0, "Dup / Lead", -11.0f, 0, 0 },
    };

    ASSERT_EQ (p.programCount(), 6);
    int changes = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("program " + juce::String (c.program));
        EXPECT_EQ (p.programName (c.program), c.name);
        p.selectProgram (c.program);
        EXPECT_EQ (p.programChanges, ++changes);
        EXPECT_EQ (p.value ("threshold"), c.threshold);
        EXPECT_EQ (p.getCurrentBankIndex(), c.bank);
        EXPECT_EQ (p.getCurrentPresetIndex(), c.preset);
        EXPECT_EQ (p.currentProgramIndex(), c.program);

        // Selecting it again, while modified, reloads nothing.
        p.set ("threshold", -50.0f);
        p.selectProgram (c.program);
        EXPECT_EQ (p.programChanges, changes);
        EXPECT_EQ (p.value ("threshold"), -50.0f);
        EXPECT_EQ (p.currentProgramIndex(), c.program);
    }

    // A state names its preset by names only: restored, it is the first
    // preset of those names, and so the first program.
    p.selectProgram (4);
    HostedProcessor second;
    second.restoreState (p.saveState());
    EXPECT_EQ (second.getCurrentBankIndex(), 0);
    EXPECT_EQ (second.getCurrentPresetIndex(), 0);
    EXPECT_EQ (second.currentProgramIndex(), 0);

    // A program whose preset is gone no longer resolves, and does not fall
    // back to another preset of its names.
    juce::String error;
    ASSERT_TRUE (p.getBanks()->deletePreset (1, 1, error)) << error;
    p.selectProgram (0);
    const auto changesBefore = p.programChanges;
    p.selectProgram (4);
    EXPECT_EQ (p.programChanges, changesBefore);
    EXPECT_EQ (p.getCurrentPresetIndex(), 0);
    EXPECT_EQ (p.currentProgramIndex(), 0);
}

TEST (PresetHostSharing, InstancesShareOneStore)
{
    hosttest::UserFolder user;
    simpleBank ("Mine", { "A" }).writeTo (user.file ("Mine.qel"));

    auto first = std::make_unique<HostedProcessor>();
    {
        // Only the first instance scans: a file that appears later is not seen.
        simpleBank ("Later", { "L" }).writeTo (user.file ("Later.qel"));
        HostedProcessor second;
        EXPECT_EQ (second.getBanks(), first->getBanks());
        EXPECT_EQ (second.getBanks()->banks.size(), 1);
        EXPECT_EQ (second.programCount(), 1);

        // A preset saved through one instance is there for the other at once.
        juce::StringPairArray values;
        values.set ("threshold", "-33");
        juce::String error;
        ASSERT_TRUE (first->getBanks()->addPreset (0, "B", values, error)) << error;
        EXPECT_TRUE (second.loadPreset (0, 1));
        EXPECT_EQ (second.value ("threshold"), -33.0f);
    }

    // The store dies with the last instance; the next one scans again.
    first.reset();
    HostedProcessor third;
    EXPECT_NE (third.getBanks(), nullptr);
    EXPECT_EQ (third.getBanks()->banks.size(), 2);
    EXPECT_EQ (third.programCount(), 3);
    EXPECT_EQ (third.programName (0), "Later / L");
    EXPECT_EQ (third.programName (2), "Mine / B");
}

// The plug-in host may change the program from a thread of its own while the
// message thread changes the library. The request is handed to the message
// thread, which applies it; the asking thread never touches the store.
TEST (PresetHostPrograms, ChangesFromAnotherThreadAreAppliedOnTheMessageThread)
{
    hosttest::UserFolder user;
    simpleBank ("Bank", { "P0", "P1", "P2", "P3" }).writeTo (user.file ("Bank.qel"));
    HostedProcessor p;
    auto& store = *p.getBanks();

    // Asked for from another thread: not applied until the message thread runs.
    std::thread ([&]
                 { p.selectProgram (3); })
        .join();
    EXPECT_EQ (p.getCurrentPresetName(), "");
    ASSERT_TRUE (testsupport::waitFor ([&]
                                       { return p.getCurrentPresetName() == "P3"; }));
    EXPECT_EQ (p.value ("threshold"), -4.0f);
    EXPECT_EQ (p.currentProgramIndex(), 3);

    // Many requests while the message thread renames and rewrites the bank.
    std::atomic<bool> done { false };
    std::thread hostThread ([&]
                            {
                                for (int i = 0; i < 400; ++i)
                                {
                                    const auto program = i % 3;
                                    p.selectProgram (program);
                                    juce::ignoreUnused (p.currentProgramIndex(), p.programCount());
                                    juce::Thread::yield();
                                }
                                done.store (true); });

    juce::String error;
    juce::StringPairArray values;
    for (int round = 0; ! done.load(); ++round)
    {
        ASSERT_TRUE (store.renameBank (0, round % 2 == 0 ? "Other" : "Bank", error)) << error;
        values.set ("threshold", juce::String (-1 - round % 3));
        ASSERT_TRUE (store.overwritePreset (0, round % 3, values, error)) << error;
        testsupport::pumpMessages();
    }
    hostThread.join();

    // Afterwards a request from another thread still reaches the preset.
    ASSERT_TRUE (store.renameBank (0, "Bank", error)) << error;
    ASSERT_TRUE (p.loadPreset (0, 3));
    std::thread ([&]
                 { p.selectProgram (1); })
        .join();
    EXPECT_TRUE (testsupport::waitFor ([&]
                                       { return p.getCurrentPresetName() == "P1"; }));
    EXPECT_EQ (p.currentProgramIndex(), 1);
}
