#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PresetManagerComponent;

// The rows of the preset manager's tree: a bank, a folder inside a bank and a
// preset. The panel's rebuild makes them and the next rebuild deletes them;
// they hold indices and names copied from the store at build time, valid while
// the item exists because every change of the store is followed by a rebuild.
// Message thread only.

// The text after the last "/", or the whole text when it holds none.
[[nodiscard]] juce::String lastPathComponent (const juce::String& path);

// The text before the last "/", or an empty text when it holds none.
[[nodiscard]] juce::String parentPathOf (const juce::String& path);

// A drag description as the tree carries it between rows.
struct DragInfo
{
    bool isFolder = false;
    int bank = -1;
    int preset = -1;
    juce::String path;
};

// { "type": "folder", "bank": bankIndex, "path": path }
[[nodiscard]] juce::var makeFolderDragDescription (int bankIndex, const juce::String& path);

// { "type": "preset", "bank": bankIndex, "preset": presetIndex }
[[nodiscard]] juce::var makePresetDragDescription (int bankIndex, int presetIndex);

// True for a description made by the two functions above with a bank and
// preset index of at least 0, or a bank of at least 0 and a non-empty folder
// path. Anything else (a drag from elsewhere) is false.
[[nodiscard]] bool parseDragDescription (const juce::var& description, DragInfo& out);

// The row icons, drawn from x with their vertical centre at centreY.
void drawFolderIcon (juce::Graphics&, float x, float centreY, juce::Colour);
void drawBankIcon (juce::Graphics&, float x, float centreY, juce::Colour);
void drawLockIcon (juce::Graphics&, float x, float centreY, juce::Colour);

// Fills the row's background in the selection colour when the item is selected.
void paintSelection (const juce::TreeViewItem& item, juce::Graphics& g, int width);

// What the rows share: the panel that built them, where they are in the
// store, and the clicks and drops common to every kind.
class PmItem : public juce::TreeViewItem
{
public:
    enum Kind
    {
        bankKind = 0,
        folderKind = 1,
        presetKind = 2
    };

    PmItem (PresetManagerComponent* owner, int bankIndex, int presetIndex, const juce::String& path, bool writable);
    ~PmItem() override;

    // A plain click arms the slow-second-click rename, a right click opens the
    // item menu, anything else cancels a pending rename.
    void itemClicked (const juce::MouseEvent&) override;
    void itemSelectionChanged (bool isNowSelected) override;

    [[nodiscard]] virtual int getKind() const = 0;
    [[nodiscard]] virtual int getBankIndex() const { return bankIndex; }
    [[nodiscard]] virtual bool isWritable() const { return writable; }
    // The text an inline rename starts with.
    [[nodiscard]] virtual juce::String getEditableName() const { return lastPathComponent (path); }

    PresetManagerComponent* const owner;
    const int bankIndex;
    const int presetIndex; // meaningful for presets only, -1 otherwise
    // Bank: its display name; folder: its full path; preset: its full name.
    const juce::String path;
    const bool writable;

protected:
    void paintName (juce::Graphics&, const juce::String& text, juce::Font font, juce::Colour, int width, int height) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PmItem)
};

class PmBankItem final : public PmItem
{
public:
    PmBankItem (PresetManagerComponent* owner, int bankIndex, const juce::String& displayName, bool writable);
    ~PmBankItem() override;

    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override;
    void paintItem (juce::Graphics&, int width, int height) override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override;
    void itemDropped (const juce::DragAndDropTarget::SourceDetails&, int insertIndex) override;

    int getKind() const override { return bankKind; }
    juce::String getEditableName() const override { return path; }
};

class PmFolderItem final : public PmItem
{
public:
    PmFolderItem (PresetManagerComponent* owner, int bankIndex, const juce::String& folderPath, bool writable);
    ~PmFolderItem() override;

    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override;
    void paintItem (juce::Graphics&, int width, int height) override;
    juce::var getDragSourceDescription() override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override;
    void itemDropped (const juce::DragAndDropTarget::SourceDetails&, int insertIndex) override;

    int getKind() const override { return folderKind; }
};

class PmPresetItem final : public PmItem
{
public:
    PmPresetItem (PresetManagerComponent* owner, int bankIndex, int presetIndex, const juce::String& presetName,
                  bool writable);
    ~PmPresetItem() override;

    bool mightContainSubItems() override { return false; }
    juce::String getUniqueName() const override;
    void paintItem (juce::Graphics&, int width, int height) override;
    // Loads the preset.
    void itemDoubleClicked (const juce::MouseEvent&) override;
    juce::var getDragSourceDescription() override;

    int getKind() const override { return presetKind; }
};
