// The preset manager's panel itself: its children and their look, the layout,
// the keys, the slow-second-click timer, the tree rebuilt from the library and
// the search text, the tree searches, loading a preset, keeping track of the
// current preset, and drag and drop onto banks and folders. The commands are
// in PresetManagerCommands.cpp and PresetManagerTransfer.cpp.
#include "presetui/PresetManagerComponent.h"

#include "presetui/PresetManagerDialogs.h"

#include "platform/Platform.h"
#include "presets/SharedBanks.h"

#include <utility>

namespace
{
// Shows the host's banks as a tree of bank, folder and preset rows, and turns keys, buttons and
// drops into calls on the host and its bank store. Rows are disposable: a drop changes the store
// first, then rebuildTree deletes the rows and makes new ones, and the affected row is looked up
// again by bank index and path. Raw row pointers such as pendingRenameItem therefore last no
// longer than one tree, and a rebuild clears them. The current preset is carried across an edit by
// name, not by index. A polling timer returns the keyboard focus to the tree once a drag, menu or
// dialog has ended.
const juce::Colour panelBackground (0xff141e2c);
const juce::Colour treeBackground (0xff1a2534);
const juce::Colour treeLines (0xff304050);
const juce::Colour dropIndicator (0xffe8a040);
const juce::Colour fieldBackground (0xff0e1c2c);
const juce::Colour fieldText (0xffd0dce8);
const juce::Colour fieldOutline (0xff304050);
const juce::Colour fieldFocusedOutline (0xff78aadc);
const juce::Colour promptText (0xff50607a);
const juce::Colour captionText (0xff90b8d8);
const juce::Colour buttonFace (0xff1e3048);
const juce::Colour buttonText (0xff90b8d8);
const juce::Colour hintText (0xff50607a);

// The escaped bytes are UTF-8, so the text has to pass through String::fromUTF8. A hex escape
// takes in as many hex digits as follow it, so the space after each one also marks its end.
const char* const hintLine = "Double-click loads  \xc2\xb7  drag moves  \xc2\xb7  Ctrl/Shift-drag copies  \xc2\xb7  "
                             "F2 or slow second click renames  \xc2\xb7  right-click for more";

// Extra modifiers make the test fail, so Shift+Delete or Ctrl+F5, for example, is not handled here
// and stays free for a parent component.
bool isPlainKey (const juce::KeyPress& key, int code)
{
    const auto mods = key.getModifiers();
    return key.getKeyCode() == code && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
}

// Takes min(amount, what is left) from one side, so that no size goes negative.
juce::Rectangle<int> takeTop (juce::Rectangle<int>& r, int amount) { return r.removeFromTop (juce::jmin (amount, r.getHeight())); }
juce::Rectangle<int> takeBottom (juce::Rectangle<int>& r, int amount) { return r.removeFromBottom (juce::jmin (amount, r.getHeight())); }
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& r, int amount) { return r.removeFromLeft (juce::jmin (amount, r.getWidth())); }
juce::Rectangle<int> takeRight (juce::Rectangle<int>& r, int amount) { return r.removeFromRight (juce::jmin (amount, r.getWidth())); }

juce::Rectangle<int> reducedSides (juce::Rectangle<int> r, int amount)
{
    // Trims at most half the width from each side, so the result cannot turn inside out: with
    // amount 2, a width of 60 gives 56, and a width of 3 loses 1 on each side and keeps 1.
    const auto each = juce::jmin (amount, r.getWidth() / 2);
    return r.withTrimmedLeft (each).withTrimmedRight (each);
}
} // namespace

// See returnFocusToTree.
class PresetManagerComponent::FocusReturn final : private juce::Timer
{
public:
    // Stores the reference and nothing more, so it can be built in the panel's initialiser list.
    explicit FocusReturn (PresetManagerComponent& p)
        : panel (p)
    {
    }

    ~FocusReturn() override { stopTimer(); }

    // May be called again while a return is pending: the count of refusals and the poll interval
    // both start afresh.
    void start()
    {
        refusals = 0;
        // Not at once: the drag image, menu or dialog that ends is still
        // being taken down when its callback runs.
        startTimer (pollMs);
    }

    // The window has just gained the focus and handed it to a component of its
    // choice: the tree takes it now, before a key that follows reaches that
    // component instead.
    void windowFocused()
    {
        // A running timer is the sign that a return is pending. Without this test, any focus
        // change in the panel, such as a click into the search box, would send the focus back to
        // the tree.
        if (isTimerRunning())
            moveFocus (false);
    }

private:
    static constexpr int pollMs = 40;
    // How often the window may be refused the focus (a minimised window, or
    // a window system that does not give it) before it stops asking.
    static constexpr int maxRefusals = 25;

    void timerCallback() override { moveFocus (true); }

    // One attempt at handing over the focus. It either leaves the timer running to try again on
    // the next poll, or stops it because the tree has the focus or waiting has become pointless.
    // Pass false from a focus callback, which must not ask the window system for the focus again.
    void moveFocus (bool mayAskWindow)
    {
        // A dialog or menu is open (the one the action opened, or a message
        // it shows): the focus comes back when that closes. Asked first, as
        // it costs no call to the window system (see
        // platform::dispatchStalledWindowEvents).
        if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0 || panel.isDragAndDropActive())
            return;

        // Hidden, or a rename's editor holds the focus on purpose.
        if (! panel.isShowing() || panel.renameEditor != nullptr)
            return stopTimer();

        auto* peer = panel.getPeer();
        if (peer == nullptr)
            return stopTimer();

        // The window system gives the window the focus later: the tree takes
        // it once the window has it (a window that gains the focus hands it
        // to whatever had it last), on the next poll or as it arrives.
        if (! peer->isFocused())
        {
            if (! mayAskWindow)
                return;
            // Counted before the test, so 25 requests are made and the 26th refused poll stops the
            // timer.
            if (++refusals > maxRefusals)
                return stopTimer();
            peer->grabFocus();
            return;
        }

        // Stopped before the focus moves: grabbing it triggers the panel's focus callbacks, which
        // call windowFocused, and a timer still running would bring them back in here.
        stopTimer();
        // The argument true counts the tree's child components as well, so focus already inside
        // the tree is left where it is.
        if (! panel.tree.hasKeyboardFocus (true))
            panel.tree.grabKeyboardFocus();
    }

    PresetManagerComponent& panel;
    // Requests made to the window system since the last start().
    int refusals = 0;
};

PresetManagerComponent::PresetManagerComponent (qel::PresetHost& h)
    : host (h), focusReturn (std::make_unique<FocusReturn> (*this))
{
    styleEditor (searchBox);
    searchBox.setTextToShowWhenEmpty ("Search presets...", promptText);
    searchBox.onTextChange = [this]
    { rebuildTree(); };
    // Clears the text with a change message, so onTextChange runs and the full tree comes back
    // without a separate rebuild call.
    searchBox.onEscapeKey = [this]
    { searchBox.setText ({}, true); };
    addAndMakeVisible (searchBox);

    // The root is just a container for the bank rows, so it is hidden and the banks appear as the
    // top level.
    tree.setRootItemVisible (false);
    // With single selection, item 0 in selectedItem is the whole selection.
    tree.setMultiSelectEnabled (false);
    tree.setDefaultOpenness (true);
    tree.setIndentSize (16);
    tree.setColour (juce::TreeView::backgroundColourId, treeBackground);
    tree.setColour (juce::TreeView::linesColourId, treeLines);
    tree.setColour (juce::TreeView::dragAndDropIndicatorColourId, dropIndicator);
    // The argument true also delivers mouse events from the tree's nested components; mouseUp
    // relies on this to hear a release over a row.
    tree.addMouseListener (this, true);
    addAndMakeVisible (tree);

    pathLabel.setText ("Path:", juce::dontSendNotification);
    pathLabel.setColour (juce::Label::textColourId, captionText);
    pathLabel.setFont (juce::Font (12.0f));
    addAndMakeVisible (pathLabel);

    styleEditor (pathField);
    addAndMakeVisible (pathField);
    // Return in the field and the Save button take the same route with the same trimmed text; keep
    // the two in step.
    pathField.onReturnKey = [this]
    { savePresetFromField (pathField.getText().trim()); };

    const std::pair<juce::TextButton*, const char*> buttons[] = {
        { &saveButton, "Save" },
        { &loadButton, "Load" },
        { &newFolderButton, "New Folder" },
        { &newBankButton, "New Bank" },
        { &importButton, "Import..." },
        { &exportButton, "Export..." },
        { &deleteButton, "Delete" },
    };

    for (const auto& [button, text] : buttons)
    {
        button->setButtonText (text);
        button->setColour (juce::TextButton::buttonColourId, buttonFace);
        button->setColour (juce::TextButton::textColourOffId, buttonText);
        button->setColour (juce::TextButton::textColourOnId, buttonText);
        addAndMakeVisible (*button);
    }

    saveButton.onClick = [this]
    { savePresetFromField (pathField.getText().trim()); };
    loadButton.onClick = [this]
    {
        // A bank or folder row, or no selection at all, makes Load do nothing.
        if (auto* item = selectedItem(); item != nullptr && item->getKind() == PmItem::presetKind)
            loadPresetAt (item->getBankIndex(), item->presetIndex);
    };
    newFolderButton.onClick = [this]
    { newFolderFromSelection(); };
    newBankButton.onClick = [this]
    { showNewBankDialog(); };
    importButton.onClick = [this]
    { chooseImportFiles(); };
    exportButton.onClick = [this]
    { exportSelected(); };
    deleteButton.onClick = [this]
    { confirmDeleteSelected(); };

    hintLabel.setText (juce::String::fromUTF8 (hintLine), juce::dontSendNotification);
    hintLabel.setColour (juce::Label::textColourId, hintText);
    hintLabel.setFont (juce::Font (10.0f));
    // Lets the long hint be squeezed to 70% of its normal width before it is cut short.
    hintLabel.setMinimumHorizontalScale (0.7f);
    addAndMakeVisible (hintLabel);

    // Comes last, as it reads the search box and fills the tree that were set up above.
    rebuildTree();
}

PresetManagerComponent::~PresetManagerComponent()
{
    // Goes first, so that the focus changes caused by the steps below find a null pointer in the
    // focus callbacks and no timer can fire into a half-destroyed panel.
    focusReturn.reset();
    tree.removeMouseListener (this);
    endRename (false);
    // A TreeView does not own its root item, so it must let go of the rows before rootItem deletes
    // them.
    tree.setRootItem (nullptr);

    // A box or menu left on screen would outlive the manager it asks for.
    ownDialogs.reset();
}

PresetManagerDialogs& PresetManagerComponent::getDialogs()
{
    // Installed dialogs take precedence and are looked up on each call, so installing or removing
    // them takes effect at once, even after the panel has made its own set.
    if (auto* installed = getInstalledPresetManagerDialogs())
        return *installed;

    // Made on first need and then kept for the panel's lifetime.
    if (ownDialogs == nullptr)
        ownDialogs = makeFrameworkDialogs (*this);
    return *ownDialogs;
}

void PresetManagerComponent::styleEditor (juce::TextEditor& editor)
{
    editor.setColour (juce::TextEditor::backgroundColourId, fieldBackground);
    editor.setColour (juce::TextEditor::textColourId, fieldText);
    editor.setColour (juce::TextEditor::outlineColourId, fieldOutline);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, fieldFocusedOutline);
    editor.setFont (juce::Font (12.0f));
    editor.setMultiLine (false);
}

void PresetManagerComponent::paint (juce::Graphics& g)
{
    g.fillAll (panelBackground);
}

void PresetManagerComponent::resized()
{
    // Bars are cut from the top and bottom, and the tree gets what is left. The bars and gaps take
    // 106 pixels and the margins 12, so a panel 400 high leaves 282 for the tree. When space runs
    // out, later cuts shrink to nothing.
    auto r = getLocalBounds().reduced (6);

    searchBox.setBounds (takeTop (r, 24));
    takeTop (r, 5);
    hintLabel.setBounds (takeBottom (r, 15));
    takeBottom (r, 2);

    auto row = takeBottom (r, 26);
    // Integer division leaves a remainder, which goes to Delete because it takes the rest of the
    // row: 388 wide gives slots of 64, five of them use 320, and Delete gets 68. Each button then
    // loses 2 on either side as spacing.
    const auto slot = row.getWidth() / 6;
    for (auto* button : { &loadButton, &newFolderButton, &newBankButton, &importButton, &exportButton })
        button->setBounds (reducedSides (takeLeft (row, slot), 2));
    deleteButton.setBounds (reducedSides (row, 2));

    takeBottom (r, 5);
    auto pathRow = takeBottom (r, 24);
    pathLabel.setBounds (takeLeft (pathRow, 36));
    saveButton.setBounds (reducedSides (takeRight (pathRow, 66), 2));
    pathField.setBounds (pathRow);
    takeBottom (r, 5);

    tree.setBounds (r);
}

// Returns true for the keys it acts on, which ends their journey; any other key goes on to the
// parent components.
bool PresetManagerComponent::keyPressed (const juce::KeyPress& key)
{
    if (isPlainKey (key, juce::KeyPress::F2Key))
    {
        beginRename (selectedItem());
        return true;
    }

    if (isPlainKey (key, juce::KeyPress::deleteKey))
    {
        confirmDeleteSelected();
        return true;
    }

    if (isPlainKey (key, juce::KeyPress::F5Key))
    {
        // The rescan is skipped when neither folder is set. The tree is rebuilt in either case,
        // and after the rescan, so that it shows what was found.
        if (auto* store = host.getBanks(); store != nullptr)
            if (store->factoryFolder.getFullPathName().isNotEmpty() || store->userFolder.getFullPathName().isNotEmpty())
                store->rescanBanks (store->factoryFolder, store->userFolder);
        rebuildTree();
        return true;
    }

    return false;
}

void PresetManagerComponent::dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&)
{
    // The press that began the drag may also have armed the slow-click rename, whose editor would
    // otherwise open in the middle of the drag.
    stopTimer();
    pendingRenameItem = nullptr;
}

void PresetManagerComponent::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&)
{
    returnFocusToTree();
}

void PresetManagerComponent::returnFocusToTree()
{
    focusReturn->start();
}

// Gone while the panel's children are deleted, whose focus moves as they go.
void PresetManagerComponent::focusGained (FocusChangeType)
{
    if (focusReturn != nullptr)
        focusReturn->windowFocused();
}

void PresetManagerComponent::focusOfChildComponentChanged (FocusChangeType)
{
    if (focusReturn != nullptr)
        focusReturn->windowFocused();
}

void PresetManagerComponent::timerCallback()
{
    // JUCE timers repeat until stopped, and this one is meant to fire once per click.
    stopTimer();
    auto* item = pendingRenameItem;
    pendingRenameItem = nullptr;

    // The selection may have moved on, or a drag begun, since the click; either one cancels the
    // rename.
    if (item != nullptr && item->isSelected() && ! isDragAndDropActive())
        beginRename (item);
}

//==============================================================================
PmItem* PresetManagerComponent::selectedItem() const
{
    return dynamic_cast<PmItem*> (tree.getSelectedItem (0));
}

// Gives the index of the first bank that can be changed, or -1 when there is no store or all banks
// are read-only. Callers must test for -1 before using it as an index.
int PresetManagerComponent::firstWritableBank() const
{
    if (const auto* store = host.getBanks())
        for (int i = 0; i < store->banks.size(); ++i)
            if (store->banks.getUnchecked (i)->writable)
                return i;
    return -1;
}

// A menu shown at the press would be under a button still held: if the
// release came late (a slow machine is slow to hand it on), the menu would
// take it as a choice of the row under the pointer, its first one.
void PresetManagerComponent::mouseUp (const juce::MouseEvent&)
{
    // Emptied before the menu is shown, so one press yields one menu and a later release finds
    // nothing to do.
    if (auto* item = std::exchange (menuItemOnRelease, nullptr))
        showItemMenu (item);
}

// Must follow any change to the store, since rows hold bank and preset indices copied when they
// were made. Pointers to rows held by a caller are dangling after this call; find the row again
// with selectPresetItem or selectFolderItem.
void PresetManagerComponent::rebuildTree()
{
    // The editor, the timer and the three pointers below refer to rows about to be deleted, so
    // they are dropped before anything else happens.
    endRename (false);
    stopTimer();
    pendingRenameItem = nullptr;
    lastClickedItem = nullptr;
    menuItemOnRelease = nullptr;
    rebuilding = true;

    std::unique_ptr<juce::XmlElement> state;
    // Read while the old rows still exist. On the first call there is no root yet, so no state is
    // kept and the rows stay as built, all open.
    if (rootItem != nullptr && tree.getRootItem() == rootItem.get())
        state = tree.getOpennessState (true);

    // The tree must release the old root first, because the assignment below deletes it together
    // with its rows.
    tree.setRootItem (nullptr);
    rootItem = std::make_unique<PmRootItem>();

    const auto search = searchBox.getText().trim();

    if (const auto* store = host.getBanks())
    {
        for (int i = 0; i < store->banks.size(); ++i)
        {
            const auto& bank = *store->banks.getUnchecked (i);
            // A match on the bank's name shows its whole contents, not just the entries that match
            // themselves.
            const auto bankMatch = search.isNotEmpty() && bank.displayName.indexOfIgnoreCase (search) >= 0;
            // Tests the full path, so a search for "bass" also shows a preset called
            // "Bass/Deep/Sub", whose last part does not contain the word.
            const auto shows = [&] (const juce::String& name)
            { return search.isEmpty() || bankMatch || name.indexOfIgnoreCase (search) >= 0; };

            juce::Array<std::pair<int, juce::String>> presets;
            // The index in the bank is stored with the name, because positions in the filtered
            // list differ: if presets 0 and 4 match, the second entry must still load preset 4.
            for (int p = 0; p < bank.presets.size(); ++p)
                if (shows (bank.presets.getReference (p).name))
                    presets.add ({ p, bank.presets.getReference (p).name });

            juce::StringArray folders;
            for (const auto& f : bank.folders)
                if (shows (f))
                    folders.add (f);

            // While searching, a bank with no match of any sort is left out; without a search,
            // even an empty bank gets its row.
            if (search.isEmpty() || bankMatch || ! presets.isEmpty() || ! folders.isEmpty())
            {
                auto* item = new PmBankItem (this, i, bank.displayName, bank.writable);
                // The parent row takes ownership of the raw pointer, as it does for the rows added
                // in addBankChildren.
                rootItem->addSubItem (item);
                addBankChildren (*item, i, bank.writable, presets, folders, {});
                item->setOpen (true);
            }
        }
    }

    tree.setRootItem (rootItem.get());

    // The argument true also brings back the stored selection. During a search this step is
    // skipped, so matches inside a folder that was closed stay visible.
    if (state != nullptr && search.isEmpty())
        tree.restoreOpennessState (*state, true);

    rebuilding = false;
}

// Adds one level of rows and calls itself for each folder. Entries keep their full paths at all
// depths, and parentPath is the part already covered, empty at the top of a bank. With parentPath
// "Bass", the preset "Bass/Deep/Sub" is read as "Deep/Sub" and passed on to the child "Deep".
void PresetManagerComponent::addBankChildren (juce::TreeViewItem& parent, int bankIndex, bool writable,
                                              const juce::Array<std::pair<int, juce::String>>& presets,
                                              const juce::StringArray& folders, const juce::String& parentPath)
{
    struct Child
    {
        juce::String name;
        juce::Array<std::pair<int, juce::String>> presets;
        juce::StringArray folders;
    };

    std::vector<Child> children;
    // Finds or adds a child by exact name. The reference points into the vector and is invalid
    // once another child is added, so use it at once and do not keep it.
    const auto childNamed = [&children] (const juce::String& name) -> Child&
    {
        for (auto& c : children)
            if (c.name == name)
                return c;
        children.push_back ({ name, {}, {} });
        return children.back();
    };
    // The extra 1 skips the slash after the parent: "Bass/Sub" under "Bass" starts at 5 and gives
    // "Sub".
    const auto relative = [&parentPath] (const juce::String& name)
    { return parentPath.isEmpty() ? name : name.substring (parentPath.length() + 1); };

    juce::Array<std::pair<int, juce::String>> here;

    for (const auto& entry : presets)
    {
        const auto rel = relative (entry.second);
        const auto slash = rel.indexOfChar ('/');
        // No slash left means that the preset sits directly on this level. Otherwise its first
        // part names a folder, which gets a row even if the folder list does not mention it.
        if (slash < 0)
            here.add (entry);
        else
            childNamed (rel.substring (0, slash)).presets.add (entry);
    }

    for (const auto& f : folders)
    {
        const auto rel = relative (f);
        const auto slash = rel.indexOfChar ('/');
        const auto name = slash < 0 ? rel : rel.substring (0, slash);
        // A path with nothing before its first slash would make a row without a name.
        if (name.isEmpty())
            continue;
        auto& child = childNamed (name);
        // A folder that ends on this level needs just the child itself; one that goes deeper is
        // handed down for the next call to split.
        if (slash >= 0)
            child.folders.add (f);
    }

    // Presets are added before folders, so they stand above them on each level.
    for (const auto& entry : here)
        parent.addSubItem (new PmPresetItem (this, bankIndex, entry.first, entry.second, writable));

    for (const auto& child : children)
    {
        const auto full = parentPath.isEmpty() ? child.name : parentPath + "/" + child.name;
        auto* folder = new PmFolderItem (this, bankIndex, full, writable);
        parent.addSubItem (folder);
        addBankChildren (*folder, bankIndex, writable, child.presets, child.folders, full);
        folder->setOpen (true);
    }
}

void PresetManagerComponent::loadPresetAt (int bankIndex, int presetIndex)
{
    // The host goes first, so the callback and the repaint below find the new preset in place.
    host.loadPreset (bankIndex, presetIndex);

    if (onPresetsChanged)
        onPresetsChanged();

    updatePathField();
    tree.repaint();
}

void PresetManagerComponent::updatePathField()
{
    auto* item = selectedItem();
    // With nothing selected, the field keeps its text, so a name being typed is not lost.
    if (item == nullptr)
        return;

    switch (item->getKind())
    {
        case PmItem::presetKind: pathField.setText (item->path, false); break;
        // The closing slash lets the user type a preset name straight after the folder's path.
        case PmItem::folderKind: pathField.setText (item->path + "/", false); break;
        default: pathField.setText ({}, false); break;
    }
}

// Finds a row and returns it without changing the selection; selectPresetItem and selectFolderItem
// do that. Goes depth first and gives null when there is no such row, which is also the case when
// the search text hides it. For a bank, path is ignored.
PmItem* PresetManagerComponent::selectItem (int kind, int bankIndex, const juce::String& path)
{
    std::function<PmItem*(juce::TreeViewItem*)> search = [&] (juce::TreeViewItem* node) -> PmItem*
    {
        if (node == nullptr)
            return nullptr;

        // The cast fails for a node that is not a PmItem, in which case the walk simply goes on to
        // its children.
        if (auto* item = dynamic_cast<PmItem*> (node))
            if (item->getKind() == kind && item->getBankIndex() == bankIndex && (kind == PmItem::bankKind || item->path == path))
                return item;

        for (int i = 0; i < node->getNumSubItems(); ++i)
            if (auto* found = search (node->getSubItem (i)))
                return found;

        return nullptr;
    };

    return search (rootItem.get());
}

PmItem* PresetManagerComponent::selectPresetItem (int bankIndex, const juce::String& presetPath)
{
    auto* item = selectItem (PmItem::presetKind, bankIndex, presetPath);
    if (item != nullptr)
    {
        // The second true deselects the other rows. When the row is not found, the present
        // selection is left alone.
        item->setSelected (true, true);
        tree.scrollToKeepItemVisible (item);
    }
    return item;
}

PmItem* PresetManagerComponent::selectFolderItem (int bankIndex, const juce::String& folderPath)
{
    auto* item = selectItem (PmItem::folderKind, bankIndex, folderPath);
    if (item != nullptr)
    {
        item->setSelected (true, true);
        tree.scrollToKeepItemVisible (item);
    }
    return item;
}

// Works on any subtree, as the starting node is passed in; a null start gives null.
PmItem* PresetManagerComponent::findBankItem (juce::TreeViewItem* from, int bankIndex)
{
    if (from == nullptr)
        return nullptr;

    if (auto* item = dynamic_cast<PmItem*> (from); item != nullptr && item->getKind() == PmItem::bankKind && item->getBankIndex() == bankIndex)
        return item;

    for (int i = 0; i < from->getNumSubItems(); ++i)
        if (auto* found = findBankItem (from->getSubItem (i), bankIndex))
            return found;

    return nullptr;
}

// Taken before an edit and handed to followCurrentPreset afterwards. Names are used because an
// index may point to another preset once the bank has changed. A missing bank or preset name means
// there is nothing to follow.
CurrentPresetRef PresetManagerComponent::rememberCurrentPreset() const
{
    CurrentPresetRef ref;
    const auto bank = host.getCurrentBankName();
    const auto preset = host.getCurrentPresetName();
    if (bank.isNotEmpty() && preset.isNotEmpty())
        ref = { true, bank, preset };
    return ref;
}

void PresetManagerComponent::forgetCurrentPresetIfGone()
{
    const auto bank = host.getCurrentBankName();
    const auto preset = host.getCurrentPresetName();
    const auto* store = host.getBanks();

    // Without a store nothing can be looked up, so the names are kept rather than cleared.
    if (bank.isNotEmpty() && preset.isNotEmpty() && store != nullptr && ! store->findPresetByNames (bank, preset).found())
        host.setCurrentPresetByName ({}, {});
}

// Settles which name the host should hold after an edit: before is the name prior to it, after the
// one expected if it succeeds. When no preset was current, it does nothing.
void PresetManagerComponent::followCurrentPreset (const CurrentPresetRef& before, const CurrentPresetRef& after,
                                                  bool succeeded)
{
    const auto* store = host.getBanks();
    if (! before.valid || store == nullptr)
        return;

    const auto held = [store] (const CurrentPresetRef& ref)
    { return ref.valid && store->findPresetByNames (ref.bankName, ref.presetName).found(); };

    // A failed edit may still have done part of its work. If a move from bank A to B copied the
    // preset but could not delete the source, A still holds it and remains current. If the old
    // name is gone and the new one exists, the new one is taken despite the failure.
    const auto& target = succeeded || (! held (before) && held (after)) ? after : before;

    if (target.bankName != host.getCurrentBankName() || target.presetName != host.getCurrentPresetName())
        host.setCurrentPresetByName (target.bankName, target.presetName);
}

juce::File PresetManagerComponent::chooserStartFolder()
{
    return qel::platform::getDocumentsFolder();
}

//==============================================================================
namespace
{
// A drag copies when Shift or Ctrl is held at the moment of the test, or when
// its source cannot give the item up (a read-only or vanished bank).
bool dragCopies (const qel::SharedBanks& store, int sourceBank)
{
    const auto mods = juce::ModifierKeys::currentModifiers;
    return mods.isShiftDown() || mods.isCtrlDown() || ! juce::isPositiveAndBelow (sourceBank, store.banks.size()) || ! store.banks.getUnchecked (sourceBank)->writable;
}
} // namespace

// Decides whether a drop would be possible and would change something. An empty targetFolder
// stands for the top level of the bank. The answer can change during a drag, since the copy keys
// are read at each call.
bool PresetManagerComponent::canAcceptDrop (int targetBank, const juce::String& targetFolder,
                                            const juce::DragAndDropTarget::SourceDetails& details)
{
    DragInfo drag;
    if (! parseDragDescription (details.description, drag))
        return false;

    const auto* store = host.getBanks();
    if (store == nullptr || ! juce::isPositiveAndBelow (targetBank, store->banks.size()))
        return false;

    if (! store->banks.getUnchecked (targetBank)->writable)
        return false;

    const auto copy = dragCopies (*store, drag.bank);

    if (drag.isFolder)
    {
        if (drag.bank != targetBank)
            return true;
        // A folder cannot go into itself or below itself, not even as a copy. The added slash
        // keeps similar names apart: "Bass" is refused on "Bass/Deep" but not on "Bassline".
        if (targetFolder == drag.path || targetFolder.startsWith (drag.path + "/"))
            return false;
        // Moving a folder to the parent it already has would change nothing, whereas a copy there
        // makes a second one.
        return copy || parentPathOf (drag.path) != targetFolder;
    }

    if (drag.bank == targetBank && ! copy)
        return parentPathOf (store->getPresetName (drag.bank, drag.preset)) != targetFolder;

    return true;
}

void PresetManagerComponent::handleItemDrop (int targetBank, const juce::String& targetFolder,
                                             const juce::DragAndDropTarget::SourceDetails& details)
{
    DragInfo drag;
    // Passing this test also establishes that the store exists and that targetBank is a valid
    // index, which the lines below rely on.
    if (! parseDragDescription (details.description, drag) || ! canAcceptDrop (targetBank, targetFolder, details))
        return;

    auto* store = host.getBanks();
    const auto copy = dragCopies (*store, drag.bank);
    const auto before = rememberCurrentPreset();
    // Starts out equal to before, so a copy, or a move of some other preset, leaves the current
    // one as it was.
    auto current = before;
    const auto wasCurrent = current.valid;
    juce::String error;
    const auto targetBankName = store->getBankName (targetBank);

    if (! drag.isFolder)
    {
        const auto sb = drag.bank;
        const auto si = drag.preset;
        const auto sourceName = store->getPresetName (sb, si);
        const auto leaf = lastPathComponent (sourceName);
        auto newName = targetFolder.isEmpty() ? leaf : targetFolder + "/" + leaf;
        // The name may come back altered if it is taken, so the later steps must use newName and
        // not the leaf.
        newName = store->makeUniquePresetName (targetBank, newName);

        // Compared before the edit, while the host's indices and the dragged ones still refer to
        // the same state of the bank.
        if (! copy && wasCurrent && host.getCurrentBankIndex() == sb && host.getCurrentPresetIndex() == si)
            current = { true, targetBankName, newName };

        // A move to another bank is a copy, then the deletion of the source;
        // either may fail, and the deletion's message is the one shown when
        // only it failed.
        bool ok = false;
        // For a copy, the test of copy ends the expression before the deletion. For a move, the
        // source is deleted only after the copy has succeeded, so a failed copy leaves it in
        // place.
        if (sb != targetBank || copy)
            ok = store->copyPreset (sb, si, targetBank, newName, error) && (copy || store->deletePreset (sb, si, error));
        else
            ok = store->renamePreset (sb, si, newName, error);

        // Done before the rebuild and the callback, so both find the host's names already settled.
        followCurrentPreset (before, current, ok);

        rebuildTree();
        // Needs the new rows, so it follows the rebuild. If the edit failed and there is no such
        // row, the selection restored by the rebuild stays.
        selectPresetItem (targetBank, newName);
    }
    else
    {
        const auto sb = drag.bank;
        const auto p = drag.path;
        auto newPath = targetFolder.isEmpty() ? lastPathComponent (p) : targetFolder + "/" + lastPathComponent (p);
        newPath = store->makeUniqueFolderPath (targetBank, newPath);

        // Covers a current preset at any depth in the moved folder by swapping the front of its
        // path: moving "Bass" to "Old/Bass" turns "Bass/Sub" into "Old/Bass" plus "/Sub".
        if (! copy && wasCurrent && host.getCurrentBankIndex() == sb && current.presetName.startsWith (p + "/"))
            current = { true, targetBankName, newPath + current.presetName.substring (p.length()) };

        bool ok = false;
        if (sb != targetBank || copy)
            ok = store->copyFolder (sb, p, targetBank, newPath, error) && (copy || store->deleteFolder (sb, p, error));
        else
            ok = store->moveFolder (sb, p, newPath, error);

        followCurrentPreset (before, current, ok);

        rebuildTree();
        selectFolderItem (targetBank, newPath);
    }

    if (onPresetsChanged)
        onPresetsChanged();

    // Comes last, so the tree and the listener already reflect the outcome when a message appears.
    showManagerError (error);
}
