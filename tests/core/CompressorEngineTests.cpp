// The compressor engine on its own: the gain computer, the detectors, the
// envelopes of the four modes and the window, driven sample by sample.
#include <gtest/gtest.h>

#include "core/CompressorEngine.h"
#include "core/DetectorKernels.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

namespace
{
// The engine holds an 80 KB window: keep it off the test's stack.
std::unique_ptr<CompressorEngine> makeEngine (double sampleRate = 48000.0)
{
    auto engine = std::make_unique<CompressorEngine>();
    engine->prepare (sampleRate);
    return engine;
}

float sine (float amplitude, float frequency, double sampleRate, int i)
{
    return amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
}
} // namespace

//==============================================================================
struct GainCase
{
    float level, threshold, ratio, knee, expected;
};

TEST (GainComputer, FollowsTheSoftKneeCurve)
{
    const GainCase cases[] {
        { -14.0f, -20.0f, 4.0f, 6.0f, -4.5f },    // above the knee: (1/R - 1) * over
        { -20.0f, -20.0f, 4.0f, 6.0f, -0.5625f }, // centre of the knee
        { -17.0f, -20.0f, 4.0f, 6.0f, -2.25f },   // top of the knee meets the straight line
        { -23.0f, -20.0f, 4.0f, 6.0f, 0.0f },     // bottom of the knee
        { -30.0f, -20.0f, 4.0f, 6.0f, 0.0f },
        { 0.0f, -20.0f, 4.0f, 6.0f, -15.0f },
        { -10.0f, -20.0f, 4.0f, 0.0f, -7.5f }, // hard knee
        { -30.0f, -20.0f, 4.0f, 0.0f, 0.0f },
        { -20.0f, -20.0f, 4.0f, 0.0f, 0.0f },
        { -10.0f, -20.0f, 4.0f, -3.0f, -7.5f }, // a negative knee is a hard knee
        { 0.0f, -20.0f, 20.0f, 6.0f, -19.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (computeGainChange (c.level, c.threshold, c.ratio, c.knee), c.expected)
            << "level " << c.level << ", threshold " << c.threshold << ", ratio " << c.ratio << ", knee " << c.knee;
}

TEST (GainComputer, RatioOneNeverChangesTheGain)
{
    for (auto level = -120.0f; level <= 20.0f; level += 0.5f)
        for (const auto knee : { 0.0f, 6.0f, 24.0f })
            EXPECT_EQ (computeGainChange (level, -20.0f, 1.0f, knee), 0.0f) << level << " " << knee;
}

TEST (GainComputer, IsContinuousAndFallsMonotonically)
{
    auto previous = computeGainChange (-60.0f, -20.0f, 4.0f, 12.0f);

    for (auto level = -60.0f; level <= 10.0f; level += 0.01f)
    {
        const auto g = computeGainChange (level, -20.0f, 4.0f, 12.0f);
        EXPECT_LE (g, previous + 1.0e-6f) << level;
        EXPECT_NEAR (g, previous, 0.01f) << level;
        previous = g;
    }
}

//==============================================================================
TEST (EngineConstruction, StartsAt44100HzUnsmoothedAndTransparent)
{
    const auto engine = std::make_unique<CompressorEngine>();

    EXPECT_EQ (engine->sampleRate, 44100.0);
    EXPECT_EQ (engine->rmsLength, 882);
    EXPECT_FLOAT_EQ (engine->autoMakeupDb, 4.5f);
    EXPECT_EQ (engine->makeupTarget, 1.0f);
    EXPECT_EQ (engine->smoothingCoef, 0.0f);
    EXPECT_EQ (engine->attackCoef, 0.0f);
    EXPECT_EQ (engine->kShelfL.b0, 1.0f);
    EXPECT_EQ (engine->hilbertL.sections[0].coefficient, 0.0f);
    EXPECT_EQ (engine->variMuCurrentRatio, 4.0f);

    // Unprepared, nothing is smoothed and a quiet signal passes unchanged.
    float l = 0.01f, r = -0.02f;
    EXPECT_EQ (engine->processSample (l, r), 0.0f);
    EXPECT_EQ (l, 0.01f);
    EXPECT_EQ (r, -0.02f);
}

TEST (EnginePrepare, SetsRateDependentCoefficientsAndSnapsGains)
{
    auto engine = std::make_unique<CompressorEngine>();
    engine->setInputGain (6.0f);
    engine->makeupDb = 3.0f;
    engine->updateMakeup();
    engine->prepare (96000.0);

    // exp (-1 / (time * rate)) for 10 ms, 150 ms and 8 x 150 ms at 96 kHz, and
    // 1 - exp (-1 / (5 ms * rate)), worked out in double precision.
    EXPECT_NEAR (engine->attackCoef, 0.99895888f, 1.0e-7f);
    EXPECT_NEAR (engine->releaseCoef, 0.99993056f, 1.0e-7f);
    EXPECT_EQ (engine->optoFastReleaseCoef, engine->releaseCoef);
    EXPECT_NEAR (engine->optoSlowReleaseCoef, 0.99999132f, 1.0e-7f);
    EXPECT_NEAR (engine->smoothingCoef, 0.00208116f, 1.0e-8f);
    EXPECT_EQ (engine->inputGainCurrent, engine->inputGainTarget);
    EXPECT_EQ (engine->makeupCurrent, engine->makeupTarget);
    EXPECT_NEAR (engine->inputGainTarget, 1.9953f, 1.0e-4f);
    EXPECT_EQ (engine->variMuCurrentRatio, 1.5f);
}

TEST (EngineSmoothing, MakeupChangesMoveByTheSmoothingFraction)
{
    auto engine = makeEngine (48000.0);
    engine->makeupDb = 6.0f;
    engine->updateMakeup();

    float l = 0.0f, r = 0.0f;
    engine->processSample (l, r);
    // One step of 1.99526 (6 dB) from 1 by the 48 kHz fraction 0.0041580.
    EXPECT_NEAR (engine->makeupCurrent, 1.0041383f, 1.0e-6f);

    // After 50 ms (ten time constants) the makeup has arrived.
    for (int i = 0; i < 2400; ++i)
        engine->processSample (l, r);

    EXPECT_NEAR (engine->makeupCurrent, engine->makeupTarget, 1.0e-4f);
}

TEST (EngineMakeup, AutomaticMakeupIsTheReductionSixDbAboveThreshold)
{
    auto engine = makeEngine();
    engine->thresholdDb = -30.0f;
    engine->ratio = 2.0f;
    engine->kneeDb = 0.0f;
    engine->makeupDb = 1.0f;
    engine->autoMakeup = true;
    engine->updateMakeup();

    EXPECT_FLOAT_EQ (engine->autoMakeupDb, 3.0f);
    EXPECT_NEAR (engine->makeupTarget, 1.5848932f, 1.0e-6f); // 4 dB

    engine->autoMakeup = false;
    engine->updateMakeup();
    EXPECT_NEAR (engine->makeupTarget, 1.1220185f, 1.0e-6f); // 1 dB
}

//==============================================================================
TEST (RmsWindow, LengthIsTwentyMillisecondsUpToTheRing)
{
    const std::pair<double, int> cases[] {
        { 44100.0, 882 },
        { 48000.0, 960 },
        { 88200.0, 1764 },
        { 96000.0, 1920 },
        { 192000.0, 3840 },
        { 999900.0, 19998 },
        { 999950.0, 19999 },
        { 1.0e6, 19999 },
        { 3.0e6, 19999 },
        { 1.0e9, 19999 },
    };

    for (const auto& [rate, length] : cases)
    {
        auto engine = makeEngine (rate);
        EXPECT_EQ (engine->rmsLength, length) << rate;
    }
}

TEST (RmsWindow, RatesBelowFiftyHertzKeepAOneValueWindow)
{
    auto engine = makeEngine (20.0);
    EXPECT_EQ (engine->rmsLength, 1);

    engine->setDetectionType (2);
    EXPECT_FLOAT_EQ (engine->rmsWindow (0.5f), 0.5f);
    EXPECT_FLOAT_EQ (engine->rmsWindow (0.25f), 0.25f);
    EXPECT_EQ (engine->rmsIndex, 0);
}

TEST (RmsWindow, SettlesAtTheAmplitudeAfterOneWindow)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0, 1.0e6 })
    {
        auto engine = makeEngine (rate);
        const auto length = engine->rmsLength;

        float value = 0.0f;
        for (int i = 0; i < length - 1; ++i)
            value = engine->rmsWindow (0.5f);

        EXPECT_LT (value, 0.5f) << rate;

        value = engine->rmsWindow (0.5f);
        EXPECT_NEAR (value, 0.5f, 1.0e-5f) << rate;

        // Wrapping round the ring several times keeps it there, and a new level
        // replaces the old one after exactly one more window.
        for (int i = 0; i < 3 * length; ++i)
            value = engine->rmsWindow (0.5f);

        EXPECT_NEAR (value, 0.5f, 1.0e-5f) << rate;

        for (int i = 0; i < length; ++i)
            value = engine->rmsWindow (i % 2 == 0 ? 0.1f : -0.1f);

        EXPECT_NEAR (value, 0.1f, 1.0e-5f) << rate;
    }
}

// Switching the detection type while a steady signal plays: the window starts
// out holding the current level, so the envelope does not fall towards zero.
class DetectionSwitch : public ::testing::TestWithParam<int>
{
};

TEST_P (DetectionSwitch, PeakToRmsCausesNoDip)
{
    auto engine = makeEngine (48000.0);
    engine->setDetectorMode (GetParam());

    auto run = [&engine] (int samples)
    {
        auto lowest = 1.0e9f;
        for (int i = 0; i < samples; ++i)
        {
            float l = 0.5f, r = -0.5f;
            engine->processSample (l, r);
            lowest = std::min (lowest, engine->currentEnvelope());
        }
        return lowest;
    };

    run (48000);
    const auto settled = engine->currentEnvelope();
    ASSERT_GT (settled, 0.4f);

    engine->setDetectionType (2);
    EXPECT_EQ (engine->rmsIndex, 0);
    EXPECT_EQ (engine->rmsSum, engine->rmsLength * static_cast<double> (settled * settled));

    EXPECT_GT (run (4 * engine->rmsLength), settled * 0.999f);
}

INSTANTIATE_TEST_SUITE_P (EveryMode, DetectionSwitch, ::testing::Values (0, 1, 2, 3));

TEST (DetectorModeSwitch, CarriesTheEnvelopeOver)
{
    auto engine = makeEngine();
    engine->envPrecise = 0.3f;

    engine->setDetectorMode (1);
    EXPECT_EQ (engine->optoFast, 0.3f);
    EXPECT_EQ (engine->optoSlow, 0.3f);
    EXPECT_FLOAT_EQ (engine->currentEnvelope(), 0.3f);

    engine->setDetectorMode (2);
    EXPECT_FLOAT_EQ (engine->envFet, 0.3f);
    engine->setDetectorMode (3);
    EXPECT_FLOAT_EQ (engine->envVariMu, 0.3f);

    // Unknown modes behave as Precise.
    engine->setDetectorMode (7);
    EXPECT_FLOAT_EQ (engine->envPrecise, 0.3f);
    EXPECT_FLOAT_EQ (engine->currentEnvelope(), 0.3f);
}

//==============================================================================
TEST (OptoMode, SlowEnvelopeReleasesEightTimesMoreSlowly)
{
    auto engine = makeEngine (48000.0);
    engine->setDetectorMode (1);
    engine->setAttack (1.0f);
    engine->setRelease (50.0f);

    for (int i = 0; i < 48000; ++i)
        engine->updateEnvelope (1.0f);

    const auto fast0 = engine->optoFast;
    const auto slow0 = engine->optoSlow;
    ASSERT_GT (fast0, 0.99f);
    ASSERT_GT (slow0, 0.99f);

    float returned = 0.0f;
    for (int i = 0; i < 2400; ++i)
        returned = engine->updateEnvelope (0.0f);

    EXPECT_FLOAT_EQ (returned, 0.4f * engine->optoFast + 0.6f * engine->optoSlow);

    const auto fastDecay = std::log (engine->optoFast / fast0);
    const auto slowDecay = std::log (engine->optoSlow / slow0);
    EXPECT_NEAR (fastDecay / slowDecay, 8.0f, 0.05f);

    // 50 ms of silence after a 50 ms release: the fast part fell by e, the slow one by e^(1/8).
    EXPECT_NEAR (fastDecay, -1.0f, 0.01f);
    EXPECT_NEAR (slowDecay, -0.125f, 0.01f);
}

TEST (OptoMode, DecaysWhenTheInputIsBelowButNotSilent)
{
    auto engine = makeEngine (48000.0);
    engine->setDetectorMode (1);
    engine->optoFast = engine->optoSlow = 1.0f;

    engine->updateEnvelope (0.5f);
    EXPECT_EQ (engine->optoFast, engine->optoFastReleaseCoef);
    EXPECT_EQ (engine->optoSlow, engine->optoSlowReleaseCoef);
}

//==============================================================================
TEST (VariMuMode, BelowThresholdUsesRatioOnePointFiveAndSlowedTimes)
{
    auto engine = makeEngine (48000.0);
    engine->setDetectorMode (3);
    engine->variMuRatio = 8.0f;
    engine->variMuThreshold = -20.0f;
    engine->envVariMu = 0.01f; // -40 dB

    // Rising from 0.01 towards the shaped input 0.5 * (1 + 0.04 * 0.5) = 0.51 with
    // the 10 ms attack slowed to 0.75 + 0.25 * exp (-1 / 480): about 0.0102601.
    const auto result = engine->updateEnvelope (0.5f);

    EXPECT_EQ (engine->variMuCurrentRatio, 1.5f);
    EXPECT_NEAR (result, 0.01026015f, 1.0e-7f);

    // Falling from 0.05 with the 150 ms release slowed the same way.
    engine->envVariMu = 0.05f;
    EXPECT_NEAR (engine->updateEnvelope (0.0f), 0.04999826f, 1.0e-7f);
}

TEST (VariMuMode, FarAboveThresholdUsesTheSetRatioAndTimes)
{
    auto engine = makeEngine (48000.0);
    engine->setDetectorMode (3);
    engine->variMuRatio = 8.0f;
    engine->variMuThreshold = -40.0f;

    // The envelope at 10^(dB / 20), the input twice that, shaped by
    // x * (1 + 0.04 x) and followed with the unslowed 10 ms attack: worked out
    // in double precision.
    struct Step
    {
        float envelopeDb, expected;
    };
    const Step steps[] {
        { -16.0f, 0.15882753f },
        { -10.0f, 0.31691919f },
        { 0.0f, 1.00241415f },
        { 12.0f, 3.99463445f },
    };

    for (const auto& step : steps)
    {
        const auto env = std::pow (10.0f, step.envelopeDb / 20.0f);
        engine->envVariMu = env;
        EXPECT_NEAR (engine->updateEnvelope (env * 2.0f), step.expected, step.expected * 1.0e-5f) << step.envelopeDb;
        EXPECT_EQ (engine->variMuCurrentRatio, 8.0f) << step.envelopeDb;
    }

    // Half way (12 dB above): half way between 1.5 and the setting.
    engine->envVariMu = 0.03981072f; // -28 dB
    engine->updateEnvelope (0.0f);
    EXPECT_NEAR (engine->variMuCurrentRatio, 4.75f, 1.0e-3f);
}

// One Vari-Mu step from envelopes across 170 dB around the threshold, rising
// and falling, against the step worked out in double precision from its
// definition: the level 20 log10 (env) (-100 dB when silent), t = (level -
// threshold) / 24 limited to 0 to 1, c' = (1 - c) (1 - (0.75 t + 0.25)) + c
// with the attack or the release coefficient, env' = (1 - c') s + c' env.
TEST (VariMuMode, EachStepIsWithinAFewUlpsOfTheExactStep)
{
    auto engine = makeEngine (48000.0);
    engine->setDetectorMode (DetectorModes::variMu);
    engine->setAttack (5.0f);
    engine->setRelease (80.0f);
    const auto threshold = -20.0, ratio = 4.0;
    double worstUlps = 0.0;

    for (auto levelDb = -150.0; levelDb <= 20.0; levelDb += 0.37)
        for (const auto factor : { 0.0, 0.3, 0.97, 1.02, 3.0 })
        {
            const auto e = static_cast<float> (std::pow (10.0, levelDb / 20.0));
            const auto x = static_cast<float> (e * factor);
            engine->envVariMu = e;
            const auto stepped = engine->updateEnvelope (x);

            const auto s = (static_cast<double> (x) * 0.04 + 1.0) * x;
            const auto d = e > 1.0e-6f ? 20.0 * std::log10 (static_cast<double> (e)) : -100.0;
            const auto t = std::clamp ((d - threshold) / 24.0, 0.0, 1.0);
            const auto c = static_cast<double> (s > e ? engine->attackCoef : engine->releaseCoef);
            const auto cPrime = (1.0 - c) * (1.0 - (0.75 * t + 0.25)) + c;
            const auto exact = (1.0 - cPrime) * s + cPrime * e;

            const auto ulp = std::ldexp (1.0, std::ilogb (exact) - 23);
            worstUlps = std::max (worstUlps, std::abs (stepped - exact) / ulp);
            ASSERT_LE (std::abs (stepped - exact), 3.0 * ulp) << levelDb << " dB, x = " << factor << " env";
            ASSERT_NEAR (engine->variMuCurrentRatio, (ratio - 1.5) * t + 1.5, 1.0e-6) << levelDb << " dB";
        }

    RecordProperty ("worstUlps", std::to_string (worstUlps));
}

TEST (VariMuMode, TheGainComputerUsesTheProgramDependentRatio)
{
    auto engine = makeEngine (48000.0);
    engine->setDetectorMode (3);
    engine->variMuRatio = 10.0f;
    engine->ratio = 10.0f;
    engine->variMuThreshold = engine->thresholdDb = -30.0f;
    engine->kneeDb = 0.0f;

    for (int i = 0; i < 4800; ++i)
    {
        float l = 0.2f, r = 0.2f; // -14 dB: 16 dB above the threshold
        const auto g = engine->processSample (l, r);
        // A hard knee: (1 / ratio - 1) dB for every dB above the threshold.
        const auto levelDb = 20.0 * std::log10 ((double) engine->envVariMu);
        const auto expected = levelDb > -30.0 ? (1.0 / engine->variMuCurrentRatio - 1.0) * (levelDb + 30.0) : 0.0;
        ASSERT_NEAR (g, expected, 1.0e-4) << i;
    }

    EXPECT_GT (engine->variMuCurrentRatio, 1.5f);
    EXPECT_LT (engine->variMuCurrentRatio, 10.0f);
    EXPECT_EQ (engine->effectiveRatio (10.0f), engine->variMuCurrentRatio);
}

//==============================================================================
TEST (Silence, IsMinus120DbToTheGainComputerAndMinus100DbToVariMu)
{
    {
        // With a threshold below the silence level, silence is compressed from -120 dB.
        auto engine = makeEngine();
        engine->thresholdDb = -130.0f;
        engine->kneeDb = 0.0f;
        float l = 0.0f, r = 0.0f;
        EXPECT_FLOAT_EQ (engine->processSample (l, r), -7.5f);

        l = r = 1.0e-6f; // at the limit: still silence
        EXPECT_FLOAT_EQ (engine->processSample (l, r), -7.5f);
    }
    {
        auto engine = makeEngine();
        engine->setDetectorMode (3);
        engine->variMuThreshold = -112.0f;
        engine->variMuRatio = 4.0f;
        engine->updateEnvelope (0.0f);
        // 12 dB above the threshold: half way from 1.5 to the ratio 4.
        EXPECT_FLOAT_EQ (engine->variMuCurrentRatio, 2.75f);
    }
    {
        // With the defaults, silence in gives silence out and no gain change.
        auto engine = makeEngine();
        float l = 0.0f, r = 0.0f;
        EXPECT_EQ (engine->processSample (l, r), 0.0f);
        EXPECT_EQ (l, 0.0f);
        EXPECT_EQ (r, 0.0f);
    }
}

//==============================================================================
TEST (LoudnessDetection, KWeightingLiftsHighsAndCutsLows)
{
    const auto rate = 48000.0;

    auto settledLevel = [rate] (int type, float frequency)
    {
        auto engine = makeEngine (rate);
        engine->setDetectionType (type);
        engine->setAttack (200.0f);
        engine->setRelease (3000.0f);
        float rms = 0.0f;
        for (int i = 0; i < 96000; ++i)
        {
            const auto x = sine (0.25f, frequency, rate, i);
            engine->detect (x, x);
            rms = engine->currentEnvelope();
        }
        return 20.0f * std::log10 (rms);
    };

    const auto lift = settledLevel (3, 10000.0f) - settledLevel (2, 10000.0f);
    EXPECT_NEAR (lift, 4.0f, 0.5f);

    const auto atOneKilohertz = settledLevel (3, 1000.0f) - settledLevel (2, 1000.0f);
    EXPECT_NEAR (atOneKilohertz, 0.7f, 0.5f);

    EXPECT_LT (settledLevel (3, 20.0f) - settledLevel (2, 20.0f), -6.0f);
}

TEST (AnalyticDetection, FollowsTheAmplitudeWithLittleRipple)
{
    HilbertPair pair;
    auto engine = makeEngine();
    pair = engine->hilbertL;

    for (const auto frequency : { 100.0f, 1000.0f, 5000.0f })
    {
        auto lowest = 10.0f, highest = 0.0f;
        for (int i = 0; i < 48000; ++i)
        {
            const auto e = hilbertEnvelope (pair, sine (0.5f, frequency, 48000.0, i));
            if (i > 24000)
            {
                lowest = std::min (lowest, e);
                highest = std::max (highest, e);
            }
        }

        EXPECT_GT (lowest, 0.5f * 0.97f) << frequency;
        EXPECT_LT (highest, 0.5f * 1.03f) << frequency;
    }
}

//==============================================================================
// Every pair of detector mode and detection type compresses a loud signal and
// leaves a quiet one exactly as it was.
class ModeAndType : public ::testing::TestWithParam<std::tuple<int, int>>
{
};

TEST_P (ModeAndType, CompressesLoudAndPassesQuiet)
{
    const auto [mode, type] = GetParam();
    const auto rate = 48000.0;

    {
        auto engine = makeEngine (rate);
        engine->setDetectorMode (mode);
        engine->setDetectionType (type);

        auto lowestGain = 0.0f, outPeak = 0.0f;
        for (int i = 0; i < 24000; ++i)
        {
            float l = sine (1.0f, 1000.0f, rate, i), r = sine (0.9f, 1000.0f, rate, i + 3);
            const auto g = engine->processSample (l, r);
            if (i > 19200)
            {
                lowestGain = std::min (lowestGain, g);
                outPeak = std::max (outPeak, std::max (std::abs (l), std::abs (r)));
            }
        }

        EXPECT_LT (lowestGain, -6.0f);
        EXPECT_LT (outPeak, 0.5f);
    }
    {
        auto engine = makeEngine (rate);
        engine->setDetectorMode (mode);
        engine->setDetectionType (type);

        for (int i = 0; i < 24000; ++i)
        {
            const auto inL = sine (0.001f, 1000.0f, rate, i), inR = sine (0.002f, 300.0f, rate, i);
            auto l = inL, r = inR;
            ASSERT_EQ (engine->processSample (l, r), 0.0f) << i;
            ASSERT_EQ (l, inL) << i;
            ASSERT_EQ (r, inR) << i;
        }
    }
}

// Cases are named by the mode and the type, e.g. All/ModeAndType.Name/FET_RMS.
static std::string modeAndTypeName (const ::testing::TestParamInfo<std::tuple<int, int>>& caseInfo)
{
    static const char* const modeNames[] { "Precise", "Opto", "FET", "VariMu" };
    static const char* const typeNames[] { "Peak", "Analytic", "RMS", "Loudness" };
    return std::string (modeNames[std::get<0> (caseInfo.param)]) + "_" + typeNames[std::get<1> (caseInfo.param)];
}

INSTANTIATE_TEST_SUITE_P (All,
                          ModeAndType,
                          ::testing::Combine (::testing::Values (0, 1, 2, 3), ::testing::Values (0, 1, 2, 3)),
                          modeAndTypeName);

//==============================================================================
// The block path chooses attack or release with a mask where processSample
// branches: for every pair of value and envelope, ties, signed zeros,
// infinities and NaNs among them, both pick the same candidate.
TEST (AttackReleaseChoice, MaskAndBranchPickTheSameCandidate)
{
    using namespace EngineKernels;
    constexpr auto inf = std::numeric_limits<float>::infinity();
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] { 0.0f, -0.0f, 1.0e-40f, 0.25f, 0.5f, -0.5f, inf, -inf, nan };

    for (const auto x : values)
        for (const auto env : values)
        {
            const auto expected = x > env ? 1.0f : 2.0f;
            EXPECT_EQ (ChooseByBranch::above (x, env, 1.0f, 2.0f), expected) << x << " " << env;
            EXPECT_EQ (ChooseByMask::above (x, env, 1.0f, 2.0f), expected) << x << " " << env;
        }

    // The chosen candidate comes back bit for bit, a negative zero included.
    EXPECT_TRUE (std::signbit (ChooseByMask::above (1.0f, 0.0f, -0.0f, 0.0f)));
    EXPECT_FALSE (std::signbit (ChooseByMask::above (0.0f, 1.0f, -0.0f, 0.0f)));
}

//==============================================================================
// The block path gives exactly what processSample gives, sample by sample, in
// every mode and type, over chunk boundaries, stereo and mono (one channel
// passed as both), while the gains are still being smoothed.
TEST_P (ModeAndType, BlockProcessingMatchesProcessSampleExactly)
{
    const auto [mode, type] = GetParam();
    const auto rate = 44100.0;

    for (const auto monoChannel : { false, true })
    {
        auto bySample = makeEngine (rate);
        bySample->setDetectorMode (mode);
        bySample->setDetectionType (type);
        bySample->setInputGain (4.0f);
        bySample->autoMakeup = true;
        bySample->kneeDb = 10.0f;
        bySample->updateMakeup();
        auto byBlock = std::make_unique<CompressorEngine> (*bySample);

        juce::Random random (1000 + mode * 4 + type);
        int sampleIndex = 0;

        for (const auto blockSize : { 1, 63, 64, 65, 1000, 0, 129, 4096 })
        {
            std::vector<float> left (static_cast<size_t> (blockSize)), right (left.size());
            for (size_t i = 0; i < left.size(); ++i, ++sampleIndex)
            {
                // Quiet to loud and back, so the knee, the threshold and silence all occur.
                const auto level = 0.5f + 0.5f * std::sin (static_cast<float> (sampleIndex) * 0.0005f);
                left[i] = level * level * (random.nextFloat() * 2.0f - 1.0f);
                right[i] = monoChannel ? left[i] : (sampleIndex % 3000 < 200 ? 0.0f : sine (level, 220.0f, rate, sampleIndex));
            }

            auto expectedLeft = left, expectedRight = right;
            BlockSummary expected;
            for (size_t i = 0; i < left.size(); ++i)
            {
                expected.inputPeak = std::max (expected.inputPeak, std::max (std::abs (left[i]), std::abs (right[i])));
                expected.minGainChange = std::min (expected.minGainChange, bySample->processSample (expectedLeft[i], expectedRight[i]));
                expected.outputPeak = std::max (expected.outputPeak, std::max (std::abs (expectedLeft[i]), std::abs (expectedRight[i])));
            }

            const auto summary = monoChannel ? byBlock->processBlock (left.data(), left.data(), blockSize)
                                             : byBlock->processBlock (left.data(), right.data(), blockSize);

            for (size_t i = 0; i < left.size(); ++i)
            {
                ASSERT_EQ (left[i], expectedLeft[i]) << blockSize << " " << i << (monoChannel ? " mono" : " stereo");
                if (! monoChannel)
                {
                    ASSERT_EQ (right[i], expectedRight[i]) << blockSize << " " << i;
                }
            }

            EXPECT_EQ (summary.inputPeak, expected.inputPeak);
            EXPECT_EQ (summary.outputPeak, expected.outputPeak);
            EXPECT_EQ (summary.minGainChange, expected.minGainChange);
            EXPECT_EQ (byBlock->currentEnvelope(), bySample->currentEnvelope());
            EXPECT_EQ (byBlock->variMuCurrentRatio, bySample->variMuCurrentRatio);
            EXPECT_EQ (byBlock->makeupCurrent, bySample->makeupCurrent);
            EXPECT_EQ (byBlock->inputGainCurrent, bySample->inputGainCurrent);
        }
    }
}

//==============================================================================
// One sample that no signal carries (NaN, an infinity, or a finite value far
// beyond any real level) in the middle of a steady sine, in every mode and
// type, stereo and mono: nothing non-finite comes out, the sample itself comes
// out as 0, and within 50 ms the gain is back at what the gain computer
// predicts for the sine. The block path and processSample agree throughout.
namespace
{
// The settled gain change for a steady 1 kHz sine of amplitude a on both
// channels, worked out in double precision from the model: the detected
// value per type, the mode's shaping, Vari-Mu's ratio from the level, then
// the soft knee. The Loudness figure uses the K-weighting's gain at 1 kHz,
// +0.691 dB (the offset loudness meters subtract to read 1 kHz correctly).
double predictedGainDb (int mode, int type, double a, double threshold, double ratio, double knee)
{
    auto v = a;

    if (type == DetectionTypes::rms)
        v = a / std::sqrt (2.0);
    else if (type == DetectionTypes::loudness)
        v = a / std::sqrt (2.0) * std::pow (10.0, 0.691 / 20.0);

    if (mode == DetectorModes::fet)
        v *= 1.0 + 0.08 * v;
    else if (mode == DetectorModes::variMu)
        v *= 1.0 + 0.04 * v;

    const auto level = 20.0 * std::log10 (v);
    const auto r = mode == DetectorModes::variMu ? 1.5 + (ratio - 1.5) * std::clamp ((level - threshold) / 24.0, 0.0, 1.0)
                                                 : ratio;

    // Output over the threshold against input over it: 1:1 up to the knee,
    // 1:r beyond it, a parabola in between.
    const auto over = level - threshold;
    if (over <= -knee / 2.0)
        return 0.0;
    if (over >= knee / 2.0)
        return over / r - over;
    return (1.0 / r - 1.0) * (over + knee / 2.0) * (over + knee / 2.0) / (2.0 * knee);
}

// One case of the table below; returns at its first failed assertion.
void runBadSampleCase (float bad, int mode, int type, bool mono)
{
    const auto rate = 48000.0;
    const auto amplitude = 0.5f;                 // -6 dBFS, 14 dB over the threshold
    const int badAt = 24000, end = badAt + 2400; // the bad sample after 0.5 s, then 50 ms

    auto bySample = makeEngine (rate);
    bySample->setDetectorMode (mode);
    bySample->setDetectionType (type);
    // The fastest attack catches every peak; the default 150 ms release lets
    // the envelope ripple by less than 0.1 dB.
    bySample->setAttack (0.1f);
    auto byBlock = std::make_unique<CompressorEngine> (*bySample);

    // Both channels carry the sine; the bad sample is on the left.
    std::vector<float> input (2 * end);
    auto* left = input.data();
    auto* right = left + end;
    for (int i = 0; i < end; ++i)
        left[i] = right[i] = sine (amplitude, 1000.0f, rate, i);
    left[badAt] = bad;

    std::vector<float> bySampleOutput (input), gains (end);
    auto* outLeft = bySampleOutput.data();
    auto* outRight = outLeft + end;
    auto* gain = gains.data();
    for (int i = 0; i < end; ++i)
    {
        // Mono: the one channel processed as both.
        if (mono)
            outRight[i] = outLeft[i];

        gain[i] = bySample->processSample (outLeft[i], outRight[i]);
    }

    // The block path, in blocks of 100 over the bad sample.
    std::vector<float> byBlockOutput (input);
    auto* blockLeft = byBlockOutput.data();
    auto* blockRight = mono ? blockLeft : blockLeft + end;
    for (int start = 0; start < end; start += 100)
    {
        const auto summary = byBlock->processBlock (blockLeft + start, blockRight + start, 100);
        ASSERT_LE (summary.inputPeak, amplitude) << start;
    }

    for (int i = 0; i < end; ++i)
    {
        ASSERT_TRUE (std::isfinite (outLeft[i]) && std::isfinite (outRight[i])) << i;
        ASSERT_EQ (blockLeft[i], outLeft[i]) << i;
        ASSERT_EQ (blockRight[i], outRight[i]) << i;
    }

    EXPECT_EQ (outLeft[badAt], 0.0f);

    // The mean gain over the last millisecond (one period of the sine).
    const auto meanGain = [gain] (int until)
    { return std::accumulate (gain + until - 48, gain + until, 0.0) / 48.0; };
    const auto predicted = predictedGainDb (mode, type, amplitude, -20.0, 4.0, 6.0);
    EXPECT_NEAR (meanGain (badAt), predicted, 0.5) << "before";
    EXPECT_NEAR (meanGain (end), predicted, 0.5) << "50 ms after";
}
} // namespace

TEST (UnusableInput, OneBadSampleNeitherComesOutNorBreaksTheCompressor)
{
    const std::pair<float, const char*> badValues[] { { std::numeric_limits<float>::quiet_NaN(), "NaN" },
                                                      { std::numeric_limits<float>::infinity(), "+Inf" },
                                                      { -std::numeric_limits<float>::infinity(), "-Inf" },
                                                      { 1.0e30f, "1e30" } };

    for (const auto& [bad, badName] : badValues)
        for (int mode = 0; mode < DetectorModes::count; ++mode)
            for (int type = 0; type < DetectionTypes::count; ++type)
                for (const auto mono : { false, true })
                {
                    SCOPED_TRACE (juce::String (badName) + " in " + DetectorModes::names[mode] + "/" + DetectionTypes::names[type] + (mono ? ", mono" : ", stereo"));
                    runBadSampleCase (bad, mode, type, mono);
                }
}

//==============================================================================
TEST (EngineSettings, AreBoundedToTheParameterRangesAndNaNIsTheDefault)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const auto maxFloat = std::numeric_limits<float>::max();

    // Ranges and defaults as the host lists the parameters.
    struct Setting
    {
        const char* name;
        void (*set) (CompressorEngine&, float);
        float (*get) (const CompressorEngine&);
        float start, end, defaultValue;
    };
    const Setting settings[] {
        { "input gain", [] (CompressorEngine& e, float v)
          { e.setInputGain (v); },
          [] (const CompressorEngine& e)
          { return 20.0f * std::log10 (e.inputGainTarget); },
          -24.0f, 24.0f, 0.0f },
        { "threshold", [] (CompressorEngine& e, float v)
          { e.setThreshold (v); },
          [] (const CompressorEngine& e)
          { return e.thresholdDb; },
          -60.0f, 0.0f, -20.0f },
        { "Vari-Mu threshold", [] (CompressorEngine& e, float v)
          { e.setThreshold (v); },
          [] (const CompressorEngine& e)
          { return e.variMuThreshold; },
          -60.0f, 0.0f, -20.0f },
        { "ratio", [] (CompressorEngine& e, float v)
          { e.setRatio (v); },
          [] (const CompressorEngine& e)
          { return e.ratio; },
          1.0f, 20.0f, 4.0f },
        { "Vari-Mu ratio", [] (CompressorEngine& e, float v)
          { e.setRatio (v); },
          [] (const CompressorEngine& e)
          { return e.variMuRatio; },
          1.0f, 20.0f, 4.0f },
        { "knee", [] (CompressorEngine& e, float v)
          { e.setKnee (v); },
          [] (const CompressorEngine& e)
          { return e.kneeDb; },
          0.0f, 24.0f, 6.0f },
        { "attack", [] (CompressorEngine& e, float v)
          { e.setAttack (v); },
          [] (const CompressorEngine& e)
          { return e.attackMs; },
          0.1f, 200.0f, 10.0f },
        { "release", [] (CompressorEngine& e, float v)
          { e.setRelease (v); },
          [] (const CompressorEngine& e)
          { return e.releaseMs; },
          10.0f, 3000.0f, 150.0f },
        { "makeup", [] (CompressorEngine& e, float v)
          { e.setMakeup (v); },
          [] (const CompressorEngine& e)
          { return e.makeupDb; },
          0.0f, 40.0f, 0.0f },
    };

    for (const auto& s : settings)
    {
        struct Input
        {
            float given, expected;
        };
        const Input inputs[] {
            { nan, s.defaultValue },
            { -nan, s.defaultValue },
            { inf, s.end },
            { -inf, s.start },
            { maxFloat, s.end },
            { -maxFloat, s.start },
            { s.end + 1.0f, s.end },
            { s.start - 1.0f, s.start },
            { (s.start + s.end) / 2, (s.start + s.end) / 2 },
        };
        for (const auto& in : inputs)
        {
            auto engine = makeEngine();
            s.set (*engine, in.given);
            EXPECT_NEAR (s.get (*engine), in.expected, 1.0e-4f * std::max (1.0f, std::abs (in.expected)))
                << s.name << " set to " << in.given;

            // Whatever the setting, a loud and a silent stretch come out finite,
            // in every mode.
            for (int mode = 0; mode < 4; ++mode)
            {
                engine->setDetectorMode (mode);
                engine->setAutoMakeup (true);
                for (int i = 0; i < 2000; ++i)
                {
                    float l = i < 1000 ? sine (0.9f, 440.0f, 48000.0, i) : 0.0f, r = l;
                    const auto gain = engine->processSample (l, r);
                    ASSERT_TRUE (std::isfinite (l) && std::isfinite (r) && std::isfinite (gain))
                        << s.name << " set to " << in.given << ", mode " << mode << ", sample " << i;
                }
            }
        }
    }
}
