// A bank file rewritten by someone else while this store holds it: two stores
// on one user folder, as two hosts (or a host and a sync tool) have them. The
// presets this store has not read yet must come from the file as it is now.
#include "support/BankFixtures.h"

#include "presets/BankFile.h"
#include "presets/SharedBanks.h"

#include <functional>

using namespace banktest;

namespace
{
// One user folder and two stores that scanned it, as two processes would.
struct TwoStores
{
    ScratchFolder scratch;
    qel::SharedBanks mine;
    qel::SharedBanks other;

    juce::File user() const { return scratch.file ("user"); }
    juce::File bankFile() const { return user().getChildFile ("Shared.qel"); }

    explicit TwoStores (const BankSpec& bank)
    {
        bank.writeTo (bankFile());
        mine.rescanBanks (scratch.file ("factory"), user());
        other.rescanBanks (scratch.file ("factory"), user());
        EXPECT_EQ (mine.banks.size(), 1);
        EXPECT_EQ (other.banks.size(), 1);
    }

    static bool add (qel::SharedBanks& store, const juce::String& name, const juce::String& threshold)
    {
        juce::StringPairArray values;
        values.set ("threshold", threshold);
        juce::String error;
        const auto ok = store.addPreset (0, name, values, error);
        EXPECT_TRUE (ok) << error;
        return ok;
    }

    // The bank file as "name=threshold" lines in entry order, read with the
    // plain container reader; an entry that holds no preset shows as "name=null".
    juce::String fileContent() const
    {
        const auto meta = juce::JSON::parse (entryText (bankFile(), "__PRESET_META__"));
        juce::StringArray lines;
        if (const auto* names = meta["preset_names"].getArray())
        {
            for (int i = 0; i < names->size(); ++i)
            {
                const auto preset = juce::JSON::parse (entryText (bankFile(), qel::presetEntryName (i)));
                lines.add (names->getReference (i).toString() + "=" + (preset.isObject() ? preset["params"]["threshold"].toString() : juce::String ("null")));
            }
        }
        return lines.joinIntoString (" ");
    }

    // A store's presets as "name=threshold", read through the store.
    static juce::String storeContent (qel::SharedBanks& store)
    {
        juce::StringArray lines;
        for (int i = 0; i < store.getPresetCount (0); ++i)
        {
            const auto params = store.getPresetParams (0, i);
            lines.add (store.getPresetName (0, i) + "=" + (params.isObject() ? params["threshold"].toString() : juce::String ("void")));
        }
        return lines.joinIntoString (" ");
    }
};
} // namespace

// Each store adds a preset of its own; neither has read A, B or C. The last
// writer's list wins, and the three presets neither touched survive it.
TEST (BankRewrittenElsewhere, UntouchedPresetsSurviveInEitherOrder)
{
    for (const bool mineWritesLast : { true, false })
    {
        SCOPED_TRACE (mineWritesLast ? "mine writes last" : "the other writes last");
        TwoStores s (simpleBank ("Shared", { "A", "B", "C" }));

        auto& first = mineWritesLast ? s.other : s.mine;
        auto& last = mineWritesLast ? s.mine : s.other;
        const juce::String firstName = mineWritesLast ? "FromOther" : "FromMine";
        const juce::String lastName = mineWritesLast ? "FromMine" : "FromOther";

        ASSERT_TRUE (TwoStores::add (first, firstName, "-10"));
        ASSERT_TRUE (TwoStores::add (last, lastName, "-20"));

        EXPECT_EQ (s.fileContent(), "A=-1 B=-2 C=-3 " + lastName + "=-20");
        EXPECT_EQ (TwoStores::storeContent (last), "A=-1 B=-2 C=-3 " + lastName + "=-20");

        // The store that wrote first sees the other's file when it reads
        // again after a rescan, and only then.
        EXPECT_EQ (TwoStores::storeContent (first), "A=-1 B=-2 C=-3 " + firstName + "=-10");
        first.rescanBanks (s.scratch.file ("factory"), s.user());
        EXPECT_EQ (TwoStores::storeContent (first), "A=-1 B=-2 C=-3 " + lastName + "=-20");
    }
}

// The other store deletes, renumbers and renames; this store has read nothing.
// A preset is the one the file listed under its name when this store read it,
// and it is found under that same name in the file as it is now, never by its
// old entry number (which may now hold another preset). One that the file no
// longer lists was deleted or renamed there and is not written back.
TEST (BankRewrittenElsewhere, PresetsAreFoundByNameInTheCurrentFile)
{
    struct Case
    {
        const char* what;
        std::function<void (qel::SharedBanks&)> otherDoes;
        const char* fileAfterMySave;
    };

    const auto deletePreset = [] (qel::SharedBanks& store, const char* name)
    {
        juce::String error;
        EXPECT_TRUE (store.deletePreset (0, store.findPreset (0, name), error)) << error;
    };

    const Case cases[] {
        { "deletes the first preset", [&] (qel::SharedBanks& o)
          { deletePreset (o, "A"); },
          "Dup=-2 B=-3 Dup=-4 FromMine=-20" },
        // Either Dup may go: the one left keeps its own values.
        { "deletes the first of two equal names", [&] (qel::SharedBanks& o)
          { deletePreset (o, "Dup"); },
          "A=-1 Dup=-4 B=-3 FromMine=-20" },
        { "deletes the last of two equal names", [&] (qel::SharedBanks& o)
          {
              juce::String error;
              EXPECT_TRUE (o.deletePreset (0, 3, error)) << error;
          },
          "A=-1 Dup=-2 B=-3 FromMine=-20" },
        { "renames B", [] (qel::SharedBanks& o)
          {
              juce::String error;
              EXPECT_TRUE (o.renamePreset (0, 2, "Bee", error)) << error;
          },
          "A=-1 Dup=-2 Dup=-4 FromMine=-20" },
        { "rewrites the bank and adds presets", [] (qel::SharedBanks& o)
          {
              juce::String error;
              EXPECT_TRUE (o.moveFolder (0, "X", "Y", error)) << error; // a rewrite that changes nothing
              TwoStores::add (o, "New1", "-30");
              TwoStores::add (o, "New2", "-31");
          },
          "A=-1 Dup=-2 B=-3 Dup=-4 FromMine=-20" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TwoStores s (simpleBank ("Shared", { "A", "Dup", "B", "Dup" }));
        c.otherDoes (s.other);

        ASSERT_TRUE (TwoStores::add (s.mine, "FromMine", "-20"));
        EXPECT_EQ (s.fileContent(), c.fileAfterMySave);
        EXPECT_EQ (TwoStores::storeContent (s.mine), c.fileAfterMySave);
    }
}

// Loading a preset (no write) after the other store renumbered the bank reads
// the preset of that name, not what now lies at its old offsets.
TEST (BankRewrittenElsewhere, ReadingAfterARewriteFindsThePresetByName)
{
    TwoStores s (simpleBank ("Shared", { "A", "B", "C" }));
    juce::String error;
    ASSERT_TRUE (s.other.deletePreset (0, 0, error)) << error;

    EXPECT_EQ (s.mine.getPresetParams (0, 2)["threshold"].toString(), "-3");
    EXPECT_EQ (s.mine.getPresetParams (0, 1)["threshold"].toString(), "-2");
    EXPECT_TRUE (s.mine.getPresetParams (0, 0).isVoid()) << "A is gone from the file";
    EXPECT_EQ (s.mine.banks[0]->presets[2].entryName, "preset_001");
}

// This store renamed a preset it never read: its content is still the one the
// file holds under its former name.
TEST (BankRewrittenElsewhere, MyRenameOfAnUnreadPresetKeepsItsContent)
{
    TwoStores s (simpleBank ("Shared", { "A", "B", "C" }));
    ASSERT_TRUE (TwoStores::add (s.other, "FromOther", "-10"));

    juce::String error;
    ASSERT_TRUE (s.mine.renamePreset (0, 0, "Renamed", error)) << error;
    EXPECT_EQ (s.fileContent(), "Renamed=-1 B=-2 C=-3");
}

// When the file cannot be read as a bank now, the presets not yet read cannot
// be had: nothing is written, and the file stays as the other program left it.
TEST (BankRewrittenElsewhere, UnreadableFileIsNotOverwritten)
{
    const std::pair<const char*, std::function<void (const juce::File&)>> cases[] {
        { "replaced by text", [] (const juce::File& f)
          { EXPECT_TRUE (f.replaceWithText ("not a bank any more")); } },
        { "deleted", [] (const juce::File& f)
          { EXPECT_TRUE (f.deleteFile()); } },
    };

    for (const auto& [what, change] : cases)
    {
        SCOPED_TRACE (what);
        TwoStores s (simpleBank ("Shared", { "A", "B" }));
        change (s.bankFile());
        const auto existed = s.bankFile().existsAsFile();
        juce::MemoryBlock before;
        if (existed)
        {
            ASSERT_TRUE (s.bankFile().loadFileAsData (before));
        }

        juce::StringPairArray values;
        juce::String error;
        EXPECT_FALSE (s.mine.addPreset (0, "FromMine", values, error));
        EXPECT_EQ (error, "Cannot read bank file: " + s.bankFile().getFullPathName());

        ASSERT_EQ (s.bankFile().existsAsFile(), existed);
        if (existed)
        {
            juce::MemoryBlock after;
            ASSERT_TRUE (s.bankFile().loadFileAsData (after));
            EXPECT_EQ (after, before);
        }
        EXPECT_FALSE (s.user().getChildFile ("Shared.tmp").exists());
    }
}
