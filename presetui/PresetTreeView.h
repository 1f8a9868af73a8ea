#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PmItem;

// The preset manager's tree view. A drop goes to the bank or folder whose row
// is under the pointer, and a drop on a preset row to the folder or bank that
// holds the preset. The framework's own rule is one for reordering lists: it
// hands a drop on an open row that has children to that row's parent, with
// an insert index, and since banks and folders start open most drops would
// land one level too high (or on the hidden root, which takes nothing). The
// outline drawn during the drag is around the row that will receive the drop,
// and nothing is drawn where the drop would be refused.
//
// Message thread only.
class PmTreeView final : public juce::TreeView
{
public:
    PmTreeView();
    ~PmTreeView() override;

    // The bank or folder item that receives a drop at this point of the tree
    // (the tree's own coordinates), or null: no row there, or a row that is
    // not one of ours.
    [[nodiscard]] PmItem* getDropTargetAt (juce::Point<int> position) const;

    // The item whose row the drop outline surrounds now, or null.
    [[nodiscard]] PmItem* getHighlightedDropTarget() const noexcept { return highlighted; }

    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    // The receiving row at the pointer when it accepts what is dragged.
    [[nodiscard]] PmItem* acceptingTargetAt (const SourceDetails&) const;
    void showOutline (PmItem* target);
    void hideOutline();

    class DropOutline;
    std::unique_ptr<DropOutline> outline;
    PmItem* highlighted = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PmTreeView)
};
