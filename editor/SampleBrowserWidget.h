#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A one-row skinned selector: a text label on a background image, a previous
// and a next image button and, optionally, a square "P" button. It holds no
// list of its own: the owner writes the label with setText and receives the
// clicks through the public callbacks, which it assigns after construction (an
// unset callback is skipped). A label wider than its room scrolls slowly back
// and forth on a 30 ms timer that runs only while the label overflows.
//
// A still label is drawn from x 7 and fits in labelWidth - 24 pixels. A
// scrolling one is drawn from x 6 minus the whole pixels of its offset and
// clipped to x 2 .. labelWidth - 17: the last 17 pixels of the label belong to
// the drop-down mark that the background carries, and at the end of the
// scroll the text's end lies just left of the clip, whole.
//
// Pixels, in the widget's own coordinates (lower bounds included, upper
// bounds excluded; the zones are tried in this order):
//   label     x 0 .. labelWidth,                                    y 0 .. height
//   previous  x labelWidth + 4 .. labelWidth + 4 + buttonSize,      y 0 .. buttonSize
//   next      x labelWidth + buttonSize + 8 .. + buttonSize,        y 0 .. buttonSize
//   extra     x labelWidth + 2 * buttonSize + 12 .. + buttonSize,   y 0 .. buttonSize
//
// Everything it draws comes from the shared skin table (skinImages) and the
// skin font (makeUiFont), read at every paint; an image index outside the
// loaded table, or an empty image, draws nothing. Message thread only.
class SampleBrowserWidget final : public juce::Component, private juce::Timer
{
public:
    // The values of pressedZone and of zoneAt.
    enum Zone : int
    {
        zoneNone = 0,
        zoneLabel = 1,
        zonePrevious = 2,
        zoneNext = 3,
        zoneExtra = 4
    };

    // Image indices into skinImages: the label background (drawn scaled into
    // the label zone) and the two buttons' two-frame filmstrips (frame 1 is
    // shown while pressed). The widget sizes itself; the owner places it.
    SampleBrowserWidget (int bgImageIndex, int prevImageIndex, int nextImageIndex, int labelWidthPixels, int labelHeightPixels, int buttonSizePixels, int fontHeightPixels, bool withExtraButton);
    ~SampleBrowserWidget() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // The only way to change the label. Always restarts the scroll from rest,
    // also for the text already shown, and runs the scroll timer exactly when
    // the new text is wider than labelWidth - 24 pixels.
    void setText (const juce::String& newText);
    [[nodiscard]] const juce::String& getText() const noexcept { return text; }

    // The label font: makeUiFont of fontHeight (the skin typeface while one is loaded).
    [[nodiscard]] juce::Font getFont() const;

    // The width of the label text laid out on one line in the label font.
    [[nodiscard]] float getTextWidth() const;

    // The zone holding a point, by the table above; zoneExtra only with the extra button.
    [[nodiscard]] int zoneAt (int x, int y) const noexcept;

    [[nodiscard]] int getPressedZone() const noexcept { return pressedZone; }
    [[nodiscard]] float getScrollPhase() const noexcept { return scrollPhase; }
    [[nodiscard]] float getScrollOffset() const noexcept { return scrollOffset; }
    [[nodiscard]] bool isScrolling() const noexcept { return isTimerRunning(); }

    // Called when a press and its release both lie in the label zone.
    std::function<void()> onLabelClick;
    // Called at once when the right button goes down in the label zone.
    std::function<void()> onLabelRightClick;
    std::function<void()> onPrevious;
    std::function<void()> onNext;
    std::function<void()> onExtraButton;

private:
    // One scroll step: moves scrollPhase on by 1/300 of a cycle, or stops the
    // timer once the label no longer overflows.
    void timerCallback() override;

    // Tests drive the scroll through this instead of waiting for the timer.
    friend struct SampleBrowserWidgetTestAccess;

    const int bgImage;
    const int prevImage;
    const int nextImage;
    const int labelWidth;
    const int height;
    const int buttonSize;
    const int fontHeight;
    const bool extraButton;

    juce::String text { "(no sample)" };
    int pressedZone = zoneNone;
    float scrollPhase = 0.0f;  // 0 to below 1
    float scrollOffset = 0.0f; // pixels by which the label text is moved to the left

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleBrowserWidget)
};
