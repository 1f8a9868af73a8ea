#pragma once

#include "editor/CompressorCurveDisplay.h"
#include "editor/LayoutEditor.h"
#include "editor/MeterRow.h"
#include "presetui/PresetBar.h"

class QuillmarProcessor;

// The plug-in's editor: the product's layout of knobs, switch and lists on the
// skin's background, the preset selector, the curve display and the four
// meter rows in named slots, and a 33 ms timer that carries the processor's
// meter readings and four parameter values into them. Everything here runs on
// the message thread.
class QuillmarEditor final : public qel::LayoutEditor, private juce::Timer
{
public:
    // What the timer carries from one tick to the next. Each editor starts from
    // these values, so its meters rise from silence.
    struct MeterState
    {
        float shownInputDb = -100.0f;
        float shownGainReductionDb = 0.0f;
        float shownOutputDb = -100.0f;
        float shownLagDb = 0.0f;
        float shownRatio = 1.5f;
        float curveInputDb = -100.0f;
        float curveGainReductionDb = 0.0f;
    };

    explicit QuillmarEditor (QuillmarProcessor& processorToEdit);
    ~QuillmarEditor() override;

    void createControls() override;
    std::unique_ptr<juce::Component> createSlotComponent (const juce::String& name, int index) override;

    // The preset bar that fills the "preset_select" slot.
    [[nodiscard]] qel::PresetBar& getPresetBar() noexcept { return presetBar; }

    // For tests and diagnostics: what the timer carries, and whether it runs.
    [[nodiscard]] const MeterState& getMeterState() const noexcept { return meterState; }
    [[nodiscard]] bool isMeterTimerRunning() const noexcept { return isTimerRunning(); }

private:
    friend struct QuillmarEditorTestAccess;

    // One meter tick: reads the processor's meters and four parameters and
    // updates the rows and the curve display. Runs every 33 ms once the layout
    // loaded.
    void timerCallback() override;

    [[nodiscard]] static std::unique_ptr<MeterRow> makeMeterRow (const juce::String& label, int mode);

    // The work of one tick: new values into the rows and the curve, which
    // then ask to be repainted.
    void updateMeters();

    QuillmarProcessor& processor;
    // Destroyed before the base deletes the slot components, the selector
    // among them.
    qel::PresetBar presetBar;
    // Not owned: the slot components belong to the base's slot list, which
    // deletes them with the editor. Null until made (and for ever when the
    // skin failed to load).
    CompressorCurveDisplay* curve = nullptr;
    MeterRow* meterIn = nullptr;
    MeterRow* meterGr = nullptr;
    MeterRow* meterOut = nullptr;
    MeterRow* meterLag = nullptr;
    MeterState meterState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmarEditor)
};
