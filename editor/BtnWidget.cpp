/*
 * Limits the switch's mouse area to a small box in the middle of its image and shows or hides the
 * components linked to its state. Call updateHitBox again after changing imageIndex, since the box
 * is stored and not worked out per click.
 */
#include "editor/BtnWidget.h"

#include "editor/SkinResources.h"

BtnWidget::BtnWidget (bool shouldBeInverted)
    : juce::ToggleButton (juce::String())
    , inverted (shouldBeInverted)
{
    setPaintingIsUnclipped (true);
    setRepaintsOnMouseActivity (false);
}

BtnWidget::~BtnWidget() = default;

bool BtnWidget::hitTest (int x, int y)
{
    return juce::Component::hitTest (x, y) && hitLeft < x && x < hitRight && hitTop < y && y < hitBottom;
}

void BtnWidget::updateHitBox()
{
    int frameWidth = 0, frameHeight = 0;
    if (imageIndex >= 0 && static_cast<size_t> (imageIndex) < qel::skinImages.size())
    {
        frameWidth = qel::skinImages[static_cast<size_t> (imageIndex)].frameWidth;
        frameHeight = qel::skinImages[static_cast<size_t> (imageIndex)].frameHeight;
    }

    // The bounds are exclusive: a frame 40 wide gives 13 and 27, so x from 14 to 26 hits.
    hitLeft = (frameWidth - 14) / 2;
    hitRight = (frameWidth + 14) / 2;
    hitTop = (frameHeight - 26) / 2;
    hitBottom = (frameHeight + 26) / 2;
}

void BtnWidget::updateLinkedVisibility()
{
    // The toggle state itself decides here; inverted has no effect on the links.
    const auto on = getToggleState();
    for (auto* link : links)
    {
        if (link == nullptr)
            continue;
        if (link->shownWhenOn != nullptr)
            link->shownWhenOn->setVisible (on);
        if (link->shownWhenOff != nullptr)
            link->shownWhenOff->setVisible (! on);
    }
}
