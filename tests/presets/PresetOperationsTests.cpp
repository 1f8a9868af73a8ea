// Operations inside banks: folder queries, unique names, and adding, moving,
// copying, renaming and deleting folders and presets.
#include "support/BankFixtures.h"

#include "presets/BankFile.h"
#include "presets/SharedBanks.h"

using namespace banktest;

namespace
{
// One factory bank (index 0) and one user bank (index 1) with the given
// presets and folders.
struct Library
{
    // Members are destroyed in reverse order, so the store goes before the folder that holds its
    // files.
    ScratchFolder scratch;
    qel::SharedBanks store;

    // Both files must exist before rescanBanks runs, because the scan is what fills the store. The
    // factory folder is passed first, which gives the factory bank index 0 and the user bank index
    // 1.
    explicit Library (const std::vector<std::string>& presets, const std::vector<std::string>& folders = {})
    {
        simpleBank ("Factory", { "F/One", "F/Two", "Top" }, { "F", "F/Empty" }).writeTo (scratch.file ("factory/f.qel"));
        simpleBank ("User", presets, folders).writeTo (scratch.file ("user/u.qel"));
        store.rescanBanks (scratch.file ("factory"), scratch.file ("user"));
    }

    // getUnchecked does no range check, so this relies on the constructor's scan having listed
    // both banks. Don't hold the reference across a rescan, which replaces the bank objects.
    qel::Bank& user() { return *store.banks.getUnchecked (1); }
    juce::File userFile() const { return scratch.file ("user/u.qel"); }

    // Reads the bank in memory, not the file. Positions in the result equal preset indices, so
    // comparing it with a list checks order as well as names.
    juce::StringArray presets (int bank = 1) const
    {
        juce::StringArray result;
        for (const auto& p : store.banks[bank]->presets)
            result.add (p.name);
        return result;
    }

    juce::StringArray folders (int bank = 1) const { return store.banks[bank]->folders; }

    // The names as the bank file stores them, and each entry's own "name".
    juce::String storedMeta() const { return entryText (userFile(), "__PRESET_META__"); }
    // Looks into the numbered entry itself, while storedMeta() shows the list in the meta entry. A
    // save has to keep the two in step. Text that does not parse gives an empty string here.
    juce::String storedName (int i) const
    {
        return juce::JSON::parse (entryText (userFile(), qel::presetEntryName (i)))["name"].toString();
    }
};

juce::StringArray list (std::initializer_list<const char*> items)
{
    juce::StringArray result;
    for (const auto* i : items)
        result.add (i);
    return result;
}
} // namespace

TEST (FolderQueries, TakenPathsAndIndices)
{
    // The names are chosen to collide: "Pads" is both a preset and a folder, "Pads2" merely starts
    // with the same letters, and "Empty" exists only as the parent of a listed folder.
    Library lib ({ "Pads/Warm", "Pads/Sub/Deep", "Pads", "Pads2/x", "Lead" }, { "Empty/Inner" });

    // A folder counts as taken when a preset or a listed folder lies at or below it: "Pads/Sub"
    // through "Pads/Sub/Deep", "Empty" through "Empty/Inner". A preset called "Lead" makes no
    // folder, "Pad" is not a whole path part, and case matters.
    const std::pair<const char*, bool> taken[] { { "Pads", true }, { "Pads/Sub", true }, { "Empty", true }, { "Empty/Inner", true }, { "Lead", false }, { "Pad", false }, { "", false }, { "pads", false } };
    for (const auto& [path, expected] : taken)
        EXPECT_EQ (lib.store.isFolderPathTaken (1, path), expected) << path;
    EXPECT_FALSE (lib.store.isFolderPathTaken (7, "Pads"));

    // Presets in subfolders are included, hence index 1 for "Pads/Sub/Deep". The preset "Pads" (2)
    // and "Pads2/x" (3) are outside, since neither name starts with "Pads/".
    EXPECT_EQ (lib.store.presetIndicesInFolder (1, "Pads"), juce::Array<int> ({ 0, 1 }));
    // The empty path stands for the whole bank, so all five indices come back.
    EXPECT_EQ (lib.store.presetIndicesInFolder (1, ""), juce::Array<int> ({ 0, 1, 2, 3, 4 }));
    EXPECT_TRUE (lib.store.presetIndicesInFolder (9, "").isEmpty());
    // Just the stored folder list is returned. Folders implied by preset names, such as "Pads",
    // are not in it.
    EXPECT_EQ (lib.store.getBankFolders (1), list ({ "Empty/Inner" }));
    EXPECT_TRUE (lib.store.getBankFolders (9).isEmpty());

    // The full name has to match: "Pads" is the preset at index 2, while "Pads/Sub" exists only as
    // a folder.
    EXPECT_TRUE (lib.store.presetNameExists (1, "Pads"));
    EXPECT_FALSE (lib.store.presetNameExists (1, "Pads/Sub"));
}

TEST (UniqueNames, FoldersAndPresets)
{
    Library lib ({ "A/x", "B", "Lead", "Lead 2", "Folder/y" }, { "Pads", "Pads 2", "Pads/Soft" });

    // A folder path must also avoid preset names, so "B" becomes "B 2" although no folder "B"
    // exists. Numbers start at 2 and skip taken ones: "Pads 2" is listed, which leaves "Pads 3".
    // The number goes at the end of the full path.
    const std::pair<const char*, const char*> folders[] {
        { "A", "A 2" },
        { "B", "B 2" },
        { "Pads", "Pads 3" },
        { "Pads/Soft", "Pads/Soft 2" },
        { "New", "New" },
    };
    for (const auto& [path, expected] : folders)
        EXPECT_EQ (lib.store.makeUniqueFolderPath (1, path), expected) << path;
    // With no such bank there is nothing to collide with, and the path comes back unchanged.
    EXPECT_EQ (lib.store.makeUniqueFolderPath (5, "A"), "A");

    // Preset names are checked against presets alone, so the folders "Folder" and "Pads" don't get
    // in the way. "Lead 2" exists, so "Lead" goes on to "Lead 3"; "lead" differs by case and is
    // free.
    const std::pair<const char*, const char*> presets[] {
        { "Lead", "Lead 3" },
        { "B", "B 2" },
        { "Folder", "Folder" },
        { "Pads", "Pads" },
        { "lead", "lead" },
    };
    for (const auto& [name, expected] : presets)
        EXPECT_EQ (lib.store.makeUniquePresetName (1, name), expected) << name;
    EXPECT_EQ (lib.store.makeUniquePresetName (5, "Lead"), "Lead");
}

TEST (FolderOperations, AddAndDelete)
{
    // "AB/z" and the preset "A" begin with the letter of the folder to be deleted but are not
    // inside it. They must survive.
    Library lib ({ "A/x", "A/B/y", "AB/z", "A", "Keep" }, { "A", "A/B", "AB" });
    // A successful call must leave the error text alone; the marker shows whether one wrote to it.
    juce::String error = "untouched";

    // The path is listed as one item; its parent "X" is not added separately.
    EXPECT_TRUE (lib.store.addFolder (1, "X/Y", error));
    EXPECT_EQ (lib.folders(), list ({ "A", "A/B", "AB", "X/Y" }));
    EXPECT_TRUE (lib.storedMeta().contains (R"("folder_names": ["A", "A/B", "AB", "X/Y"])")) << lib.storedMeta();

    // Adding a folder that is already there succeeds without saving, so the file keeps its time
    // stamp.
    const auto modified = lib.userFile().getLastModificationTime();
    EXPECT_TRUE (lib.store.addFolder (1, "A", error));
    EXPECT_EQ (lib.userFile().getLastModificationTime(), modified);

    // Deleting takes the whole subtree: presets 0 and 1 and the folders "A" and "A/B". Of five
    // presets three remain.
    EXPECT_TRUE (lib.store.deleteFolder (1, "A", error));
    EXPECT_EQ (error, "untouched");
    EXPECT_EQ (lib.presets(), list ({ "AB/z", "A", "Keep" }));
    EXPECT_EQ (lib.folders(), list ({ "AB", "X/Y" }));
    // The cache holds one slot per preset and has to shrink with the list, or later indices would
    // hit the wrong slot.
    EXPECT_EQ (lib.user().cache.size(), 3);
    // Entries are renumbered from zero on saving: "AB/z" moves from index 2 to 0 and "Keep" from 4
    // to 2.
    EXPECT_EQ (lib.storedName (0), "AB/z");
    EXPECT_EQ (lib.storedName (2), "Keep");
    // Three preset entries plus the meta entry; no old numbered entry stays behind.
    EXPECT_EQ (entryNames (lib.userFile()).size(), 4);

    EXPECT_FALSE (lib.store.addFolder (1, "", error));
    EXPECT_EQ (error, "Folder name is empty.");
    EXPECT_FALSE (lib.store.deleteFolder (1, "", error));
    EXPECT_EQ (error, "Folder path is empty.");
}

TEST (FolderOperations, Move)
{
    // The target "B/A" is already listed, so this move merges into an existing folder.
    Library lib ({ "A/x", "A/C/y", "AB/z", "A" }, { "A", "A/C", "B/A" });
    ASSERT_TRUE (lib.store.readPreset (lib.user(), 0).isObject()); // cached before the move
    juce::String error = "untouched";

    EXPECT_TRUE (lib.store.moveFolder (1, "A", "B/A", error));
    EXPECT_EQ (error, "untouched");
    // Only the leading "A/" is replaced: "A/C/y" becomes "B/A/C/y". Presets keep their positions,
    // and the preset "A" is no part of the folder.
    EXPECT_EQ (lib.presets(), list ({ "B/A/x", "B/A/C/y", "AB/z", "A" }));
    // The moved "A" turns into "B/A", which was listed before; the duplicate is dropped.
    EXPECT_EQ (lib.folders(), list ({ "B/A", "B/A/C" }));
    // Slot 0 was filled before the move, so changing just the name lists would leave the stale
    // "A/x" here.
    EXPECT_EQ (lib.user().cache[0]["name"].toString(), "B/A/x");
    EXPECT_EQ (lib.storedName (0), "B/A/x");
    EXPECT_TRUE (lib.storedMeta().contains (R"("preset_names": ["B/A/x", "B/A/C/y", "AB/z", "A"])")) << lib.storedMeta();

    const auto modified = lib.userFile().getLastModificationTime();
    // Moving a folder onto itself is accepted as nothing to do, and the file is not written.
    EXPECT_TRUE (lib.store.moveFolder (1, "B/A", "B/A", error));
    EXPECT_EQ (lib.userFile().getLastModificationTime(), modified);
    // "ABC" starts with the text "AB" but is not below "AB/", so it doesn't count as moving a
    // folder into itself.
    EXPECT_TRUE (lib.store.moveFolder (1, "AB", "ABC", error));
    EXPECT_EQ (lib.presets()[2], "ABC/z");

    EXPECT_FALSE (lib.store.moveFolder (1, "B", "B/Inner", error));
    EXPECT_EQ (error, "Cannot move a folder into itself.");
    EXPECT_FALSE (lib.store.moveFolder (1, "", "X", error));
    EXPECT_EQ (error, "Folder path is empty.");
    EXPECT_FALSE (lib.store.moveFolder (1, "X", "", error));
    EXPECT_EQ (error, "Folder path is empty.");
    EXPECT_FALSE (lib.store.moveFolder (0, "F", "G", error));
    EXPECT_EQ (error, "Bank \"Factory\" is read-only.");
}

TEST (FolderOperations, CopyWithinAndAcrossBanks)
{
    Library lib ({ "A/x", "A/S/y", "Other" }, { "A", "A/S", "A/Empty" });
    // The file holds a threshold for this preset, not a ratio. Finding the ratio in the copy later
    // shows that copying reads through the cache.
    lib.user().cache.set (0, juce::JSON::parse (R"({"name": "A/x", "params": {"ratio": "2"}, "extra": 1})"));
    juce::String error = "untouched";

    EXPECT_TRUE (lib.store.copyFolder (1, "A", 1, "A 2", error));
    EXPECT_EQ (error, "untouched");
    // Copies go to the end in source order, so the indices of existing presets stay valid.
    EXPECT_EQ (lib.presets(), list ({ "A/x", "A/S/y", "Other", "A 2/x", "A 2/S/y" }));
    // Listed folders are copied along with the presets; otherwise "A/Empty", which holds no
    // preset, would be lost.
    EXPECT_EQ (lib.folders(), list ({ "A", "A/S", "A/Empty", "A 2", "A 2/S", "A 2/Empty" }));
    // Only "name" and "params" are copied.
    EXPECT_EQ (entryText (lib.userFile(), "preset_003"), R"({"name": "A 2/x", "params": {"ratio": "2"}})");

    EXPECT_FALSE (lib.store.copyFolder (1, "A", 1, "A/B", error));
    EXPECT_EQ (error, "Cannot copy a folder into itself.");
    // Unlike moveFolder, copying onto the same path is an error.
    EXPECT_FALSE (lib.store.copyFolder (1, "A", 1, "A", error));
    EXPECT_EQ (error, "Cannot copy a folder into itself.");

    // From the read-only factory bank into the user bank, same path.
    EXPECT_TRUE (lib.store.copyFolder (0, "F", 1, "F", error));
    // Five presets plus "F/One" and "F/Two" make seven. A read-only bank may be the source; just
    // the target has to be writable.
    EXPECT_EQ (lib.presets().size(), 7);
    EXPECT_EQ (lib.presets()[5], "F/One");
    EXPECT_TRUE (lib.folders().contains ("F/Empty"));

    EXPECT_FALSE (lib.store.copyFolder (2, "F", 1, "F", error));
    EXPECT_EQ (error, "Source bank index out of range.");
    EXPECT_FALSE (lib.store.copyFolder (1, "A", 0, "A", error));
    EXPECT_EQ (error, "Bank \"Factory\" is read-only.");
    EXPECT_FALSE (lib.store.copyFolder (1, "", 1, "X", error));
    EXPECT_EQ (error, "Folder path is empty.");
}

TEST (FolderOperations, CopyStopsBeforeAnyChangeOnAnUnreadablePreset)
{
    auto spec = simpleBank ("Src", { "A/good", "A/bad" });
    // The meta entry still lists "A/bad", but its entry now holds a JSON null instead of an
    // object, so the bank loads and the preset can't be read.
    spec.entries[1].second = "null";
    Library lib ({ "Keep" });
    spec.writeTo (lib.scratch.file ("user/v.qel"));
    // The fixture scanned before v.qel was written, so a second scan is needed. The new file sorts
    // after u.qel and gets index 2.
    lib.store.rescanBanks (lib.scratch.file ("factory"), lib.scratch.file ("user"));

    juce::String error;
    ASSERT_EQ (lib.store.banks[2]->displayName, "Src");
    // "A/good" comes first and is readable, yet nothing of it arrives: the sources are all read
    // before the target is touched.
    EXPECT_FALSE (lib.store.copyFolder (2, "A", 1, "B", error));
    EXPECT_EQ (error, "Cannot read preset \"A/bad\".");
    EXPECT_EQ (lib.presets(), list ({ "Keep" }));
    EXPECT_TRUE (lib.folders().isEmpty());
}

TEST (PresetOperations, AddOverwriteRenameDelete)
{
    Library lib ({ "Lead", "Pads/Warm" });
    juce::StringPairArray values;
    values.set ("threshold", "-12.5");
    values.set ("ratio", "4");
    juce::String error = "untouched";

    // addPreset doesn't make names unique. A second "Lead" is appended, and the first keeps its
    // index and contents.
    EXPECT_TRUE (lib.store.addPreset (1, "Lead", values, error));
    EXPECT_EQ (lib.presets(), list ({ "Lead", "Pads/Warm", "Lead" }));
    EXPECT_EQ (entryText (lib.userFile(), "preset_002"), R"({"name": "Lead", "params": {"threshold": "-12.5", "ratio": "4"}})");

    values.set ("ratio", "8");
    // Overwriting replaces the params; name and position stay.
    EXPECT_TRUE (lib.store.overwritePreset (1, 1, values, error));
    EXPECT_EQ (lib.presets()[1], "Pads/Warm");
    EXPECT_EQ (entryText (lib.userFile(), "preset_001"), R"({"name": "Pads/Warm", "params": {"threshold": "-12.5", "ratio": "8"}})");

    // Renaming to the current name succeeds, even though another preset is also called "Lead".
    EXPECT_TRUE (lib.store.renamePreset (1, 0, "Lead", error));
    EXPECT_TRUE (lib.store.renamePreset (1, 0, "Bass/Sub", error));
    EXPECT_EQ (lib.storedName (0), "Bass/Sub");
    EXPECT_TRUE (lib.storedMeta().contains (R"("preset_names": ["Bass/Sub", "Pads/Warm", "Lead"])"));

    EXPECT_TRUE (lib.store.deletePreset (1, 0, error));
    EXPECT_EQ (error, "untouched");
    EXPECT_EQ (lib.presets(), list ({ "Pads/Warm", "Lead" }));
    // The last entry, preset_002, must vanish and the remaining two move down, so that entry
    // numbers match the indices again.
    EXPECT_EQ (entryNames (lib.userFile()), list ({ "__PRESET_META__", "preset_000", "preset_001" }));
    EXPECT_EQ (lib.storedName (0), "Pads/Warm");
}

TEST (PresetOperations, CopyFromAnyBank)
{
    Library lib ({ "Mine" });
    juce::String error = "untouched";

    // Index 2 of the factory bank is "Top". The copy takes its params and gets the new name.
    EXPECT_TRUE (lib.store.copyPreset (0, 2, 1, "Top copy", error));
    EXPECT_TRUE (lib.store.copyPreset (1, 0, 1, "Mine 2", error));
    EXPECT_EQ (error, "untouched");
    EXPECT_EQ (lib.presets(), list ({ "Mine", "Top copy", "Mine 2" }));
    EXPECT_EQ (entryText (lib.userFile(), "preset_001"), R"({"name": "Top copy", "params": {"threshold": "-3"}})");

    // A preset index beyond the source bank is reported as a failed read, not as an index error.
    EXPECT_FALSE (lib.store.copyPreset (0, 9, 1, "X", error));
    EXPECT_EQ (error, "Cannot read source preset.");
    EXPECT_FALSE (lib.store.copyPreset (4, 0, 1, "X", error));
    EXPECT_EQ (error, "Source bank index out of range.");
}

TEST (PresetOperations, ChecksComeBeforeAnyChange)
{
    Library lib ({ "A" });
    const juce::StringPairArray values;
    // A copy of the names, so later changes to the bank could not alter it.
    const auto factoryBefore = lib.presets (0);

    struct Case
    {
        const char* what;
        std::function<bool (juce::String&)> run;
        const char* error;
    };
    auto& s = lib.store;
    // The user bank holds one preset, so index 1 is just past the end and -1 just before the
    // start; bank 2 is likewise one too far. The lambdas refer to s and values, which outlive the
    // array.
    const Case cases[] {
        { "add to factory", [&] (juce::String& e)
          { return s.addPreset (0, "X", values, e); },
          "Bank \"Factory\" is read-only." },
        { "overwrite factory", [&] (juce::String& e)
          { return s.overwritePreset (0, 0, values, e); },
          "Bank \"Factory\" is read-only." },
        { "rename factory", [&] (juce::String& e)
          { return s.renamePreset (0, 0, "X", e); },
          "Bank \"Factory\" is read-only." },
        { "delete factory", [&] (juce::String& e)
          { return s.deletePreset (0, 0, e); },
          "Bank \"Factory\" is read-only." },
        { "folder in factory", [&] (juce::String& e)
          { return s.addFolder (0, "X", e); },
          "Bank \"Factory\" is read-only." },
        { "delete factory folder", [&] (juce::String& e)
          { return s.deleteFolder (0, "F", e); },
          "Bank \"Factory\" is read-only." },
        { "copy into factory", [&] (juce::String& e)
          { return s.copyPreset (1, 0, 0, "X", e); },
          "Bank \"Factory\" is read-only." },
        { "add out of range", [&] (juce::String& e)
          { return s.addPreset (2, "X", values, e); },
          "Bank index out of range." },
        { "overwrite index", [&] (juce::String& e)
          { return s.overwritePreset (1, 1, values, e); },
          "Preset index out of range." },
        { "rename index", [&] (juce::String& e)
          { return s.renamePreset (1, -1, "X", e); },
          "Preset index out of range." },
        { "delete index", [&] (juce::String& e)
          { return s.deletePreset (1, 1, e); },
          "Preset index out of range." },
    };
    const auto fileBefore = lib.userFile().loadFileAsString();

    for (const auto& c : cases)
    {
        // A fresh string for each case, so that a message left by the previous one can't satisfy
        // the check.
        juce::String error;
        EXPECT_FALSE (c.run (error)) << c.what;
        EXPECT_EQ (error, c.error) << c.what;
    }
    EXPECT_EQ (lib.presets (0), factoryBefore);
    EXPECT_EQ (lib.presets(), list ({ "A" }));
    EXPECT_EQ (lib.userFile().loadFileAsString(), fileBefore);
}

TEST (PresetOperations, FailedWriteKeepsTheChangeInMemoryAndTheOldFile)
{
    Library lib ({ "A", "B" });
    const auto before = lib.userFile().loadFileAsString();
    // A folder at the path of the temporary file makes opening it for writing fail, so the save
    // stops before u.qel is replaced.
    ASSERT_TRUE (lib.scratch.file ("user/u.tmp").createDirectory().wasOk());

    juce::String error;
    EXPECT_FALSE (lib.store.renamePreset (1, 0, "Z", error));
    EXPECT_TRUE (error.startsWith ("Cannot open for writing: ")) << error;
    // The rename isn't rolled back: memory has "Z" while the file still has "A". A false result
    // therefore does not mean that the bank is unchanged.
    EXPECT_EQ (lib.presets(), list ({ "Z", "B" }));
    EXPECT_EQ (lib.userFile().loadFileAsString(), before);
}
