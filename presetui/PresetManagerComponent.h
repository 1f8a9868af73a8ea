#pragma once

// The preset manager's panel: its children, the members its tree items and
// commands share, and the commands themselves (defined in
// PresetManagerComponent.cpp, PresetManagerCommands.cpp and
// PresetManagerTransfer.cpp).
#include "presetui/PresetTreeItems.h"
#include "presetui/PresetTreeView.h"

#include "presets/PresetHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PresetManagerDialogs;

// The current preset of the host by names, recorded around an operation that
// may move or remove it, so that it can be made current again afterwards.
struct CurrentPresetRef
{
    bool valid = false;
    juce::String bankName;
    juce::String presetName;
};

// The preset manager's panel: a search field, the tree of banks, folders and
// presets of the shared library, a path row with "Save", six command buttons
// and a hint line. It reaches the library only through the preset host and
// the store that the host shares; after every change it rebuilds the tree and
// reports through onPresetsChanged (the preset bar refreshes itself there).
//
// Every dialog, menu and chooser it opens is asynchronous and goes through
// getDialogs(): the panel's own framework windows, which close with the
// panel, unless a test installed its own answers. An answer that arrives
// after the panel is gone does nothing. Message thread only.
//
// The child components, the click state and the commands are public: the tree
// items drive them, and the tests drive the panel through them as a user
// would. The panel's own helpers and the state only it keeps are private.
class PresetManagerComponent final : public juce::Component,
                                     public juce::DragAndDropContainer,
                                     private juce::Timer
{
public:
    explicit PresetManagerComponent (qel::PresetHost& host);
    ~PresetManagerComponent() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&) override;
    // The drag image is a desktop window of its own that takes the keyboard
    // focus while it is shown; the tree gets it back.
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&) override;
    // Where a focus return waits for the window to gain the focus.
    void focusGained (FocusChangeType) override;
    void focusOfChildComponentChanged (FocusChangeType) override;
    // The tree's item menu opens when the right button that asked for it is
    // released (as the system's context menus do), heard here from the tree.
    void mouseUp (const juce::MouseEvent&) override;

    //==============================================================================
    // The tree and the current preset.

    // Rebuilds the whole tree from the library and the search text; without a
    // search the openness, selection and scroll position are kept.
    void rebuildTree();
    // Loads the preset, reports the change and moves the current-preset mark.
    void loadPresetAt (int bankIndex, int presetIndex);
    // Shows the selected item's path in the path field (without notification).
    void updatePathField();

    // Depth-first searches of the tree: the row is selected alone and scrolled
    // into view (findBankItem neither selects nor scrolls). Null when absent.
    PmItem* selectPresetItem (int bankIndex, const juce::String& presetPath);
    PmItem* selectFolderItem (int bankIndex, const juce::String& folderPath);
    PmItem* findBankItem (juce::TreeViewItem* from, int bankIndex);

    [[nodiscard]] CurrentPresetRef rememberCurrentPreset() const;
    // Clears the host's current preset when its names no longer name a preset.
    void forgetCurrentPresetIfGone();

    //==============================================================================
    // Drag and drop onto a bank (empty targetFolder) or a folder row.

    [[nodiscard]] bool canAcceptDrop (int targetBank, const juce::String& targetFolder,
                                      const juce::DragAndDropTarget::SourceDetails&);
    void handleItemDrop (int targetBank, const juce::String& targetFolder, const juce::DragAndDropTarget::SourceDetails&);

    //==============================================================================
    // Commands: rename, item menu, save, new folder, new bank.

    void beginRename (PmItem* item);
    void endRename (bool commit);
    void applyRename (PmItem* item, const juce::String& newName);
    void showItemMenu (PmItem* item);
    void handleItemMenuResult (int kind, int bankIndex, int presetIndex, const juce::String& path, int result);
    void savePresetFromField (const juce::String& text);
    void newFolderFromSelection();
    void createFolderIn (int bankIndex, const juce::String& parentPath);
    void showNewBankDialog();
    // A warning box "Preset Manager" with the text; nothing for an empty text.
    void showManagerError (const juce::String& error);

    //==============================================================================
    // Import, export and delete.

    struct ExportRecord
    {
        int bankIndex = -1;
        juce::Array<int> presetIndices;
        juce::String stripPrefix;
        juce::String bankName;
    };

    void exportSelected();
    void exportItem (int kind, int bankIndex, int presetIndex, const juce::String& path);
    // Writes the export to the chosen file (empty: cancelled).
    void finishExport (const ExportRecord& record, const juce::File& chosen);
    void chooseImportFiles();
    void importBankFiles (const juce::Array<juce::File>& files);
    void confirmDeleteSelected();
    void confirmDeletePreset (int bankIndex, int presetIndex, const juce::String& name);
    void confirmDeleteFolder (int bankIndex, const juce::String& path);
    void confirmDeleteBank (int bankIndex, const juce::String& name);

    //==============================================================================
    qel::PresetHost& host;

    juce::TextEditor searchBox;
    PmTreeView tree;
    juce::Label pathLabel;
    juce::TextEditor pathField;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::TextButton importButton;
    juce::TextButton exportButton;
    juce::TextButton saveButton;
    juce::TextButton loadButton;
    juce::TextButton newFolderButton;
    juce::TextButton newBankButton;
    juce::TextButton deleteButton;
    juce::Label hintLabel;

    // The hidden root of the tree; replaced by every rebuild.
    struct PmRootItem final : juce::TreeViewItem
    {
        bool mightContainSubItems() override { return true; }
        juce::String getUniqueName() const override { return "root"; }
        void paintItem (juce::Graphics&, int, int) override {}
    };

    std::unique_ptr<PmRootItem> rootItem;
    std::unique_ptr<juce::TextEditor> renameEditor;
    PmItem* renameItem = nullptr;
    bool renameClosing = false;
    PmItem* lastClickedItem = nullptr;
    juce::uint32 lastClickTime = 0;
    PmItem* pendingRenameItem = nullptr;
    bool rebuilding = false;

    std::function<void()> onPresetsChanged;

    // The timer that starts a slow-second-click rename.
    using juce::Timer::isTimerRunning;
    using juce::Timer::startTimer;
    using juce::Timer::stopTimer;

    // The look of the panel's text fields.
    static void styleEditor (juce::TextEditor&);

private:
    // The tree items note the row whose menu waits for the button's release.
    friend class PmItem;

    void timerCallback() override;

    // Makes current, after an operation meant to take the current preset from
    // before to after, the preset that the store really holds: after when the
    // operation succeeded; after a failure before while the store still holds
    // it, else after when the store holds that (the change stayed in memory
    // although its file was not written), else before. The host is told only
    // when the names change, so that a current preset sharing its names with
    // another is not swapped for the first of them.
    void followCurrentPreset (const CurrentPresetRef& before, const CurrentPresetRef& after, bool succeeded);

    // The dialogs that ask for this panel: those a test installed, else the
    // panel's own framework windows.
    [[nodiscard]] PresetManagerDialogs& getDialogs();

    // Gives the keyboard focus back to the tree once the drag, menu or dialog
    // that took it is over (all of them are windows of their own, and without
    // a window manager nothing gives the focus back to this window when they
    // close). It waits while a dialog or menu is still open, and leaves the
    // focus alone while an inline rename has it.
    void returnFocusToTree();

    // Asks before a deletion that cannot be undone; on OK, deleteFromStore
    // runs on the store. It returns false, deleting nothing, when what was
    // asked about is no longer there; its error message is shown.
    void confirmDeletion (const juce::String& title, const juce::String& message,
                          std::function<bool (qel::SharedBanks&, juce::String&)> deleteFromStore);

    // Where the import and export choosers start: the user's documents folder.
    [[nodiscard]] static juce::File chooserStartFolder();

    // The row pressed with the right button, whose menu waits for the release.
    PmItem* menuItemOnRelease = nullptr;

    // The first selected row as an item of ours, or null.
    [[nodiscard]] PmItem* selectedItem() const;
    // The index of the first writable bank, else -1.
    [[nodiscard]] int firstWritableBank() const;
    // Fills a bank or folder row from the presets and folders below it.
    void addBankChildren (juce::TreeViewItem& parent, int bankIndex, bool writable,
                          const juce::Array<std::pair<int, juce::String>>& presets, const juce::StringArray& folders,
                          const juce::String& parentPath);
    PmItem* selectItem (int kind, int bankIndex, const juce::String& path);

    // The framework's boxes and menus opened for this panel; destroyed with
    // it, which closes those still open.
    std::unique_ptr<PresetManagerDialogs> ownDialogs;

    // Polls for the moment the focus can go back to the tree: a dialog or menu
    // closes on its own time, and this window's focus arrives from the window
    // system only after it was asked for.
    class FocusReturn;
    std::unique_ptr<FocusReturn> focusReturn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerComponent)
};
