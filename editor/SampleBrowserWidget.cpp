#include "editor/SampleBrowserWidget.h"

#include "editor/SkinResources.h"

#include <cmath>

namespace
{
const juce::Colour labelTextColour (0xffe05818u);
const juce::Colour extraFill (0xff1e3048u);
const juce::Colour extraFillPressed (0xff3a5070u);
const juce::Colour extraOutline (0xff506880u);
const juce::Colour extraText (0xffb8d0f0u);
const juce::Colour extraTextPressed (0xffffffffu);

// The room a still label has: the label zone less the space its background
// keeps free at the ends.
constexpr int labelMargin = 24;

// The right end of the label background carries the skin's drop-down mark
// (from labelWidth - 16 to labelWidth - 8 in our artwork). A scrolling label
// is clipped short of it, and starts one pixel left of a still one, so that
// at the end of its scroll the text's last glyph sits whole just before the
// clip: its end then lies where a still label of the widest fitting text
// ends, and no glyph is ever drawn over the mark.
constexpr int markRoom = 17;
constexpr int scrollingLeft = 6;
constexpr int scrollClipLeft = 2;

constexpr int scrollPeriodMs = 30;
constexpr float scrollStep = 1.0f / 300.0f; // one cycle in 300 ticks, about nine seconds

bool inRange (int value, int low, int high) noexcept
{
    return value >= low && value < high;
}

// The entry of the shared table, or null when the index lies outside it
// (also while no editor holds the skin).
const qel::SkinImage* skinImageAt (int index)
{
    if (index < 0 || static_cast<size_t> (index) >= qel::skinImages.size())
        return nullptr;
    return &qel::skinImages[static_cast<size_t> (index)];
}

// Frame 0 or 1 of a button filmstrip into the square at (x, 0).
void drawButtonFrame (juce::Graphics& g, int imageIndex, int frame, int x, int size)
{
    if (const auto* strip = skinImageAt (imageIndex))
        if (strip->image.isValid())
            g.drawImage (strip->image, x, 0, size, size, 0, frame * strip->frameHeight, strip->frameWidth, strip->frameHeight);
}

// Calls a callback through a copy, so that an owner that replaces or clears
// it from inside the call does not destroy the function while it runs.
void callThroughCopy (const std::function<void()>& callback)
{
    if (callback)
    {
        const auto copy = callback;
        copy();
    }
}
} // namespace

SampleBrowserWidget::SampleBrowserWidget (int bgImageIndex, int prevImageIndex, int nextImageIndex, int labelWidthPixels, int labelHeightPixels, int buttonSizePixels, int fontHeightPixels, bool withExtraButton)
    : bgImage (bgImageIndex)
    , prevImage (prevImageIndex)
    , nextImage (nextImageIndex)
    , labelWidth (labelWidthPixels)
    , height (labelHeightPixels)
    , buttonSize (buttonSizePixels)
    , fontHeight (fontHeightPixels)
    , extraButton (withExtraButton)
{
    const auto numButtons = extraButton ? 3 : 2;
    setSize (numButtons * (buttonSize + 4) + labelWidth, juce::jmax (height, buttonSize));

    // Everything painted lies inside the bounds; the only clip is the one
    // paint sets around a scrolling label.
    setPaintingIsUnclipped (true);
}

SampleBrowserWidget::~SampleBrowserWidget()
{
    stopTimer();
}

juce::Font SampleBrowserWidget::getFont() const
{
    return qel::makeUiFont (static_cast<float> (fontHeight));
}

float SampleBrowserWidget::getTextWidth() const
{
    // The width of the line as laid out, trailing spaces included.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (getFont(), text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

int SampleBrowserWidget::zoneAt (int x, int y) const noexcept
{
    if (inRange (x, 0, labelWidth) && inRange (y, 0, height))
        return zoneLabel;

    if (! inRange (y, 0, buttonSize))
        return zoneNone;

    if (inRange (x, labelWidth + 4, labelWidth + 4 + buttonSize))
        return zonePrevious;

    if (inRange (x, labelWidth + buttonSize + 8, labelWidth + 2 * buttonSize + 8))
        return zoneNext;

    if (extraButton && inRange (x, labelWidth + 2 * buttonSize + 12, labelWidth + 3 * buttonSize + 12))
        return zoneExtra;

    return zoneNone;
}

void SampleBrowserWidget::setText (const juce::String& newText)
{
    text = newText;
    scrollPhase = 0.0f;
    scrollOffset = 0.0f;

    if (getTextWidth() > static_cast<float> (labelWidth - labelMargin))
        startTimer (scrollPeriodMs);
    else
        stopTimer();

    repaint();
}

void SampleBrowserWidget::timerCallback()
{
    const auto overflow = getTextWidth() - static_cast<float> (labelWidth - labelMargin);

    if (overflow <= 0.0f)
    {
        // The label fits again (the skin font changed under it): rest.
        stopTimer();
        scrollOffset = 0.0f;
    }
    else
    {
        scrollPhase += scrollStep;
        if (scrollPhase >= 1.0f)
            scrollPhase -= 1.0f;

        // Eases out until the text's end is in view, then back to rest.
        scrollOffset = (1.0f - std::cos (juce::MathConstants<float>::twoPi * scrollPhase)) * overflow * 0.5f;
    }

    repaint();
}

void SampleBrowserWidget::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();
    const auto zone = zoneAt (position.x, position.y);

    // A right press on the label is reported at once and records no zone, so
    // its release calls nothing.
    if (event.mods.isRightButtonDown() && zone == zoneLabel)
    {
        callThroughCopy (onLabelRightClick);
        return;
    }

    // Any other press, whichever button, is treated as a left one.
    pressedZone = zone;
    repaint();
}

void SampleBrowserWidget::mouseUp (const juce::MouseEvent& event)
{
    const auto pressed = pressedZone;
    pressedZone = zoneNone;
    repaint();

    const auto position = event.getPosition();
    if (pressed == zoneNone || zoneAt (position.x, position.y) != pressed)
        return;

    // The callback comes last: the owner may do anything from it.
    switch (pressed)
    {
        case zoneLabel:
            callThroughCopy (onLabelClick);
            break;
        case zonePrevious:
            callThroughCopy (onPrevious);
            break;
        case zoneNext:
            callThroughCopy (onNext);
            break;
        case zoneExtra:
            callThroughCopy (onExtraButton);
            break;
        default:
            break;
    }
}

void SampleBrowserWidget::paint (juce::Graphics& g)
{
    if (const auto* background = skinImageAt (bgImage))
        if (background->image.isValid())
            g.drawImage (background->image, 0, 0, labelWidth, height, 0, 0, background->image.getWidth(), background->image.getHeight());

    g.setFont (getFont());
    g.setColour (labelTextColour);
    const auto textWidth = getTextWidth();

    if (textWidth <= static_cast<float> (labelWidth - labelMargin))
    {
        g.drawFittedText (text, 7, 0, labelWidth - 14, height, juce::Justification::centredLeft, 1, 0.0f);
    }
    else
    {
        // Whole-pixel steps, so the glyphs keep their rendering as they move.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (scrollClipLeft, 0, labelWidth - markRoom - scrollClipLeft, height);
        const auto x = static_cast<float> (scrollingLeft) - std::trunc (scrollOffset);
        const auto width = static_cast<float> (static_cast<int> (textWidth) + 10);
        g.drawText (text, juce::Rectangle<float> (x, 0.0f, width, static_cast<float> (height)), juce::Justification::centredLeft, false);
    }

    drawButtonFrame (g, prevImage, pressedZone == zonePrevious ? 1 : 0, labelWidth + 4, buttonSize);
    drawButtonFrame (g, nextImage, pressedZone == zoneNext ? 1 : 0, labelWidth + buttonSize + 8, buttonSize);

    if (extraButton)
    {
        const auto pressed = pressedZone == zoneExtra;
        const juce::Rectangle<int> square (labelWidth + 2 * buttonSize + 12, 0, buttonSize, buttonSize);

        g.setColour (pressed ? extraFillPressed : extraFill);
        g.fillRect (square);
        g.setColour (extraOutline);
        g.drawRect (square.toFloat(), 1.0f);

        g.setFont (qel::makeUiFont (static_cast<float> (fontHeight - 1)));
        g.setColour (pressed ? extraTextPressed : extraText);
        g.drawFittedText ("P", square, juce::Justification::centred, 1, 0.0f);
    }
}
