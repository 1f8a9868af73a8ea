#pragma once

// A preset manager panel on a processor with the product's parameters and a
// real library in scratch folders: a user folder with two banks and a factory
// folder with one read-only bank. Dialogs, menus and file choosers are
// answered through the panel's dialog seam; everything else is driven through
// the panel's own components.

#include "presets/PresetHostFixtures.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"

#include "presets/SharedBanks.h"
#include "presetui/PresetManagerComponent.h"
#include "presetui/PresetManagerDialogs.h"

#include <map>
#include <vector>

namespace managertest
{
using Icon = PresetManagerDialogs::Icon;

// Records every dialog the panel opens and lets the test answer it.
class TestDialogs final : public PresetManagerDialogs
{
public:
    struct Message
    {
        Icon icon;
        juce::String title, message;
    };

    struct Question
    {
        juce::String title, message, button1, button2;
        std::function<void (int)> answer;
    };

    struct BankNameQuestion
    {
        juce::String initialName;
        std::function<void (int, const juce::String&)> answer;
    };

    struct Menu
    {
        juce::PopupMenu menu;
        std::function<void (int)> answer;
    };

    struct Chooser
    {
        ChooserRequest request;
        std::function<void (const juce::Array<juce::File>&)> answer;
    };

    TestDialogs() { setPresetManagerDialogs (this); }
    ~TestDialogs() override { setPresetManagerDialogs (nullptr); }

    void showMessage (Icon icon, const juce::String& title, const juce::String& message) override
    {
        messages.push_back ({ icon, title, message });
    }

    void askOkCancel (const juce::String& title, const juce::String& message, const juce::String& button1,
                      const juce::String& button2, std::function<void (int)> onResult) override
    {
        questions.push_back ({ title, message, button1, button2, std::move (onResult) });
    }

    void askBankName (const juce::String& initialName, std::function<void (int, const juce::String&)> onResult) override
    {
        bankNames.push_back ({ initialName, std::move (onResult) });
    }

    void showMenu (const juce::PopupMenu& menu, std::function<void (int)> onResult) override
    {
        menus.push_back ({ menu, std::move (onResult) });
    }

    void chooseFiles (const ChooserRequest& request, std::unique_ptr<juce::FileChooser>&,
                      std::function<void (const juce::Array<juce::File>&)> onResult) override
    {
        choosers.push_back ({ request, std::move (onResult) });
    }

    void clear()
    {
        messages.clear();
        questions.clear();
        bankNames.clear();
        menus.clear();
        choosers.clear();
    }

    std::vector<Message> messages;
    std::vector<Question> questions;
    std::vector<BankNameQuestion> bankNames;
    std::vector<Menu> menus;
    std::vector<Chooser> choosers;
};

// Every file below a folder with its bytes, to show that nothing changed.
using FileSnapshot = std::map<juce::String, juce::MemoryBlock>;

inline FileSnapshot snapshotOf (const juce::File& folder)
{
    FileSnapshot snapshot;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true))
    {
        juce::MemoryBlock bytes;
        f.loadFileAsData (bytes);
        snapshot[f.getFullPathName()] = bytes;
    }
    return snapshot;
}

// The preset names a bank file lists, read with the plain container reader.
inline juce::StringArray presetNamesInFile (const juce::File& file)
{
    juce::StringArray names;
    const auto meta = juce::JSON::parse (banktest::entryText (file, "__PRESET_META__"));
    if (auto* list = meta.getProperty ("preset_names", {}).getArray())
        for (const auto& name : *list)
            names.add (name.toString());
    return names;
}

class ManagerTest : public ::testing::Test
{
protected:
    // Store order: 0 Factory (read-only), 1 My Presets, 2 Second.
    void SetUp() override
    {
        writeLibrary();
        processor = std::make_unique<hosttest::HostedProcessor>();
        store().rescanBanks (factory.get(), user.get());
        ASSERT_EQ (store().banks.size(), 3);

        panel = std::make_unique<PresetManagerComponent> (*processor);
        panel->setSize (560, 600);
        panel->onPresetsChanged = [this]
        { ++presetsChanged; };
        settle();
    }

    void writeLibrary() const
    {
        for (const auto& f : user.get().findChildFiles (juce::File::findFilesAndDirectories, false))
            f.deleteRecursively();
        banktest::simpleBank ("My Presets", { "Init", "Leads/Saw", "Leads/Mono/Square", "Pads/Warm" }, { "Keys" })
            .writeTo (myPresetsFile());
        banktest::simpleBank ("Second", { "Bass" }).writeTo (secondFile());
        banktest::simpleBank ("Factory", { "Bright", "Drums/Kick" }).writeTo (factoryFile());
    }

    // The library as SetUp left it, for tests that run a table of cases.
    void resetLibrary()
    {
        writeLibrary();
        store().rescanBanks (factory.get(), user.get());
        processor->setCurrentPresetByName ({}, {});
        juce::ModifierKeys::currentModifiers = {};
        panel->searchBox.setText ({}, false);
        panel->rebuildTree();
        dialogs.clear();
        presetsChanged = 0;
        settle();
    }

    // The preset names each user bank file lists, "|"-joined, banks by ";".
    [[nodiscard]] juce::String userFiles() const
    {
        return presetNamesInFile (myPresetsFile()).joinIntoString ("|") + ";" + presetNamesInFile (secondFile()).joinIntoString ("|");
    }

    //==============================================================================
    // Drag and drop through the tree's own drop interface.

    [[nodiscard]] juce::DragAndDropTarget::SourceDetails dragAt (const juce::var& description, juce::Point<int> at) const
    {
        return { description, &panel->tree, at };
    }

    // Where the pointer drops into a bank or folder row: over the top edge of
    // its first row when it shows any (the tree inserts into a row's parent),
    // else over the middle of the row itself.
    [[nodiscard]] static juce::Point<int> dropPointInto (const PmItem& target)
    {
        if (target.getNumSubItems() > 0 && target.isOpen())
        {
            const auto r = target.getSubItem (0)->getItemPosition (true);
            return { r.getX() + 30, r.getY() + 2 };
        }
        return rowPoint (target);
    }

    // Drags over the target and drops there; whether the target took it.
    bool drop (const juce::var& description, PmItem* target)
    {
        settle();
        EXPECT_NE (target, nullptr);
        if (target == nullptr)
            return false;
        const auto details = dragAt (description, dropPointInto (*target));
        const auto interested = target->isInterestedInDragSource (details);
        panel->tree.itemDragMove (details);
        panel->tree.itemDropped (details);
        settle();
        return interested;
    }

    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        panel.reset();
        processor.reset();
    }

    [[nodiscard]] juce::File myPresetsFile() const { return user.file ("My_Presets.qel"); }
    [[nodiscard]] juce::File secondFile() const { return user.file ("Second.qel"); }
    [[nodiscard]] juce::File factoryFile() const { return factory.file ("Factory.qel"); }

    [[nodiscard]] qel::SharedBanks& store() const { return *processor->getBanks(); }

    // Lets the tree lay out its rows and the posted messages arrive.
    static void settle() { testsupport::pumpMessages(); }

    // The row of that kind, bank and path (a bank row by index alone).
    [[nodiscard]] PmItem* row (int kind, int bank, const juce::String& path = {}) const
    {
        std::function<PmItem*(juce::TreeViewItem*)> find = [&] (juce::TreeViewItem* node) -> PmItem*
        {
            if (auto* item = dynamic_cast<PmItem*> (node))
                if (item->getKind() == kind && item->getBankIndex() == bank && (kind == PmItem::bankKind || item->path == path))
                    return item;
            for (int i = 0; node != nullptr && i < node->getNumSubItems(); ++i)
                if (auto* found = find (node->getSubItem (i)))
                    return found;
            return nullptr;
        };
        return find (panel->tree.getRootItem());
    }

    [[nodiscard]] PmItem* bankRow (int bank) const { return row (PmItem::bankKind, bank); }
    [[nodiscard]] PmItem* folderRow (int bank, const juce::String& path) const { return row (PmItem::folderKind, bank, path); }
    [[nodiscard]] PmItem* presetRow (int bank, const juce::String& path) const { return row (PmItem::presetKind, bank, path); }

    // The tree as lines "<indent><B|F|P> <name>", two blanks per level.
    [[nodiscard]] juce::StringArray treeLines() const
    {
        juce::StringArray lines;
        std::function<void (juce::TreeViewItem*, int)> walk = [&] (juce::TreeViewItem* node, int depth)
        {
            if (auto* item = dynamic_cast<PmItem*> (node))
            {
                const char* kinds[] = { "B", "F", "P" };
                lines.add (juce::String::repeatedString ("  ", depth) + kinds[item->getKind()] + " " + (item->getKind() == PmItem::bankKind ? item->path : lastPathComponent (item->path)));
            }
            for (int i = 0; node != nullptr && i < node->getNumSubItems(); ++i)
                walk (node->getSubItem (i), dynamic_cast<PmItem*> (node) != nullptr ? depth + 1 : depth);
        };
        walk (panel->tree.getRootItem(), 0);
        return lines;
    }

    // The centre of a row's own line, in tree coordinates.
    [[nodiscard]] static juce::Point<int> rowPoint (const PmItem& item)
    {
        const auto r = item.getItemPosition (true);
        return { r.getX() + 30, r.getY() + item.getItemHeight() / 2 };
    }

    // Presses and releases a mouse button on a row, as the tree sees it: a
    // left click with clicks == 2 is the second press of a double click.
    void click (PmItem* item, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        ASSERT_NE (item, nullptr);
        auto& content = *panel->tree.getViewport()->getViewedComponent();
        const auto p = content.getLocalPoint (&panel->tree, rowPoint (*item));
        mousetest::press (content, p.x, p.y, mods, clicks);
        if (clicks == 2)
            content.mouseDoubleClick (mousetest::mouseEvent (content, p.x, p.y, mods, clicks));
        mousetest::release (content, p.x, p.y, mods.withoutMouseButtons(), clicks);
        // The panel listens to the tree's mouse events (its item menu opens
        // on the release); a window would call it after the row.
        panel->mouseUp (mousetest::mouseEvent (content, p.x, p.y, mods.withoutMouseButtons(), clicks));
    }

    void doubleClick (PmItem* item)
    {
        click (item);
        click (item, juce::ModifierKeys::leftButtonModifier, 2);
    }

    void rightClick (PmItem* item) { click (item, juce::ModifierKeys::rightButtonModifier); }

    void select (PmItem* item)
    {
        ASSERT_NE (item, nullptr);
        item->setSelected (true, true);
    }

    // Clicks a button as a user does (the click arrives as a message).
    static void press (juce::Button& button)
    {
        button.triggerClick();
        settle();
    }

    void pressKey (int keyCode, juce::ModifierKeys mods = {})
    {
        EXPECT_TRUE (panel->keyPressed (juce::KeyPress (keyCode, mods, 0)));
    }

    static void typeReturn (juce::TextEditor& editor)
    {
        editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        settle();
    }

    // The last menu the panel showed, answered with an ID.
    void answerMenu (int id)
    {
        ASSERT_FALSE (dialogs.menus.empty());
        auto answer = dialogs.menus.back().answer;
        answer (id);
        settle();
    }

    void answerQuestion (int result)
    {
        ASSERT_FALSE (dialogs.questions.empty());
        auto answer = dialogs.questions.back().answer;
        answer (result);
        settle();
    }

    void answerChooser (const juce::Array<juce::File>& files)
    {
        ASSERT_FALSE (dialogs.choosers.empty());
        auto answer = dialogs.choosers.back().answer;
        answer (files);
        settle();
    }

    [[nodiscard]] juce::String lastMessage() const
    {
        return dialogs.messages.empty() ? juce::String()
                                        : dialogs.messages.back().title + ": " + dialogs.messages.back().message;
    }

    [[nodiscard]] FileSnapshot allFiles() const
    {
        auto snapshot = snapshotOf (user.get());
        for (auto& [path, bytes] : snapshotOf (factory.get()))
            snapshot[path] = bytes;
        return snapshot;
    }

    // Makes every write to a bank file fail: the writer's temporary file
    // cannot be opened where a folder of that name stands (root included).
    static void blockWrites (const juce::File& bankFile)
    {
        EXPECT_TRUE (bankFile.getSiblingFile (bankFile.getFileNameWithoutExtension() + ".tmp").createDirectory().wasOk());
    }

    hosttest::UserFolder user;
    ScratchFolder factory;
    TestDialogs dialogs;
    std::unique_ptr<hosttest::HostedProcessor> processor;
    std::unique_ptr<PresetManagerComponent> panel;
    int presetsChanged = 0;
};
} // namespace managertest
