// The panel's commands that create things and give them new names: the inline
// rename, the item menu, saving from the path field, new folders and banks.
#include "presetui/PresetManagerComponent.h"

#include "presetui/PresetManagerDialogs.h"

#include "editor/SkinResources.h"
#include "presets/PresetCodec.h"
#include "presets/SharedBanks.h"

namespace
{
using Icon = PresetManagerDialogs::Icon;

const juce::Colour renameBackground (0xff0e1c2c);
const juce::Colour renameText (0xffd0dce8);
const juce::Colour renameOutline (0xffe8a040);

// Item menu IDs; 100 + i copies to bank i.
enum MenuId
{
    // IDs start at 1 because a popup menu returns 0 when it is dismissed without a choice.
    menuLoad = 1,
    menuRename = 2,
    menuDuplicate = 3,
    menuDelete = 4,
    menuNewFolder = 5,
    menuExport = 6,
    // Anything from here up is read as a bank index plus 100, so a new fixed command needs an ID
    // below 100.
    menuCopyToBase = 100
};

} // namespace

//==============================================================================
// Inline rename.

void PresetManagerComponent::beginRename (PmItem* item)
{
    // Null is accepted because callers pass the result of an item lookup straight in.
    if (item == nullptr || ! item->isWritable())
        return;

    // An open rename is dropped, not committed: a commit goes through applyRename, whose rebuild
    // would delete the very item passed in here.
    endRename (false);
    stopTimer();
    pendingRenameItem = nullptr;

    // Scrolling comes first because the position read next is relative to the visible tree, and
    // the editor is placed from it.
    tree.scrollToKeepItemVisible (item);
    const auto position = item->getItemPosition (true);
    const auto x = position.getX();
    const auto y = position.getY();

    renameItem = item;
    renameEditor = std::make_unique<juce::TextEditor>();
    auto& editor = *renameEditor;
    editor.setFont (qel::makeUiFont (12.0f));
    editor.setColour (juce::TextEditor::backgroundColourId, renameBackground);
    editor.setColour (juce::TextEditor::textColourId, renameText);
    editor.setColour (juce::TextEditor::outlineColourId, renameOutline);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, renameOutline);
    editor.setText (item->getEditableName(), false);

    tree.addAndMakeVisible (editor);
    // The editor starts 18 pixels into the row and stops 24 short of the tree's right edge, but is
    // at least 90 wide. With x = 20, a tree 300 wide gives 300 - 38 - 24 = 238; one 140 wide would
    // give 78, so 90 is used.
    editor.setBounds (x + 18, y, juce::jmax (90, tree.getWidth() - (x + 18) - 24), item->getItemHeight());
    editor.selectAll();
    if (editor.isShowing()) // a panel drawn off screen (tests) has no focus to give
        editor.grabKeyboardFocus();

    // The editor is never closed from inside its own callback: each posts the
    // close, which does nothing once the panel is gone.
    juce::Component::SafePointer<PresetManagerComponent> safe (this);
    // Captured by value in each handler, since this local is gone by the time a key is pressed.
    const auto post = [safe] (bool commit)
    {
        juce::MessageManager::callAsync ([safe, commit]
                                         {
            if (safe != nullptr)
                safe->endRename (commit); });
    };
    editor.onReturnKey = [post]
    { post (true); };
    editor.onEscapeKey = [post]
    { post (false); };
    // Losing focus commits like Return; only Escape discards. If Return and a focus loss both post
    // a close, the second finds no editor and does nothing.
    editor.onFocusLost = [post]
    { post (true); };
}

// Closes the inline editor and, on commit, hands the new name to applyRename. The name and item
// are taken out first and the editor destroyed before the rename runs, because the rename rebuilds
// the tree the editor sits in. The flag turns away a nested call made while the editor is being
// taken down.
void PresetManagerComponent::endRename (bool commit)
{
    if (renameEditor == nullptr || renameClosing)
        return;

    renameClosing = true;
    // A slash separates folder levels in a path, so one typed into a name must not create a level:
    // "Lead/Soft" becomes "Lead-Soft".
    const auto text = renameEditor->getText().trim().replace ("/", "-");
    auto* item = renameItem;
    renameItem = nullptr;

    // Removing the editor can take its focus away, so the handlers go first; otherwise the removal
    // could post another close.
    renameEditor->onReturnKey = nullptr;
    renameEditor->onEscapeKey = nullptr;
    renameEditor->onFocusLost = nullptr;
    tree.removeChildComponent (renameEditor.get());
    renameEditor.reset();
    renameClosing = false;

    // Empty or unchanged text ends the rename as a cancel would, without touching the store.
    if (commit && item != nullptr && text.isNotEmpty() && text != item->getEditableName())
        applyRename (item, text);
}

void PresetManagerComponent::applyRename (PmItem* item, const juce::String& newName)
{
    auto* store = host.getBanks();
    if (store == nullptr || item == nullptr)
        return;

    // Two records of the current preset: "before" stays as it was, while "cur" is given the bank
    // or preset name it will have if the store accepts the change. followCurrentPreset gets both,
    // with the outcome.
    const auto before = rememberCurrentPreset();
    auto cur = before;
    juce::String error;

    // Copied before the rebuild deletes the item.
    const auto kind = item->getKind();
    const auto b = item->getBankIndex();
    const auto p = item->presetIndex;
    const auto path = item->path;

    if (kind == PmItem::presetKind || kind == PmItem::folderKind)
    {
        // Only the last part of the path changes: "Keys/Soft" renamed to "Warm" becomes
        // "Keys/Warm", and a top-level item simply takes the new name.
        const auto parent = parentPathOf (path);
        auto newPath = parent.isEmpty() ? newName : parent + "/" + newName;

        if (newPath == path)
            return;

        if (kind == PmItem::presetKind)
        {
            // The free name found here may differ from the typed one, so from here on newPath is
            // used for the store, the current preset and the selection alike.
            newPath = store->makeUniquePresetName (b, newPath);

            if (cur.valid && host.getCurrentBankIndex() == b && host.getCurrentPresetIndex() == p)
                cur.presetName = newPath;

            const auto ok = store->renamePreset (b, p, newPath, error);
            followCurrentPreset (before, cur, ok);

            // The item pointer is dead after this, so the selection is restored by bank and path.
            rebuildTree();
            selectPresetItem (b, newPath);
        }
        else
        {
            newPath = store->makeUniqueFolderPath (b, newPath);

            // The added slash keeps a folder "Bass" from claiming a preset in "Bassoon". When
            // "Bass" becomes "Low", a current preset "Bass/Sub/One" keeps everything from its
            // fifth character on, "/Sub/One", and becomes "Low/Sub/One".
            if (cur.valid && host.getCurrentBankIndex() == b && cur.presetName.startsWith (path + "/"))
                cur.presetName = newPath + cur.presetName.substring (path.length());

            const auto ok = store->moveFolder (b, path, newPath, error);
            followCurrentPreset (before, cur, ok);

            rebuildTree();
            selectFolderItem (b, newPath);
        }
    }
    else
    {
        // Whatever is neither preset nor folder is handled as a bank. Presets keep their paths
        // here; only the bank part of the current preset's record changes.
        const auto name = store->makeUniqueBankName (newName, b);

        if (cur.valid && host.getCurrentBankIndex() == b)
            cur.bankName = name;

        const auto ok = store->renameBank (b, name, error);
        followCurrentPreset (before, cur, ok);

        rebuildTree();
    }

    if (onPresetsChanged)
        onPresetsChanged();

    showManagerError (error);
}

//==============================================================================
// The item menu.

void PresetManagerComponent::showItemMenu (PmItem* item)
{
    if (item == nullptr)
        return;

    auto* store = host.getBanks();
    if (store == nullptr)
        return;

    // Selects the item and deselects the others, so the highlighted row is the one the menu acts
    // on.
    item->setSelected (true, true);

    // Plain values instead of the item pointer: the menu answers later, and a tree rebuild in the
    // meantime would have deleted the item.
    struct MenuTarget
    {
        int kind;
        int bankIndex;
        int presetIndex;
        juce::String path;
    };

    const MenuTarget target { item->getKind(), item->getBankIndex(),
                              item->getKind() == PmItem::presetKind ? item->presetIndex : -1, item->path };
    // Governs only the commands that change the item's own bank. Load, Export and Copy To stay
    // available in a read-only bank.
    const auto writable = item->isWritable();
    const auto isPreset = target.kind == PmItem::presetKind;
    const auto isBank = target.kind == PmItem::bankKind;

    juce::PopupMenu menu;

    if (! isPreset)
        menu.addItem (menuNewFolder, "New Folder", writable);
    if (isPreset)
        menu.addItem (menuLoad, "Load", true);
    menu.addItem (menuRename, "Rename", writable);

    if (! isBank)
    {
        menu.addItem (menuDuplicate, "Duplicate", writable);

        // Lists the writable banks other than the item's own. IDs follow the store index, not the
        // menu position: with three writable banks and an item in bank 1, the entries are 100 and
        // 102.
        juce::PopupMenu copyTo;
        for (int i = 0; i < store->banks.size(); ++i)
            if (i != target.bankIndex && store->banks.getUnchecked (i)->writable)
                copyTo.addItem (menuCopyToBase + i, store->banks.getUnchecked (i)->displayName, true);

        if (copyTo.getNumItems() > 0)
            menu.addSubMenu ("Copy To", copyTo, true);
    }

    menu.addItem (menuExport, "Export...", true);
    menu.addSeparator();
    menu.addItem (menuDelete, isBank ? "Delete Bank..." : "Delete...", writable);

    juce::Component::SafePointer<PresetManagerComponent> safe (this);
    getDialogs().showMenu (menu, [safe, target] (int result)
                           {
        if (safe == nullptr)
            return;
        if (result != 0)
            safe->handleItemMenuResult (target.kind, target.bankIndex, target.presetIndex, target.path, result);
        // Also after a choice that deleted the panel's window.
        if (safe != nullptr)
            safe->returnFocusToTree(); });
}

void PresetManagerComponent::handleItemMenuResult (int kind, int bankIndex, int presetIndex, const juce::String& path,
                                                   int result)
{
    auto* store = host.getBanks();
    if (store == nullptr)
        return;

    const auto isPreset = kind == PmItem::presetKind;
    const auto isFolder = kind == PmItem::folderKind;

    // The library may have changed while the menu was open.
    if (isPreset && (! juce::isPositiveAndBelow (presetIndex, store->getPresetCount (bankIndex)) || store->getPresetName (bankIndex, presetIndex) != path))
    {
        // An index alone might by now belong to another preset, so the path had to match too. On a
        // mismatch the choice is dropped and the tree is brought up to date.
        rebuildTree();
        return;
    }

    // A copy of the preset or folder under a free name in targetBank (its own
    // bank when duplicating), then selected.
    const auto copyItemInto = [this, store, isPreset, isFolder, bankIndex, presetIndex, &path] (int targetBank)
    {
        // This runs before the method returns, which is what makes holding path by reference
        // valid.
        juce::String error;
        if (isPreset)
        {
            const auto name = store->makeUniquePresetName (targetBank, path);
            (void) store->copyPreset (bankIndex, presetIndex, targetBank, name, error);
            rebuildTree();
            selectPresetItem (targetBank, name);
        }
        else if (isFolder)
        {
            // The folder keeps its whole path in the target bank, parents included, unless that
            // path is taken.
            const auto newPath = store->makeUniqueFolderPath (targetBank, path);
            (void) store->copyFolder (bankIndex, path, targetBank, newPath, error);
            rebuildTree();
            selectFolderItem (targetBank, newPath);
        }
        showManagerError (error);
    };

    switch (result)
    {
        case menuLoad:
            if (isPreset)
                loadPresetAt (bankIndex, presetIndex);
            return;

        case menuRename:
            // The item is looked up afresh, because the one the menu was opened on may no longer
            // exist.
            if (isPreset)
                beginRename (selectPresetItem (bankIndex, path));
            else if (isFolder)
                beginRename (selectFolderItem (bankIndex, path));
            else
                beginRename (findBankItem (rootItem.get(), bankIndex));
            return;

        case menuDuplicate:
            copyItemInto (bankIndex);
            return;

        case menuDelete:
            if (isPreset)
                confirmDeletePreset (bankIndex, presetIndex, path);
            else if (isFolder)
                confirmDeleteFolder (bankIndex, path);
            else
                confirmDeleteBank (bankIndex, path);
            return;

        case menuNewFolder:
            // For a bank the parent is empty, which puts the folder at the bank's top level.
            createFolderIn (bankIndex, isFolder ? path : juce::String());
            return;

        case menuExport:
            exportItem (kind, bankIndex, presetIndex, path);
            return;

        default:
            break;
    }

    // Fixed commands have returned by now, so this is a bank entry: 102 copies to bank 2.
    if (result >= menuCopyToBase)
        copyItemInto (result - menuCopyToBase);
}

//==============================================================================
// Saving the current values.

void PresetManagerComponent::savePresetFromField (const juce::String& text)
{
    auto* store = host.getBanks();
    if (store == nullptr)
        return;

    juce::StringArray parts;
    parts.addTokens (text, "/", "");
    // Blank parts are dropped and the rest trimmed, so " Keys //Soft/" is saved as "Keys/Soft" and
    // no folder gets an empty name.
    juce::StringArray cleaned;
    for (const auto& part : parts)
        if (part.trim().isNotEmpty())
            cleaned.add (part.trim());
    const auto path = cleaned.joinIntoString ("/");

    auto& dialogs = getDialogs();

    if (path.isEmpty())
    {
        dialogs.showMessage (Icon::warning, "Save Preset", "Enter a name for the preset.");
        return;
    }

    juce::String error;
    int target = -1;

    // The bank is chosen in three steps: the selected item's if writable, else the first writable
    // one, else a newly created default. The range check comes before getUnchecked, which makes
    // none itself.
    if (auto* item = selectedItem(); item != nullptr && juce::isPositiveAndBelow (item->getBankIndex(), store->banks.size()) && store->banks.getUnchecked (item->getBankIndex())->writable)
        target = item->getBankIndex();

    if (target < 0)
        target = firstWritableBank();

    if (target < 0)
    {
        target = host.createDefaultUserBank (error);
        if (target < 0)
        {
            dialogs.showMessage (Icon::warning, "Error", error);
            return;
        }
    }

    const auto values = qel::capturePresetValues (host);

    // A path the bank already holds is overwritten in place, with no question asked here;
    // otherwise a preset is added.
    const auto existing = store->findPreset (target, path);
    const auto ok = existing >= 0 ? store->overwritePreset (target, existing, values, error)
                                  : store->addPreset (target, path, values, error);

    if (! ok)
    {
        dialogs.showMessage (Icon::warning, "Save Error", error);
        return;
    }

    rebuildTree();
    // The store call reported only success, so the preset's index is found by its path.
    const auto saved = store->findPreset (target, path);
    if (saved >= 0)
    {
        // Set before the callback below, because the preset bar answers that by reading the
        // current name from the host.
        host.setCurrentPreset (target, saved);
        selectPresetItem (target, path);
        if (onPresetsChanged)
            onPresetsChanged();
    }
}

//==============================================================================
// New folders and banks.

void PresetManagerComponent::newFolderFromSelection()
{
    auto* store = host.getBanks();
    if (store == nullptr)
        return;

    // The new folder goes inside a selected folder, beside a selected preset (for "Keys/Soft", in
    // "Keys"), or at the top level of a selected bank.
    int bank = -1;
    juce::String parent;

    if (auto* item = selectedItem())
    {
        bank = item->getBankIndex();
        if (item->getKind() == PmItem::folderKind)
            parent = item->path;
        else if (item->getKind() == PmItem::presetKind)
            parent = parentPathOf (item->path);
    }

    if (! juce::isPositiveAndBelow (bank, store->banks.size()) || ! store->banks.getUnchecked (bank)->writable)
    {
        // The parent path belonged to the bank just rejected, so it is not carried over to the
        // fallback bank.
        parent = {};
        bank = firstWritableBank();

        if (bank < 0)
        {
            juce::String error;
            bank = host.createDefaultUserBank (error);
            if (bank < 0)
            {
                getDialogs().showMessage (Icon::warning, "Error", error);
                return;
            }
        }
    }

    createFolderIn (bank, parent);
}

void PresetManagerComponent::createFolderIn (int b, const juce::String& parent)
{
    auto* store = host.getBanks();
    if (store == nullptr)
        return;

    const auto base = parent.isEmpty() ? juce::String ("New Folder") : parent + "/New Folder";
    const auto path = store->makeUniqueFolderPath (b, base);

    juce::String error;
    if (! store->addFolder (b, path, error))
    {
        getDialogs().showMessage (Icon::warning, "Preset Manager", error);
        return;
    }

    // The new folder need not match the search text, and the rename below needs its row in the
    // tree. The text is cleared without a change message, as the rebuild follows directly.
    if (searchBox.getText().isNotEmpty())
        searchBox.setText ({}, false);
    rebuildTree();

    juce::Component::SafePointer<PresetManagerComponent> safe (this);
    // Posted, so that when the item menu asked for the folder, the editor opens after that menu's
    // callback has called returnFocusToTree. The row is looked up only when the message runs, so a
    // rebuild in between does no harm.
    juce::MessageManager::callAsync ([safe, b, path]
                                     {
        if (safe != nullptr)
            safe->beginRename (safe->selectFolderItem (b, path)); });
}

void PresetManagerComponent::showNewBankDialog()
{
    juce::Component::SafePointer<PresetManagerComponent> safe (this);
    getDialogs().askBankName ("My Presets", [safe] (int result, const juce::String& text)
                              {
        if (safe == nullptr)
            return;
        // Done before the result is looked at, so a cancelled dialog gives the focus back as well.
        safe->returnFocusToTree();
        if (result != 1)
            return;

        const auto name = text.trim();
        if (name.isEmpty())
            return;

        juce::String error;
        // A negative index means the bank was not created, and error then holds the message to
        // show.
        if (safe->host.createUserBank (name, error) < 0)
            safe->getDialogs().showMessage (Icon::warning, "Error", error);
        else
            safe->rebuildTree(); });
}

void PresetManagerComponent::showManagerError (const juce::String& error)
{
    // Empty text means nothing went wrong, so callers can pass on the store's error without
    // testing the outcome first.
    if (error.isNotEmpty())
        getDialogs().showMessage (Icon::warning, "Preset Manager", error);
}
