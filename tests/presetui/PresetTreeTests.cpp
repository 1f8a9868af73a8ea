// The tree's rows: names, painting, clicks, the slow second click, and drag
// and drop through the tree's own drop interface.
#include "ManagerFixture.h"

#include "support/Painting.h"

using namespace managertest;

TEST (PresetTreeHelpers, PathsAndDragDescriptions)
{
    EXPECT_EQ (lastPathComponent ("Pads/Warm/Glass"), "Glass");
    EXPECT_EQ (lastPathComponent ("Init"), "Init");
    // A trailing slash leaves an empty last component, not the folder's name.
    EXPECT_EQ (lastPathComponent ("Pads/"), "");
    EXPECT_EQ (parentPathOf ("Pads/Warm/Glass"), "Pads/Warm");
    EXPECT_EQ (parentPathOf ("Init"), "");

    DragInfo info;
    // Makes and parses a description in one go, so both functions have to agree on the property
    // names.
    ASSERT_TRUE (parseDragDescription (makePresetDragDescription (2, 5), info));
    EXPECT_FALSE (info.isFolder);
    EXPECT_EQ (info.bank, 2);
    EXPECT_EQ (info.preset, 5);
    // Compared as text, so the order of the properties matters here too: type, bank, path.
    EXPECT_EQ (juce::JSON::toString (makeFolderDragDescription (1, "A/B"), true),
               "{\"type\": \"folder\", \"bank\": 1, \"path\": \"A/B\"}");

    DragInfo folder;
    ASSERT_TRUE (parseDragDescription (makeFolderDragDescription (0, "Leads"), folder));
    EXPECT_TRUE (folder.isFolder);
    EXPECT_EQ (folder.path, "Leads");

    // All but the last entry must be refused: a plain string, a negative bank or preset index, an
    // empty folder path and an unknown type. The last one sits in the same array but is checked on
    // its own below.
    const juce::var refused[] = {
        juce::var ("preset"),
        makePresetDragDescription (-1, 0),
        makePresetDragDescription (0, -1),
        makeFolderDragDescription (0, ""),
        makeFolderDragDescription (-2, "A"),
        juce::JSON::parse ("{\"type\": \"bank\", \"bank\": 0}"),
        juce::JSON::parse ("{\"type\": \"preset\", \"bank\": 0}"), // no index: reads as 0, accepted
    };
    // Stops one short of the end: with seven entries, i runs from 0 to 5 and leaves out the
    // accepted one.
    for (size_t i = 0; i + 1 < std::size (refused); ++i)
    {
        DragInfo out;
        EXPECT_FALSE (parseDragDescription (refused[i], out)) << i;
    }
    // A preset description without an index is taken as preset 0, so the parser does not tell a
    // missing index from a real 0.
    DragInfo missing;
    EXPECT_TRUE (parseDragDescription (refused[std::size (refused) - 1], missing));
    EXPECT_EQ (missing.preset, 0);
}

TEST_F (ManagerTest, RowsNameThemselvesAndOnlyFoldersAndPresetsDrag)
{
    // The unique name is made of kind, bank index and name or full path, which keeps "Mono"
    // folders with different parents apart. Two presets of the same path in one bank would still
    // share a unique name.
    EXPECT_EQ (bankRow (1)->getUniqueName(), "bank_1_My Presets");
    EXPECT_EQ (folderRow (1, "Leads/Mono")->getUniqueName(), "folder_1_Leads/Mono");
    EXPECT_EQ (presetRow (1, "Pads/Warm")->getUniqueName(), "preset_1_Pads/Warm");

    // JUCE's TreeView starts no drag for a row whose description is void, which is what keeps
    // banks in place.
    EXPECT_TRUE (bankRow (1)->getDragSourceDescription().isVoid());
    EXPECT_EQ (juce::JSON::toString (presetRow (1, "Pads/Warm")->getDragSourceDescription(), true),
               "{\"type\": \"preset\", \"bank\": 1, \"preset\": 3}");

    EXPECT_EQ (bankRow (1)->getEditableName(), "My Presets");
    // The editable name is the last component alone, so a rename changes that part and keeps the
    // parent path: "Leads/Saw" renamed to "Lead" becomes "Leads/Lead".
    EXPECT_EQ (folderRow (1, "Leads/Mono")->getEditableName(), "Mono");
    EXPECT_FALSE (bankRow (0)->isWritable());
    EXPECT_FALSE (presetRow (0, "Drums/Kick")->isWritable());
    EXPECT_TRUE (presetRow (2, "Bass")->isWritable());

    // Presets are never drop targets.
    EXPECT_FALSE (presetRow (1, "Init")->isInterestedInDragSource (dragAt (makePresetDragDescription (2, 0), {})));
}

TEST_F (ManagerTest, RowsPaintByKindAndState)
{
    processor->loadPreset (1, 0); // Init is current
    select (presetRow (1, "Pads/Warm"));

    // Paints one row into a cleared transparent image, so a pixel the row does not touch stays
    // 0x00000000. The software image type keeps the pixels in memory, where they can be read back
    // alike on all platforms.
    const auto paint = [] (juce::TreeViewItem& item)
    {
        juce::Image image (juce::Image::ARGB, 200, 20, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        item.paintItem (g, 200, 20);
        return image;
    };

    // The selected row's background; an unselected row leaves it clear.
    EXPECT_TRUE (painttest::pixelIs (paint (*presetRow (1, "Pads/Warm")), 150, 2, juce::Colour (0xff2a4a6a)));
    EXPECT_TRUE (painttest::pixelIs (paint (*presetRow (2, "Bass")), 150, 2, juce::Colour (0x00000000)));

    // Icons at x = 3 around the row's middle (y 10).
    EXPECT_TRUE (painttest::pixelIs (paint (*bankRow (1)), 7, 10, juce::Colour (0xff78aadc).withAlpha ((juce::uint8) 0xb2), 2));
    EXPECT_TRUE (painttest::pixelIs (paint (*bankRow (0)), 7, 12, juce::Colour (0xff6a6a6a), 2)); // the padlock's body
    EXPECT_TRUE (painttest::pixelIs (paint (*folderRow (1, "Pads")), 10, 11, juce::Colour (0xffd4c060), 2));
    EXPECT_TRUE (painttest::pixelIs (paint (*folderRow (0, "Drums")), 10, 11, juce::Colour (0xffd4c060).withAlpha ((juce::uint8) 0x8c), 2));
    // The current preset's larger dot, and a plain preset's small one.
    EXPECT_TRUE (painttest::pixelIs (paint (*presetRow (1, "Init")), 8, 10, juce::Colour (0xffe8a040), 2));
    // 0x73 is 115 of 255, about 45 %. The writable and the read-only preset share this alpha and
    // differ in the base colour.
    EXPECT_TRUE (painttest::pixelIs (paint (*presetRow (2, "Bass")), 8, 10, juce::Colour (0xffd0dce8).withAlpha ((juce::uint8) 0x73), 2));
    EXPECT_TRUE (painttest::pixelIs (paint (*presetRow (0, "Bright")), 8, 10, juce::Colour (0xff808898).withAlpha ((juce::uint8) 0x73), 2));
    // The small dot covers x 8 but not x 5, which bounds its size on the left.
    EXPECT_TRUE (painttest::pixelIs (paint (*presetRow (0, "Bright")), 5, 10, juce::Colour (0x00000000)));
}

//==============================================================================
// The slow second click.

TEST_F (ManagerTest, SlowSecondClickRenamesBetween600And2500Milliseconds)
{
    struct Case
    {
        juce::uint32 msSinceFirstClick;
        bool renames;
    };

    // A margin of a few tens of milliseconds on each bound: the click reads
    // the clock itself, a moment after the test set the first click's time.
    for (const auto& c : { Case { 560, false }, Case { 640, true }, Case { 2450, true }, Case { 2560, false } })
    {
        resetLibrary();
        click (presetRow (1, "Pads/Warm"));
        // Moves the first click into the past instead of sleeping, so the time between the clicks
        // is set by the case.
        panel->lastClickTime = juce::Time::getMillisecondCounter() - c.msSinceFirstClick;
        click (presetRow (1, "Pads/Warm"));

        // The second click merely marks the row as pending. The editor opens later from a timer,
        // which is why it is waited for separately.
        EXPECT_EQ (panel->pendingRenameItem != nullptr, c.renames) << c.msSinceFirstClick;
        // Where the editor is expected, the limit is generous for slow machines. Where it is not,
        // 600 ms is the time in which it must stay away.
        EXPECT_EQ (testsupport::waitFor ([this]
                                         { return panel->renameEditor != nullptr; },
                                         c.renames ? 30000 : 600),
                   c.renames)
            << c.msSinceFirstClick;
        if (c.renames)
        {
            // The editor holds "Warm", not "Pads/Warm": the folder part is not open to editing.
            EXPECT_EQ (panel->renameEditor->getText(), "Warm");
        }
    }
}

TEST_F (ManagerTest, PendingRenameIsCancelledByOtherClicksAndDrags)
{
    // Each entry is one event that must call off the pending rename: a right click, a click on
    // another row, a Shift click, a double click, the start of a drag and a rebuild of the tree.
    // They are functions because the rows have to be looked up after resetLibrary().
    const std::function<void()> cancellers[] = {
        [this]
        { rightClick (presetRow (1, "Pads/Warm")); },
        [this]
        { click (presetRow (1, "Init")); },
        [this]
        { click (presetRow (1, "Pads/Warm"), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier)); },
        [this]
        { click (presetRow (1, "Pads/Warm"), juce::ModifierKeys::leftButtonModifier, 2); },
        [this]
        { panel->dragOperationStarted (dragAt (makePresetDragDescription (1, 3), {})); },
        [this]
        { panel->rebuildTree(); },
    };

    int i = 0;
    for (const auto& cancel : cancellers)
    {
        resetLibrary();
        click (presetRow (1, "Pads/Warm"));
        // 1000 ms lies well inside the window from 600 to 2500, so the second click does set up a
        // rename.
        panel->lastClickTime = juce::Time::getMillisecondCounter() - 1000;
        click (presetRow (1, "Pads/Warm"));
        // Without a pending rename the checks after cancel() would pass for nothing, so the test
        // stops here.
        ASSERT_NE (panel->pendingRenameItem, nullptr);

        cancel();
        // Both halves have to go: a timer left running would still fire, and a row pointer kept
        // over a rebuild could refer to a row that no longer exists.
        EXPECT_EQ (panel->pendingRenameItem, nullptr) << i;
        EXPECT_FALSE (panel->isTimerRunning()) << i;
        ++i;
    }
    EXPECT_EQ (panel->renameEditor, nullptr);
}

TEST_F (ManagerTest, SlowSecondClickOnAReadOnlyRowDoesNotRename)
{
    // The click also selects the row, so the F2 key below acts on the same read-only preset.
    click (presetRow (0, "Bright"));
    panel->lastClickTime = juce::Time::getMillisecondCounter() - 1000;
    click (presetRow (0, "Bright"));
    EXPECT_EQ (panel->pendingRenameItem, nullptr);

    // Nor does F2.
    pressKey (juce::KeyPress::F2Key);
    EXPECT_EQ (panel->renameEditor, nullptr);
}

//==============================================================================
// Drag and drop.

TEST_F (ManagerTest, DropsMoveOrCopyPresetsAndFolders)
{
    struct Case
    {
        const char* what;
        std::function<juce::var()> description;
        std::function<PmItem*()> target;
        // Holds Ctrl during the drop, which asks for a copy instead of a move.
        bool copyKey;
        bool accepted;
        const char* files; // the two user banks' preset lists afterwards
    };

    // Presets are joined with "|" and the two banks separated by ";". A bank that lost its last
    // preset leaves nothing after the ";".
    const auto unchanged = "Init|Leads/Saw|Leads/Mono/Square|Pads/Warm;Bass";

    // A move inside a bank renames in place: Leads/Saw at index 1 becomes Pads/Saw, still at index
    // 1. Copies and moves to another bank are added at the end. An item keeps its last component
    // and takes the target's path in front, and a copy whose name is taken gets a number, as in
    // "Init 2" or "Pads 2/Warm". Items of the read-only bank are copied with or without the key. A
    // move that would change nothing is refused, as is a folder dropped into itself or its
    // subtree.
    const Case cases[] = {
        { "preset into another folder keeps its position", []
          { return makePresetDragDescription (1, 1); },
          [this]
          { return folderRow (1, "Pads"); },
          false, true, "Init|Pads/Saw|Leads/Mono/Square|Pads/Warm;Bass" },
        { "preset onto its own bank level", []
          { return makePresetDragDescription (1, 0); },
          [this]
          { return bankRow (1); },
          false, false, unchanged },
        { "preset copied onto its own level", []
          { return makePresetDragDescription (1, 0); },
          [this]
          { return bankRow (1); },
          true, true, "Init|Leads/Saw|Leads/Mono/Square|Pads/Warm|Init 2;Bass" },
        { "preset moved to another bank", []
          { return makePresetDragDescription (2, 0); },
          [this]
          { return folderRow (1, "Leads"); },
          false, true, "Init|Leads/Saw|Leads/Mono/Square|Pads/Warm|Leads/Bass;" },
        { "preset onto a name taken in the target", []
          { return makePresetDragDescription (1, 3); },
          [this]
          { return folderRow (1, "Leads"); },
          false, true, "Init|Leads/Saw|Leads/Mono/Square|Leads/Warm;Bass" },
        { "factory preset is copied, whatever the keys", []
          { return makePresetDragDescription (0, 1); },
          [this]
          { return bankRow (2); },
          false, true, "Init|Leads/Saw|Leads/Mono/Square|Pads/Warm;Bass|Kick" },
        { "nothing goes into a read-only bank", []
          { return makePresetDragDescription (1, 0); },
          [this]
          { return folderRow (0, "Drums"); },
          true, false, unchanged },
        { "folder onto itself", []
          { return makeFolderDragDescription (1, "Leads"); },
          [this]
          { return folderRow (1, "Leads"); },
          true, false, unchanged },
        { "folder into its own subtree", []
          { return makeFolderDragDescription (1, "Leads"); },
          [this]
          { return folderRow (1, "Leads/Mono"); },
          true, false, unchanged },
        { "folder moved up to the bank", []
          { return makeFolderDragDescription (1, "Leads/Mono"); },
          [this]
          { return bankRow (1); },
          false, true, "Init|Leads/Saw|Mono/Square|Pads/Warm;Bass" },
        { "top-level folder onto its own bank", []
          { return makeFolderDragDescription (1, "Pads"); },
          [this]
          { return bankRow (1); },
          false, false, unchanged },
        { "top-level folder copied onto its own bank", []
          { return makeFolderDragDescription (1, "Pads"); },
          [this]
          { return bankRow (1); },
          true, true, "Init|Leads/Saw|Leads/Mono/Square|Pads/Warm|Pads 2/Warm;Bass" },
        { "folder moved to another bank", []
          { return makeFolderDragDescription (1, "Leads"); },
          [this]
          { return bankRow (2); },
          false, true, "Init|Pads/Warm;Bass|Leads/Saw|Leads/Mono/Square" },
        { "factory folder copied into an empty folder", []
          { return makeFolderDragDescription (0, "Drums"); },
          [this]
          { return folderRow (1, "Keys"); },
          false, true,
          "Init|Leads/Saw|Leads/Mono/Square|Pads/Warm|Keys/Drums/Kick;Bass" },
        { "a drag from elsewhere", []
          { return juce::var ("files"); },
          [this]
          { return bankRow (1); },
          false, false,
          unchanged },
    };

    for (const auto& c : cases)
    {
        // Each case starts from the same files, and the counter and message checks at the end of
        // the loop need both to start from zero as well.
        resetLibrary();
        const auto before = allFiles();
        if (c.copyKey)
            juce::ModifierKeys::currentModifiers = juce::ModifierKeys::ctrlModifier;

        // The modifiers are global state in JUCE, so they are set just before the drop and cleared
        // right after it, ahead of the checks and the next case.
        const auto accepted = drop (c.description(), c.target());
        juce::ModifierKeys::currentModifiers = {};

        EXPECT_EQ (accepted, c.accepted) << c.what;
        EXPECT_EQ (userFiles(), c.files) << c.what;
        if (! c.accepted)
        {
            EXPECT_TRUE (allFiles() == before) << c.what;
        }
        // An accepted drop counts as one change, even a move between banks that rewrites two
        // files.
        EXPECT_EQ (presetsChanged, c.accepted ? 1 : 0) << c.what;
        EXPECT_TRUE (dialogs.messages.empty()) << c.what << ": " << lastMessage();
    }
}

TEST_F (ManagerTest, DroppedItemIsSelected)
{
    ASSERT_TRUE (drop (makePresetDragDescription (1, 1), folderRow (1, "Pads")));
    ASSERT_NE (presetRow (1, "Pads/Saw"), nullptr);
    EXPECT_TRUE (presetRow (1, "Pads/Saw")->isSelected());

    // Shift asks for a copy just as Ctrl does.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::shiftModifier;
    ASSERT_TRUE (drop (makeFolderDragDescription (1, "Leads"), bankRow (2)));
    EXPECT_TRUE (folderRow (2, "Leads")->isSelected());
    EXPECT_NE (folderRow (1, "Leads"), nullptr); // copied, not moved
}

TEST_F (ManagerTest, MovingTheCurrentPresetKeepsItCurrent)
{
    // The current preset sits two levels below the folder's parent, so it is moved along with
    // "Leads" rather than dragged itself.
    processor->loadPreset (1, 2); // Leads/Mono/Square
    ASSERT_TRUE (drop (makeFolderDragDescription (1, "Leads"), bankRow (2)));
    EXPECT_EQ (processor->getCurrentBankName(), "Second");
    EXPECT_EQ (processor->getCurrentPresetName(), "Leads/Mono/Square");
    EXPECT_EQ (processor->getCurrentBankIndex(), 2);

    // "Second" now holds Bass, Leads/Saw and Leads/Mono/Square, so the current preset is index 2.
    // Dragged alone, it keeps just its last component and becomes Pads/Square.
    ASSERT_TRUE (drop (makePresetDragDescription (2, 2), folderRow (1, "Pads")));
    EXPECT_EQ (processor->getCurrentBankName(), "My Presets");
    EXPECT_EQ (processor->getCurrentPresetName(), "Pads/Square");

    // A copy leaves the current preset where it is.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::ctrlModifier;
    // The index is asked from the processor because the two moves have changed the order in the
    // bank.
    ASSERT_TRUE (drop (makePresetDragDescription (1, processor->getCurrentPresetIndex()), bankRow (2)));
    EXPECT_EQ (processor->getCurrentBankName(), "My Presets");
    EXPECT_EQ (processor->getCurrentPresetName(), "Pads/Square");
}

// The current preset is told apart from another preset of the same name by
// where it is, not by its name: renaming or moving the other one leaves the
// current preset as it was.
TEST_F (ManagerTest, RenamingOrMovingAPresetOfTheCurrentOnesNameLeavesTheCurrentOne)
{
    // Finds a row of bank 3 by its preset index. presetRow() looks rows up by name, which cannot
    // tell two presets called "Lead" apart.
    const auto twinRow = [this] (int presetIndex) -> PmItem*
    {
        // A lambda cannot call itself by name, so the recursion goes through a std::function
        // captured by reference. It stays inside this call, so the reference does not outlive it.
        std::function<PmItem*(juce::TreeViewItem*)> find = [&] (juce::TreeViewItem* node) -> PmItem*
        {
            // The cast gives null for a null node and for a tree item that is no PmItem, such as a
            // root of another type; the search then goes on to the children.
            if (auto* item = dynamic_cast<PmItem*> (node))
                if (item->getKind() == PmItem::presetKind && item->getBankIndex() == 3 && item->presetIndex == presetIndex)
                    return item;
            // The test for null belongs to the loop condition, so an empty tree ends in the return
            // below.
            for (int i = 0; node != nullptr && i < node->getNumSubItems(); ++i)
                if (auto* found = find (node->getSubItem (i)))
                    return found;
            return nullptr;
        };
        return find (panel->tree.getRootItem());
    };

    struct Case
    {
        const char* what;
        std::function<void()> act;
        const char* twinsFile;
    };
    const Case cases[] {
        { "the other renamed",
          [this, &twinRow]
          {
              panel->beginRename (twinRow (0));
              ASSERT_NE (panel->renameEditor, nullptr);
              panel->renameEditor->setText ("Solo", false);
              panel->endRename (true);
          },
          "Solo|Lead" },
        { "the other moved to another bank",
          [this, &twinRow]
          { ASSERT_TRUE (drop (makePresetDragDescription (3, 0), bankRow (2))); },
          "Lead" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        resetLibrary();
        // Store order: Factory, My Presets, Second, Twins.
        banktest::simpleBank ("Twins", { "Lead", "Lead" }).writeTo (user.file ("Twins.qel"));
        // The file was written past the store, so the store has to read the folders again and the
        // tree has to be rebuilt before the new bank has rows.
        store().rescanBanks (factory.get(), user.get());
        panel->rebuildTree();
        settle();
        ASSERT_TRUE (processor->loadPreset (3, 1));
        // simpleBank() gives its presets thresholds of -1, -2 and so on by position, so -2 proves
        // that the second "Lead" was loaded and not its twin.
        ASSERT_FLOAT_EQ (processor->value ("threshold"), -2.0f);

        c.act();

        EXPECT_TRUE (dialogs.messages.empty()) << lastMessage();
        EXPECT_EQ (presetNamesInFile (user.file ("Twins.qel")).joinIntoString ("|"), c.twinsFile);
        EXPECT_EQ (processor->getCurrentBankName(), "Twins");
        EXPECT_EQ (processor->getCurrentPresetName(), "Lead");
        // The index may differ between the cases: the current preset stays at 1 when the other is
        // renamed, and drops to 0 when the other leaves the bank. So the index is read from the
        // processor instead of being fixed here.
        const auto b = processor->getCurrentBankIndex();
        const auto p = processor->getCurrentPresetIndex();
        ASSERT_EQ (b, 3);
        // The preset that was loaded: the second "Lead", with threshold -2.
        EXPECT_EQ (store().getPresetParams (b, p)["threshold"].toString(), "-2");
    }
}

// A move or rename whose bank file cannot be written says why, the tree shows
// what the store holds, and the current preset stays a preset the store holds:
// where it was when nothing moved, where it went when the store kept the
// change (a copy that landed before the deletion of its source failed, or a
// change held in memory that its file did not get).
TEST_F (ManagerTest, FailedMovesKeepTheCurrentPresetWhereTheStoreHoldsIt)
{
    enum Blocked
    {
        mine,
        second
    };
    struct Case
    {
        const char* what;
        int currentPreset; // in My Presets
        Blocked blocked;
        std::function<void()> act;
        const char* currentBank;
        const char* currentPresetName;
        // What is on disk, which can differ from what the store holds: after a failed rename of
        // Leads/Saw the file still says "Leads/Saw" while the store and the processor say
        // "Leads/Lead".
        const char* files; // the bank files afterwards
    };

    // Renames a row through the panel's editor, as a user would. A failing ASSERT leaves just this
    // lambda, not the test around it.
    const auto rename = [this] (PmItem* item, const juce::String& text)
    {
        ASSERT_NE (item, nullptr);
        panel->beginRename (item);
        ASSERT_NE (panel->renameEditor, nullptr);
        panel->renameEditor->setText (text, false);
        panel->endRename (true);
    };
    const auto unchanged = "Init|Leads/Saw|Leads/Mono/Square|Pads/Warm;Bass";

    const Case cases[] {
        // The copy into the other bank fails: nothing moved.
        { "preset to a bank that cannot be written", 1, second,
          [this]
          { drop (makePresetDragDescription (1, 1), bankRow (2)); },
          "My Presets", "Leads/Saw", unchanged },
        { "folder to a bank that cannot be written", 2, second,
          [this]
          { drop (makeFolderDragDescription (1, "Leads"), bankRow (2)); },
          "My Presets", "Leads/Mono/Square", unchanged },
        // The copy lands, the deletion of the source fails: the item is in
        // both files, and the current preset is the copy.
        { "preset from a bank that cannot be written", 1, mine,
          [this]
          { drop (makePresetDragDescription (1, 1), bankRow (2)); },
          "Second", "Saw", "Init|Leads/Saw|Leads/Mono/Square|Pads/Warm;Bass|Saw" },
        { "folder from a bank that cannot be written", 2, mine,
          [this]
          { drop (makeFolderDragDescription (1, "Leads"), bankRow (2)); },
          "Second", "Leads/Mono/Square", "Init|Leads/Saw|Leads/Mono/Square|Pads/Warm;Bass|Leads/Saw|Leads/Mono/Square" },
        // Inside the bank: the store holds the change in memory only.
        { "preset moved inside its bank", 1, mine,
          [this]
          { drop (makePresetDragDescription (1, 1), folderRow (1, "Pads")); },
          "My Presets", "Pads/Saw", unchanged },
        { "preset renamed", 1, mine,
          [this, rename]
          { rename (presetRow (1, "Leads/Saw"), "Lead"); },
          "My Presets", "Leads/Lead", unchanged },
        { "folder renamed", 2, mine,
          [this, rename]
          { rename (folderRow (1, "Leads"), "Low"); },
          "My Presets", "Low/Mono/Square", unchanged },
        { "bank renamed", 1, mine,
          [this, rename]
          { rename (bankRow (1), "Mine"); },
          "Mine", "Leads/Saw", unchanged },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        resetLibrary();
        // Picks a preset that the case will act on, either directly or through its folder or bank.
        ASSERT_TRUE (processor->loadPreset (1, c.currentPreset));
        const auto blockedFile = c.blocked == mine ? myPresetsFile() : secondFile();
        // Blocked after the load and before the action, so the write that fails is the one the
        // action makes.
        blockWrites (blockedFile);

        c.act();

        // One failure gives one message, even where a move has already written the other bank.
        ASSERT_EQ (dialogs.messages.size(), 1u);
        EXPECT_EQ (dialogs.messages[0].icon, Icon::warning);
        // The message names the temporary file beside the bank: for My_Presets.qel that is
        // My_Presets.tmp.
        EXPECT_EQ (lastMessage(), "Preset Manager: Cannot open for writing: " + blockedFile.getSiblingFile (blockedFile.getFileNameWithoutExtension() + ".tmp").getFullPathName());
        EXPECT_EQ (userFiles(), c.files);

        EXPECT_EQ (processor->getCurrentBankName(), juce::String (c.currentBank));
        EXPECT_EQ (processor->getCurrentPresetName(), juce::String (c.currentPresetName));
        const auto b = processor->getCurrentBankIndex();
        const auto p = processor->getCurrentPresetIndex();
        // A negative index would mean that the processor lost its current preset in the failure.
        ASSERT_GE (p, 0);

        // The tree lists every preset the store holds, the current one among them.
        for (int bank = 1; bank < store().banks.size(); ++bank)
            for (int i = 0; i < store().getPresetCount (bank); ++i)
                EXPECT_NE (presetRow (bank, store().getPresetName (bank, i)), nullptr) << store().getPresetName (bank, i);
        EXPECT_NE (presetRow (b, c.currentPresetName), nullptr);
    }
}

TEST_F (ManagerTest, FailedDropWritesNothingAndSaysWhy)
{
    blockWrites (secondFile());
    const auto before = allFiles();

    // A move to another bank: the copy fails, so the source stays.
    ASSERT_TRUE (drop (makePresetDragDescription (1, 1), bankRow (2)));
    EXPECT_TRUE (allFiles() == before);
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].icon, Icon::warning);
    EXPECT_EQ (lastMessage(), "Preset Manager: Cannot open for writing: " + secondFile().getSiblingFile ("Second.tmp").getFullPathName());
    // The copy is made before the source is deleted, so a copy that fails leaves the source row in
    // the tree.
    EXPECT_NE (presetRow (1, "Leads/Saw"), nullptr);

    // A move inside a bank whose file cannot be written.
    blockWrites (myPresetsFile());
    ASSERT_TRUE (drop (makeFolderDragDescription (1, "Leads/Mono"), folderRow (1, "Pads")));
    // The snapshot from before the second blockWrites() still serves, so blocking a file must not
    // itself show up in allFiles().
    EXPECT_TRUE (allFiles() == before);
    // The second drop added one message to the one from the first.
    EXPECT_EQ (dialogs.messages.size(), 2u);
    EXPECT_TRUE (lastMessage().startsWith ("Preset Manager: Cannot open for writing: "));
}
