/*
 * Paints controls by picking one frame from a strip of the shared skin and copying it to the
 * control. Each control type carries an image number, which skinImageAt turns into a strip, and
 * its state selects the frame: the toggle state, the selected item or the slider position.
 * Popup-menu items have no such number, so imageForMenuItem finds both strip and frame from the
 * item text. The drawing methods ignore controls of a foreign type or with an image number outside
 * the table.
 */
#include "editor/WidgetLookAndFeel.h"

#include "editor/BtnWidget.h"
#include "editor/ControlTypes.h"
#include "editor/MenuItemCode.h"
#include "editor/SkinResources.h"
#include "editor/WaveformWidget.h"
#include "editor/Widget.h"

namespace
{
// The pointer leads into qel::skinImages, so it must not be kept beyond the current call:
// releasing or refilling the skin invalidates it.
const qel::SkinImage* skinImageAt (int index)
{
    if (index < 0 || static_cast<size_t> (index) >= qel::skinImages.size())
        return nullptr;
    return &qel::skinImages[static_cast<size_t> (index)];
}

// Frame n of a filmstrip into a destination rectangle; the brush does not fill
// the alpha channel.
void drawFrame (juce::Graphics& g, const juce::Image& image, const qel::SkinImage& strip, int frame, int destX, int destY, int destW, int destH)
{
    g.drawImage (image, destX, destY, destW, destH, 0, frame * strip.frameHeight, strip.frameWidth, strip.frameHeight, false);
}

const float dimmedOpacity = 0.32f;
} // namespace

void WidgetLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    auto* widget = dynamic_cast<BtnWidget*> (&button);
    if (widget == nullptr)
        return;

    if (const auto* strip = skinImageAt (widget->imageIndex))
    {
        // Frame 1 shows when exactly one of the two flags is set; an inverted button that is on
        // therefore shows frame 0.
        const auto frame = (widget->inverted != widget->getToggleState()) ? 1 : 0;
        drawFrame (g, strip->image, *strip, frame, 0, 0, strip->frameWidth, strip->frameHeight);
    }

    // Runs on each paint of a BtnWidget, even when its image number matches no strip.
    widget->updateLinkedVisibility();
}

void WidgetLookAndFeel::drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox& box)
{
    auto* widget = dynamic_cast<WaveformWidget*> (&box);
    if (widget == nullptr)
        return;

    const auto* strip = skinImageAt (widget->imageIndex);
    if (strip == nullptr)
        return;

    // The opacity must be set before the frame is drawn, since drawImage uses the context's
    // current opacity.
    if (qel::isDimmed (box))
        g.setOpacity (dimmedOpacity);

    // With nothing selected (-1) the source lies above the image: nothing is drawn.
    drawFrame (g, strip->image, *strip, box.getSelectedItemIndex(), 0, 0, strip->frameWidth, strip->frameHeight);
}

void WidgetLookAndFeel::positionComboBoxText (juce::ComboBox&, juce::Label& label)
{
    // Hiding the label keeps the item text from covering the frame.
    label.setVisible (false);
}

void WidgetLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool, bool isHighlighted, bool, bool, const juce::String& text, const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    int frame = 0;
    const auto& strip = imageForMenuItem (text, frame);

    // The stripes follow the parity of the frame number, not the row's place in the menu, so items
    // whose frames are 2 and 4 get the same background.
    if (isHighlighted)
        g.setColour (juce::Colour (0xff22233du));
    else
        g.setColour (juce::Colour ((frame % 2 == 0) ? 0xff1b1b1bu : 0xff242424u));
    g.fillRect (area);

    drawFrame (g, strip.image, strip, frame, 4, 4, strip.frameWidth, strip.frameHeight);
}

void WidgetLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool, int, int& idealWidth, int& idealHeight)
{
    int frame = 0;
    const auto& strip = imageForMenuItem (text, frame);
    // Leaves the 4 pixel border on each side that drawPopupMenuItem relies on when it draws at (4,
    // 4). A 40 x 20 frame asks for a 48 x 28 item. Change both places together.
    idealWidth = strip.frameWidth + 8;
    idealHeight = strip.frameHeight + 8;
}

void WidgetLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int, float sliderPos, float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    auto* widget = dynamic_cast<Widget*> (&slider);
    if (widget == nullptr)
        return;

    const auto* strip = skinImageAt (widget->imageIndex);
    if (strip == nullptr)
        return;

    const auto top = static_cast<int> (static_cast<float> (y) + sliderPos - static_cast<float> (strip->frameHeight) - 3.0f);
    // The value moves only the vertical position: frame 0 is always used, stretched to the
    // slider's width.
    drawFrame (g, strip->image, *strip, 0, x, top, width, strip->frameHeight);
}

int WidgetLookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    return 0;
}

void WidgetLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional, float, float, juce::Slider& slider)
{
    auto* widget = dynamic_cast<Widget*> (&slider);
    if (widget == nullptr)
        return;

    const auto* strip = skinImageAt (widget->imageIndex);
    if (strip == nullptr)
        return;

    // Subtracting 1 makes position 1.0 land on the last frame. With 101 frames, position 0.25
    // gives frame 25 and 1.0 gives frame 100.
    const auto frame = juce::roundToInt (static_cast<float> (strip->numFrames - 1) * sliderPosProportional);

    if (qel::isDimmed (slider))
        g.setOpacity (dimmedOpacity);

    // The source rectangle still comes from the strip, so a custom image needs the same frame size
    // and order.
    const auto& image = widget->customImage.isValid() ? widget->customImage : strip->image;
    drawFrame (g, image, *strip, frame, x, y, width, height);
}

juce::Slider::SliderLayout WidgetLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    const auto bounds = slider.getLocalBounds();
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = bounds;
    layout.textBoxBounds = bounds;

    const auto style = slider.getSliderStyle();
    const auto isVertical = style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical || style == juce::Slider::TwoValueVertical || style == juce::Slider::ThreeValueVertical;
    if (isVertical)
    {
        // Stays 0 for a slider that is not a Widget or has no strip, which leaves a margin of 3.
        int frameHeight = 0;
        if (auto* widget = dynamic_cast<Widget*> (&slider))
            if (const auto* strip = skinImageAt (widget->imageIndex))
                frameHeight = strip->frameHeight;

        // The travel is shortened equally at top and bottom. A frame height of 40 gives a margin
        // of 23, so a slider 200 high keeps 154 pixels from y = 23. A slider too small for both
        // margins gets height 0, never a negative one.
        const auto margin = frameHeight / 2 + 3;
        layout.sliderBounds = { 0, margin, juce::jmax (bounds.getWidth(), 0), juce::jmax (bounds.getHeight() - 2 * margin, 0) };
    }

    return layout;
}
