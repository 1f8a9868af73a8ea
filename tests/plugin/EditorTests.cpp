// The product editor on a real processor and the real skin: its layout, its
// bindings, and the meter timer driven tick by tick with chosen readings.
#include "support/Painting.h"

#include "plugin/QuillmarProcessor.h"
#include "support/ProductAccess.h"
#include "support/SkinResourcesTestAccess.h"
#include "plugin/QuillmarEditor.h"
#include "editor/SkinResources.h"
#include "editor/Widget.h"

#include "ProductSkin.h"
#include "SkinTestSupport.h"
#include "support/MessageLoop.h"
#include "support/Parameters.h"

namespace
{
// Points the editors at the product's skin for the test's lifetime and checks
// that every editor released it again.
class ProductEditor : public ::testing::Test
{
protected:
    // The skin path has to be in place before the editor is built, since isLoaded() is checked
    // straight after construction. The count must start at zero because a test below expects
    // exactly two open editors.
    void SetUp() override
    {
        ASSERT_EQ (qel::openEditorCount, 0);
        const auto skin = producttest::productSkinFile();
        ASSERT_TRUE (skin.existsAsFile()) << skin.getFullPathName();
        GuiResourceFileTestAccess::set (skin);
        editor = std::make_unique<QuillmarEditor> (processor);
        ASSERT_TRUE (editor->isLoaded()) << editor->getLoadError();
    }

    // GoogleTest calls this even when an assertion in SetUp failed, so the editor may still be
    // null here, which reset() accepts. The editor has to go before the count is checked.
    void TearDown() override
    {
        editor.reset();
        GuiResourceFileTestAccess::set ({});
        EXPECT_EQ (qel::openEditorCount, 0);
    }

    void setParameter (const char* id, float value) { testsupport::setParameter (processor, id, value); }

    // One tick with these readings in the processor's meters.
    void tick (float inputDb, float gainReductionDb, float outputDb, float detectorDb, float ratio = 1.5f)
    {
        // The readings are stored first and the tick is then run by hand. JUCE delivers timer
        // callbacks through the message loop, so between these calls the meters stand still unless
        // a test runs that loop. The stored readings stay in the processor until the next call
        // overwrites them.
        auto& m = processor.meters;
        m.inputLevelDb.store (inputDb);
        m.gainReductionDb.store (gainReductionDb);
        m.outputLevelDb.store (outputDb);
        m.detectorLevelDb.store (detectorDb);
        m.displayRatio.store (ratio);
        QuillmarEditorTestAccess::tick (*editor);
    }

    // Feeds -100 dB, the level the editor itself starts from, and no gain reduction, so that what
    // the meters do next is purely their own fall.
    void silentTicks (int count)
    {
        for (int i = 0; i < count; ++i)
            tick (-100.0f, 0.0f, -100.0f, -100.0f);
    }

    // Searches direct children only, in the editor's coordinates. Type and bounds must both match
    // exactly, so a control moved by one pixel is not found and the result is null.
    template <typename ComponentType>
    ComponentType* childAt (juce::Rectangle<int> bounds)
    {
        for (auto* child : editor->getChildren())
            if (auto* typed = dynamic_cast<ComponentType*> (child); typed != nullptr && child->getBounds() == bounds)
                return typed;

        return nullptr;
    }

    // A child without the property yields an empty string, which matches no real id. Callers cast
    // the result to the control type they expect, so a wrong type shows up as null there.
    juce::Component* childBoundTo (const char* parameterId)
    {
        for (auto* child : editor->getChildren())
            if (child->getProperties()[qel::qelParam].toString() == parameterId)
                return child;

        return nullptr;
    }

    // The rectangle is the curve's slot in the skin. The painting test cuts the same rectangle out
    // of the rendered editor, so the two must change together.
    CompressorCurveDisplay& curve()
    {
        auto* display = childAt<CompressorCurveDisplay> ({ 375, 80, 315, 148 });
        jassert (display != nullptr);
        return *display;
    }

    // The rows share their x, width and height, so y alone selects one.
    MeterRow& row (int y)
    {
        auto* meterRow = childAt<MeterRow> ({ 372, y, 320, 22 });
        jassert (meterRow != nullptr);
        return *meterRow;
    }

    MeterRow& inRow() { return row (266); }
    MeterRow& grRow() { return row (292); }
    MeterRow& outRow() { return row (318); }
    // The same component serves as the ratio meter in Vari-Mu mode, so this finds it under either
    // label.
    MeterRow& lagRow() { return row (344); }

    // Declared before the editor, which is built on it: members are destroyed in reverse order, so
    // the processor outlives the editor even without TearDown.
    QuillmarProcessor processor;
    std::unique_ptr<QuillmarEditor> editor;
};
} // namespace

TEST_F (ProductEditor, IsTheSizeOfTheBackgroundAndRunsItsTimer)
{
    // Fatal on failure, because the next line indexes the list.
    ASSERT_EQ (qel::skinImages.size(), (size_t) qel::numSkinImages);
    const auto& background = qel::skinImages[qel::skinBackground];
    EXPECT_EQ (editor->getWidth(), background.frameWidth);
    EXPECT_EQ (editor->getHeight(), background.frameHeight);
    // The controls must fit on the background: the preset selector ends at x = 416 + 280 = 696 and
    // the lowest meter row at y = 344 + 22 = 366.
    EXPECT_GE (editor->getWidth(), 696);
    EXPECT_GE (editor->getHeight(), 366);
    EXPECT_TRUE (editor->isMeterTimerRunning());
}

TEST_F (ProductEditor, ProcessorOpensTheProductEditor)
{
    // A second editor of the same processor shares the loaded skin.
    std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditor());
    auto* productEditor = dynamic_cast<QuillmarEditor*> (second.get());
    ASSERT_NE (productEditor, nullptr);
    EXPECT_TRUE (productEditor->isLoaded());
    // The fixture's editor and this one. The second is a local, so it is gone again before
    // TearDown expects a count of zero.
    EXPECT_EQ (qel::openEditorCount, 2);
    EXPECT_EQ (productEditor->getBounds(), editor->getBounds());

    // Each editor starts from silence, whatever the first one shows.
    tick (-3.0f, -6.0f, -9.0f, -3.0f);
    // tick() drives the fixture's editor only. The processor's meters now hold -3 dB, but the
    // second editor has not ticked and still shows its starting values.
    EXPECT_EQ (productEditor->getMeterState().shownInputDb, -100.0f);
    EXPECT_EQ (productEditor->getMeterState().shownRatio, 1.5f);
}

TEST_F (ProductEditor, TimerTicksFromTheMessageLoop)
{
    // No tick by hand: the editor's own timer carries the reading to the row.
    processor.meters.inputLevelDb.store (-7.0f);

    // The reading lies above the starting -100 dB, so the first timer tick takes it whole and an
    // exact comparison can succeed.
    EXPECT_TRUE (testsupport::waitFor ([this]
                                       { return inRow().meter.valueDb == -7.0f; }));
    // Repeated outside the wait so that a timeout also reports the value the row was left at.
    EXPECT_EQ (inRow().meter.valueDb, -7.0f);
}

TEST_F (ProductEditor, KnobsAndSwitchSitOnTheirCentresBoundToTheirParameters)
{
    struct Expected
    {
        // The id finds the control, the centre places it and the image is an index into the skin's
        // image list.
        const char* id;
        int centreX, centreY, image;
    };

    const Expected knobs[] = {
        { "threshold", 75, 110, qel::skinKnobLarge },
        { "ratio", 185, 110, qel::skinKnobLarge },
        { "kneeWidth", 295, 110, qel::skinKnobLarge },
        { "attack", 75, 195, qel::skinKnobMedium },
        { "release", 185, 195, qel::skinKnobMedium },
        { "makeupGain", 295, 195, qel::skinKnobMedium },
        { "inputGain", 315, 300, qel::skinKnobSmall },
    };

    int knobCount = 0;

    for (auto* child : editor->getChildren())
        if (dynamic_cast<Widget*> (child) != nullptr)
            ++knobCount;

    // The exact count catches a knob missing from the table above. The switch is looked up
    // separately as a BtnWidget and is not among the seven.
    EXPECT_EQ (knobCount, 7);

    for (const auto& k : knobs)
    {
        auto* knob = dynamic_cast<Widget*> (childBoundTo (k.id));
        ASSERT_NE (knob, nullptr) << k.id;
        // The strip holds the frames of one knob; the control is as large as a single frame, not
        // the whole strip.
        const auto& strip = qel::skinImages[(size_t) k.image];
        EXPECT_EQ (knob->imageIndex, k.image) << k.id;
        EXPECT_EQ (knob->getWidth(), strip.frameWidth) << k.id;
        EXPECT_EQ (knob->getHeight(), strip.frameHeight) << k.id;
        EXPECT_EQ (knob->getBounds().getCentre(), juce::Point<int> (k.centreX, k.centreY)) << k.id;
        EXPECT_TRUE (knob->isVisible()) << k.id;

        // Bound both ways: the knob follows the parameter and moves it.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.apvts.getParameter (k.id));
        ASSERT_NE (parameter, nullptr) << k.id;
        const auto& range = parameter->getNormalisableRange();
        // Knobs work in the parameter's own units while the host side works in 0 to 1, so the
        // quarter position is converted first. It is also snapped, because a range with a step may
        // not have a legal value exactly there.
        const auto target = range.convertFrom0to1 (0.25f);
        parameter->setValueNotifyingHost (0.25f);
        EXPECT_NEAR (knob->getValue(), range.snapToLegalValue (target), 1.0e-3) << k.id;
        // The parameter stands at 0.25 from the step before, so reading 0.75 afterwards proves
        // that the knob moved it. The synchronous notification makes the change arrive before the
        // check.
        knob->setValue (range.convertFrom0to1 (0.75f), juce::sendNotificationSync);
        EXPECT_NEAR (parameter->getValue(), 0.75f, 1.0e-3f) << k.id;
    }

    auto* toggle = dynamic_cast<BtnWidget*> (childBoundTo ("autoMakeup"));
    ASSERT_NE (toggle, nullptr);
    const auto& switchStrip = qel::skinImages[qel::skinSwitch];
    EXPECT_EQ (toggle->getBounds().getCentre(), juce::Point<int> (45, 345));
    EXPECT_EQ (toggle->getWidth(), switchStrip.frameWidth);
    EXPECT_EQ (toggle->getHeight(), switchStrip.frameHeight);
    auto* autoMakeup = processor.apvts.getParameter ("autoMakeup");
    // Switched on from the parameter and then off from the button, so the final 0 can only have
    // come through the button.
    autoMakeup->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (toggle->getToggleState());
    toggle->setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (autoMakeup->getValue(), 0.0f);
}

TEST_F (ProductEditor, DropdownsListTheChoicesBoundToTheirParameters)
{
    struct Expected
    {
        const char* id;
        juce::Rectangle<int> bounds;
        juce::StringArray items;
    };

    // The order of the items matters, because an item's position is the parameter's raw value.
    const Expected lists[] = {
        { "detectorMode", { 35, 284, 110, 22 }, { "Precise", "Opto", "FET", "Vari-Mu" } },
        { "detectionType", { 160, 284, 110, 22 }, { "Peak", "Analytic", "RMS", "Loudness" } },
    };

    for (const auto& l : lists)
    {
        auto* box = dynamic_cast<juce::ComboBox*> (childBoundTo (l.id));
        ASSERT_NE (box, nullptr) << l.id;
        EXPECT_EQ (box->getBounds(), l.bounds) << l.id;
        ASSERT_EQ (box->getNumItems(), 4) << l.id;

        for (int i = 0; i < 4; ++i)
        {
            // ComboBox reserves id 0 for no selection, so ids run one ahead of the raw values.
            EXPECT_EQ (box->getItemId (i), i + 1) << l.id;
            EXPECT_EQ (box->getItemText (i), l.items[i]) << l.id;
        }

        // Raw value 2 selects id 3, and choosing id 4 writes raw value 3, which checks the offset
        // of one in both directions.
        setParameter (l.id, 2.0f);
        EXPECT_EQ (box->getSelectedId(), 3) << l.id;
        box->setSelectedId (4, juce::sendNotificationSync);
        EXPECT_EQ (processor.apvts.getRawParameterValue (l.id)->load(), 3.0f) << l.id;
    }
}

TEST_F (ProductEditor, SlotsHoldTheCurveAndTheFourMeterRows)
{
    auto& display = curve();
    // Within the display's 315 by 148 pixels this leaves margins of 38 on the left, 10 at the top,
    // 315 - 305 = 10 on the right and 148 - 122 = 26 at the bottom.
    EXPECT_EQ (display.plotArea, juce::Rectangle<float> (38.0f, 10.0f, 267.0f, 112.0f));

    struct Expected
    {
        int y;
        const char* label;
        int mode;
    };

    for (const auto& e : { Expected { 266, "IN", meterModeLevel },
                           Expected { 292, "GR", meterModeGainReduction },
                           Expected { 318, "OUT", meterModeLevel },
                           Expected { 344, "LAG", meterModeLag } })
    {
        auto& r = row (e.y);
        EXPECT_EQ (r.label, juce::String (e.label));
        EXPECT_EQ (r.meter.mode, e.mode);
        EXPECT_EQ (r.labelColour, juce::Colour (0xff1f1f1f));
        EXPECT_TRUE (r.isVisible());
    }

    // The preset bar's selector fills the "preset_select" slot; a new
    // instance has no current preset.
    auto* selector = childAt<SampleBrowserWidget> ({ 416, 12, 280, 24 });
    ASSERT_NE (selector, nullptr);
    // The same object, found from both sides: the preset bar hands it out, yet it is a direct
    // child of the editor, where childAt() looks.
    EXPECT_EQ (selector, editor->getPresetBar().getSelector());
    EXPECT_EQ (selector->getText(), "(no preset)");
    EXPECT_TRUE (editor->getPresetBar().isPolling());
}

TEST_F (ProductEditor, LevelsFallOneDecibelPerTick)
{
    // The first readings are all above the starting silence, so they are taken whole. The curve's
    // operating point comes from the detector level, -6 dB, and not from the input level shown in
    // the IN row.
    tick (0.0f, -12.0f, -3.0f, -6.0f);
    EXPECT_EQ (inRow().meter.valueDb, 0.0f);
    EXPECT_EQ (grRow().meter.valueDb, -12.0f);
    EXPECT_EQ (outRow().meter.valueDb, -3.0f);
    EXPECT_EQ (curve().inputDb, -6.0f);
    EXPECT_EQ (curve().gainReductionDb, -12.0f);

    // Silence: the gain reduction returns in 12 ticks, the curve's in 8 (1.5 dB
    // per tick), the levels fall 1 dB per tick: 40 ticks from 0 to -40 dB.
    silentTicks (8);
    // 8 ticks of 1.5 dB bring the curve back from -12 to 0, while the row, at 1 dB per tick, has
    // only reached -12 + 8 = -4.
    EXPECT_FLOAT_EQ (curve().gainReductionDb, 0.0f);
    EXPECT_FLOAT_EQ (grRow().meter.valueDb, -4.0f);
    silentTicks (4);
    EXPECT_FLOAT_EQ (grRow().meter.valueDb, 0.0f);
    silentTicks (28);
    // 8 + 4 + 28 = 40 silent ticks so far, so the output has gone from -3 to -43 and the detector
    // from -6 to -46.
    EXPECT_FLOAT_EQ (inRow().meter.valueDb, -40.0f);
    EXPECT_FLOAT_EQ (outRow().meter.valueDb, -43.0f);
    EXPECT_FLOAT_EQ (curve().inputDb, -46.0f);
    EXPECT_FLOAT_EQ (editor->getMeterState().shownInputDb, -40.0f);

    // A louder reading is taken at once.
    tick (-20.0f, -1.0f, -50.0f, -10.0f);
    EXPECT_EQ (inRow().meter.valueDb, -20.0f);
    EXPECT_EQ (grRow().meter.valueDb, -1.0f);
    // The reading of -50 is below the shown -43, so the row falls by its one decibel and not down
    // to the reading.
    EXPECT_EQ (outRow().meter.valueDb, -44.0f);
    EXPECT_EQ (curve().inputDb, -10.0f);
}

TEST_F (ProductEditor, NanReadingsAreShownAsTheyCome)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    tick (nan, nan, nan, nan);
    // NaN compares unequal even to itself, so an equality check could not be used here.
    EXPECT_TRUE (std::isnan (inRow().meter.valueDb));
    EXPECT_TRUE (std::isnan (grRow().meter.valueDb));
    // A NaN detector level adds no point to the trail.
    EXPECT_EQ (curve().trailCount, 0);

    // Painting a NaN meter shows it empty; the next valid reading replaces it.
    painttest::render (*editor);
    // Every ordered comparison with NaN is false, so a hold that only accepted larger readings
    // would stay stuck on it. These values must replace it in a single tick.
    tick (-6.0f, -2.0f, -8.0f, -6.0f);
    EXPECT_EQ (inRow().meter.valueDb, -6.0f);
    EXPECT_EQ (grRow().meter.valueDb, -2.0f);
}

TEST_F (ProductEditor, SilentDetectorStopsTheTrailAndTheLagGlides)
{
    // These settings fix the static curve: -10 dB is 10 dB over the threshold, a ratio of 4 leaves
    // 10 / 4 = 2.5 dB of that, and the output is -17.5 dB. The point lies above the knee.
    setParameter ("threshold", -20.0f);
    setParameter ("ratio", 4.0f);
    setParameter ("kneeWidth", 6.0f);
    setParameter ("detectorMode", 0.0f);

    // Static output at -10 dB is -17.5; 4.5 dB of gain reduction leaves a lag of +3.
    tick (-10.0f, -4.5f, -14.5f, -10.0f);
    EXPECT_EQ (curve().trailCount, 1);
    // The actual output is -10 - 4.5 = -14.5 dB, and the lag is that minus the static -17.5.
    // Positive means the compressor has not yet reached its target.
    EXPECT_FLOAT_EQ (curve().lagDb, 3.0f);
    EXPECT_FLOAT_EQ (lagRow().meter.valueDb, 3.0f);

    // 51 silent ticks take the operating point from -10 to -61 dB: still pushed.
    silentTicks (51);
    EXPECT_FLOAT_EQ (curve().inputDb, -61.0f);
    // 52 points have been pushed by now, one loud and 51 silent, but the ring keeps only the
    // latest 40.
    EXPECT_EQ (curve().trailCount, 40);
    const auto lastLag = curve().lagDb;
    const auto trailBefore = curve().trail;
    const auto indexBefore = curve().trailIndex;

    // Below -61 nothing more is pushed, the lag stays, and the row glides toward it.
    silentTicks (5);
    // The ring is already full, so its count would read 40 even after another push. Only the index
    // and the contents can show that nothing was written.
    EXPECT_EQ (curve().trailIndex, indexBefore);
    EXPECT_EQ (curve().lagDb, lastLag);

    for (size_t i = 0; i < trailBefore.size(); ++i)
        EXPECT_EQ (curve().trail[i].actualOutputDb, trailBefore[i].actualOutputDb);

    // Read before the tick, which moves it by 15 % of the distance that is left.
    auto shown = editor->getMeterState().shownLagDb;
    tick (-100.0f, 0.0f, -100.0f, -100.0f);
    EXPECT_FLOAT_EQ (editor->getMeterState().shownLagDb, shown + (lastLag - shown) * 0.15f);
}

TEST_F (ProductEditor, LagTakesLargerMagnitudesAtOnceAndGlidesOtherwise)
{
    setParameter ("threshold", -20.0f);
    setParameter ("ratio", 4.0f);
    setParameter ("kneeWidth", 6.0f);

    // A lag of 0.5 dB after a shown lag of 3 dB moves the shown value to 2.625.
    tick (-10.0f, -4.5f, -14.5f, -10.0f);
    EXPECT_FLOAT_EQ (editor->getMeterState().shownLagDb, 3.0f);
    // The gain reduction deepens from 4.5 to 7 dB, so the curve takes it at once: -17 minus -17.5
    // is 0.5. That is smaller than the shown 3, so the row glides: 3 - 2.5 * 0.15 = 2.625.
    tick (-10.0f, -7.0f, -17.0f, -10.0f);
    EXPECT_FLOAT_EQ (curve().lagDb, 0.5f);
    EXPECT_FLOAT_EQ (editor->getMeterState().shownLagDb, 2.625f);
    EXPECT_FLOAT_EQ (lagRow().meter.valueDb, 2.625f);
}

TEST_F (ProductEditor, LagOfLargerMagnitudeIsTakenAtOnceWhateverItsSign)
{
    setParameter ("threshold", -20.0f);
    setParameter ("ratio", 4.0f);
    setParameter ("kneeWidth", 6.0f);

    // +1 dB first (static -17.5 at -10 dB, 6.5 dB of gain reduction), then
    // -3 dB at -11 dB (static -17.75, 9.75 dB of gain reduction).
    tick (-10.0f, -6.5f, -16.5f, -10.0f);
    EXPECT_FLOAT_EQ (editor->getMeterState().shownLagDb, 1.0f);
    // The detector drops by exactly the 1 dB a tick allows, so the curve really reaches -11 dB.
    // -20.75 minus -17.75 is -3, which is below +1 as a number but larger in magnitude, and so
    // must not glide.
    tick (-11.0f, -9.75f, -20.75f, -11.0f);
    EXPECT_FLOAT_EQ (curve().lagDb, -3.0f);
    EXPECT_FLOAT_EQ (editor->getMeterState().shownLagDb, -3.0f);
    EXPECT_EQ (lagRow().meter.getValueText(), juce::String ("-3.0 dB"));
}

TEST_F (ProductEditor, VariMuTurnsTheFourthRowIntoARatioMeter)
{
    // The ratio parameter becomes the upper end of the meter's range, checked below.
    setParameter ("ratio", 8.0f);
    setParameter ("detectorMode", 3.0f);

    // The last argument is the displayed ratio. 3 is above the 1.5 the editor starts from, so it
    // is taken at once.
    tick (-10.0f, -3.0f, -13.0f, -10.0f, 3.0f);
    // The reference stays valid through the mode changes below, because the row is relabelled in
    // place and not replaced.
    auto& fourth = lagRow();
    EXPECT_EQ (fourth.label, juce::String ("RATIO"));
    EXPECT_EQ (fourth.meter.mode, meterModeRatio);
    EXPECT_EQ (fourth.meter.rangeLow, 1.5f);
    EXPECT_EQ (fourth.meter.rangeHigh, 8.0f);
    EXPECT_EQ (fourth.meter.valueDb, 3.0f);
    EXPECT_EQ (curve().detectorMode, 3);
    painttest::savePngIfAsked (painttest::render (*editor), "editor_varimu");

    // A falling ratio glides by 15 % of the distance per tick.
    tick (-10.0f, -3.0f, -13.0f, -10.0f, 2.0f);
    EXPECT_FLOAT_EQ (fourth.meter.valueDb, 3.0f + (2.0f - 3.0f) * 0.15f);

    // Back to another mode: the lag meter returns on the next tick, the range stays.
    setParameter ("detectorMode", 1.0f);
    tick (-10.0f, -3.0f, -13.0f, -10.0f, 8.0f);
    EXPECT_EQ (fourth.label, juce::String ("LAG"));
    EXPECT_EQ (fourth.meter.mode, meterModeLag);
    EXPECT_EQ (fourth.meter.rangeHigh, 8.0f);
    EXPECT_EQ (fourth.meter.valueDb, editor->getMeterState().shownLagDb);
    // The tick above carried a ratio of 8, yet the shown ratio is still the 2.85 left from Vari-Mu
    // mode: it does not advance in the other modes.
    EXPECT_FLOAT_EQ (editor->getMeterState().shownRatio, 3.0f + (2.0f - 3.0f) * 0.15f);
}

TEST_F (ProductEditor, RawDetectorModeIsTruncatedAndOutOfRangeIsPrecise)
{
    // Storing into the raw atomic goes past the parameter's own range, which is how fractions,
    // out-of-range values and NaN get as far as the editor.
    auto* raw = processor.apvts.getRawParameterValue ("detectorMode");
    ASSERT_NE (raw, nullptr);

    // 2.7 is cut to 2, not rounded to 3. Values outside 0 to 3 fall back to 0, and so must NaN,
    // whose conversion to an integer is undefined in C++.
    for (const auto& [value, expected] : { std::pair { 2.7f, 2 }, std::pair { 3.0f, 3 }, std::pair { 1.2f, 1 },
                                           std::pair { 4.0f, 0 }, std::pair { -1.0f, 0 }, std::pair { -0.5f, 0 },
                                           std::pair { std::numeric_limits<float>::quiet_NaN(), 0 } })
    {
        raw->store (value);
        tick (-5.0f, -2.0f, -7.0f, -5.0f);
        EXPECT_EQ (curve().detectorMode, expected) << value;
    }

    // Read as FET, the pushed point uses the FET curve.
    raw->store (2.7f);
    tick (-5.0f, -2.0f, -7.0f, -5.0f);
    // trailIndex is the slot to be written next, so the newest point is one behind it. Adding 39
    // instead of subtracting 1 keeps the sum from going negative: index 0 gives slot 39.
    const auto newest = curve().trail[(size_t) ((curve().trailIndex + 39) % 40)];
    // Trail points hold the output limited to the range from -60 to 0 dB, so the expected value is
    // limited in the same way.
    EXPECT_FLOAT_EQ (newest.staticOutputDb, juce::jlimit (-60.0f, 0.0f, curve().fetStaticOutput (-5.0f, 0.08f)));
    EXPECT_EQ (lagRow().label, juce::String ("LAG"));
}

TEST_F (ProductEditor, CurveFollowsTheParameters)
{
    setParameter ("threshold", -30.0f);
    setParameter ("ratio", 6.0f);
    setParameter ("kneeWidth", 3.0f);
    // One tick is enough to carry all three settings into the display.
    tick (-10.0f, -3.0f, -13.0f, -10.0f);
    EXPECT_FLOAT_EQ (curve().threshold, -30.0f);
    EXPECT_FLOAT_EQ (curve().ratio, 6.0f);
    EXPECT_FLOAT_EQ (curve().kneeWidth, 3.0f);
}

TEST_F (ProductEditor, PaintsTheBackgroundUnderTheControls)
{
    // Fill the trail so the curve shows a full history, as while audio plays.
    for (int i = 0; i < 45; ++i)
    {
        // 45 ticks overfill the trail's 40 places. The levels rise and the gain reduction deepens
        // from tick to tick, so each reading is taken whole and the fall rates play no part.
        const auto phase = (float) i / 45.0f;
        tick (-30.0f + 25.0f * phase, -8.0f * phase, -32.0f + 20.0f * phase, -30.0f + 25.0f * phase);
    }

    const auto image = painttest::render (*editor);
    painttest::savePngIfAsked (image, "editor_full");
    ASSERT_EQ (image.getWidth(), editor->getWidth());

    // Where no control lies, the editor shows the background image unchanged.
    const auto& background = qel::skinImages[qel::skinBackground].image;

    // The points must stay clear of the controls. (360, 60), for example, lies below the preset
    // selector, which ends at y = 36, and above the curve, which starts at y = 80.
    for (const auto& p : { juce::Point<int> (5, 5), juce::Point<int> (200, 240), juce::Point<int> (360, 60), juce::Point<int> (editor->getWidth() - 3, editor->getHeight() - 3) })
        EXPECT_EQ (image.getPixelAt (p.x, p.y), background.getPixelAt (p.x, p.y)) << p.toString();

    // The curve display is opaque: its rectangle shows its own painting (painted
    // at another origin, the halo's blending may round one step differently).
    auto& display = curve();
    const auto own = painttest::render (display);
    juce::String difference;
    // The copy gives the cut-out its own pixels starting at (0, 0), so it lines up with the
    // display painted alone. The last argument allows the one step of rounding.
    EXPECT_EQ (painttest::countDifferences (image.getClippedImage ({ 375, 80, 315, 148 }).createCopy(), own, own.getBounds(), &difference, 1), 0) << difference;
}

TEST_F (ProductEditor, FollowsTheAudioThroughTheProcessor)
{
    // A -6 dB sine, far above the default -20 dB threshold, through the real
    // processor: the tick carries its meters into the rows and the curve.
    constexpr double sampleRate = 48000.0;
    // 10 ms per block, which is ten whole cycles of the 1 kHz tone; the 20 blocks make 200 ms.
    constexpr int blockSize = 480;
    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int sample = 0;

    for (int block = 0; block < 20; ++block)
    {
        for (int i = 0; i < blockSize; ++i, ++sample)
        {
            // sample runs on across the blocks, so the sine has no jump at their edges.
            const auto value = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * sample / sampleRate);
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, value);
        }

        processor.processBlock (buffer, midi);
    }

    QuillmarEditorTestAccess::tick (*editor);
    // An amplitude of 0.5 is 20 * log10 (0.5) = -6.02 dB.
    EXPECT_NEAR (inRow().meter.valueDb, -6.02f, 0.1f);
    EXPECT_LT (grRow().meter.valueDb, -3.0f);
    EXPECT_LT (outRow().meter.valueDb, -6.0f);
    EXPECT_EQ (curve().trailCount, 1);
    // Exact equality holds because this is the editor's first tick: from silence the readings are
    // taken unchanged.
    EXPECT_EQ (curve().inputDb, processor.meters.detectorLevelDb.load());
    EXPECT_EQ (curve().gainReductionDb, processor.meters.gainReductionDb.load());
    painttest::savePngIfAsked (painttest::render (*editor), "editor_audio");
    processor.releaseResources();
}

// Does not use the fixture, whose SetUp would point the editors at the real skin and insist that
// it loads.
TEST (ProductEditorWithoutSkin, ShowsTheErrorPanelAndNeverTicks)
{
    ASSERT_EQ (qel::openEditorCount, 0);
    // The folder itself does not exist either, so no file can be found at this path.
    const auto missing = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("no-such-folder-quillmar").getChildFile ("GUI.qel");
    GuiResourceFileTestAccess::set (missing);

    {
        // The inner scope closes the editor, and after it the processor, before the open count is
        // checked at the end.
        QuillmarProcessor processor;
        QuillmarEditor editor (processor);
        EXPECT_FALSE (editor.isLoaded());
        EXPECT_EQ (editor.getWidth(), 600);
        EXPECT_EQ (editor.getHeight(), 120);
        EXPECT_FALSE (editor.isMeterTimerRunning());
        EXPECT_EQ (editor.getNumChildComponents(), 0);

        // A tick without a curve display does nothing at all.
        processor.meters.inputLevelDb.store (0.0f);
        // 0 dB would be shown at once if the tick got through, so the unchanged -100 proves that
        // it stopped early.
        QuillmarEditorTestAccess::tick (editor);
        EXPECT_EQ (editor.getMeterState().shownInputDb, -100.0f);
        painttest::savePngIfAsked (painttest::render (editor), "editor_error");
    }

    GuiResourceFileTestAccess::set ({});
    EXPECT_EQ (qel::openEditorCount, 0);
}
