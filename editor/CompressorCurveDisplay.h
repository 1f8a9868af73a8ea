#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// One operating point of the trail, each value in dB, clamped to -60..0 when stored.
struct CurvePoint
{
    float inputDb = -100.0f;
    float actualOutputDb = -100.0f;
    float staticOutputDb = -100.0f;
};

// What the editor's timer hands the display on every tick.
struct CurveUpdate
{
    float threshold = -20.0f;
    float ratio = 4.0f;
    float kneeWidth = 6.0f;
    float inputDb = -100.0f;
    float gainReductionDb = 0.0f;
    int detectorMode = 0; // an index of DetectorModes
};

// The compressor's static transfer curve (input against output, -60..0 dB on
// both axes) for the current settings, a range band for the detector modes whose
// ratio moves, a fading trail of the last 40 operating points and the current
// point. It has no timer: the editor calls updateCurvePoint on the message
// thread, which stores the values and repaints.
class CompressorCurveDisplay final : public juce::Component
{
public:
    static constexpr int trailLength = 40;

    CompressorCurveDisplay();
    ~CompressorCurveDisplay() override = default;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Stores the values, pushes a trail point when the input is at least -61 dB
    // (updating lagDb), and repaints in every case.
    void updateCurvePoint (const CurveUpdate& update);

    // The FET mode's static output for the input x (dB): the gain change is
    // computed from the level shaped by k (the engine's is
    // CompressorModel::fetShaping) and applied to x. k = 0 gives the plain
    // curve. Uses the display's threshold, ratio and knee width.
    [[nodiscard]] float fetStaticOutput (float x, float k) const noexcept;

    // Maps from the -60..0 dB scale onto plotArea; neither clamps.
    [[nodiscard]] float dbToX (float db) const noexcept;
    [[nodiscard]] float dbToY (float db) const noexcept;

    juce::Rectangle<float> plotArea;
    float threshold = -20.0f;
    float ratio = 4.0f;
    float kneeWidth = 6.0f;
    float inputDb = -100.0f;
    float gainReductionDb = 0.0f;
    int detectorMode = 0;
    std::array<CurvePoint, trailLength> trail {};
    int trailIndex = 0;
    int trailCount = 0;
    float lagDb = 0.0f;

private:
    void drawGrid (juce::Graphics& g) const;
    void drawDiagonal (juce::Graphics& g) const;
    void drawThresholdMarker (juce::Graphics& g) const;
    void drawRangeBand (juce::Graphics& g) const;
    void drawStaticCurves (juce::Graphics& g) const;
    void drawTrailAndPoint (juce::Graphics& g) const;
    void drawAxisLabels (juce::Graphics& g) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorCurveDisplay)
};
