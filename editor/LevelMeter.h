#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The scales a LevelMeter can show; the values of LevelMeter::mode.
enum MeterMode : int
{
    meterModeLevel = 0,         // dB, -60 to 0, bar from the left
    meterModeGainReduction = 1, // dB (0 or negative), 0 to -60, bar from the right
    meterModeLag = 2,           // signed dB, -20 to +20, bar from the centre
    meterModeRatio = 3          // a ratio between rangeLow and rangeHigh, bar from the left
};

// The level meter's scale: (dB + 60) / 60, clamped to 0..1.
[[nodiscard]] float dbToMeterProportion (float db) noexcept;

// One horizontal meter bar. It holds the value to show and nothing else: the
// editor's timer writes the public fields on the message thread and repaints.
// No mouse handling; not opaque (the corners show the parent's background).
class LevelMeter final : public juce::Component
{
public:
    explicit LevelMeter (int meterMode);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The text painted over the bar for the current mode and value, when the
    // bar's rules let it be painted: "-inf" / "-30.0" (levels), "+0.0 dB" (lag),
    // "4.0:1" (ratio).
    [[nodiscard]] juce::String getValueText() const;

    int mode;
    float valueDb = -100.0f; // the value shown; a ratio in meterModeRatio
    float rangeLow = 1.5f;   // lower end of the ratio scale
    float rangeHigh = 20.0f; // upper end of the ratio scale

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};
