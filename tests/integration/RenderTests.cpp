// Audio through the plug-in as a host renders it: a steady sine is turned down
// by the gain the soft-knee gain computer gives for its level, once the
// detector has settled (Precise mode, Peak detection, fastest attack).
#include "HostProcess.h"

// The plug-in's own gain computer, checked against its table in the core
// tests, predicts what the bundle must do to the audio.
#include "core/CompressorEngine.h"

#include <gtest/gtest.h>

namespace
{

juce::String dbText (float value)
{
    return juce::String ((double) value, 1) + " dB";
}

juce::String ratioText (float value)
{
    return value >= 19.5f ? juce::String ("Inf:1") : juce::String ((double) value, 1) + ":1";
}

struct RenderCase
{
    const char* what;
    double sampleRate;
    int blockSize;
    const char* layout;
    float levelDb; // the sine's peak level
    float inputGainDb, thresholdDb, ratio, kneeDb, makeupDb;
    bool autoMakeup;

    // The gain from input to output once settled: input gain, the gain change
    // at the level the detector sees, manual makeup and automatic makeup (the
    // reduction of a level 6 dB over the threshold).
    [[nodiscard]] float expectedGainDb() const
    {
        auto gain = inputGainDb + computeGainChange (levelDb + inputGainDb, thresholdDb, ratio, kneeDb) + makeupDb;

        if (autoMakeup)
            gain -= computeGainChange (thresholdDb + 6.0f, thresholdDb, ratio, kneeDb);

        return gain;
    }
};

const RenderCase renderCases[] {
    { "well above a soft knee", 48000.0, 512, "stereo", -6.0f, 0.0f, -30.0f, 4.0f, 6.0f, 0.0f, false },
    { "inside the knee", 48000.0, 512, "stereo", -6.0f, 0.0f, -8.0f, 4.0f, 6.0f, 0.0f, false },
    { "hard knee at the highest ratio", 44100.0, 512, "stereo", -6.0f, 0.0f, -20.0f, 20.0f, 0.0f, 0.0f, false },
    { "wide knee, gentle ratio", 96000.0, 512, "stereo", -12.0f, 0.0f, -20.0f, 2.0f, 12.0f, 0.0f, false },
    { "below the threshold passes unchanged", 48000.0, 512, "stereo", -30.0f, 0.0f, -20.0f, 4.0f, 6.0f, 0.0f, false },
    { "input gain feeds the detector", 48000.0, 512, "stereo", -16.0f, 10.0f, -30.0f, 4.0f, 6.0f, 0.0f, false },
    { "manual makeup", 44100.0, 512, "stereo", -6.0f, 0.0f, -30.0f, 4.0f, 6.0f, 6.0f, false },
    { "automatic makeup", 48000.0, 512, "stereo", -6.0f, 0.0f, -30.0f, 4.0f, 6.0f, 0.0f, true },
    { "single-sample blocks", 48000.0, 1, "stereo", -6.0f, 0.0f, -30.0f, 4.0f, 6.0f, 0.0f, false },
    { "mono in, mono out", 48000.0, 512, "mono", -6.0f, 0.0f, -30.0f, 4.0f, 6.0f, 0.0f, false },
    { "mono in, stereo out, odd blocks", 44100.0, 37, "mono-stereo", -6.0f, 0.0f, -24.0f, 3.0f, 6.0f, 0.0f, false },
};

juce::StringArray settingsFor (const RenderCase& c)
{
    return { "--set", "Input Gain=" + juce::String (c.inputGainDb),
             "--set", "Threshold=" + juce::String (c.thresholdDb),
             "--set", "Ratio=" + juce::String (c.ratio),
             "--set", "Knee=" + juce::String (c.kneeDb),
             "--set", "Makeup=" + juce::String (c.makeupDb),
             "--set", juce::String ("Auto Makeup=") + (c.autoMakeup ? "On" : "Off"),
             "--set", "Mode=Precise",
             "--set", "Detection=Peak",
             // The fastest attack and a long release keep a peak detector's
             // envelope at the sine's peak, so the detector level is the
             // signal's peak level (with the default 10 ms attack a 1 kHz sine
             // settles about 1 dB lower).
             "--set", "Attack=0.1",
             "--set", "Release=1000" };
}
} // namespace

TEST (HostRender, SteadySineSettlesAtTheGainComputersPrediction)
{
    for (const auto& c : renderCases)
    {
        SCOPED_TRACE (c.what);
        auto arguments = settingsFor (c);
        arguments.addArray ({ "--signal", "sine", "--seconds", "1.5", "--level", juce::String (c.levelDb),
                              "--sample-rate", juce::String (c.sampleRate), "--block-size", juce::String (c.blockSize),
                              "--layout", c.layout, "--settle-ms", "300" });

        const auto run = HostProcess::run ("render", arguments);
        ASSERT_TRUE (HostProcess::succeeded (run));

        // The plug-in took the settings the way a host's text entry gives them.
        const auto parameters = run.json["parameters"];
        EXPECT_EQ (HostProcess::findByName (parameters, "Threshold")["text"].toString(), dbText (c.thresholdDb));
        EXPECT_EQ (HostProcess::findByName (parameters, "Ratio")["text"].toString(), ratioText (c.ratio));
        EXPECT_EQ (HostProcess::findByName (parameters, "Knee")["text"].toString(), dbText (c.kneeDb));
        EXPECT_EQ (HostProcess::findByName (parameters, "Mode")["text"].toString(), "Precise");
        EXPECT_EQ (HostProcess::findByName (parameters, "Detection")["text"].toString(), "Peak");
        EXPECT_EQ (HostProcess::findByName (parameters, "Attack")["text"].toString(), "100 us");

        EXPECT_NEAR ((double) run.json["settledGainDb"], c.expectedGainDb(), 0.5) << run.output;

        // Every output channel carries the same, linked gain; a mono input
        // feeds both channels of a stereo output.
        const auto* outputs = run.json["output"].getArray();
        ASSERT_NE (outputs, nullptr);
        ASSERT_EQ (outputs->size(), juce::String (c.layout) == "mono" ? 1 : 2);

        for (const auto& channel : *outputs)
            EXPECT_NEAR ((double) channel["peakDb"], (double) (*outputs)[0]["peakDb"], 0.01);
    }
}

TEST (HostRender, BuiltInBurstIsCompressedOnItsLoudSegmentsOnly)
{
    // The defaults (threshold -20 dB, ratio 4, knee 6 dB, Precise, Peak) with
    // the fastest attack, so the loud segments settle at the prediction, and a
    // 50 ms release; the burst alternates -36 dBFS and -6 dBFS each second.
    const auto output = HostProcess::getOutputFolder().getChildFile ("burst-output.wav");
    output.deleteFile();
    const auto run = HostProcess::run ("render", { "--signal", "burst", "--seconds", "4", "--level", "-6",
                                                   "--quiet-level", "-36", "--set", "Attack=0.1", "--set", "Release=50",
                                                   "--output", output.getFullPathName() });
    ASSERT_TRUE (HostProcess::succeeded (run));

    const auto* segments = run.json["segments"].getArray();
    ASSERT_NE (segments, nullptr);
    ASSERT_EQ (segments->size(), 4);

    const auto loudGain = computeGainChange (-6.0f, -20.0f, 4.0f, 6.0f);

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE ("segment " + juce::String (i));
        EXPECT_NEAR ((double) (*segments)[i]["settledGainDb"], i % 2 == 0 ? 0.0 : (double) loudGain, 0.5);
    }

    EXPECT_LT ((double) run.json["deepestGainDb"], loudGain + 0.5);
    EXPECT_TRUE (output.existsAsFile());
    EXPECT_GT (output.getSize(), 4 * 48000 * 2 * 3);
}

TEST (HostRender, BypassPassesTheInputToEveryOutputInEachLayout)
{
    // A -6 dBFS sine 24 dB over the threshold: processed, it comes out turned
    // down by the gain computer's prediction; bypassed, unchanged, on every
    // output channel (a mono input feeds both channels of a stereo output).
    const auto processedGainDb = computeGainChange (-6.0f, -30.0f, 4.0f, 6.0f);

    for (const auto* layout : { "mono", "stereo", "mono-stereo" })
        for (const auto bypassed : { false, true })
        {
            SCOPED_TRACE (juce::String (layout) + (bypassed ? ", bypassed" : ", processing"));
            const auto run = HostProcess::run ("render", { "--signal", "sine", "--seconds", "1", "--level", "-6",
                                                           "--layout", layout, "--settle-ms", "300",
                                                           "--set", "Threshold=-30", "--set", "Attack=0.1",
                                                           "--set", "Release=1000",
                                                           "--set-normalised", bypassed ? "Bypass=1" : "Bypass=0" });
            ASSERT_TRUE (HostProcess::succeeded (run));

            const auto* outputs = run.json["output"].getArray();
            ASSERT_NE (outputs, nullptr) << run.describe();
            ASSERT_EQ (outputs->size(), juce::String (layout) == "mono" ? 1 : 2);
            const auto inputPeakDb = (double) run.json["input"][0]["peakDb"];
            EXPECT_NEAR (inputPeakDb, -6.0, 0.01);

            EXPECT_NEAR ((double) run.json["settledGainDb"], bypassed ? 0.0 : (double) processedGainDb,
                         bypassed ? 1.0e-4 : 0.5);

            for (const auto& channel : *outputs)
            {
                if (bypassed)
                {
                    EXPECT_NEAR ((double) channel["peakDb"], inputPeakDb, 1.0e-4);
                }

                EXPECT_NEAR ((double) channel["peakDb"], (double) (*outputs)[0]["peakDb"], 0.01);
            }
        }
}
