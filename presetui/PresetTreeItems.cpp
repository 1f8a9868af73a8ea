// The rows of the preset manager's tree: how bank, folder and preset rows are
// painted, what a click, a double click and a right click on them do, the
// drag descriptions they give, and the drops banks and folders take.
#include "presetui/PresetTreeItems.h"

#include "presetui/PresetManagerComponent.h"

#include "editor/SkinResources.h"
#include "presets/SharedBanks.h"

namespace
{
const juce::Colour selectedRowColour (0xff2a4a6a);
const juce::Colour writableBankColour (0xff78aadc);
const juce::Colour readOnlyBankColour (0xff6a6a6a);
const juce::Colour folderColour (0xffd4c060);
const juce::Colour writablePresetColour (0xffd0dce8);
const juce::Colour readOnlyPresetColour (0xff808898);
const juce::Colour currentPresetColour (0xffe8a040);

// A slow second click renames when it follows the first on the same item by
// this many milliseconds (bounds included); a quicker one is a double click.
constexpr juce::uint32 slowClickMinMs = 600;
constexpr juce::uint32 slowClickMaxMs = 2500;
// The wait between the second slow click and the rename, which leaves time to call it off. Clicks
// at 0 and 700 ms start the timer; a third at 850 ms that counts as a double click stops it.
constexpr int renameDelayMs = 350;
} // namespace

// Without a slash the index is -1 and the text comes back whole. "Bass/Deep" gives "Deep", and
// "Bass/" gives an empty text.
juce::String lastPathComponent (const juce::String& path)
{
    const auto slash = path.lastIndexOfChar ('/');
    return slash < 0 ? path : path.substring (slash + 1);
}

// "A/B/C" gives "A/B". Both "C" and "/C" give an empty text, so the result alone does not tell
// them apart.
juce::String parentPathOf (const juce::String& path)
{
    const auto slash = path.lastIndexOfChar ('/');
    return slash < 0 ? juce::String() : path.substring (0, slash);
}

// The returned var holds a counted reference to the object, which is deleted with the last var
// that refers to it.
juce::var makeFolderDragDescription (int bankIndex, const juce::String& path)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("type", "folder");
    object->setProperty ("bank", bankIndex);
    object->setProperty ("path", path);
    return juce::var (object);
}

juce::var makePresetDragDescription (int bankIndex, int presetIndex)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("type", "preset");
    object->setProperty ("bank", bankIndex);
    object->setProperty ("preset", presetIndex);
    return juce::var (object);
}

// The fields are written before they are checked, so out counts only when the result is true. Only
// the fields of the kind found are set: a folder leaves out.preset as it was, and a preset leaves
// out.path, so isFolder must be read first.
bool parseDragDescription (const juce::var& description, DragInfo& out)
{
    if (! description.isObject())
        return false;

    const auto type = description.getProperty ("type", {}).toString();

    if (type == "preset")
    {
        out.isFolder = false;
        out.bank = (int) description.getProperty ("bank", {});
        out.preset = (int) description.getProperty ("preset", {});
        return out.bank >= 0 && out.preset >= 0;
    }

    if (type == "folder")
    {
        out.isFolder = true;
        out.bank = (int) description.getProperty ("bank", {});
        out.path = description.getProperty ("path", {}).toString();
        return out.bank >= 0 && out.path.isNotEmpty();
    }

    return false;
}

// The outline is 9 wide and 7 high, with the tab as the raised part at the top left.
void drawFolderIcon (juce::Graphics& g, float x, float cy, juce::Colour colour)
{
    juce::Path p;
    p.startNewSubPath (x, cy - 3.5f);
    p.lineTo (x + 3.5f, cy - 3.5f);
    p.lineTo (x + 4.5f, cy - 2.0f);
    p.lineTo (x + 9.0f, cy - 2.0f);
    p.lineTo (x + 9.0f, cy + 3.5f);
    p.lineTo (x, cy + 3.5f);
    p.closeSubPath();
    g.setColour (colour);
    g.fillPath (p);
}

void drawBankIcon (juce::Graphics& g, float x, float cy, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRoundedRectangle (x, cy - 4.0f, 9.0f, 8.0f, 2.0f);
}

void drawLockIcon (juce::Graphics& g, float x, float cy, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRoundedRectangle (x, cy - 0.5f, 8.0f, 5.5f, 1.5f);
    juce::Path shackle;
    // Arc angles run clockwise from the top, so minus to plus a quarter turn draws the upper half
    // of the ellipse. Its ends meet the body's top edge at cy - 0.5, and its top lies 4 above
    // that.
    shackle.addCentredArc (x + 4.0f, cy - 0.5f, 2.5f, 4.0f, 0.0f, -juce::MathConstants<float>::halfPi,
                           juce::MathConstants<float>::halfPi, true);
    g.strokePath (shackle, juce::PathStrokeType (1.2f));
}

// Must run before the icon and name are drawn, since it fills the whole row and would cover them.
void paintSelection (const juce::TreeViewItem& item, juce::Graphics& g, int width)
{
    if (item.isSelected())
    {
        g.setColour (selectedRowColour);
        g.fillRect (0, 0, width, item.getItemHeight());
    }
}

//==============================================================================
PmItem::PmItem (PresetManagerComponent* o, int b, int p, const juce::String& itemPath, bool isWritableBank)
    : owner (o), bankIndex (b), presetIndex (p), path (itemPath), writable (isWritableBank)
{
}

PmItem::~PmItem() = default;

// The text box starts at 18, to the right of the icons, and ends 4 before the row's right edge: a
// width of 200 gives a box from 18 to 196. Text that doesn't fit is cut with an ellipsis.
void PmItem::paintName (juce::Graphics& g, const juce::String& text, juce::Font font, juce::Colour colour, int width,
                        int height) const
{
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, juce::Rectangle<int> (18, 0, width - 22, height), juce::Justification::centredLeft, true);
}

// The click state (timer, last row, last time, pending rename) lives in the panel and not in the
// row, because a slow second click has to be compared with the click before it, whichever row that
// was on.
void PmItem::itemClicked (const juce::MouseEvent& e)
{
    auto& panel = *owner;

    if (e.mods.isRightButtonDown())
    {
        // The last clicked row is forgotten too, so a left click after a right click counts as a
        // first click and can't start a rename.
        panel.stopTimer();
        panel.pendingRenameItem = nullptr;
        panel.lastClickedItem = nullptr;
        setSelected (true, true);
        // No menu opens during this call; the row is only noted in the panel for later.
        panel.menuItemOnRelease = this;
        return;
    }

    if (! e.mods.isLeftButtonDown())
        return;

    if (e.getNumberOfClicks() == 1 && ! e.mods.isShiftDown() && ! e.mods.isCtrlDown() && ! e.mods.isAltDown())
    {
        const auto now = juce::Time::getMillisecondCounter();
        // For example, a last click at 4294967000 and a counter that has since wrapped to 500 give
        // 796 ms, which is inside the rename window.
        const auto elapsed = now - panel.lastClickTime; // unsigned: wraps like the counter

        // The same writable row clicked again after 600 or 2500 ms starts the delay; 599 or 2501
        // ms does not, and that click then serves as the new first click.
        if (panel.lastClickedItem == this && isWritable() && elapsed >= slowClickMinMs && elapsed <= slowClickMaxMs)
        {
            panel.pendingRenameItem = this;
            panel.startTimer (renameDelayMs);
        }
        else
        {
            panel.stopTimer();
            panel.pendingRenameItem = nullptr;
        }

        panel.lastClickTime = now;
        panel.lastClickedItem = this;
        return;
    }

    // A double click, or a click with a modifier, cancels a pending rename.
    panel.stopTimer();
    panel.pendingRenameItem = nullptr;
    // With no last row, the next plain click can't start a rename, however it is timed after a
    // double click.
    panel.lastClickedItem = nullptr;
}

void PmItem::itemSelectionChanged (bool isNowSelected)
{
    auto& panel = *owner;

    // Selection changes that arrive while the panel is rebuilding leave the path field and the
    // pending rename alone.
    if (panel.rebuilding)
        return;

    if (isNowSelected)
    {
        panel.updatePathField();
    }
    else if (panel.pendingRenameItem == this)
    {
        // A row drops only its own pending rename; deselecting another row doesn't disturb it.
        panel.stopTimer();
        panel.pendingRenameItem = nullptr;
    }
}

//==============================================================================
PmBankItem::PmBankItem (PresetManagerComponent* o, int b, const juce::String& displayName, bool w)
    : PmItem (o, b, -1, displayName, w)
{
}

PmBankItem::~PmBankItem() = default;

// The bank index keeps two banks with the same display name apart.
juce::String PmBankItem::getUniqueName() const
{
    return "bank_" + juce::String (bankIndex) + "_" + path;
}

void PmBankItem::paintItem (juce::Graphics& g, int width, int height)
{
    paintSelection (*this, g, width);
    const auto cy = (float) height / 2.0f;

    // Writability shows in the shape as well as the colour: a read-only bank gets a lock in place
    // of the bank icon.
    if (writable)
        drawBankIcon (g, 3.0f, cy, writableBankColour.withAlpha ((juce::uint8) 0xb2));
    else
        drawLockIcon (g, 3.0f, cy, readOnlyBankColour);

    // The text is painted whole, since a "/" in a display name does not separate folders.
    paintName (g, path, qel::makeUiFont (12.0f).boldened(), writable ? writableBankColour : readOnlyBankColour, width,
               height);
}

bool PmBankItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    // The empty path stands for the bank's top level; a folder row passes its own path to the same
    // panel methods.
    return owner->canAcceptDrop (bankIndex, {}, details);
}

// The insert index is ignored, so where between the rows the drop lands makes no difference.
void PmBankItem::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int)
{
    owner->handleItemDrop (bankIndex, {}, details);
}

//==============================================================================
PmFolderItem::PmFolderItem (PresetManagerComponent* o, int b, const juce::String& folderPath, bool w)
    : PmItem (o, b, -1, folderPath, w)
{
}

PmFolderItem::~PmFolderItem() = default;

// Uses the full path, so "A/Pad" and "B/Pad" in one bank have different names.
juce::String PmFolderItem::getUniqueName() const
{
    return "folder_" + juce::String (bankIndex) + "_" + path;
}

void PmFolderItem::paintItem (juce::Graphics& g, int width, int height)
{
    paintSelection (*this, g, width);
    const auto colour = writable ? folderColour : folderColour.withAlpha ((juce::uint8) 0x8c);
    drawFolderIcon (g, 3.0f, (float) height / 2.0f, colour);
    paintName (g, lastPathComponent (path), qel::makeUiFont (12.0f), colour, width, height);
}

// Rows of read-only banks give a description as well; whether a drop is taken is decided by the
// target row through canAcceptDrop.
juce::var PmFolderItem::getDragSourceDescription()
{
    return makeFolderDragDescription (bankIndex, path);
}

bool PmFolderItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    return owner->canAcceptDrop (bankIndex, path, details);
}

void PmFolderItem::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int)
{
    owner->handleItemDrop (bankIndex, path, details);
}

//==============================================================================
PmPresetItem::PmPresetItem (PresetManagerComponent* o, int b, int p, const juce::String& presetName, bool w)
    : PmItem (o, b, p, presetName, w)
{
}

PmPresetItem::~PmPresetItem() = default;

// Built from the name and not from presetIndex, so it stays the same when the preset's position in
// the bank shifts.
juce::String PmPresetItem::getUniqueName() const
{
    return "preset_" + juce::String (bankIndex) + "_" + path;
}

void PmPresetItem::paintItem (juce::Graphics& g, int width, int height)
{
    paintSelection (*this, g, width);
    const auto cy = (float) height / 2.0f;
    auto& host = owner->host;
    // Asked from the host at each paint, so a repaint is enough to move the mark after a load.
    // Both indices must match, as the same preset index occurs in other banks.
    const auto isCurrent = bankIndex == host.getCurrentBankIndex() && presetIndex == host.getCurrentPresetIndex();

    juce::Colour nameColour;

    if (isCurrent)
    {
        g.setColour (currentPresetColour);
        g.fillEllipse (5.0f, cy - 3.0f, 6.0f, 6.0f);
        nameColour = currentPresetColour;
    }
    else
    {
        nameColour = writable ? writablePresetColour : readOnlyPresetColour;
        g.setColour (nameColour.withAlpha ((juce::uint8) 0x73));
        // Smaller than the current preset's dot, but with the same centre at x = 8, so the dots
        // line up down the tree.
        g.fillEllipse (6.0f, cy - 2.0f, 4.0f, 4.0f);
    }

    paintName (g, lastPathComponent (path), qel::makeUiFont (12.0f), nameColour, width, height);
}

// The second press has already passed through itemClicked, which cancels any pending rename, so no
// rename follows the load.
void PmPresetItem::itemDoubleClicked (const juce::MouseEvent&)
{
    owner->loadPresetAt (bankIndex, presetIndex);
}

// Carries the index and not the name, so it points at the right preset only while the store is as
// it was when the row was built.
juce::var PmPresetItem::getDragSourceDescription()
{
    return makePresetDragDescription (bankIndex, presetIndex);
}
