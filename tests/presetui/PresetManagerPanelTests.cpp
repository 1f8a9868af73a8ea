// The panel: its layout, the tree it builds, search, loading and the keys.
#include "ManagerFixture.h"

using namespace managertest;

// Drives the panel through its own controls and through the fixture's click, key and row helpers,
// then reads the result back from the tree, the path field and the processor. Rows are found by
// bank index and path: 0 is Factory, 1 My Presets and 2 Second until a rescan changes the list.
// Data flows from bank files into the store on a rescan, and from the store into rows on a
// rebuild, so a test that writes a file needs both before the row appears. Search changes also
// arrive late, so those tests wait before they read the tree.
TEST_F (ManagerTest, LayoutAt560By600)
{
    EXPECT_EQ (panel->searchBox.getBounds(), juce::Rectangle<int> (6, 6, 548, 24));
    EXPECT_EQ (panel->tree.getBounds(), juce::Rectangle<int> (6, 35, 548, 482));
    EXPECT_EQ (panel->pathLabel.getBounds(), juce::Rectangle<int> (6, 522, 36, 24));
    EXPECT_EQ (panel->pathField.getBounds(), juce::Rectangle<int> (42, 522, 446, 24));
    EXPECT_EQ (panel->saveButton.getBounds(), juce::Rectangle<int> (490, 522, 62, 24));
    // The buttons start 91 pixels apart and are 87 wide, leaving gaps of 4. The sixth starts at 8
    // + 5 * 91 = 463 and takes the 89 pixels left up to 552, which is also the right edge of Save
    // (490 + 62).
    EXPECT_EQ (panel->loadButton.getBounds(), juce::Rectangle<int> (8, 551, 87, 26));
    EXPECT_EQ (panel->newFolderButton.getBounds(), juce::Rectangle<int> (99, 551, 87, 26));
    EXPECT_EQ (panel->exportButton.getBounds(), juce::Rectangle<int> (372, 551, 87, 26));
    EXPECT_EQ (panel->deleteButton.getBounds(), juce::Rectangle<int> (463, 551, 89, 26));
    EXPECT_EQ (panel->hintLabel.getBounds(), juce::Rectangle<int> (6, 579, 548, 15));

    // Too small for every strip: nothing gets a negative size.
    panel->setSize (20, 30);
    // At full size the path field is 114 narrower than the panel and the tree 118 lower. The same
    // subtraction at 20 by 30 would give -94 and -88.
    for (auto* child : panel->getChildren())
        EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0);
}

TEST_F (ManagerTest, TextsAndColoursOfTheControls)
{
    EXPECT_EQ (panel->searchBox.getTextToShowWhenEmpty(), "Search presets...");
    EXPECT_EQ (panel->pathLabel.getText(), "Path:");
    // The separators are two-byte UTF-8 sequences, so the expected text has to go through
    // fromUTF8; the plain juce::String constructor is meant for ASCII.
    EXPECT_EQ (panel->hintLabel.getText(),
               juce::String::fromUTF8 ("Double-click loads  \xc2\xb7  drag moves  \xc2\xb7  Ctrl/Shift-drag copies  \xc2\xb7  "
                                       "F2 or slow second click renames  \xc2\xb7  right-click for more"));
    // The hint may be squeezed to 70 % of its width before the label shortens it.
    EXPECT_EQ (panel->hintLabel.getMinimumHorizontalScale(), 0.7f);

    const std::pair<juce::TextButton*, const char*> buttons[] = {
        { &panel->saveButton, "Save" },
        { &panel->loadButton, "Load" },
        { &panel->newFolderButton, "New Folder" },
        { &panel->newBankButton, "New Bank" },
        { &panel->importButton, "Import..." },
        { &panel->exportButton, "Export..." },
        { &panel->deleteButton, "Delete" },
    };
    for (const auto& [button, text] : buttons)
    {
        EXPECT_EQ (button->getButtonText(), text);
        EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff1e3048));
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId), juce::Colour (0xff90b8d8));
    }

    EXPECT_EQ (panel->tree.findColour (juce::TreeView::backgroundColourId), juce::Colour (0xff1a2534));
    EXPECT_EQ (panel->tree.findColour (juce::TreeView::dragAndDropIndicatorColourId), juce::Colour (0xffe8a040));
    EXPECT_EQ (panel->pathField.findColour (juce::TextEditor::focusedOutlineColourId), juce::Colour (0xff78aadc));
    EXPECT_EQ (panel->tree.getIndentSize(), 16);
}

TEST_F (ManagerTest, TreeListsPresetsBeforeFoldersInFirstSeenOrder)
{
    // Each line is a row: B for a bank, F for a folder, P for a preset, indented by two spaces per
    // level. Keys holds no preset and so comes after the folders that the preset paths brought in.
    EXPECT_EQ (treeLines().joinIntoString ("\n"), juce::String ("B Factory\n"
                                                                "  P Bright\n"
                                                                "  F Drums\n"
                                                                "    P Kick\n"
                                                                "B My Presets\n"
                                                                "  P Init\n"
                                                                "  F Leads\n"
                                                                "    P Saw\n"
                                                                "    F Mono\n"
                                                                "      P Square\n"
                                                                "  F Pads\n"
                                                                "    P Warm\n"
                                                                "  F Keys\n"
                                                                "B Second\n"
                                                                "  P Bass"));

    // Presets Lead, Pads/Warm, Bass/Deep, Pads/Cold with folders Keys, Bass and
    // a folder entry A/B without A.
    banktest::simpleBank ("Order", { "Lead", "Pads/Warm", "Bass/Deep", "Pads/Cold" }, { "Keys", "Bass", "A/B" })
        .writeTo (user.file ("Order.qel"));
    // The rebuild reads only the store, so the new file must be scanned first.
    store().rescanBanks (factory.get(), user.get());
    panel->rebuildTree();
    const auto lines = treeLines();
    const auto start = lines.indexOf ("B Order");
    // indexOf gives -1 for a missing line, which would put the start of the copy below before the
    // array.
    ASSERT_GE (start, 0);
    // Pads/Cold joins the Pads row that Pads/Warm made, Bass appears once although both a preset
    // and the folder list name it, and A is made as the parent of A/B. The eleventh line shows
    // that nothing else follows inside Order.
    EXPECT_EQ (juce::StringArray (lines.begin() + start, 11).joinIntoString ("\n"), juce::String ("B Order\n"
                                                                                                  "  P Lead\n"
                                                                                                  "  F Pads\n"
                                                                                                  "    P Warm\n"
                                                                                                  "    P Cold\n"
                                                                                                  "  F Bass\n"
                                                                                                  "    P Deep\n"
                                                                                                  "  F Keys\n"
                                                                                                  "  F A\n"
                                                                                                  "    F B\n"
                                                                                                  "B Second"));
}

TEST_F (ManagerTest, SearchFiltersBanksFoldersAndPresets)
{
    struct Case
    {
        const char* search;
        // The expected rows, joined by | instead of line breaks; empty when even the banks are
        // filtered out.
        const char* lines;
    };

    const Case cases[] = {
        // One preset deep in folders: its bank and folder chain only.
        { "squ", "B My Presets|  F Leads|    F Mono|      P Square" },
        // A bank's name, in any case: the whole bank.
        { "sECOND", "B Second|  P Bass" },
        // A folder path brings every preset below it.
        { "leads", "B My Presets|  F Leads|    P Saw|    F Mono|      P Square" },
        // An empty folder of the folder list matches by its path.
        { "key", "B My Presets|  F Keys" },
        // Blanks around the text do not count.
        { "  kick ", "B Factory|  F Drums|    P Kick" },
        { "nothing like it", "" },
    };

    for (const auto& c : cases)
    {
        // The editor posts its change message instead of delivering it at once, so the tree is
        // read only after settle().
        panel->searchBox.setText (c.search, true);
        settle();
        EXPECT_EQ (treeLines().joinIntoString ("|"), c.lines) << c.search;
    }

    // Every shown bank and folder is open while searching.
    panel->searchBox.setText ("squ", true);
    settle();
    // The bank index is that of the library, not of the shown rows: My Presets is still 1 though
    // it is the only bank left.
    EXPECT_TRUE (folderRow (1, "Leads/Mono")->isOpen());
}

TEST_F (ManagerTest, EscapeClearsTheSearchAndRestoresTheLastFilteredState)
{
    folderRow (1, "Pads")->setOpen (false);
    panel->searchBox.setText ("warm", true);
    settle();
    select (presetRow (1, "Pads/Warm"));

    panel->searchBox.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // An empty box alone does not prove that the tree was rebuilt. Second is missing from the
    // "warm" results, so its row coming back does.
    ASSERT_TRUE (testsupport::waitFor ([this]
                                       { return panel->searchBox.isEmpty() && bankRow (2) != nullptr; }));

    // All 15 rows of the fixture's library, the same as in the unfiltered listing.
    EXPECT_EQ (treeLines().size(), 15);
    ASSERT_NE (presetRow (1, "Pads/Warm"), nullptr);
    EXPECT_TRUE (presetRow (1, "Pads/Warm")->isSelected());
    // The filtered tree had Pads open, and that is the state restored, not
    // the closed Pads from before the search.
    EXPECT_TRUE (folderRow (1, "Pads")->isOpen());
}

TEST_F (ManagerTest, RebuildKeepsOpennessAndSelectionWithoutSearch)
{
    folderRow (1, "Leads")->setOpen (false);
    select (presetRow (2, "Bass"));
    panel->rebuildTree();
    // The rows are looked up again by bank and path, so the check does not depend on row pointers
    // from before the rebuild.
    EXPECT_FALSE (folderRow (1, "Leads")->isOpen());
    EXPECT_TRUE (presetRow (2, "Bass")->isSelected());
}

TEST_F (ManagerTest, DoubleClickLoadsAndLoadButtonLoadsOnlyPresets)
{
    doubleClick (presetRow (1, "Leads/Saw"));
    EXPECT_FLOAT_EQ (processor->value ("threshold"), -2.0f);
    EXPECT_EQ (processor->getCurrentPresetName(), "Leads/Saw");
    EXPECT_EQ (processor->getCurrentBankName(), "My Presets");
    EXPECT_EQ (presetsChanged, 1);
    EXPECT_EQ (panel->pathField.getText(), "Leads/Saw");

    select (presetRow (0, "Drums/Kick"));
    press (panel->loadButton);
    EXPECT_FLOAT_EQ (processor->value ("threshold"), -2.0f);
    // Saw and Kick both set the threshold to -2, so it is the name that shows the second load
    // happened.
    EXPECT_EQ (processor->getCurrentPresetName(), "Drums/Kick");

    // A bank or folder selected: Load does nothing.
    for (auto* item : { bankRow (2), folderRow (1, "Pads") })
    {
        select (item);
        press (panel->loadButton);
        EXPECT_EQ (processor->getCurrentPresetName(), "Drums/Kick");
    }
    // One notification for each of the two real loads; pressing Load on the bank and on the folder
    // added none.
    EXPECT_EQ (presetsChanged, 2);
}

TEST_F (ManagerTest, SelectionFillsThePathField)
{
    click (presetRow (1, "Leads/Mono/Square"));
    EXPECT_EQ (panel->pathField.getText(), "Leads/Mono/Square");
    click (folderRow (1, "Leads/Mono"));
    // The trailing slash tells a folder from a preset of the same path.
    EXPECT_EQ (panel->pathField.getText(), "Leads/Mono/");
    click (bankRow (0));
    EXPECT_EQ (panel->pathField.getText(), "");

    // A selection restored by a rebuild leaves the field alone.
    click (presetRow (2, "Bass"));
    // Passing false sets the text without a change message. If the rebuild treated the restored
    // row as a new selection, "Bass" would replace it.
    panel->pathField.setText ("typed", false);
    panel->rebuildTree();
    EXPECT_TRUE (presetRow (2, "Bass")->isSelected());
    EXPECT_EQ (panel->pathField.getText(), "typed");
}

TEST_F (ManagerTest, KeysWithModifiersPassOn)
{
    // With a preset selected the plain keys would have something to act on, so a false result
    // comes from the modifier and not from an empty selection.
    select (presetRow (1, "Init"));
    for (const auto code : { juce::KeyPress::F2Key, juce::KeyPress::deleteKey, juce::KeyPress::F5Key })
        for (const auto mods : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
            EXPECT_FALSE (panel->keyPressed (juce::KeyPress (code, mods, 0)));
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress ('a')));
    // Returning false is not enough: no rename may have begun and no question may have been asked
    // either.
    EXPECT_EQ (panel->renameEditor, nullptr);
    EXPECT_TRUE (dialogs.questions.empty());
}

TEST_F (ManagerTest, F5RescansTheLibrary)
{
    banktest::simpleBank ("Late", { "One" }).writeTo (user.file ("Late.qel"));
    // A rebuild alone does not look at the disk, so the new bank stays unknown until F5.
    panel->rebuildTree();
    EXPECT_EQ (treeLines().indexOf ("B Late"), -1);

    // The user banks in the order of their file names: Late before My_Presets.
    pressKey (juce::KeyPress::F5Key);
    ASSERT_NE (bankRow (1), nullptr);
    EXPECT_EQ (bankRow (1)->path, "Late");
    // Late takes index 1 and pushes My Presets to 2 and Second from 2 to 3, so a bank index from
    // before a rescan may name another bank afterwards.
    EXPECT_EQ (bankRow (3)->path, "Second");
}

TEST_F (ManagerTest, CurrentPresetIsForgottenOnlyWhenGone)
{
    processor->setCurrentPresetByName ("My Presets", "Pads/Warm");
    panel->forgetCurrentPresetIfGone();
    EXPECT_EQ (processor->getCurrentPresetName(), "Pads/Warm");

    // The processor accepts a name that the bank does not hold; the panel's check compares it with
    // the library and clears preset and bank together.
    processor->setCurrentPresetByName ("My Presets", "Pads/Gone");
    panel->forgetCurrentPresetIfGone();
    EXPECT_EQ (processor->getCurrentPresetName(), "");
    EXPECT_EQ (processor->getCurrentBankName(), "");
    EXPECT_FALSE (panel->rememberCurrentPreset().valid);
}
