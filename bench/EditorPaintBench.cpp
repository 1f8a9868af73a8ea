// Painting cost of the editor per meter tick, through JUCE's software renderer.
// The editor repaints its meters and curve every 33 ms; a frame should take well
// under 2 ms so the message thread stays free for the host.
#include <benchmark/benchmark.h>

#include "plugin/QuillmarProcessor.h"
#include "support/ProductAccess.h"
#include "support/SkinResourcesTestAccess.h"
#include "editor/CompressorCurveDisplay.h"
#include "editor/MeterRow.h"
#include "plugin/QuillmarEditor.h"
#include "editor/SkinResources.h"

namespace
{
// A changing operating point, so every frame paints a full 40-point trail.
CurveUpdate movingPoint (int frame)
{
    const auto phase = (float) (frame % 90) / 90.0f;
    return { -20.0f, 4.0f, 6.0f, -40.0f + 38.0f * phase, -9.0f * phase, frame / 90 % 4 };
}

// The meters and the curve display alone, at the product's sizes: what the
// timer repaints on every tick.
void paintMetersAndCurve (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;

    CompressorCurveDisplay curve;
    curve.setBounds (375, 80, 315, 148);
    std::vector<std::unique_ptr<MeterRow>> rows;
    const std::pair<const char*, int> rowKinds[] = { { "IN", meterModeLevel }, { "GR", meterModeGainReduction }, { "OUT", meterModeLevel }, { "LAG", meterModeLag } };

    for (size_t i = 0; i < 4; ++i)
    {
        rows.push_back (std::make_unique<MeterRow> (rowKinds[i].first, rowKinds[i].second, juce::Colour (0xff1f1f1f)));
        rows.back()->setBounds (372, 266 + 26 * (int) i, 320, 22);
    }

    int frame = 0;

    for (; frame < 40; ++frame)
        curve.updateCurvePoint (movingPoint (frame));

    juce::Image image (juce::Image::ARGB, 700, 370, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        curve.updateCurvePoint (movingPoint (frame++));
        const auto level = -40.0f + 38.0f * (float) (frame % 60) / 60.0f;
        rows[0]->meter.valueDb = level;
        rows[1]->meter.valueDb = -0.2f * (level + 40.0f);
        rows[2]->meter.valueDb = level - 3.0f;
        rows[3]->meter.valueDb = 2.0f * std::sin ((float) frame * 0.1f);

        juce::Graphics g (image);
        curve.paintEntireComponent (g, false);

        for (auto& row : rows)
        {
            juce::Graphics::ScopedSaveState save (g);
            g.setOrigin (row->getPosition());
            row->paintEntireComponent (g, false);
        }

        benchmark::DoNotOptimize (image.getPixelAt (400, 100));
    }

    state.SetItemsProcessed (state.iterations());
}

// Where the benchmark finds the skin: $QUILLMAR_SKIN, else the GUI.qel the
// build generates.
juce::File benchSkinFile()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("QUILLMAR_SKIN", {});

    if (fromEnvironment.isNotEmpty())
        return juce::File (fromEnvironment);

#ifdef QUILLMAR_BUILT_SKIN
    return juce::File (QUILLMAR_BUILT_SKIN);
#else
    return {};
#endif
}

// The whole editor at its real size: background, seven knobs, switch, lists,
// the curve with a full trail and the four meters, after one timer tick.
void paintWholeEditor (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;

    const auto skin = benchSkinFile();

    if (! skin.existsAsFile())
    {
        state.SkipWithError ("GUI.qel not found; set QUILLMAR_SKIN");
        return;
    }

    GuiResourceFileTestAccess::set (skin);

    {
        QuillmarProcessor processor;
        QuillmarEditor editor (processor);

        if (! editor.isLoaded())
        {
            state.SkipWithError (editor.getLoadError().toRawUTF8());
        }
        else
        {
            auto& meters = processor.meters;
            int frame = 0;

            auto tick = [&]
            {
                const auto point = movingPoint (frame++);
                meters.inputLevelDb.store (point.inputDb + 2.0f);
                meters.gainReductionDb.store (point.gainReductionDb);
                meters.outputLevelDb.store (point.inputDb + point.gainReductionDb);
                meters.detectorLevelDb.store (point.inputDb);
                meters.displayRatio.store (2.5f);
                QuillmarEditorTestAccess::tick (editor);
            };

            for (int i = 0; i < 40; ++i)
                tick();

            juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());

            for (auto _ : state)
            {
                tick();
                juce::Graphics g (image);
                editor.paintEntireComponent (g, false);
                benchmark::DoNotOptimize (image.getPixelAt (400, 100));
            }

            state.counters["width"] = editor.getWidth();
            state.counters["height"] = editor.getHeight();
        }
    }

    GuiResourceFileTestAccess::set ({});
}
} // namespace

BENCHMARK (paintMetersAndCurve)->Unit (benchmark::kMicrosecond);
BENCHMARK (paintWholeEditor)->Unit (benchmark::kMicrosecond);
