#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace qel
{
// A skinned pad that sets two normalised parameters at once: the user drags a
// thumb inside a triangle, x running along the edge from vertexA to vertexB
// and y from that edge towards vertexC. It draws a background image, up to
// three corner captions, a tapered needle from the pad's centre to the thumb,
// the thumb image and, while dragging, a readout of both values. A timer
// repaints it when a parameter changes elsewhere (automation, presets).
//
// Message thread only. The parameters and the skin images belong to others;
// the parameters must outlive the pad. A pad without both parameters ignores
// the mouse and draws a missing value as 0.
class PadJoystick final : public juce::Component, private juce::Timer
{
public:
    static constexpr int defaultPollIntervalMs = 33;

    // Starts polling the parameters every pollIntervalMs milliseconds at once
    // (not at all when it is 0 or less). Either parameter may be null.
    PadJoystick (juce::RangedAudioParameter* parameterX, juce::RangedAudioParameter* parameterY, int pollIntervalMs = defaultPollIntervalMs);
    ~PadJoystick() override;

    // A press that finds both parameters begins one change gesture on each
    // (x first) and is handled as a drag; the release ends both gestures.
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    // Sets both parameters to their defaults (not inverted), inside the
    // gestures of the press that the framework delivers before it.
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    // The point of the pad coordinates (x, y): Q + (C - Q) y with
    // Q = A + (B - A) x, A, B, C being the corners' anchors.
    [[nodiscard]] juce::Point<float> pointAt (float x, float y) const noexcept;
    // The pad coordinates of a position, both clamped to 0..1. At the corner C,
    // and for a triangle with two corners on one anchor, the values that do not
    // follow from the position are the parameters' current ones.
    void valuesAt (juce::Point<float> position, float& x, float& y) const noexcept;
    // The centroid of the three fixed anchors, whatever the corners' codes:
    // where the needle starts.
    [[nodiscard]] juce::Point<float> centre() const noexcept;

    // Set by the pad's creator. Image numbers index qel::skinImages; one outside
    // the table, or an entry without an image, is not drawn.
    int backgroundImage = -1;
    int thumbImage = -1;
    bool invertY = false; // the Y parameter holds 1 - y
    // Anchor codes of the triangle's corners: 0 is (14, 14), 1 is (W - 14, 14),
    // any other value (W / 2, H - 25).
    int vertexA = 0;
    int vertexB = 1;
    int vertexC = 2;
    // Captions at the anchors 0, 1 and 2; empty ones are not drawn. The third
    // gives way to the readout while dragging.
    std::array<juce::String, 3> cornerLabels;
    // Makes the readout from the two parameters' real (not normalised) values;
    // no readout when empty.
    std::function<juce::String (float, float)> valueFormatter;

private:
    void timerCallback() override;

    // A caption centred below an anchor, in the default typeface (not the skin
    // font), kept inside the pad horizontally; in the current colour.
    void drawCornerLabel (juce::Graphics& g, juce::Point<float> anchor, const juce::String& caption, float drop) const;

    [[nodiscard]] juce::Point<float> anchorPoint (int code) const noexcept;
    [[nodiscard]] float currentX() const noexcept;
    [[nodiscard]] float displayedY() const noexcept;

    juce::RangedAudioParameter* paramX;
    juce::RangedAudioParameter* paramY;
    bool dragging = false;
    float lastPaintedX = 0.0f;
    float lastPaintedY = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadJoystick)
};
} // namespace qel
