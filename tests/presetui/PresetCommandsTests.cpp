// The commands: inline rename, the item menu, saving from the path field, new
// folders and new banks, with their messages.
#include "ManagerFixture.h"

using namespace managertest;

namespace
{
// The menu as lines "<id> <text>[ (disabled)]", a submenu as "[<name>]" with
// its items indented; a separator as "--".
juce::StringArray menuLines (const juce::PopupMenu& menu, const juce::String& indent = {})
{
    // Items come out in menu order, and a submenu's items follow its heading with two more blanks
    // of indent. The heading shows no ID, so the "Copy To" submenu of a preset in bank 2 gives
    // "[Copy To]" and then "  101 My Presets".
    juce::StringArray lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lines.add (indent + "--");
        else if (item.subMenu != nullptr)
        {
            lines.add (indent + "[" + item.text + "]" + (item.isEnabled ? "" : " (disabled)"));
            lines.addArray (menuLines (*item.subMenu, indent + "  "));
        }
        else
            lines.add (indent + juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (disabled)"));
    }
    return lines;
}
} // namespace

//==============================================================================
// Inline rename.

TEST_F (ManagerTest, F2RenamesAPresetInItsFolder)
{
    // The key works on the selected row, so the selection has to come first.
    select (presetRow (1, "Pads/Warm"));
    pressKey (juce::KeyPress::F2Key);
    ASSERT_NE (panel->renameEditor, nullptr);
    auto& editor = *panel->renameEditor;
    // The editor offers the last part of the path, "Warm" and not "Pads/Warm"; the rename cannot
    // move the preset to another folder.
    EXPECT_EQ (editor.getText(), "Warm");
    EXPECT_EQ (editor.getParentComponent(), &panel->tree);
    EXPECT_EQ (editor.getHighlightedText(), "Warm");
    const auto row = presetRow (1, "Pads/Warm")->getItemPosition (true);
    // The editor is a child of the tree, so its bounds are in tree coordinates. It starts 18 to
    // the right of the row's left edge and its right edge stays at 548 - 24 = 524 whatever the
    // row's depth; a deeper row gets a narrower editor.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (row.getX() + 18, row.getY(), 548 - (row.getX() + 18) - 24, 20));

    // Outer blanks are trimmed and the slash becomes a hyphen, as a slash would split the name
    // into a folder and a preset: "  Cold / Soft " ends up as "Cold - Soft".
    editor.setText ("  Cold / Soft ", false);
    typeReturn (editor);
    ASSERT_TRUE (testsupport::waitFor ([this]
                                       { return panel->renameEditor == nullptr; }));

    // The renamed preset keeps its place in the file's list, here the last of four.
    EXPECT_EQ (presetNamesInFile (myPresetsFile()).joinIntoString ("|"), "Init|Leads/Saw|Leads/Mono/Square|Pads/Cold - Soft");
    ASSERT_NE (presetRow (1, "Pads/Cold - Soft"), nullptr);
    EXPECT_TRUE (presetRow (1, "Pads/Cold - Soft")->isSelected());
    EXPECT_EQ (presetsChanged, 1);
}

TEST_F (ManagerTest, RenameTextsThatChangeNothing)
{
    // The snapshot holds the bytes of the user and the factory files, so a bank rewritten with
    // different content would show as well as an added or removed file.
    const auto before = allFiles();

    // Blank, the same name, Escape: nothing changes and nothing is said.
    for (const auto& [text, key] : { std::pair<const char*, int> { "   ", juce::KeyPress::returnKey },
                                     std::pair<const char*, int> { "Warm", juce::KeyPress::returnKey },
                                     std::pair<const char*, int> { "Other", juce::KeyPress::escapeKey } })
    {
        // The row is looked up again in each pass under its old name, which also needs the pass
        // before to have left "Pads/Warm" in the tree.
        select (presetRow (1, "Pads/Warm"));
        pressKey (juce::KeyPress::F2Key);
        ASSERT_NE (panel->renameEditor, nullptr);
        panel->renameEditor->setText (text, false);
        panel->renameEditor->keyPressed (juce::KeyPress (key));
        ASSERT_TRUE (testsupport::waitFor ([this]
                                           { return panel->renameEditor == nullptr; }))
            << text;
    }

    EXPECT_TRUE (allFiles() == before);
    // Return on an unchanged name is a commit that changes nothing, so listeners are not told
    // either.
    EXPECT_EQ (presetsChanged, 0);
    EXPECT_TRUE (dialogs.messages.empty());
}

TEST_F (ManagerTest, LosingFocusCommitsTheRename)
{
    select (folderRow (1, "Pads"));
    pressKey (juce::KeyPress::F2Key);
    ASSERT_NE (panel->renameEditor, nullptr);
    panel->renameEditor->setText ("Pad", false);
    // The handler is called directly, so the test does not depend on real keyboard focus.
    panel->renameEditor->onFocusLost();
    ASSERT_TRUE (testsupport::waitFor ([this]
                                       { return panel->renameEditor == nullptr; }));
    // Renaming a folder rewrites the path of the preset below it, "Pads/Warm" to "Pad/Warm", and
    // leaves the other presets and the order alone.
    EXPECT_EQ (presetNamesInFile (myPresetsFile()).joinIntoString ("|"), "Init|Leads/Saw|Leads/Mono/Square|Pad/Warm");
}

TEST_F (ManagerTest, RenamesAreMadeUniqueAndKeepTheCurrentPreset)
{
    // This goes straight to the panel's begin and end calls, with no key presses or messages
    // between them; true commits the text. Each call below finds its row by the path that the
    // renames before it left behind.
    const auto rename = [this] (PmItem* item, const juce::String& text)
    {
        ASSERT_NE (item, nullptr);
        panel->beginRename (item);
        ASSERT_NE (panel->renameEditor, nullptr);
        panel->renameEditor->setText (text, false);
        panel->endRename (true);
    };

    // A sibling's name gets " 2".
    rename (presetRow (1, "Leads/Mono/Square"), "Saw");
    // "Leads/Saw" lies one folder up and is no sibling of "Leads/Mono/Square", so this "Saw" needs
    // no number.
    EXPECT_EQ (presetNamesInFile (myPresetsFile()).joinIntoString ("|"), "Init|Leads/Saw|Leads/Mono/Saw|Pads/Warm");
    rename (presetRow (1, "Init"), "Pads"); // a folder name does not count for presets
    EXPECT_EQ (presetNamesInFile (myPresetsFile())[0], "Pads");
    // The preset "Leads/Saw" takes the name at this level, so the folder becomes "Leads/Saw 2".
    // The preset inside keeps its own name, which gives "Leads/Saw 2/Saw".
    rename (folderRow (1, "Leads/Mono"), "Saw"); // a preset name counts for folders
    EXPECT_EQ (presetNamesInFile (myPresetsFile())[2], "Leads/Saw 2/Saw");

    // The folder of the current preset: the preset stays current.
    processor->loadPreset (1, 2);
    // The preset just loaded, index 2 of bank 1, is "Leads/Saw 2/Saw". It lies two levels below
    // the renamed folder, so the first part of its path has to change in the processor as well as
    // in the file.
    rename (folderRow (1, "Leads"), "Low");
    EXPECT_EQ (processor->getCurrentPresetName(), "Low/Saw 2/Saw");
    EXPECT_EQ (processor->getCurrentPresetIndex(), 2);

    // A bank given another bank's name gets " 2"; its file keeps its name.
    rename (bankRow (2), "My Presets");
    EXPECT_EQ (store().getBankName (2), "My Presets 2");
    // The new name goes into the file's metadata; the bank is still read from Second.qel here.
    EXPECT_EQ (juce::JSON::parse (banktest::entryText (secondFile(), "__PRESET_META__")).getProperty ("display_name", {}).toString(),
               "My Presets 2");
    // Bank 1 holds the current preset, so the processor's bank name has to follow while its index
    // stays.
    rename (bankRow (1), "Mine");
    EXPECT_EQ (processor->getCurrentBankName(), "Mine");
    EXPECT_EQ (processor->getCurrentBankIndex(), 1);
    EXPECT_TRUE (dialogs.messages.empty()) << lastMessage();
}

TEST_F (ManagerTest, FailedRenameKeepsTheFileAndSaysWhy)
{
    blockWrites (myPresetsFile());
    // The folder that blocks the writing is no file and so is not part of the snapshot; the
    // comparison below is about bank files and leftovers of a failed write.
    const auto before = allFiles();
    panel->beginRename (presetRow (1, "Init"));
    panel->renameEditor->setText ("Start", false);
    panel->endRename (true);

    EXPECT_TRUE (allFiles() == before);
    EXPECT_EQ (lastMessage(), "Preset Manager: Cannot open for writing: " + user.file ("My_Presets.tmp").getFullPathName());
    EXPECT_EQ (dialogs.messages.back().icon, Icon::warning);
}

//==============================================================================
// The item menu.

TEST_F (ManagerTest, ItemMenusByKindAndWritability)
{
    // Old menus are cleared first so that the count shows one menu for one click. If none came,
    // the empty text makes the comparison fail without reading from an empty list.
    const auto menuFor = [this] (PmItem* item)
    {
        dialogs.menus.clear();
        rightClick (item);
        EXPECT_EQ (dialogs.menus.size(), 1u);
        EXPECT_TRUE (item == nullptr || panel->tree.getSelectedItem (0) != nullptr);
        return dialogs.menus.empty() ? juce::String() : menuLines (dialogs.menus.back().menu).joinIntoString ("|");
    };

    // A bank has no Duplicate or Copy To, and its delete item is worded differently from that of a
    // folder or preset.
    EXPECT_EQ (menuFor (bankRow (1)), "5 New Folder|2 Rename|6 Export...|--|4 Delete Bank...");
    // A Copy To item has the ID 100 plus the index of the target bank, so 102 is Second. The row's
    // own bank and read-only banks are not offered, which leaves one target here.
    EXPECT_EQ (menuFor (folderRow (1, "Leads")), "5 New Folder|2 Rename|3 Duplicate|[Copy To]|  102 Second|6 Export...|--|4 Delete...");
    EXPECT_EQ (menuFor (presetRow (2, "Bass")), "1 Load|2 Rename|3 Duplicate|[Copy To]|  101 My Presets|6 Export...|--|4 Delete...");
    // For a row of a read-only bank the items that would write to that bank are disabled but still
    // listed. Load, Copy To and Export read from it and stay enabled, and both user banks are
    // targets.
    EXPECT_EQ (menuFor (presetRow (0, "Drums/Kick")),
               "1 Load|2 Rename (disabled)|3 Duplicate (disabled)|[Copy To]|  101 My Presets|  102 Second|6 Export...|--|4 Delete... (disabled)");
    EXPECT_EQ (menuFor (bankRow (0)),
               "5 New Folder (disabled)|2 Rename (disabled)|6 Export...|--|4 Delete Bank... (disabled)");

    // With no other writable bank there is no "Copy To".
    store().banks[2]->writable = false;
    // The flag was changed in the store without rebuilding the tree, so the menu has to go by the
    // store's state at the time of the click. Bank 0 is read-only, bank 1 is the row's own and
    // bank 2 is now read-only too.
    EXPECT_EQ (menuFor (presetRow (1, "Init")), "1 Load|2 Rename|3 Duplicate|6 Export...|--|4 Delete...");
}

// The press selects the row and the release opens its menu, so that the
// button is up while the menu is shown: a menu under a held button would take
// its release as a choice.
TEST_F (ManagerTest, ItemMenuOpensWhenTheRightButtonIsReleased)
{
    auto* row = presetRow (1, "Pads/Warm");
    ASSERT_NE (row, nullptr);
    auto& content = *panel->tree.getViewport()->getViewedComponent();
    // The row's position is in tree coordinates, while the mouse events go to the component inside
    // the tree's viewport, so the point has to be converted.
    const auto p = content.getLocalPoint (&panel->tree, rowPoint (*row));

    // The press and the release are sent one by one, as the fixture's click would do both and hide
    // the state between them.
    mousetest::press (content, p.x, p.y, mousetest::rightButton);
    EXPECT_TRUE (row->isSelected());
    EXPECT_TRUE (dialogs.menus.empty());

    mousetest::release (content, p.x, p.y, {});
    panel->mouseUp (mousetest::mouseEvent (content, p.x, p.y, {}));
    ASSERT_EQ (dialogs.menus.size(), 1u);
    EXPECT_EQ (menuLines (dialogs.menus.back().menu)[0], "1 Load");

    // A release that follows no right press opens nothing.
    dialogs.menus.clear();
    // This event is the same as the one that opened the menu, with no button in its modifiers. The
    // panel can tell them apart only by remembering the right press and forgetting it once the
    // menu was shown.
    panel->mouseUp (mousetest::mouseEvent (content, p.x, p.y, {}));
    EXPECT_TRUE (dialogs.menus.empty());
}

// The steps share one library that is not reset between them, so the expected lists grow from step
// to step and a new step in the middle changes those after it.
TEST_F (ManagerTest, ItemMenuActions)
{
    // Load.
    rightClick (presetRow (1, "Pads/Warm"));
    answerMenu (1);
    EXPECT_EQ (processor->getCurrentPresetName(), "Pads/Warm");
    // The parameter value shows that the preset was applied and did not just become the current
    // name.
    EXPECT_FLOAT_EQ (processor->value ("threshold"), -4.0f);

    // Duplicate stays in the folder.
    rightClick (presetRow (1, "Leads/Saw"));
    answerMenu (3);
    // The copy goes to the end of the file's list, although the tree shows it in the folder of its
    // source.
    EXPECT_EQ (presetNamesInFile (myPresetsFile()).joinIntoString ("|"), "Init|Leads/Saw|Leads/Mono/Square|Pads/Warm|Leads/Saw 2");
    EXPECT_TRUE (presetRow (1, "Leads/Saw 2")->isSelected());
    rightClick (folderRow (1, "Leads/Mono"));
    // For a folder the number goes on the folder itself. The preset inside needs none, as
    // "Leads/Mono 2/Square" is already a path of its own.
    answerMenu (3);
    EXPECT_TRUE (folderRow (1, "Leads/Mono 2")->isSelected());
    EXPECT_EQ (presetNamesInFile (myPresetsFile()).joinIntoString ("|"),
               "Init|Leads/Saw|Leads/Mono/Square|Pads/Warm|Leads/Saw 2|Leads/Mono 2/Square");

    // Copy To keeps the folder path, made unique in the target.
    rightClick (presetRow (1, "Leads/Saw"));
    answerMenu (102);
    rightClick (presetRow (1, "Leads/Saw"));
    answerMenu (102);
    // The first copy finds no "Leads/Saw" in the target and keeps the name; the second meets the
    // first and gets " 2".
    EXPECT_EQ (presetNamesInFile (secondFile()).joinIntoString ("|"), "Bass|Leads/Saw|Leads/Saw 2");
    rightClick (folderRow (0, "Drums"));
    answerMenu (102);
    EXPECT_EQ (presetNamesInFile (secondFile()).joinIntoString ("|"), "Bass|Leads/Saw|Leads/Saw 2|Drums/Kick");
    // The selection moves to the copy in the target bank, away from the source row.
    EXPECT_TRUE (folderRow (2, "Drums")->isSelected());

    // New Folder in a folder opens the new folder for renaming.
    rightClick (folderRow (1, "Pads"));
    answerMenu (5);
    ASSERT_TRUE (testsupport::waitFor ([this]
                                       { return panel->renameEditor != nullptr; }));
    EXPECT_EQ (panel->renameEditor->getText(), "New Folder");
    // The folder exists under its default name before the rename is finished, so leaving the
    // editor does not lose it.
    EXPECT_TRUE (store().banks[1]->folders.contains ("Pads/New Folder"));

    // Rename from the menu; then Delete and Export hand over to their commands.
    rightClick (bankRow (2));
    answerMenu (2);
    ASSERT_NE (panel->renameEditor, nullptr);
    // The editor of the new folder was still open when this menu was used; the text shows that the
    // editor now belongs to the bank.
    EXPECT_EQ (panel->renameEditor->getText(), "Second");
    rightClick (bankRow (2));
    answerMenu (4);
    // The question stays unanswered, so bank 2 is still there for the export step below.
    EXPECT_EQ (dialogs.questions.back().title, "Delete Bank");
    rightClick (presetRow (2, "Bass"));
    answerMenu (6);
    EXPECT_EQ (dialogs.choosers.back().request.title, "Export presets");

    EXPECT_TRUE (dialogs.messages.empty()) << lastMessage();
    // Duplicates, copies and new folders leave the count alone, unlike a rename, which raises it
    // in the F2 test.
    EXPECT_EQ (presetsChanged, 1); // the load only
}

TEST_F (ManagerTest, MenuChoiceForAPresetThatChangedMeanwhileOnlyRebuilds)
{
    rightClick (presetRow (1, "Leads/Saw"));
    juce::String error;
    // The store is changed behind the panel's back while the menu waits for its answer, so the
    // menu still stands for "Leads/Saw" at index 1.
    ASSERT_TRUE (store().renamePreset (1, 1, "Leads/Other", error));
    // The snapshot comes after the store's rename, which writes the file itself.
    const auto before = allFiles();
    // Index 1 is still valid but now holds another name. Going by the index alone would duplicate
    // a preset the user did not choose.
    answerMenu (3);
    EXPECT_TRUE (allFiles() == before);
    EXPECT_NE (presetRow (1, "Leads/Other"), nullptr);
}

TEST_F (ManagerTest, FailedDuplicateAndCopySayWhy)
{
    blockWrites (secondFile());
    const auto before = allFiles();
    rightClick (presetRow (2, "Bass"));
    answerMenu (3);
    rightClick (presetRow (1, "Init"));
    answerMenu (102);
    EXPECT_TRUE (allFiles() == before);
    // Both commands write to Second, one as the row's own bank and one as the target of a copy,
    // and each reports its failure once.
    ASSERT_EQ (dialogs.messages.size(), 2u);
    for (const auto& m : dialogs.messages)
        EXPECT_EQ (m.title + ": " + m.message, "Preset Manager: Cannot open for writing: " + user.file ("Second.tmp").getFullPathName());
}

//==============================================================================
// Saving from the path field.

TEST_F (ManagerTest, SaveFromThePathField)
{
    processor->set ("threshold", -33.0f);
    processor->set ("ratio", 2.5f);
    select (presetRow (2, "Bass"));

    // Return in the field saves into the selected bank; blanks and empty parts go.
    panel->pathField.setText (" Leads / /Saw/ ", false);
    // The text splits at the slashes into " Leads ", " ", "Saw" and " ". Trimmed and without the
    // empty parts it is "Leads/Saw", saved as a new preset beside the selected "Bass".
    typeReturn (panel->pathField);
    EXPECT_EQ (presetNamesInFile (secondFile()).joinIntoString ("|"), "Bass|Leads/Saw");
    EXPECT_EQ (processor->getCurrentBankName(), "Second");
    EXPECT_EQ (processor->getCurrentPresetName(), "Leads/Saw");
    EXPECT_FALSE (processor->isPresetDirty());
    EXPECT_TRUE (presetRow (2, "Leads/Saw")->isSelected());
    EXPECT_EQ (presetsChanged, 1);

    // What the file holds: every parameter as text, then the two extra keys.
    const auto saved = juce::JSON::parse (banktest::entryText (secondFile(), "preset_001"));
    // Entries are numbered from zero with three digits: "Bass" is preset_000 and the new preset is
    // preset_001.
    EXPECT_EQ (saved.getProperty ("name", {}).toString(), "Leads/Saw");
    const auto params = saved.getProperty ("params", {});
    EXPECT_EQ (params.getProperty ("threshold", {}).toString(), "-33");
    EXPECT_EQ (params.getProperty ("ratio", {}).toString(), "2.5");
    EXPECT_EQ (params.getProperty ("__FX_CHAIN__", {}).toString(), "");
    EXPECT_EQ (params.getProperty ("__FORMAT_VERSION__", {}).toString(), "1");
    auto* object = params.getDynamicObject();
    ASSERT_NE (object, nullptr);
    // A missing key would also read as an empty text above, so it is this count that shows both
    // extra keys are there beside the parameters.
    EXPECT_EQ (object->getProperties().size(), processor->getParameters().size() + 2);
    EXPECT_EQ (object->getProperties().getName (object->getProperties().size() - 1).toString(), "__FORMAT_VERSION__");

    // The same name again overwrites without asking, in place.
    processor->set ("threshold", -12.0f);
    panel->pathField.setText ("Leads/Saw", false);
    press (panel->saveButton);
    // Unlike a rename or a copy, a save makes no numbered name: the preset keeps index 1, so the
    // entry read below is still preset_001.
    EXPECT_EQ (presetNamesInFile (secondFile()).joinIntoString ("|"), "Bass|Leads/Saw");
    EXPECT_EQ (juce::JSON::parse (banktest::entryText (secondFile(), "preset_001")).getProperty ("params", {}).getProperty ("threshold", {}).toString(),
               "-12");
    EXPECT_FALSE (processor->isPresetDirty());

    // A factory row selected: into the first writable bank.
    select (presetRow (0, "Bright"));
    panel->pathField.setText ("Bright", false);
    press (panel->saveButton);
    // The preset goes to bank 1, the first writable one in store order, and not to bank 2, where
    // the current preset was saved. The factory's own "Bright" does not count as a clash, as it is
    // in another bank.
    EXPECT_EQ (presetNamesInFile (myPresetsFile()).joinIntoString ("|"), "Init|Leads/Saw|Leads/Mono/Square|Pads/Warm|Bright");
    EXPECT_TRUE (dialogs.messages.empty()) << lastMessage();
}

TEST_F (ManagerTest, SaveMessagesLeaveTheFilesAlone)
{
    const auto before = allFiles();

    // In each of these texts no part is left once blanks and empty parts are gone, so there is no
    // name to save under.
    for (const auto* text : { "", " / ", "//" })
    {
        panel->pathField.setText (text, false);
        press (panel->saveButton);
        EXPECT_EQ (lastMessage(), "Save Preset: Enter a name for the preset.") << text;
    }

    select (presetRow (1, "Init"));
    blockWrites (myPresetsFile());
    panel->pathField.setText ("New", false);
    press (panel->saveButton);
    EXPECT_EQ (lastMessage(), "Save Error: Cannot open for writing: " + user.file ("My_Presets.tmp").getFullPathName());
    EXPECT_EQ (dialogs.messages.back().icon, Icon::warning);
    EXPECT_TRUE (allFiles() == before);
    // A failed save must not make the new name current, since no file holds such a preset.
    EXPECT_EQ (processor->getCurrentPresetName(), "");
    EXPECT_EQ (presetsChanged, 0);
}

TEST_F (ManagerTest, SaveWithoutAWritableBankMakesMyPresets)
{
    for (auto* bank : store().banks)
        bank->writable = false;
    // My_Presets.qel would be adopted as it is: the new default bank needs a
    // file name of its own, so the user banks move aside.
    myPresetsFile().moveFileTo (user.file ("Old.qel"));
    // The store's entry has to follow the moved file, or it would go on pointing at the path that
    // the new bank is about to take.
    store().banks[1]->file = user.file ("Old.qel");

    panel->pathField.setText ("First", false);
    press (panel->saveButton);
    ASSERT_EQ (store().banks.size(), 4);
    // The name and the file are kept unique separately. Bank 1 still shows as "My Presets", so the
    // new bank's name gets " 2", while My_Presets.qel is free after the move and is used without a
    // number.
    EXPECT_EQ (store().getBankName (3), "My Presets 2");
    EXPECT_EQ (presetNamesInFile (myPresetsFile()).joinIntoString ("|"), "First");
    EXPECT_TRUE (dialogs.messages.empty()) << lastMessage();
}

//==============================================================================
// New folders and banks.

TEST_F (ManagerTest, NewFolderButtonNamesAndOpensTheFolder)
{
    panel->searchBox.setText ("saw", true);
    // The filter takes effect through posted messages, so they have to arrive before a row is
    // chosen in the filtered tree.
    settle();
    select (presetRow (1, "Leads/Saw"));
    press (panel->newFolderButton);
    // "New Folder" does not match "saw", so the search has to be cleared for the new row to show
    // and take the editor.
    EXPECT_TRUE (panel->searchBox.isEmpty());
    ASSERT_TRUE (testsupport::waitFor ([this]
                                       { return panel->renameEditor != nullptr; }));
    EXPECT_TRUE (folderRow (1, "Leads/New Folder")->isSelected());

    // This closes the editor without renaming, and the folder stays. It is needed before the next
    // press: with the old editor still open, the wait below would end at once.
    panel->endRename (false);
    select (presetRow (1, "Leads/Saw"));
    press (panel->newFolderButton);
    ASSERT_TRUE (testsupport::waitFor ([this]
                                       { return panel->renameEditor != nullptr; }));
    EXPECT_TRUE (folderRow (1, "Leads/New Folder 2")->isSelected());
    EXPECT_EQ (presetsChanged, 0);

    // From a factory row (or nothing): at the top of the first writable bank.
    panel->endRename (false);
    select (folderRow (0, "Drums"));
    press (panel->newFolderButton);
    ASSERT_TRUE (testsupport::waitFor ([this]
                                       { return panel->renameEditor != nullptr; }));
    // "New Folder" is free at the top of the bank although "Leads" already has one, as names are
    // unique per parent folder.
    EXPECT_TRUE (folderRow (1, "New Folder")->isSelected());

    const auto meta = juce::JSON::parse (banktest::entryText (myPresetsFile(), "__PRESET_META__"));
    // The file lists the folders in the order they were added, starting with "Keys" from the
    // fixture. "Leads" and "Pads" are not listed, as they come from the paths of their presets.
    EXPECT_EQ (juce::JSON::toString (meta.getProperty ("folder_names", {}), true),
               "[\"Keys\", \"Leads/New Folder\", \"Leads/New Folder 2\", \"New Folder\"]");
}

TEST_F (ManagerTest, FailedNewFolderSaysWhy)
{
    blockWrites (secondFile());
    const auto before = allFiles();
    select (bankRow (2));
    press (panel->newFolderButton);
    EXPECT_EQ (lastMessage(), "Preset Manager: Cannot open for writing: " + user.file ("Second.tmp").getFullPathName());
    EXPECT_TRUE (allFiles() == before);
    // After a success the editor opens by way of a message, so the messages are run once more
    // before its absence is checked.
    settle();
    EXPECT_EQ (panel->renameEditor, nullptr);
}

TEST_F (ManagerTest, NewBankDialog)
{
    press (panel->newBankButton);
    ASSERT_EQ (dialogs.bankNames.size(), 1u);
    EXPECT_EQ (dialogs.bankNames[0].initialName, "My Presets");

    // Cancel, or a blank name: nothing.
    const auto before = allFiles();
    // The result decides before the text does: 0 cancels even with a usable name, and 1 accepts.
    // The same recorded answer is used for all the cases in this test, with no new dialog opened.
    dialogs.bankNames[0].answer (0, "Drums");
    dialogs.bankNames[0].answer (1, "   ");
    EXPECT_TRUE (allFiles() == before);
    EXPECT_EQ (store().banks.size(), 3);

    dialogs.bankNames[0].answer (1, " Drums/Perc ");
    ASSERT_EQ (store().banks.size(), 4);
    EXPECT_EQ (store().getBankName (3), "Drums/Perc");
    // The bank's shown name is trimmed but keeps its slash; in the file name the slash becomes an
    // underscore.
    EXPECT_TRUE (user.file ("Drums_Perc.qel").existsAsFile());
    EXPECT_NE (bankRow (3), nullptr);

    // The name of an existing bank's file: that bank again.
    dialogs.bankNames[0].answer (1, "Second");
    // Second.qel already exists and its bank is in the store, so no second entry is added for the
    // same file.
    EXPECT_EQ (store().banks.size(), 4);
    EXPECT_TRUE (dialogs.messages.empty()) << lastMessage();
    EXPECT_EQ (presetsChanged, 0);
}

TEST_F (ManagerTest, FailedNewBankSaysWhy)
{
    // The bank file need not exist: its name alone decides which temporary file is blocked, here
    // Fresh.tmp.
    blockWrites (user.file ("Fresh.qel"));
    press (panel->newBankButton);
    dialogs.bankNames.back().answer (1, "Fresh");
    EXPECT_EQ (lastMessage(), "Error: Cannot open for writing: " + user.file ("Fresh.tmp").getFullPathName());
    // A bank whose file could not be written must not stay in the store.
    EXPECT_EQ (store().banks.size(), 3);
}
