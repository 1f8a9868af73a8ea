#include "plugin/QuillmarEditor.h"

#include "core/CompressorModel.h"
#include "core/DetectorChoices.h"
#include "core/ParameterIds.h"
#include "platform/Platform.h"
#include "plugin/QuillmarProcessor.h"

#include <cmath>

namespace
{
constexpr int timerIntervalMs = 33;

// Ballistics: a louder reading (a deeper one, for gain reduction) is taken at
// once, otherwise the shown value moves toward it by `step` per tick. Written
// so that the reading wins whenever the comparison fails: a NaN reading is
// taken unchanged, and the next valid reading replaces it.
float fallToward (float shown, float reading, float step) noexcept
{
    const auto fallen = shown - step;
    return fallen > reading ? fallen : reading;
}

float riseToward (float shown, float reading, float step) noexcept
{
    const auto risen = shown + step;
    return risen < reading ? risen : reading;
}

float readRelaxed (const std::atomic<float>& value) noexcept
{
    return value.load (std::memory_order_relaxed);
}

float rawParameter (juce::AudioProcessorValueTreeState& state, const char* id) noexcept
{
    const auto* value = state.getRawParameterValue (id);
    jassert (value != nullptr);
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}
} // namespace

QuillmarEditor::QuillmarEditor (QuillmarProcessor& processorToEdit)
    : qel::LayoutEditor (processorToEdit)
    , processor (processorToEdit)
    , presetBar (processorToEdit)
{
    // The timer runs only for an editor whose skin loaded; a failed editor
    // shows the error panel and has nothing to update.
    if (initialiseLayout())
        startTimer (timerIntervalMs);
}

QuillmarEditor::~QuillmarEditor()
{
    // First, so that no tick can reach a slot component the base is deleting.
    // The preset bar goes next, with the members, before the base deletes the
    // selector it polls.
    stopTimer();
}

void QuillmarEditor::createControls()
{
    addToggle ({ -1, ParameterIds::autoMakeup });
    addKnob (1, { -1, ParameterIds::threshold }, 75, 110, 1);
    addKnob (2, { -1, ParameterIds::ratio }, 185, 110, 1);
    addKnob (3, { -1, ParameterIds::kneeWidth }, 295, 110, 1);
    addKnob (4, { -1, ParameterIds::attack }, 75, 195, 2);
    addKnob (5, { -1, ParameterIds::release }, 185, 195, 2);
    addKnob (6, { -1, ParameterIds::makeupGain }, 295, 195, 2);
    addKnob (7, { -1, ParameterIds::inputGain }, 315, 300, 3);
    addDropdown (0, { -1, ParameterIds::detectorMode }, 35, DetectorModes::names);
    addDropdown (1, { -1, ParameterIds::detectionType }, 160, DetectionTypes::names);

    addSlot (0, "preset_select", 416, 12, 280, 24);
    addSlot (1, "comp_curve", 375, 80, 315, 148);
    addSlot (2, "meter_in", 372, 266, 320, 22);
    addSlot (3, "meter_gr", 372, 292, 320, 22);
    addSlot (4, "meter_out", 372, 318, 320, 22);
    addSlot (5, "meter_lag", 372, 344, 320, 22);
}

std::unique_ptr<MeterRow> QuillmarEditor::makeMeterRow (const juce::String& label, int mode)
{
    return std::make_unique<MeterRow> (label, mode, juce::Colour (0xff1f1f1f));
}

std::unique_ptr<juce::Component> QuillmarEditor::createSlotComponent (const juce::String& name, int)
{
    if (name == "preset_select")
        return presetBar.createSelector();

    if (name == "comp_curve")
    {
        auto display = std::make_unique<CompressorCurveDisplay>();
        curve = display.get();
        return display;
    }

    struct RowSlot
    {
        const char* slotName;
        const char* label;
        int mode;
        MeterRow** keptIn;
    };

    const RowSlot rows[] = {
        { "meter_in", "IN", meterModeLevel, &meterIn },
        { "meter_gr", "GR", meterModeGainReduction, &meterGr },
        { "meter_out", "OUT", meterModeLevel, &meterOut },
        { "meter_lag", "LAG", meterModeLag, &meterLag },
    };

    for (const auto& row : rows)
    {
        if (name == row.slotName)
        {
            auto component = makeMeterRow (row.label, row.mode);
            *row.keptIn = component.get();
            return component;
        }
    }

    return nullptr;
}

void QuillmarEditor::timerCallback()
{
    updateMeters();

    // Keys and clicks that the X11 library has queued out of the framework's
    // sight reach the editor, the preset manager and its dialogs on this tick
    // instead of with the next mouse move.
    qel::platform::dispatchStalledWindowEvents();

#if JUCE_WINDOWS
    // On Windows the framework hands repaints to the window only on a
    // display's vertical-blank callback, and where none arrives (under Wine,
    // on some virtual machines and remote sessions) the editor would keep its
    // first paint. Asking the window to paint what is pending now shows each
    // tick, and whatever else asked to be repainted since, wherever the editor
    // runs; with a vertical blank it merely comes first.
    if (auto* peer = getPeer())
        peer->performAnyPendingRepaintsNow();
#endif
}

void QuillmarEditor::updateMeters()
{
    if (curve == nullptr)
        return;

    // The audio thread writes these once per block; a tick may combine fields
    // of two blocks, which the meters tolerate.
    const auto& meters = processor.meters;
    const auto inputLevelDb = readRelaxed (meters.inputLevelDb);
    const auto gainReductionDb = readRelaxed (meters.gainReductionDb);
    const auto outputLevelDb = readRelaxed (meters.outputLevelDb);

    auto& s = meterState;
    s.shownInputDb = fallToward (s.shownInputDb, inputLevelDb, 1.0f);
    s.shownGainReductionDb = riseToward (s.shownGainReductionDb, gainReductionDb, 1.0f);
    s.shownOutputDb = fallToward (s.shownOutputDb, outputLevelDb, 1.0f);

    const std::pair<MeterRow*, float> levelRows[] = {
        { meterIn, s.shownInputDb },
        { meterGr, s.shownGainReductionDb },
        { meterOut, s.shownOutputDb },
    };

    for (const auto& [row, value] : levelRows)
    {
        if (row != nullptr)
        {
            row->meter.valueDb = value;
            row->repaint();
        }
    }

    s.curveInputDb = fallToward (s.curveInputDb, readRelaxed (meters.detectorLevelDb), 1.0f);
    s.curveGainReductionDb = riseToward (s.curveGainReductionDb, gainReductionDb, 1.5f);

    auto& state = processor.apvts;
    const auto mode = choiceIndexFromRaw (rawParameter (state, ParameterIds::detectorMode));
    const auto thresholdDb = rawParameter (state, ParameterIds::threshold);
    const auto ratio = rawParameter (state, ParameterIds::ratio);
    const auto kneeDb = rawParameter (state, ParameterIds::kneeWidth);

    curve->updateCurvePoint ({ thresholdDb, ratio, kneeDb, s.curveInputDb, s.curveGainReductionDb, mode });

    if (meterLag == nullptr)
        return;

    auto& lagMeter = meterLag->meter;

    // Mode and label are set on every tick, so the row follows the detector
    // mode within one tick. Leaving Vari-Mu keeps the ratio range: the lag
    // scale does not use it.
    if (mode != DetectorModes::variMu)
    {
        lagMeter.mode = meterModeLag;
        meterLag->label = "LAG";
        meterLag->repaint();

        const auto lag = curve->lagDb;

        if (std::abs (lag) > std::abs (s.shownLagDb))
            s.shownLagDb = lag;
        else
            s.shownLagDb += (lag - s.shownLagDb) * 0.15f;

        lagMeter.valueDb = s.shownLagDb;
    }
    else
    {
        lagMeter.mode = meterModeRatio;
        meterLag->label = "RATIO";
        meterLag->repaint();

        // A rising ratio shows at once, a falling one glides.
        const auto inForce = readRelaxed (meters.displayRatio);

        if (inForce > s.shownRatio)
            s.shownRatio = inForce;
        else
            s.shownRatio += (inForce - s.shownRatio) * 0.15f;

        lagMeter.rangeLow = CompressorModel::variMuFloorRatio;
        lagMeter.rangeHigh = ratio;
        lagMeter.valueDb = s.shownRatio;
    }

    meterLag->repaint();
}
