/*
 * Paints a slider's value as a row of filmstrip digits, and button backgrounds as plain
 * rectangles. For a slider, drawRotarySlider looks up the strip in the shared skin, asks
 * framesForValue for one frame number per position and draws those frames side by side.
 * framesForValue touches neither the skin nor the slider, so the digit layout can be worked out
 * without any drawing.
 */
#include "editor/Widget7SegLookAndFeel.h"

#include "editor/SkinResources.h"
#include "editor/Widget7Seg.h"

#include <limits>

namespace
{
constexpr int minusFrame = 10;
constexpr int blankFrame = 11;
} // namespace

void Widget7SegLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    auto baseColour = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                          .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    // The pressed state wins when the button is both pressed and highlighted, giving the stronger
    // contrast of 0.2.
    if (shouldDrawButtonAsDown || shouldDrawButtonAsHighlighted)
        baseColour = baseColour.contrasting (shouldDrawButtonAsDown ? 0.2f : 0.05f);

    g.setColour (baseColour);

    const auto bounds = button.getLocalBounds().toFloat();

    const auto flatOnLeft = button.isConnectedOnLeft();
    const auto flatOnRight = button.isConnectedOnRight();
    const auto flatOnTop = button.isConnectedOnTop();
    const auto flatOnBottom = button.isConnectedOnBottom();

    // A corner touching a connected side is left unrounded. The radius is 0 here, so both branches
    // give square corners; the flags would matter only with a larger radius.
    if (flatOnLeft || flatOnRight || flatOnTop || flatOnBottom)
    {
        juce::Path path;
        path.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), 0.0f, 0.0f, ! (flatOnLeft || flatOnTop), ! (flatOnRight || flatOnTop), ! (flatOnLeft || flatOnBottom), ! (flatOnRight || flatOnBottom));

        g.fillPath (path);
        g.setColour (button.findColour (juce::ComboBox::outlineColourId));
        g.strokePath (path, juce::PathStrokeType (1.0f));
    }
    else
    {
        g.fillRoundedRectangle (bounds, 0.0f);
        g.setColour (button.findColour (juce::ComboBox::outlineColourId));
        g.drawRoundedRectangle (bounds, 0.0f, 1.0f);
    }
}

juce::Array<int> Widget7SegLookAndFeel::framesForValue (double value, int numDigits)
{
    juce::Array<int> frames;
    if (numDigits < 1)
        return frames;

    // Every position must exist beforehand, because the loop fills from the right and frames.set
    // would append if p lay past the end.
    frames.insertMultiple (0, blankFrame, numDigits);

    // Truncated toward zero to a 32-bit integer; values beyond that range (and
    // NaN) are held at its ends rather than converted with undefined behaviour.
    juce::int64 truncated = 0;
    // A NaN fails all three tests, so truncated keeps its 0 and a single 0 is shown.
    if (value >= static_cast<double> (std::numeric_limits<int>::max()))
        truncated = std::numeric_limits<int>::max();
    else if (value <= static_cast<double> (std::numeric_limits<int>::min()))
        truncated = std::numeric_limits<int>::min();
    else if (value == value)
        truncated = static_cast<int> (value);

    // The 64-bit type matters here: the magnitude of the lowest int, 2147483648, does not fit in
    // an int.
    auto n = truncated < 0 ? -truncated : truncated;

    // Takes digits from the right; n becomes -1 once the number is finished, which leaves the
    // remaining positions blank. With -42 in 4 positions, p = 3 gets 2, p = 2 gets 4, p = 1 gets
    // the minus sign and p = 0 stays blank: 11, 10, 4, 2. Leading digits without a position are
    // dropped, so 1234 in 2 positions shows 34.
    for (int p = numDigits - 1; p >= 0; --p)
    {
        int frame = blankFrame;
        if (n < 0)
        {
            frame = blankFrame;
        }
        else if (n == 0)
        {
            // Zero in the last position means that the whole number is 0 and needs a digit;
            // further left it means that the digits have run out.
            if (p == numDigits - 1)
                frame = 0;
            else
                frame = value > 0.0 ? blankFrame : minusFrame;
            n = -1;
        }
        else
        {
            frame = static_cast<int> (n % 10);
            n /= 10;
        }
        frames.set (p, frame);
    }

    return frames;
}

void Widget7SegLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int, int height, float, float, float, juce::Slider& slider)
{
    auto* widget = dynamic_cast<Widget7Seg*> (&slider);
    if (widget == nullptr || widget->imageIndex < 0 || static_cast<size_t> (widget->imageIndex) >= qel::skinImages.size())
        return;

    const auto& strip = qel::skinImages[static_cast<size_t> (widget->imageIndex)];
    const auto frames = framesForValue (slider.getValue(), widget->numDigits);

    // Positions advance by the unscaled frame width, while each frame is stretched to the given
    // height.
    for (int p = 0; p < frames.size(); ++p)
        g.drawImage (strip.image, x + p * strip.frameWidth, y, strip.frameWidth, height, 0, frames[p] * strip.frameHeight, strip.frameWidth, strip.frameHeight, false);
}
