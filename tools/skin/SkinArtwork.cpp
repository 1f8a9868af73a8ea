/*
 * Draws the skin's images with JUCE vector calls, from fixed colours and pixel positions. The
 * helpers in the unnamed namespace paint one element each onto a Graphics they are handed, and
 * leave their own font and colour set on it, so callers set both again before drawing more text.
 * The public functions each allocate a transparent ARGB image, paint into it and return it. The
 * background holds what does not move, such as scales, captions and wells, while the strips hold
 * one frame per control state. Knob scales and knob pointers share the same two end angles, which
 * keeps the ticks and the pointer in agreement.
 */
#include "SkinArtwork.h"

namespace skinart
{
namespace
{
const juce::Colour panelTop (0xff23262d);
const juce::Colour panelBottom (0xff17191e);
const juce::Colour sectionFill (0xff1d2026);
const juce::Colour sectionEdge (0xff2e323b);
// The leading byte is alpha: 0x14 is 20 of 255, about 8 percent white, so the section fill still
// shows through the line.
const juce::Colour sectionHighlight (0x14ffffff);
const juce::Colour labelColour (0xffc4c9d4);
const juce::Colour dimLabelColour (0xff7d8494);
const juce::Colour accent (0xff4c9dff);
const juce::Colour accentDeep (0xff2a5fae);

// Knob travel in radians, clockwise from straight up: -135 to +135 degrees, a 270 degree sweep
// with the gap at the bottom. The background's ticks and the strips' pointers both use it, so a
// change needs both images drawn again.
constexpr float startAngle = -juce::MathConstants<float>::pi * 0.75f;
constexpr float endAngle = juce::MathConstants<float>::pi * 0.75f;

// A null typeface yields JUCE's default font at the same height, so callers need not check.
juce::Font fontOf (const juce::Typeface::Ptr& typeface, float height)
{
    if (typeface != nullptr)
        return juce::Font (typeface).withHeight (height);
    return juce::Font (height);
}

// A point on a circle, angle 0 pointing up and growing clockwise.
juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    // The screen's y axis grows downward, hence the minus before the cosine. With radius 10, angle
    // 0 gives (0, -10) from the centre and a quarter turn gives (10, 0).
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

// Draws one line of text with extra space between letters, using the font and colour already set
// on g. The text is neither cut nor shrunk: if it is wider than the box, it runs past it.
void drawSpacedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, juce::Justification justification, float tracking)
{
    juce::GlyphArrangement glyphs;
    // The origin is arbitrary, since the whole line is moved into the box further down.
    glyphs.addLineOfText (g.getCurrentFont(), text, 0.0f, 0.0f);
    // Glyph i moves by i times the tracking, so the gaps add up: at 1.6, the first four glyphs
    // move by 0, 1.6, 3.2 and 4.8. No space is added after the last glyph.
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        glyphs.getGlyph (i).moveBy (tracking * static_cast<float> (i), 0.0f);

    // Measured after the spacing is applied, so that centred text is centred at its spaced width.
    // The final argument counts whitespace glyphs too.
    const auto bounds = glyphs.getBoundingBox (0, -1, true);
    const auto placed = justification.appliedToRectangle (bounds, box);
    // A count of -1 means all glyphs up to the end. The line moves as one block, which keeps the
    // spacing.
    glyphs.moveRangeOfGlyphs (0, -1, placed.getX() - bounds.getX(), placed.getY() - bounds.getY());
    glyphs.draw (g);
}

void drawSection (juce::Graphics& g, juce::Rectangle<float> area)
{
    juce::ColourGradient fill (sectionFill.brighter (0.06f), 0.0f, area.getY(), sectionFill.darker (0.1f), 0.0f, area.getBottom(), false);
    g.setGradientFill (fill);
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (juce::Colour (0x60000000));
    // A one pixel stroke is centred on its path, so growing the area by half a pixel puts this
    // dark line just outside it, and shrinking it by half puts the edge line just inside. For a
    // left edge at x = 14 they cover 13 to 14 and 14 to 15.
    g.drawRoundedRectangle (area.expanded (0.5f), 6.5f, 1.0f);
    g.setColour (sectionEdge);
    g.drawRoundedRectangle (area.reduced (0.5f), 6.0f, 1.0f);
    g.setColour (sectionHighlight);
    // The highlight takes the row below the edge line and stops 6 pixels short of either side, the
    // corner radius, so it does not run into the rounded corners.
    g.drawHorizontalLine (static_cast<int> (area.getY()) + 1, area.getX() + 6.0f, area.getRight() - 6.0f);
}

// Draws a heading followed by a rule that fills the rest of the width. The rule's length depends
// on the measured text, so another font or caption needs no new numbers.
void drawSectionTitle (juce::Graphics& g, const Fonts& fonts, const juce::String& text, float x, float y, float width)
{
    g.setFont (fontOf (fonts.bold, 10.0f));
    g.setColour (dimLabelColour);
    drawSpacedText (g, text, { x, y, width, 12.0f }, juce::Justification::centredLeft, 1.6f);
    // The font's own width knows nothing of the tracking, so it is added here, once per character.
    // That is one more than the gaps drawn: 8 letters add 12.8 pixels against 11.2 in use, which
    // leaves 9.6 rather than 8 before the rule.
    const auto textWidth = g.getCurrentFont().getStringWidthFloat (text) + 1.6f * static_cast<float> (text.length());
    g.setColour (juce::Colour (0xff3a3f4a));
    g.drawHorizontalLine (static_cast<int> (y + 6.0f), x + textWidth + 8.0f, x + width);
}

// centreX is the middle of the text, y the top of its 12 pixel high box.
void drawKnobLabel (juce::Graphics& g, const Fonts& fonts, const juce::String& text, int centreX, int y)
{
    g.setFont (fontOf (fonts.bold, 10.5f));
    g.setColour (labelColour);
    drawSpacedText (g, text, juce::Rectangle<float> (static_cast<float> (centreX) - 60.0f, static_cast<float> (y), 120.0f, 12.0f), juce::Justification::centred, 1.0f);
}

// Tick marks and end legends around a knob of the given frame size.
void drawScale (juce::Graphics& g, const Fonts& fonts, juce::Point<float> centre, float knobSize, int numTicks, const juce::String& lowLegend, const juce::String& highLegend)
{
    // Ticks start 3 pixels outside the knob's frame, so the knob image never covers them. For a 48
    // pixel knob they run from radius 27 to 32, and major ones to 33.
    const auto inner = knobSize * 0.5f + 3.0f;
    const auto outer = inner + (knobSize >= 40.0f ? 5.0f : 4.0f);
    for (int i = 0; i < numTicks; ++i)
    {
        // Divides by numTicks - 1 so that the first and last ticks land exactly on the end angles;
        // numTicks must be at least 2. With 11 ticks the step is 27 degrees.
        const auto angle = startAngle + (endAngle - startAngle) * static_cast<float> (i) / static_cast<float> (numTicks - 1);
        // The middle tick points straight up only for an odd count: of 11 ticks, index 5 is at
        // angle 0. An even count would make an off-centre tick the major one.
        const auto major = (i == 0 || i == numTicks - 1 || i == numTicks / 2);
        g.setColour (major ? juce::Colour (0xff8a92a3) : juce::Colour (0xff4d5462));
        g.drawLine ({ onCircle (centre, inner, angle), onCircle (centre, major ? outer + 1.0f : outer, angle) }, major ? 1.4f : 1.0f);
    }

    g.setFont (fontOf (fonts.regular, 9.0f));
    g.setColour (dimLabelColour);
    const auto legendRadius = outer + 7.0f;
    const auto low = onCircle (centre, legendRadius, startAngle);
    const auto high = onCircle (centre, legendRadius, endAngle);
    // The two boxes mirror each other: the low legend ends 2 pixels right of its point and the
    // high one starts 2 pixels left of its own, so longer legends grow away from the knob.
    g.drawText (lowLegend, juce::Rectangle<float> (low.x - 22.0f, low.y - 2.0f, 24.0f, 10.0f), juce::Justification::centredRight, false);
    g.drawText (highLegend, juce::Rectangle<float> (high.x - 2.0f, high.y - 2.0f, 24.0f, 10.0f), juce::Justification::centredLeft, false);
}

void drawScrew (juce::Graphics& g, float x, float y)
{
    g.setColour (juce::Colour (0xff0f1013));
    g.fillEllipse (x - 4.5f, y - 4.5f, 9.0f, 9.0f);
    // A radial gradient centred up and to the left of the middle, which lights the head from that
    // side.
    juce::ColourGradient head (juce::Colour (0xff5a606c), x - 2.0f, y - 3.0f, juce::Colour (0xff25282e), x + 2.0f, y + 3.0f, true);
    g.setGradientFill (head);
    g.fillEllipse (x - 3.5f, y - 3.5f, 7.0f, 7.0f);
    g.setColour (juce::Colour (0xff15171b));
    g.drawLine (x - 2.4f, y + 1.2f, x + 2.4f, y - 1.2f, 1.0f);
}

// The silver plate under the meter rows: the rows draw their dark labels on it.
void drawMeterPlate (juce::Graphics& g, juce::Rectangle<float> area)
{
    juce::ColourGradient metal (juce::Colour (0xffd3d6dc), 0.0f, area.getY(), juce::Colour (0xffa9aeb7), 0.0f, area.getBottom(), false);
    g.setGradientFill (metal);
    g.fillRoundedRectangle (area, 5.0f);

    // Fine brushed lines.
    juce::Random random (0x5eed);
    for (float y = area.getY() + 2.0f; y < area.getBottom() - 2.0f; y += 1.0f)
    {
        // One random number is drawn per row, for an opacity between 0 and 6 percent.
        g.setColour (juce::Colours::white.withAlpha (random.nextFloat() * 0.06f));
        g.drawHorizontalLine (static_cast<int> (y), area.getX() + 3.0f, area.getRight() - 3.0f);
    }

    g.setColour (juce::Colour (0xfff0f2f5));
    g.drawHorizontalLine (static_cast<int> (area.getY()) + 1, area.getX() + 5.0f, area.getRight() - 5.0f);
    g.setColour (juce::Colour (0xff0b0c0f));
    g.drawRoundedRectangle (area.expanded (0.5f), 5.5f, 1.0f);
}

void drawScreenBezel (juce::Graphics& g, juce::Rectangle<float> screen)
{
    // The frame reaches 4 pixels beyond the screen on every side, plus a one pixel outline, so the
    // caller has to leave that much room around the rectangle it passes.
    const auto bezel = screen.expanded (4.0f);
    g.setColour (juce::Colour (0xff0a0b0e));
    g.fillRoundedRectangle (bezel, 5.0f);
    g.setColour (juce::Colour (0xff343945));
    g.drawRoundedRectangle (bezel.expanded (0.5f), 5.5f, 1.0f);
    g.setColour (juce::Colour (0xff0b0d14));
    g.fillRect (screen);
}
} // namespace

// Paints from back to front: base, vignette, header, then the sections with their contents.
// Positions are absolute pixels, and the moving controls are left out; just their scales, captions
// and wells are here.
juce::Image drawBackground (const Fonts& fonts)
{
    juce::Image image (juce::Image::ARGB, backgroundWidth, backgroundHeight, true);
    juce::Graphics g (image);
    const auto w = static_cast<float> (backgroundWidth);
    const auto h = static_cast<float> (backgroundHeight);

    juce::ColourGradient base (panelTop, 0.0f, 0.0f, panelBottom, 0.0f, h, false);
    g.setGradientFill (base);
    g.fillAll();

    // A faint vignette toward the edges.
    juce::ColourGradient vignette (juce::Colours::transparentBlack, w * 0.5f, h * 0.45f, juce::Colour (0x50000000), 0.0f, 0.0f, true);
    g.setGradientFill (vignette);
    g.fillRect (0.0f, 0.0f, w, h);

    // Header strip with the product name; the preset selector sits at (416, 12, 280, 24).
    juce::ColourGradient header (juce::Colour (0xff2b2f37), 0.0f, 0.0f, juce::Colour (0xff1e2127), 0.0f, 46.0f, false);
    g.setGradientFill (header);
    // The strip fills rows 0 to 45; a dark and a light line on rows 46 and 47 close it off.
    g.fillRect (0.0f, 0.0f, w, 46.0f);
    g.setColour (juce::Colour (0xff0c0d10));
    g.drawHorizontalLine (46, 0.0f, w);
    g.setColour (juce::Colour (0xff363b45));
    g.drawHorizontalLine (47, 0.0f, w);

    g.setColour (juce::Colour (0xffe8ebf0));
    g.setFont (fontOf (fonts.bold, 21.0f));
    drawSpacedText (g, "QUILLMAR", { 22.0f, 9.0f, 200.0f, 28.0f }, juce::Justification::centredLeft, 3.2f);
    g.setColour (accent);
    g.fillRect (22.0f, 36.0f, 26.0f, 2.0f);
    g.setFont (fontOf (fonts.regular, 10.0f));
    g.setColour (dimLabelColour);
    drawSpacedText (g, "STEREO COMPRESSOR", { 170.0f, 17.0f, 150.0f, 14.0f }, juce::Justification::centredLeft, 1.5f);
    g.setFont (fontOf (fonts.bold, 9.0f));
    g.setColour (juce::Colour (0xff5d6472));
    drawSpacedText (g, "TENVOK", { 330.0f, 17.0f, 70.0f, 14.0f }, juce::Justification::centredLeft, 2.0f);

    // Preset selector well.
    g.setColour (juce::Colour (0xff121418));
    // The well leaves a border of 4 pixels at the sides and 3 above and below the selector's
    // rectangle: 416 - 4 = 412 and 12 - 3 = 9.
    g.fillRoundedRectangle (412.0f, 9.0f, 288.0f, 30.0f, 5.0f);
    g.setColour (juce::Colour (0xff3a3f4a));
    g.drawRoundedRectangle (412.5f, 9.5f, 287.0f, 29.0f, 5.0f, 1.0f);

    // Left: the compressor controls.
    drawSection (g, { 14.0f, 58.0f, 342.0f, 192.0f });
    drawSectionTitle (g, fonts, "DYNAMICS", 26.0f, 63.0f, 318.0f);

    // x and y are the knob's centre. size is the frame size of its strip, and also selects the
    // tick count and the distance of the label.
    struct Knob
    {
        int x, y, size;
        const char* label;
        const char* low;
        const char* high;
    };
    const Knob knobs[] = {
        { 75, 110, 48, "THRESHOLD", "-60", "0" },
        { 185, 110, 48, "RATIO", "1", "20" },
        { 295, 110, 48, "KNEE", "0", "24" },
        { 75, 195, 32, "ATTACK", "", "" },
        { 185, 195, 32, "RELEASE", "", "" },
        { 295, 195, 32, "MAKEUP", "", "" },
    };
    for (const auto& knob : knobs)
    {
        const juce::Point<float> centre (static_cast<float> (knob.x), static_cast<float> (knob.y));
        drawScale (g, fonts, centre, static_cast<float> (knob.size), knob.size >= 40 ? 11 : 9, knob.low, knob.high);
        // Clears the scale and its legends. For a large knob at y = 110 the legend boxes end at
        // about 145.6 and the label starts at 146.
        const auto labelY = knob.size >= 40 ? knob.y + 36 : knob.y + 26;
        drawKnobLabel (g, fonts, knob.label, knob.x, labelY);
    }

    // Lower left: detector, detection type, input and auto makeup.
    drawSection (g, { 14.0f, 258.0f, 342.0f, 110.0f });
    g.setFont (fontOf (fonts.bold, 9.5f));
    g.setColour (dimLabelColour);
    drawSpacedText (g, "DETECTOR", { 35.0f, 268.0f, 110.0f, 12.0f }, juce::Justification::centredLeft, 1.2f);
    drawSpacedText (g, "DETECTION", { 160.0f, 268.0f, 110.0f, 12.0f }, juce::Justification::centredLeft, 1.2f);

    // The smallest knob: 7 ticks, 45 degrees apart, with the fourth pointing straight up.
    drawScale (g, fonts, { 315.0f, 300.0f }, 24.0f, 7, "", "");
    // Set again because drawScale has left its legend font on g.
    g.setFont (fontOf (fonts.bold, 9.5f));
    g.setColour (dimLabelColour);
    drawSpacedText (g, "INPUT", { 285.0f, 268.0f, 60.0f, 12.0f }, juce::Justification::centred, 1.2f);

    // Auto makeup: the switch is centred on (45, 345); its lever covers about 20 x 36.
    g.setFont (fontOf (fonts.bold, 10.5f));
    g.setColour (labelColour);
    drawSpacedText (g, "AUTO MAKEUP", { 68.0f, 333.0f, 120.0f, 12.0f }, juce::Justification::centredLeft, 1.0f);
    // The caption names both positions alike and claims no state: the
    // background is the same whatever the switch shows, so only the lever
    // may say whether it is on.
    g.setFont (fontOf (fonts.regular, 9.0f));
    g.setColour (dimLabelColour);
    drawSpacedText (g, "OFF", { 68.0f, 348.0f, 40.0f, 10.0f }, juce::Justification::centredLeft, 1.0f);
    drawSpacedText (g, "ON", { 92.0f, 348.0f, 40.0f, 10.0f }, juce::Justification::centredLeft, 1.0f);

    // Right: transfer curve and meters.
    drawSection (g, { 364.0f, 58.0f, 336.0f, 192.0f });
    drawSectionTitle (g, fonts, "TRANSFER", 376.0f, 63.0f, 312.0f);
    // With the bezel and its outline this ends at row 233, just above the axis captions at 234.
    drawScreenBezel (g, { 375.0f, 80.0f, 315.0f, 148.0f });
    g.setFont (fontOf (fonts.regular, 8.5f));
    g.setColour (dimLabelColour);
    g.drawText ("IN dB", juce::Rectangle<float> (640.0f, 234.0f, 50.0f, 10.0f), juce::Justification::centredRight, false);
    g.drawText ("OUT dB", juce::Rectangle<float> (375.0f, 234.0f, 60.0f, 10.0f), juce::Justification::centredLeft, false);

    // Spans 258 to 370, around four meter rows that start at 266 and repeat every 26 pixels in the
    // tool's preview.
    drawMeterPlate (g, { 366.0f, 258.0f, 334.0f, 112.0f });

    for (const auto& screw : { juce::Point<float> (7.0f, 54.0f), juce::Point<float> (w - 7.0f, 54.0f), juce::Point<float> (7.0f, h - 6.0f), juce::Point<float> (w - 7.0f, h - 6.0f) })
        drawScrew (g, screw.x, screw.y);

    return image;
}

// Each frame shows the knob at one position, from the low end in frame 0 to the high end in the
// last. Apart from a few minimum widths, all measures scale with size, so one function serves
// every knob size.
juce::Image drawKnobStrip (int size, int numFrames)
{
    juce::Image image (juce::Image::ARGB, size, size * numFrames, true);
    juce::Graphics g (image);
    const auto s = static_cast<float> (size);

    for (int frame = 0; frame < numFrames; ++frame)
    {
        // The last frame reaches exactly 1; a single frame stays at 0 instead of dividing by zero.
        // With 48 frames none points straight up: frames 23 and 24 lie about 2.9 degrees to either
        // side.
        const auto proportion = numFrames > 1 ? static_cast<float> (frame) / static_cast<float> (numFrames - 1) : 0.0f;
        const juce::Point<float> centre (s * 0.5f, static_cast<float> (frame * size) + s * 0.5f);
        const auto angle = startAngle + (endAngle - startAngle) * proportion;

        // Nothing of a frame may reach into its neighbours.
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (0, frame * size, size, size);

        // Value track and arc, the glow included, inside the frame.
        const auto arcWidth = juce::jmax (2.0f, s * 0.075f);
        // Takes off half the glow's width and a further 1.5 pixels. At size 48 the arc is 3.6 wide
        // and the radius 24 - 2.8 - 1.5 = 19.7, so the glow ends at 22.5, inside the 24 available.
        const auto arcRadius = s * 0.5f - (arcWidth + 2.0f) * 0.5f - 1.5f;
        juce::Path track;
        // addCentredArc also measures angles clockwise from the top, so arc ends and pointer agree
        // with onCircle.
        track.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, startAngle, endAngle, true);
        g.setColour (juce::Colour (0xff0c0d11));
        g.strokePath (track, juce::PathStrokeType (arcWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        // Frame 0 shows the bare track.
        if (proportion > 0.0f)
        {
            juce::Path value;
            value.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, startAngle, angle, true);
            g.setColour (accent.withAlpha (0.25f));
            g.strokePath (value, juce::PathStrokeType (arcWidth + 2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            g.setGradientFill (juce::ColourGradient (accentDeep, centre.x - arcRadius, centre.y + arcRadius, accent.brighter (0.2f), centre.x + arcRadius, centre.y - arcRadius, false));
            g.strokePath (value, juce::PathStrokeType (arcWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        // Body: a drop shadow, a dark rim and a softly lit cap.
        const auto bodyRadius = s * 0.5f - s * 0.17f;
        g.setColour (juce::Colour (0x90000000));
        g.fillEllipse (centre.x - bodyRadius, centre.y - bodyRadius + s * 0.035f, bodyRadius * 2.0f, bodyRadius * 2.0f);
        g.setColour (juce::Colour (0xff08090b));
        g.fillEllipse (centre.x - bodyRadius, centre.y - bodyRadius, bodyRadius * 2.0f, bodyRadius * 2.0f);

        const auto capRadius = bodyRadius - juce::jmax (1.0f, s * 0.03f);
        juce::ColourGradient cap (juce::Colour (0xff4a505c), centre.x - capRadius * 0.5f, centre.y - capRadius * 0.8f, juce::Colour (0xff1b1e24), centre.x + capRadius * 0.4f, centre.y + capRadius, true);
        g.setGradientFill (cap);
        g.fillEllipse (centre.x - capRadius, centre.y - capRadius, capRadius * 2.0f, capRadius * 2.0f);
        g.setColour (juce::Colours::white.withAlpha (0.10f));
        g.drawEllipse (centre.x - capRadius + 0.5f, centre.y - capRadius + 0.5f, capRadius * 2.0f - 1.0f, capRadius * 2.0f - 1.0f, 1.0f);

        // Pointer.
        const auto pointerWidth = juce::jmax (1.6f, s * 0.06f);
        g.setColour (juce::Colour (0xfff2f4f8));
        g.drawLine ({ onCircle (centre, capRadius * 0.25f, angle), onCircle (centre, capRadius * 0.92f, angle) }, pointerWidth);
        // A dot as wide as the line rounds off the pointer's outer end.
        g.fillEllipse (juce::Rectangle<float> (pointerWidth, pointerWidth).withCentre (onCircle (centre, capRadius * 0.92f, angle)));
    }

    return image;
}

// Frame 0 is off, frame 1 is on. Slot, lever and lamp have fixed pixel sizes and do not scale: the
// lamp's glow reaches 30 pixels above the centre, so a size below 60 would clip it.
juce::Image drawSwitchStrip (int size)
{
    juce::Image image (juce::Image::ARGB, size, size * 2, true);
    juce::Graphics g (image);
    const auto s = static_cast<float> (size);

    for (int frame = 0; frame < 2; ++frame)
    {
        const auto on = frame == 1;
        const auto top = static_cast<float> (frame * size);
        const auto cx = s * 0.5f;
        const auto cy = top + s * 0.5f;
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (0, frame * size, size, size);

        // The slot: 20 x 36 around the centre, the 14 x 26 hit box inside it.
        const juce::Rectangle<float> slot (cx - 10.0f, cy - 18.0f, 20.0f, 36.0f);
        g.setColour (juce::Colour (0x80000000));
        g.fillRoundedRectangle (slot.translated (0.0f, 1.5f).expanded (1.0f), 6.0f);
        g.setColour (juce::Colour (0xff0a0b0e));
        g.fillRoundedRectangle (slot, 5.0f);
        g.setColour (juce::Colour (0xff3a3f4a));
        g.drawRoundedRectangle (slot.expanded (0.5f), 5.5f, 1.0f);

        if (on)
        {
            g.setColour (accent.withAlpha (0.35f));
            g.fillRoundedRectangle (slot.reduced (2.0f), 4.0f);
        }

        // The lever: up when on, down when off.
        const auto leverY = on ? slot.getY() + 3.0f : slot.getBottom() - 19.0f;
        const juce::Rectangle<float> lever (slot.getX() + 3.0f, leverY, 14.0f, 16.0f);
        g.setColour (juce::Colour (0xa0000000));
        g.fillRoundedRectangle (lever.translated (0.0f, 1.5f), 3.5f);
        juce::ColourGradient metal (juce::Colour (0xffe1e4ea), 0.0f, lever.getY(), juce::Colour (0xff8c929d), 0.0f, lever.getBottom(), false);
        g.setGradientFill (metal);
        g.fillRoundedRectangle (lever, 3.5f);
        g.setColour (juce::Colour (0xff5d636e));
        // Three grip lines, 3 pixels apart, around the lever's middle.
        for (int i = 0; i < 3; ++i)
            g.drawHorizontalLine (static_cast<int> (lever.getCentreY()) - 3 + 3 * i, lever.getX() + 3.0f, lever.getRight() - 3.0f);

        // An indicator above the slot.
        const juce::Rectangle<float> led (cx - 2.5f, slot.getY() - 9.0f, 5.0f, 5.0f);
        if (on)
        {
            g.setColour (accent.withAlpha (0.35f));
            g.fillEllipse (led.expanded (3.0f));
        }
        g.setColour (on ? accent.brighter (0.4f) : juce::Colour (0xff2a2e36));
        g.fillEllipse (led);
    }

    return image;
}

juce::Image drawBrowserBackground (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    const juce::Rectangle<float> area (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height));

    juce::ColourGradient fill (juce::Colour (0xff07080a), 0.0f, 0.0f, juce::Colour (0xff121419), 0.0f, area.getBottom(), false);
    g.setGradientFill (fill);
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (juce::Colour (0x40e05818));
    // One row above the border's bottom row, so the outline drawn next does not cover it.
    g.drawHorizontalLine (height - 2, 6.0f, area.getRight() - 6.0f);
    g.setColour (juce::Colour (0xff2c3038));
    g.drawRoundedRectangle (area.reduced (0.5f), 4.0f, 1.0f);

    // A small menu mark at the right end of the label, in the last 17 pixels,
    // which the selector keeps free of its text, still or scrolling.
    juce::Path mark;
    // The mark reaches 4 pixels to either side of this point, so it covers 16 to 8 pixels from the
    // right edge and stays within those 17.
    const auto mx = area.getRight() - 12.0f;
    const auto my = area.getCentreY();
    mark.addTriangle (mx - 4.0f, my - 2.0f, mx + 4.0f, my - 2.0f, mx, my + 3.0f);
    g.setColour (juce::Colour (0xff6b7280));
    g.fillPath (mark);
    return image;
}

// Frame 0 is the raised button, frame 1 the pressed one; next turns the arrow to the right instead
// of the left.
juce::Image drawBrowserButtonStrip (int size, bool next)
{
    juce::Image image (juce::Image::ARGB, size, size * 2, true);
    juce::Graphics g (image);
    const auto s = static_cast<float> (size);

    for (int frame = 0; frame < 2; ++frame)
    {
        const auto pressed = frame == 1;
        // Inset by half a pixel so that the one pixel outline ends exactly at the frame's border.
        // Nothing reaches the neighbouring frame, which is why no clip is set here.
        const juce::Rectangle<float> area (0.5f, static_cast<float> (frame * size) + 0.5f, s - 1.0f, s - 1.0f);

        // Pressed, the gradient is reversed, darker at the top than at the bottom, which makes the
        // button look sunken.
        juce::ColourGradient fill (pressed ? juce::Colour (0xff15181d) : juce::Colour (0xff353a44), 0.0f, area.getY(), pressed ? juce::Colour (0xff1d2128) : juce::Colour (0xff23272e), 0.0f, area.getBottom(), false);
        g.setGradientFill (fill);
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (pressed ? juce::Colour (0xff0b0c0f) : juce::Colour (0xff474d59));
        g.drawRoundedRectangle (area, 4.0f, 1.0f);

        const auto cx = area.getCentreX();
        const auto cy = area.getCentreY();
        const auto r = s * 0.18f;
        juce::Path arrow;
        if (next)
            arrow.addTriangle (cx - r * 0.7f, cy - r, cx - r * 0.7f, cy + r, cx + r * 0.9f, cy);
        else
            arrow.addTriangle (cx + r * 0.7f, cy - r, cx + r * 0.7f, cy + r, cx - r * 0.9f, cy);
        g.setColour (pressed ? accent : juce::Colour (0xffc4c9d4));
        g.fillPath (arrow);
    }

    return image;
}
} // namespace skinart
