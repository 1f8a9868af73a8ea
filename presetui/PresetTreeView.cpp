// The preset manager's tree view: where a drop lands (the bank or folder row
// under the pointer) and the outline drawn around that row during a drag.
#include "presetui/PresetTreeView.h"

#include "presetui/PresetTreeItems.h"

// The rounded outline around the receiving row, in the tree's drop indicator
// colour, as the framework draws its own target outline.
class PmTreeView::DropOutline final : public juce::Component
{
public:
    DropOutline()
    {
        setAlwaysOnTop (true);
        setInterceptsMouseClicks (false, false);
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (findColour (juce::TreeView::dragAndDropIndicatorColourId, true));
        g.drawRoundedRectangle (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f, 3.0f, 2.0f);
    }
};

PmTreeView::PmTreeView() = default;

PmTreeView::~PmTreeView()
{
    hideOutline();
}

PmItem* PmTreeView::getDropTargetAt (juce::Point<int> position) const
{
    auto* item = dynamic_cast<PmItem*> (getItemAt (position.y));

    if (item == nullptr)
        return nullptr;

    if (item->getKind() == PmItem::presetKind)
        return dynamic_cast<PmItem*> (item->getParentItem());

    return item;
}

PmItem* PmTreeView::acceptingTargetAt (const SourceDetails& details) const
{
    auto* target = getDropTargetAt (details.localPosition);
    return target != nullptr && target->isInterestedInDragSource (details) ? target : nullptr;
}

void PmTreeView::showOutline (PmItem* target)
{
    if (outline == nullptr)
    {
        outline = std::make_unique<DropOutline>();
        addAndMakeVisible (*outline);
    }

    highlighted = target;
    outline->setBounds (target->getItemPosition (true).withHeight (target->getItemHeight()));
}

void PmTreeView::hideOutline()
{
    highlighted = nullptr;
    outline.reset();
}

void PmTreeView::itemDragEnter (const SourceDetails& details)
{
    itemDragMove (details);
}

void PmTreeView::itemDragMove (const SourceDetails& details)
{
    // Near the top or bottom edge the list scrolls; the repeated moves keep it
    // scrolling while the pointer rests there.
    if (auto* view = getViewport())
        view->autoScroll (details.localPosition.x, details.localPosition.y, 20, 10);
    beginDragAutoRepeat (100);

    // Asked at every move: whether a drop copies follows the modifier keys of
    // the moment, and that can change what a row accepts.
    if (auto* target = acceptingTargetAt (details))
        showOutline (target);
    else
        hideOutline();
}

void PmTreeView::itemDragExit (const SourceDetails&)
{
    hideOutline();
}

void PmTreeView::itemDropped (const SourceDetails& details)
{
    hideOutline();

    // The insert index is the framework's reordering notion, which a bank's
    // store order does not follow.
    if (auto* target = acceptingTargetAt (details))
        target->itemDropped (details, 0);
}
