/*
 * Converts mouse positions into two parameter values through a triangle's barycentric coordinates,
 * and converts the values back into a thumb position for drawing. The thumb's position is not
 * stored: a drag writes the parameters and paint reads them again, so mouse and host changes take
 * the same path to the screen. The dragging flag ties press, drag and release together and marks
 * the time during which the change gestures are open. Paint records the values it drew, and the
 * timer compares the parameters with that record. Inversion of Y is applied once on reading, in
 * displayedY, and once on writing, in mouseDrag.
 */
#include "editor/PadJoystick.h"

#include "editor/SkinResources.h"

namespace qel
{
namespace
{
// Half of thumbSize, so at the two upper anchors the thumb just touches the pad's edges and is not
// cut off.
constexpr float anchorInset = 14.0f;
constexpr float bottomAnchorLift = 11.0f; // the bottom anchor sits this much higher than the inset
constexpr float captionDrop = 20.0f;
constexpr float textHeight = 9.5f;
constexpr float thumbSize = 28.0f;

const juce::Colour captionColour { 0xffb8c6d8 };
const juce::Colour readoutColour { 0xffe8eef6 };
constexpr juce::uint32 needleLightRgb = 0x6d7480;
constexpr juce::uint32 needleDarkRgb = 0x2a2e34;

// The image of a skin entry, or null when the number lies outside the loaded
// table or the entry holds no image.
const juce::Image* skinImageAt (int index)
{
    if (index < 0 || static_cast<size_t> (index) >= skinImages.size())
        return nullptr;

    const auto& image = skinImages[static_cast<size_t> (index)].image;
    // The pointer leads into the shared table, so use it at once and do not keep it: a change to
    // the table can leave it dangling.
    return image.isValid() ? &image : nullptr;
}

juce::Colour withAlphaByte (juce::uint32 rgb, float alpha)
{
    // The constants passed in have no alpha bits, so the alpha set here is what makes them
    // visible. The cast selects the overload that takes a byte, not the one that takes a float
    // from 0 to 1; 0.55 becomes 140.
    return juce::Colour (rgb).withAlpha (static_cast<juce::uint8> (juce::roundToInt (alpha * 255.0f)));
}
} // namespace

PadJoystick::PadJoystick (juce::RangedAudioParameter* parameterX, juce::RangedAudioParameter* parameterY, int pollIntervalMs)
    : paramX (parameterX)
    , paramY (parameterY)
{
    if (pollIntervalMs > 0)
        startTimer (pollIntervalMs);
}

PadJoystick::~PadJoystick()
{
    stopTimer();

    // Destroyed in the middle of a drag (its editor closed): the host must
    // still see each gesture end, or it keeps the parameters held.
    if (dragging)
    {
        // No null test is needed: dragging becomes true only after mouseDown has found both
        // parameters. mouseDrag and mouseUp rely on the same rule.
        paramX->endChangeGesture();
        paramY->endChangeGesture();
    }
}

// In a pad of 200 by 150 the anchors are (14, 14), (186, 14) and (100, 125).
juce::Point<float> PadJoystick::anchorPoint (int code) const noexcept
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    if (code == 0)
        return { anchorInset, anchorInset };

    if (code == 1)
        return { w - anchorInset, anchorInset };

    return { w * 0.5f, h - anchorInset - bottomAnchorLift };
}

// In a 200 by 150 pad with the default corners, (0.25, 0.5) gives q = (57, 14) and then (78.5,
// 69.5), halfway from q to C. With y at 1 the result is C whatever x is.
juce::Point<float> PadJoystick::pointAt (float x, float y) const noexcept
{
    const auto a = anchorPoint (vertexA);
    const auto b = anchorPoint (vertexB);
    const auto c = anchorPoint (vertexC);
    const auto q = a + (b - a) * x;
    return q + (c - q) * y;
}

juce::Point<float> PadJoystick::centre() const noexcept
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    // Sums the three anchors written out; a pad of 200 by 150 gives (100, 51). Keep it in step
    // with anchorPoint, which holds the same geometry.
    return { ((w - anchorInset) + anchorInset + w * 0.5f) / 3.0f,
             ((h - anchorInset - bottomAnchorLift) + 2.0f * anchorInset) / 3.0f };
}

float PadJoystick::currentX() const noexcept
{
    return paramX != nullptr ? paramX->getValue() : 0.0f;
}

float PadJoystick::displayedY() const noexcept
{
    const auto value = paramY != nullptr ? paramY->getValue() : 0.0f;
    return invertY ? 1.0f - value : value;
}

void PadJoystick::valuesAt (juce::Point<float> position, float& x, float& y) const noexcept
{
    // Barycentric coordinates of the position in the triangle: t towards C,
    // s along A to B.
    const auto a = anchorPoint (vertexA);
    const auto e0 = anchorPoint (vertexB) - a;
    const auto e1 = anchorPoint (vertexC) - a;
    const auto p = position - a;
    const auto d00 = e0.getDotProduct (e0);
    const auto d01 = e0.getDotProduct (e1);
    const auto d11 = e1.getDotProduct (e1);
    const auto d20 = p.getDotProduct (e0);
    const auto d21 = p.getDotProduct (e1);
    // Zero when the corners lie on one line. Besides shared anchor codes, a pad 28 pixels wide
    // does this with the default corners, because A and B then meet at x 14.
    const auto denominator = d11 * d00 - d01 * d01;

    if (denominator == 0.0f)
    {
        x = currentX();
        y = displayedY();
        return;
    }

    const auto t = (d21 * d00 - d20 * d01) / denominator;
    const auto s = (d20 * d11 - d21 * d01) / denominator;
    // Clamped before x is derived from it, so a position beyond the edge AB divides by 1 and not
    // by more. At height y the row across the triangle has shrunk to 1 - y of AB, hence the
    // division: s = 0.125 at y = 0.5 is x = 0.25.
    y = juce::jlimit (0.0f, 1.0f, t);

    // At the corner C every x names the same point: keep the current one
    // rather than let it jump.
    x = 1.0f - y > 0.0001f ? juce::jlimit (0.0f, 1.0f, s / (1.0f - y)) : currentX();
}

void PadJoystick::mouseDown (const juce::MouseEvent& event)
{
    if (paramX == nullptr || paramY == nullptr)
        return;

    // A second finger while one already drags joins the open gestures, so
    // every gesture that begins ends exactly once.
    if (! dragging)
    {
        dragging = true;
        paramX->beginChangeGesture();
        paramY->beginChangeGesture();
    }

    // The press itself moves the thumb. This has to follow the block above, since mouseDrag
    // returns at once while dragging is false and its writes belong inside the open gestures.
    mouseDrag (event);
    repaint();
}

void PadJoystick::mouseDrag (const juce::MouseEvent& event)
{
    if (! dragging)
        return;

    float x = 0.0f, y = 0.0f;
    // Both values are worked out before either parameter is written, because the fallbacks in
    // valuesAt read the current ones. The y it gives is the displayed one in the fallback too, so
    // the inversion below fits both cases.
    valuesAt (event.position, x, y);
    paramX->setValueNotifyingHost (x);
    paramY->setValueNotifyingHost (invertY ? 1.0f - y : y);
    repaint();
}

void PadJoystick::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    // With two fingers down, the first release ends the shared gestures; the other finger's later
    // drags and release then find the flag false and do nothing.
    dragging = false;
    paramX->endChangeGesture();
    paramY->endChangeGesture();
    repaint();
}

void PadJoystick::mouseDoubleClick (const juce::MouseEvent&)
{
    if (paramX == nullptr || paramY == nullptr)
        return;

    // Defaults go in as stored: on an inverted pad a Y default of 0.25 puts the thumb at y 0.75.
    paramX->setValueNotifyingHost (paramX->getDefaultValue());
    paramY->setValueNotifyingHost (paramY->getDefaultValue());
    repaint();
}

// The record changes only in paint, so each tick asks again until the new values have been drawn.
void PadJoystick::timerCallback()
{
    // Exact comparison: any change at all, however small, is drawn.
    if (currentX() != lastPaintedX || displayedY() != lastPaintedY)
        repaint();
}

void PadJoystick::drawCornerLabel (juce::Graphics& g, juce::Point<float> anchor, const juce::String& caption, float drop) const
{
    if (caption.isEmpty())
        return;

    const juce::Font font (textHeight);
    const auto w = juce::jmax (font.getStringWidthFloat (caption) + 4.0f, 20.0f);
    // The inner maximum keeps the upper limit from falling below 0 when the caption is wider than
    // the pad. In a pad 100 wide, a box of 40 at anchor x 14 moves from -6 to 0.
    const auto left = juce::jlimit (0.0f, juce::jmax (0.0f, static_cast<float> (getWidth()) - w), anchor.x - w * 0.5f);
    g.setFont (font);
    g.drawText (caption, juce::Rectangle<float> (left, anchor.y + drop - 5.75f, w, 11.5f), juce::Justification::centred, false);
}

void PadJoystick::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    if (const auto* background = skinImageAt (backgroundImage))
        g.drawImage (*background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    // The third caption is centred 5 pixels above the bottom edge, inside the 13-pixel readout
    // strip, so only one of the two may be drawn.
    const auto readoutDue = dragging && valueFormatter != nullptr;
    g.setColour (captionColour);
    drawCornerLabel (g, anchorPoint (0), cornerLabels[0], captionDrop);
    drawCornerLabel (g, anchorPoint (1), cornerLabels[1], captionDrop);

    if (! readoutDue)
        drawCornerLabel (g, anchorPoint (2), cornerLabels[2], captionDrop);

    const auto x = currentX();
    const auto y = displayedY();
    const auto thumb = pointAt (x, y);

    if (readoutDue && paramX != nullptr && paramY != nullptr)
    {
        // Real values, and the Y parameter's own (not the displayed) one.
        const auto text = valueFormatter (paramX->convertFrom0to1 (paramX->getValue()),
                                          paramY->convertFrom0to1 (paramY->getValue()));
        const auto stripHeight = juce::jmin (h, 13.0f);
        g.setColour (readoutColour);
        g.setFont (juce::Font (textHeight));
        g.drawText (text, juce::Rectangle<float> (0.0f, h - stripHeight, w, stripHeight), juce::Justification::centred, true);
    }

    const auto alpha = dragging ? 0.55f : 1.0f;
    const auto from = centre();
    const auto length = from.getDistanceFrom (thumb);

    // Also keeps the division below away from a length of zero, where the needle has no direction.
    if (length > 1.0f)
    {
        // A quad 5 pixels wide at the centre narrowing to 2.8 at the thumb,
        // shaded across its width.
        const auto along = (thumb - from) / length;
        const juce::Point<float> across (-along.y, along.x);
        const auto s1 = from + across * 2.5f;
        const auto s4 = from - across * 2.5f;

        juce::Path needle;
        needle.startNewSubPath (s1);
        needle.lineTo (thumb + across * 1.4f);
        needle.lineTo (thumb - across * 1.4f);
        needle.lineTo (s4);
        needle.closeSubPath();

        g.setGradientFill (juce::ColourGradient (withAlphaByte (needleLightRgb, alpha), s1, withAlphaByte (needleDarkRgb, alpha), s4, false));
        g.fillPath (needle);
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (juce::roundToInt (alpha * 102.0f))));
        g.strokePath (needle, juce::PathStrokeType (0.75f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    if (const auto* thumbImageToDraw = skinImageAt (thumbImage))
    {
        // Images are drawn with the context's current opacity, which the outline colour above has
        // lowered to at most 0.4; without this line the thumb would take that over.
        g.setOpacity (alpha);
        g.drawImage (*thumbImageToDraw, juce::Rectangle<float> (thumb.x - thumbSize * 0.5f, thumb.y - thumbSize * 0.5f, thumbSize, thumbSize), juce::RectanglePlacement::stretchToFit);
    }

    // Stores the values drawn, not fresh reads, so a parameter that moved during painting still
    // differs at the next tick.
    lastPaintedX = x;
    lastPaintedY = y;
}
} // namespace qel
