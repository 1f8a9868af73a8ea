// Export, import and delete, with the file choosers and confirmations
// answered through the dialog seam.
#include "ManagerFixture.h"

#include "platform/Platform.h"

using namespace managertest;

namespace
{
// The bank name, folder list and presets (name and "params" as JSON) of a
// bank file, read with the plain container reader.
juce::String bankContent (const juce::File& file)
{
    // If the text is not valid JSON, the var is void and getProperty() returns its default, so a
    // broken file gives a text that fails the comparison.
    const auto meta = juce::JSON::parse (banktest::entryText (file, "__PRESET_META__"));
    juce::String text = meta.getProperty ("display_name", {}).toString() + "\n";
    // A bank without "folder_names" gives a void var, which JUCE prints as null. That is the
    // second line of the expected export texts.
    text << juce::JSON::toString (meta.getProperty ("folder_names", {}), true) << "\n";
    const auto names = presetNamesInFile (file);
    // Entries are numbered by position with three digits, so the first name goes with preset_000.
    // Printing the listed name beside the one inside the entry makes a list that is out of step
    // show up, as "Saw = Init" would.
    for (int i = 0; i < names.size(); ++i)
    {
        const auto preset = juce::JSON::parse (banktest::entryText (file, juce::String::formatted ("preset_%03d", i)));
        text << names[i] << " = " << preset.getProperty ("name", {}).toString() << " "
             << juce::JSON::toString (preset.getProperty ("params", {}), true) << "\n";
    }
    return text;
}
} // namespace

//==============================================================================
// Export.

TEST_F (ManagerTest, ExportChoosesPresetsPrefixAndName)
{
    struct Case
    {
        // Called when its case runs, so the row is looked up in the tree as it is then, not as it
        // was when the table was built.
        std::function<PmItem*()> row;
        const char* proposed;
        const char* content;
    };

    // Exported names are cut at the item picked. A preset loses its folders ("Leads/Saw" becomes
    // "Saw"), a folder keeps its own last component and what lies below it ("Leads/Mono/Square"
    // becomes "Mono/Square" when "Leads/Mono" is picked), and a bank keeps the full paths. The
    // picked item's last component names both the proposed file and the bank inside it.
    const Case cases[] = {
        { [this]
          { return presetRow (1, "Leads/Saw"); },
          "Saw.qel",
          "Saw\nnull\nSaw = Saw {\"threshold\": \"-2\"}\n" },
        { [this]
          { return presetRow (1, "Init"); },
          "Init.qel", "Init\nnull\nInit = Init {\"threshold\": \"-1\"}\n" },
        { [this]
          { return folderRow (1, "Leads/Mono"); },
          "Mono.qel",
          "Mono\nnull\nMono/Square = Mono/Square {\"threshold\": \"-3\"}\n" },
        { [this]
          { return folderRow (1, "Leads"); },
          "Leads.qel",
          "Leads\nnull\nLeads/Saw = Leads/Saw {\"threshold\": \"-2\"}\n"
          "Leads/Mono/Square = Leads/Mono/Square {\"threshold\": \"-3\"}\n" },
        // A read-only bank exports like any other.
        { [this]
          { return bankRow (0); },
          "Factory.qel",
          "Factory\nnull\nBright = Bright {\"threshold\": \"-1\"}\nDrums/Kick = Drums/Kick {\"threshold\": \"-2\"}\n" },
    };

    ScratchFolder out;
    // Counts the finished cases. It gives each export its own file name and tells how many
    // choosers to expect, as the recorded choosers pile up over the loop.
    int n = 0;
    for (const auto& c : cases)
    {
        const auto before = allFiles();
        select (c.row());
        press (panel->exportButton);
        // Stops the test if no chooser opened, since back() on an empty container is undefined.
        ASSERT_EQ (dialogs.choosers.size(), (size_t) n + 1);
        const auto& request = dialogs.choosers.back().request;
        EXPECT_EQ (request.title, "Export presets");
        EXPECT_EQ (request.pattern, "*.qel");
        EXPECT_EQ (request.start, qel::platform::getDocumentsFolder().getChildFile (c.proposed));
        EXPECT_EQ (request.flags, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting);

        // The chooser's answer gets the bank extension, whatever was typed.
        const auto target = out.file ("export" + juce::String (n) + ".txt");
        // In the first case the answer is export0.txt: that name must stay unused, and the bank
        // must land in export0.qel.
        answerChooser ({ target });
        EXPECT_FALSE (target.exists());
        EXPECT_EQ (bankContent (target.withFileExtension ("qel")), c.content) << c.proposed;
        EXPECT_TRUE (allFiles() == before) << "the library is untouched";
        ++n;
    }
    // A successful export is silent, so a message here means that one of the cases went wrong.
    EXPECT_TRUE (dialogs.messages.empty()) << lastMessage();
}

TEST_F (ManagerTest, ExportMessages)
{
    // Nothing selected.
    press (panel->exportButton);
    // lastMessage() joins title and text as "title: text", so this checks the title "Export" as
    // well.
    EXPECT_EQ (lastMessage(), "Export: Select a bank, folder or preset to export.");
    EXPECT_EQ (dialogs.messages.back().icon, Icon::info);

    // An empty folder or bank opens no chooser.
    select (folderRow (1, "Keys"));
    press (panel->exportButton);
    EXPECT_EQ (lastMessage(), "Export: \"Keys\" has no presets to export.");
    juce::String error;
    // The fixture's banks take indices 0 to 2, so the new one is 3. The store is changed directly
    // here, so the tree needs a rebuild before bankRow (3) can find the row.
    ASSERT_GE (store().createUserBank ("Empty", user.get(), error), 0);
    panel->rebuildTree();
    select (bankRow (3));
    press (panel->exportButton);
    EXPECT_EQ (lastMessage(), "Export: \"Empty\" has no presets to export.");
    EXPECT_TRUE (dialogs.choosers.empty());

    // A cancelled chooser writes nothing and says nothing.
    select (presetRow (1, "Init"));
    press (panel->exportButton);
    answerChooser ({});
    // Three messages so far: nothing selected, the empty folder and the empty bank. The cancelled
    // chooser must not add a fourth.
    EXPECT_EQ (dialogs.messages.size(), 3u);

    // A write that fails.
    ScratchFolder out;
    // The bank goes to a .tmp file beside the target first, which is why the message below names
    // blocked.tmp and nothing appears under the .qel name.
    blockWrites (out.file ("blocked.qel"));
    // "Init" is still selected from the cancelled export.
    press (panel->exportButton);
    answerChooser ({ out.file ("blocked.qel") });
    EXPECT_EQ (lastMessage(), "Export failed: Cannot open for writing: " + out.file ("blocked.tmp").getFullPathName());
    EXPECT_EQ (dialogs.messages.back().icon, Icon::warning);
    EXPECT_FALSE (out.file ("blocked.qel").exists());
}

TEST_F (ManagerTest, ExportProposesAFileNameTheSystemAccepts)
{
    juce::String error;
    // The proposal is built from the last component alone. In "<Loud> 1: 2?." the characters < > :
    // ? become underscores and the final dot is dropped, which gives "_Loud_ 1_ 2_" before the
    // extension.
    ASSERT_TRUE (store().addPreset (1, "Mix/<Loud> 1: 2?.", {}, error));
    panel->rebuildTree();
    select (presetRow (1, "Mix/<Loud> 1: 2?."));
    press (panel->exportButton);
    ASSERT_FALSE (dialogs.choosers.empty());
    EXPECT_EQ (dialogs.choosers.back().request.start.getFileName(), "_Loud_ 1_ 2_.qel");

    // The bank in the file keeps the name as it is.
    ScratchFolder out;
    answerChooser ({ out.file ("odd.qel") });
    EXPECT_EQ (juce::JSON::parse (banktest::entryText (out.file ("odd.qel"), "__PRESET_META__")).getProperty ("display_name", {}).toString(),
               "<Loud> 1: 2?.");
}

// Names that the framework would read as a path from the home folder, or that
// Windows keeps for a device, still give a proposal inside the start folder.
TEST_F (ManagerTest, ExportProposalStaysInTheStartFolder)
{
    // A leading ~ is replaced, a device name gets an underscore in front, and "..", which would
    // step up to the parent folder, gives way to the fixed name Presets.
    const std::pair<const char*, const char*> cases[] {
        { "~Drums", "_Drums.qel" },
        { "~", "_.qel" },
        { "CON", "_CON.qel" },
        { "..", "Presets.qel" },
    };

    for (const auto& [name, proposed] : cases)
    {
        SCOPED_TRACE (name);
        juce::String error;
        ASSERT_TRUE (store().addPreset (1, name, {}, error)) << error;
        panel->rebuildTree();
        select (presetRow (1, name));
        press (panel->exportButton);
        ASSERT_FALSE (dialogs.choosers.empty());
        const auto start = dialogs.choosers.back().request.start;
        // The file name alone would not show a path that resolved elsewhere, so the parent folder
        // is compared as well.
        EXPECT_EQ (start.getParentDirectory(), qel::platform::getDocumentsFolder());
        EXPECT_EQ (start.getFileName(), proposed);
        // Cancels, so nothing is written and the next case starts with no chooser waiting.
        answerChooser ({});
    }
}

TEST_F (ManagerTest, ExportOntoALibraryBankFileIsRefused)
{
    const auto before = allFiles();
    select (presetRow (1, "Init"));
    press (panel->exportButton);
    // The answer is the file of bank 2, which the store has loaded. Writing an export there would
    // replace that bank behind the store's back.
    answerChooser ({ secondFile() });
    EXPECT_TRUE (allFiles() == before);
    EXPECT_EQ (lastMessage(), "Export failed: \"Second.qel\" is a bank of the preset library.");
}

//==============================================================================
// Import.

TEST_F (ManagerTest, ExportThenImportGivesTheSameBank)
{
    ScratchFolder out;
    select (bankRow (1));
    press (panel->exportButton);
    answerChooser ({ out.file ("roundtrip.qel") });

    // The export left the library as it was, so the name "My Presets" is still taken when its copy
    // comes in.
    press (panel->importButton);
    const auto& request = dialogs.choosers.back().request;
    EXPECT_EQ (request.title, "Import presets");
    EXPECT_EQ (request.start, qel::platform::getDocumentsFolder());
    EXPECT_EQ (request.flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::canSelectMultipleItems);
    answerChooser ({ out.file ("roundtrip.qel") });

    ASSERT_EQ (store().banks.size(), 4);
    EXPECT_EQ (store().getBankName (3), "My Presets 2");
    // The file name follows the unique bank name, with underscores in place of the spaces.
    const auto imported = user.file ("My_Presets_2.qel");
    ASSERT_TRUE (imported.existsAsFile());
    // The same presets and values; only the bank's name was made unique (and
    // the export carries no folder list).
    EXPECT_EQ (bankContent (imported).fromFirstOccurrenceOf ("\n", false, false).fromFirstOccurrenceOf ("\n", false, false),
               bankContent (myPresetsFile()).fromFirstOccurrenceOf ("\n", false, false).fromFirstOccurrenceOf ("\n", false, false));
    EXPECT_NE (bankRow (3), nullptr);

    // The count covers the new bank's presets: Init, Leads/Saw, Leads/Mono/Square and Pads/Warm.
    EXPECT_EQ (lastMessage(), "Import: Imported:\nMy Presets 2 (4 presets)");
    EXPECT_EQ (dialogs.messages.back().icon, Icon::info);
    // An added bank leaves the existing presets alone, so the counter stays at zero, unlike after
    // a deletion or a move.
    EXPECT_EQ (presetsChanged, 0);
}

TEST_F (ManagerTest, ImportRefusesBanksOfAnotherPluginAndReportsEveryFile)
{
    ScratchFolder in;
    // Presets whose params name no parameter of ours (the bookkeeping keys
    // match none), one whose params are no object, and one good bank.
    banktest::BankSpec foreign;
    foreign.meta = banktest::metaText ("Alien", { "A", "B" });
    foreign.entries = { { "preset_000", "{\"name\":\"A\",\"params\":{\"cutoff\":\"1\",\"__FX_CHAIN__\":\"\",\"__FORMAT_VERSION__\":\"1\"}}" },
                        { "preset_001", "{\"name\":\"B\",\"params\":[1,2]}" } };
    foreign.writeTo (in.file ("alien.qel"));
    banktest::simpleBank ("Leads", { "One" }).writeTo (in.file ("leads.qel"));
    // A bank with no presets has none that could belong to another plugin, so it is imported and
    // reported with a count of 0.
    banktest::simpleBank ("Void", {}).writeTo (in.file ("void.qel"));
    in.write ("text.qel", banktest::bytesOf ("not a bank"));

    const auto before = snapshotOf (user.get());
    press (panel->importButton);
    // The report groups the files: the imported banks first, then the refused ones, each group in
    // the order of this answer.
    answerChooser ({ in.file ("alien.qel"), in.file ("leads.qel"), in.file ("text.qel"), in.file ("void.qel") });

    ASSERT_FALSE (dialogs.messages.empty());
    const auto& m = dialogs.messages.back();
    // One refused file is enough for the warning icon, even though other banks were imported.
    EXPECT_EQ (m.icon, Icon::warning);
    EXPECT_EQ (m.title, "Import");
    EXPECT_TRUE (m.message.startsWith ("Imported:\nLeads (1 presets)\nVoid (0 presets)\n\n\"alien.qel\" holds presets for a different plugin.\n\"text.qel\" is not a preset bank"))
        << m.message;

    // The refused bank left neither a bank nor a file behind.
    EXPECT_EQ (store().banks.size(), 5);
    EXPECT_EQ (store().getBankName (3), "Leads");
    EXPECT_EQ (store().getBankName (4), "Void");
    auto after = snapshotOf (user.get());
    EXPECT_EQ (after.size(), before.size() + 2);
    EXPECT_EQ (after.count (user.file ("Alien.qel").getFullPathName()), 0u);

    // A cancelled chooser does nothing.
    dialogs.messages.clear();
    press (panel->importButton);
    answerChooser ({});
    EXPECT_TRUE (dialogs.messages.empty());
}

//==============================================================================
// Delete.

TEST_F (ManagerTest, DeleteAPresetAfterConfirmationOnly)
{
    // Index 3 lies behind the preset to be deleted (index 1), so the deletion has to shift the
    // current index down by one.
    processor->loadPreset (1, 3); // Pads/Warm is current
    select (presetRow (1, "Leads/Saw"));
    press (panel->deleteButton);
    ASSERT_EQ (dialogs.questions.size(), 1u);
    const auto& q = dialogs.questions.back();
    EXPECT_EQ (q.title, "Delete Preset");
    EXPECT_EQ (q.message, "Delete \"Leads/Saw\"?  This cannot be undone.");
    EXPECT_EQ (q.button1, "Delete");
    EXPECT_EQ (q.button2, "Cancel");

    const auto before = allFiles();
    // An answer of 0 is the Cancel button: no file may change.
    answerQuestion (0);
    EXPECT_TRUE (allFiles() == before);

    // Answers the same box again, as no second question was asked; 1 is the button that deletes.
    answerQuestion (1);
    EXPECT_EQ (presetNamesInFile (myPresetsFile()).joinIntoString ("|"), "Init|Leads/Mono/Square|Pads/Warm");
    // Another preset was deleted: the current one stays, at its new index.
    EXPECT_EQ (processor->getCurrentPresetName(), "Pads/Warm");
    EXPECT_EQ (processor->getCurrentPresetIndex(), 2);
    // One change in all: the cancelled answer did not count.
    EXPECT_EQ (presetsChanged, 1);

    // The Delete key deletes the current preset: none is current afterwards.
    select (presetRow (1, "Pads/Warm"));
    pressKey (juce::KeyPress::deleteKey);
    answerQuestion (1);
    // With nothing current, both names are empty rather than those of a neighbour that moved into
    // the freed place.
    EXPECT_EQ (processor->getCurrentPresetName(), "");
    EXPECT_EQ (processor->getCurrentBankName(), "");
    EXPECT_TRUE (dialogs.messages.empty()) << lastMessage();
}

TEST_F (ManagerTest, DeleteAFolderCountsThePresetsBelowIt)
{
    juce::String error;
    // The empty subfolder adds nothing to the count in the question, which stays at 2 (Leads/Saw
    // and Leads/Mono/Square), but it must vanish with its parent.
    ASSERT_TRUE (store().addFolder (1, "Leads/Empty", error));
    panel->rebuildTree();
    select (folderRow (1, "Leads"));
    press (panel->deleteButton);
    EXPECT_EQ (dialogs.questions.back().title, "Delete Folder");
    EXPECT_EQ (dialogs.questions.back().message,
               "Delete folder \"Leads\" and the 2 preset(s) inside it?  This cannot be undone.");
    answerQuestion (1);
    EXPECT_EQ (presetNamesInFile (myPresetsFile()).joinIntoString ("|"), "Init|Pads/Warm");
    EXPECT_FALSE (store().banks[1]->folders.contains ("Leads/Empty"));
    EXPECT_EQ (folderRow (1, "Leads"), nullptr);
}

TEST_F (ManagerTest, DeleteABank)
{
    // Makes a preset of the bank current, so that deleting the bank has to clear it.
    processor->loadPreset (2, 0);
    rightClick (bankRow (2));
    // Answer 4 in the bank row's menu leads to the delete question.
    answerMenu (4);
    EXPECT_EQ (dialogs.questions.back().title, "Delete Bank");
    EXPECT_EQ (dialogs.questions.back().message,
               "Delete bank \"Second\" and all its presets?\nThe bank file is moved to the recycle bin when possible.");
    answerQuestion (1);
    EXPECT_FALSE (secondFile().exists());
    EXPECT_EQ (store().banks.size(), 2);
    EXPECT_EQ (bankRow (2), nullptr);
    EXPECT_EQ (processor->getCurrentPresetName(), "");
    EXPECT_EQ (presetsChanged, 1);
}

TEST_F (ManagerTest, DeleteDoesNothingOnReadOnlyRowsOrChangedTargets)
{
    const auto before = allFiles();
    for (auto* item : { static_cast<PmItem*> (bankRow (0)), presetRow (0, "Bright"), folderRow (0, "Drums") })
    {
        select (item);
        pressKey (juce::KeyPress::deleteKey);
        press (panel->deleteButton);
    }
    EXPECT_TRUE (dialogs.questions.empty());

    // The preset or bank was changed while the box was open: only a rebuild.
    select (presetRow (1, "Init"));
    press (panel->deleteButton);
    juce::String error;
    // Renames the preset through the store while the question about "Init" is still open. Index 0
    // stays valid but now holds another name, so the late answer has to check more than the index
    // before it deletes.
    ASSERT_TRUE (store().renamePreset (1, 0, "Start", error));
    answerQuestion (1);
    EXPECT_EQ (presetNamesInFile (myPresetsFile())[0], "Start");
    // The test does not rebuild the tree itself, so finding the new name shows that the answer
    // did.
    EXPECT_NE (presetRow (1, "Start"), nullptr);

    select (bankRow (2));
    press (panel->deleteButton);
    // The same for a bank: index 2 still exists, but the question named "Second".
    ASSERT_TRUE (store().renameBank (2, "Other", error));
    answerQuestion (1);
    EXPECT_TRUE (secondFile().existsAsFile());
    EXPECT_EQ (presetsChanged, 0);
    (void) before;
}

TEST_F (ManagerTest, FailedDeleteKeepsTheFileAndSaysWhy)
{
    blockWrites (myPresetsFile());
    const auto before = allFiles();
    select (presetRow (1, "Init"));
    press (panel->deleteButton);
    answerQuestion (1);
    select (folderRow (1, "Leads"));
    press (panel->deleteButton);
    answerQuestion (1);
    EXPECT_TRUE (allFiles() == before);
    // One message for each failed deletion, the preset's and the folder's.
    ASSERT_EQ (dialogs.messages.size(), 2u);
    for (const auto& m : dialogs.messages)
        EXPECT_EQ (m.title + ": " + m.message, "Preset Manager: Cannot open for writing: " + user.file ("My_Presets.tmp").getFullPathName());
}

TEST_F (ManagerTest, AnswersArrivingAfterThePanelIsGoneDoNothing)
{
    // Leaves a question, a menu and a chooser open together, so that three callbacks are waiting
    // when the panel goes.
    select (presetRow (1, "Init"));
    press (panel->deleteButton);
    rightClick (presetRow (1, "Init"));
    press (panel->importButton);
    const auto before = allFiles();

    // The recorded callbacks outlive the panel from here on, so they have to notice that it is
    // gone before they touch it; a plain pointer to the panel would dangle.
    panel.reset();
    dialogs.questions.back().answer (1);
    dialogs.menus.back().answer (3);
    dialogs.choosers.back().answer ({ myPresetsFile() });
    // Gives work that an answer may have put off its turn before the files are compared.
    settle();
    EXPECT_TRUE (allFiles() == before);
}
