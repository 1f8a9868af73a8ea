// The processor as a host drives it: layouts, blocks, parameters and meters.
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "plugin/QuillmarProcessor.h"
#include "support/ProductAccess.h"
#include "support/Parameters.h"

#include <cmath>
#include <memory>
#include <thread>

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

// Gives one bus per side even for a disabled channel set: such a bus is present but has no
// channels, which is how the layout test describes a missing input or output.
Layout makeLayout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    Layout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

// Follows the order of a host: the layout first, then the rate and block size, then prepareToPlay.
// A refused layout is reported with EXPECT_TRUE because the ASSERT macros return without a value
// and cannot be used in a function that returns one; the caller therefore still gets a processor.
std::unique_ptr<QuillmarProcessor> makeProcessor (const juce::AudioChannelSet& in,
                                                  const juce::AudioChannelSet& out,
                                                  double sampleRate = 48000.0,
                                                  int blockSize = 512)
{
    auto processor = std::make_unique<QuillmarProcessor>();
    EXPECT_TRUE (processor->setBusesLayout (makeLayout (in, out)));
    // The base class keeps the rate and block size that getSampleRate and getBlockSize report, and
    // prepareToPlay does not set them, so both calls are needed.
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

using testsupport::setParameter;

// Takes the index from the start of the signal, not of the block, so a caller that passes block *
// 480 + i gets a wave without a jump at the block edge. The phase is worked out in double and only
// the result is narrowed to float.
float sine (float amplitude, float frequency, double sampleRate, int i)
{
    return amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
}

// Processes in place: the buffer holds the input before the call and the output after it. The
// allocation tests call this inside their counting scope, so nothing that allocates may be added
// here.
void process (QuillmarProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

// Zero passes, because fpclassify reports it as FP_ZERO and not as subnormal. NaN and both
// infinities fail the first test.
bool isClean (float x)
{
    return std::isfinite (x) && std::fpclassify (x) != FP_SUBNORMAL;
}

const auto mono = juce::AudioChannelSet::mono();
const auto stereo = juce::AudioChannelSet::stereo();
} // namespace

//==============================================================================
TEST (Processor, ReportsItsIdentity)
{
    QuillmarProcessor processor;
    EXPECT_EQ (processor.getName(), juce::String ("Quillmar"));
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), juce::String ("Input"));
    EXPECT_EQ (processor.getBus (false, 0)->getName(), juce::String ("Output"));
    // No layout was set, so this is the layout the constructor chooses. The tests that feed a
    // two-channel buffer to a processor they never configured depend on it.
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);

    // The host lists the parameters of the layout, in its order.
    const juce::StringArray ids { "inputGain", "threshold", "ratio", "kneeWidth", "attack",
                                  "release", "makeupGain", "detectorMode", "detectionType", "autoMakeup" };
    const auto& parameters = processor.getParameters();
    // Has to stop the test on a mismatch, since the loop below indexes both lists with the same i
    // and dereferences what it finds.
    ASSERT_EQ (parameters.size(), ids.size());
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (parameters[i])->getParameterID(), ids[i]);
    // This type name becomes the root tag of the saved state, so changing it would also change
    // which chunks can be restored.
    EXPECT_EQ (processor.apvts.state.getType().toString(), juce::String ("Parameters"));
}

TEST (Processor, AcceptsOnlyMonoAndStereoLayouts)
{
    // Mono may widen to stereo, but stereo may not fold down to mono. Both sides need to be
    // enabled, and more than two channels are refused on either side.
    const struct
    {
        juce::AudioChannelSet in, out;
        bool supported;
    } cases[] {
        { mono, mono, true },
        { stereo, stereo, true },
        { mono, stereo, true },
        { stereo, mono, false },
        { juce::AudioChannelSet::disabled(), stereo, false },
        { stereo, juce::AudioChannelSet::disabled(), false },
        { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false },
        { stereo, juce::AudioChannelSet::create5point1(), false },
        { mono, juce::AudioChannelSet::createLCR(), false },
    };

    // One processor serves all rows because checkBusesLayoutSupported only asks about a layout and
    // does not apply it.
    QuillmarProcessor processor;
    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (makeLayout (c.in, c.out)), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
}

//==============================================================================
TEST (Processor, MonoToStereoCopiesTheProcessedChannel)
{
    // The reference is a stereo processor that gets the same sample on both channels. Both start
    // from the same prepared state and see the same blocks, so their outputs can be compared for
    // exact equality.
    auto processor = makeProcessor (mono, stereo);
    auto reference = makeProcessor (stereo, stereo);

    for (int block = 0; block < 20; ++block)
    {
        // Twenty blocks of 480 samples make 200 ms at 48 kHz, long enough for the default 10 ms
        // attack to settle. The mono input still needs a two-channel buffer, as the output is
        // written into the same memory.
        juce::AudioBuffer<float> buffer (2, 480), linked (2, 480);
        for (int i = 0; i < 480; ++i)
        {
            const auto x = sine (1.0f, 440.0f, 48000.0, block * 480 + i);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, 0.7f); // whatever the wrapper left there
            linked.setSample (0, i, x);
            linked.setSample (1, i, x);
        }

        process (*processor, buffer);
        process (*reference, linked);

        for (int i = 0; i < 480; ++i)
        {
            // Fails if the right channel keeps the 0.7 written above or has it mixed in.
            ASSERT_EQ (buffer.getSample (1, i), buffer.getSample (0, i)) << block << " " << i;
            // The mono path runs the sample as both channels of the stereo engine.
            ASSERT_EQ (buffer.getSample (0, i), linked.getSample (0, i)) << block << " " << i;
        }
    }

    // A 0 dB peak lies 20 dB above the default threshold of -20 dB, where a plain 4:1 curve takes
    // off 20 * (1 - 1/4) = 15 dB. The limit of -6 dB leaves room for the detector and the attack.
    EXPECT_LT (processor->meters.gainReductionDb.load(), -6.0f);
}

TEST (Processor, MonoToMonoProcessesChannelZeroOnly)
{
    auto processor = makeProcessor (mono, mono);
    // The buffer has a single channel, so the mono path must not reach for a second one.
    juce::AudioBuffer<float> buffer (1, 4800);
    for (int i = 0; i < 4800; ++i)
        buffer.setSample (0, i, sine (1.0f, 440.0f, 48000.0, i));

    process (*processor, buffer);
    // Looks at the last 10 ms of the 100 ms block. That spans more than four periods of 440 Hz, so
    // it includes full crests, and it comes well after the attack.
    EXPECT_LT (buffer.getMagnitude (0, 4320, 480), 0.5f);
    EXPECT_LT (processor->meters.gainReductionDb.load(), -6.0f);
}

TEST (Processor, AQuietOrSilentChannelIsCompressedByTheOther)
{
    auto processor = makeProcessor (stereo, stereo);
    const int n = 9600;
    juce::AudioBuffer<float> input (2, n);
    for (int i = 0; i < n; ++i)
    {
        input.setSample (0, i, sine (1.0f, 440.0f, 48000.0, i));
        // The sign alternates but the value is never zero, which lets the comparison below divide
        // by it at every sample to recover the gain.
        input.setSample (1, i, i % 2 == 0 ? 1.0e-3f : -1.0e-3f); // -60 dB: far below the threshold alone
    }

    auto buffer = input;
    process (*processor, buffer);

    // Both channels get the same gain, sample by sample.
    for (int i = 1; i < n; ++i)
    {
        // Output over input is the gain applied to this sample. The quiet channel provides the
        // reference for the loud one.
        const auto gainRight = buffer.getSample (1, i) / input.getSample (1, i);
        // Near its zero crossings the sine is too small to divide by: rounding would swamp the
        // tolerance, and a sample of exactly zero would give no gain at all.
        if (std::abs (input.getSample (0, i)) > 1.0e-2f)
        {
            ASSERT_NEAR (buffer.getSample (0, i) / input.getSample (0, i), gainRight, 1.0e-4f) << i;
        }
    }

    // By the last sample the quiet channel has lost more than 6 dB, although its own level would
    // call for no reduction.
    EXPECT_LT (std::abs (buffer.getSample (1, n - 1)), 1.0e-3f * 0.5f);

    // The quiet channel alone passes unchanged.
    auto alone = makeProcessor (stereo, stereo);
    juce::AudioBuffer<float> quiet (2, n);
    for (int i = 0; i < n; ++i)
    {
        quiet.setSample (0, i, 0.0f);
        quiet.setSample (1, i, input.getSample (1, i));
    }
    auto quietOut = quiet;
    process (*alone, quietOut);
    // The comparison is exact, so below the threshold the whole chain, input and makeup gain
    // included, has to multiply by precisely 1.
    for (int i = 0; i < n; ++i)
        ASSERT_EQ (quietOut.getSample (1, i), quiet.getSample (1, i)) << i;
    EXPECT_EQ (alone->meters.gainReductionDb.load(), 0.0f);

    // A silent channel stays silent while the other one drives the detector.
    auto silent = makeProcessor (stereo, stereo);
    auto withSilence = input;
    withSilence.clear (1, 0, n);
    process (*silent, withSilence);
    EXPECT_EQ (withSilence.getMagnitude (1, 0, n), 0.0f);
    EXPECT_LT (silent->meters.gainReductionDb.load(), -6.0f);
    EXPECT_LT (withSilence.getMagnitude (0, n - 480, 480), 0.5f);
}

//==============================================================================
TEST (ProcessorMeters, AnEmptyBlockPublishesSilenceAndTheDetectorState)
{
    // Mode 3 is the one whose displayed ratio comes from the engine's moving variMuCurrentRatio.
    // Mode 0 stands for the case where the ratio parameter itself is shown.
    for (const auto mode : { 0, 3 })
    {
        auto processor = makeProcessor (stereo, stereo);
        setParameter (*processor, "detectorMode", static_cast<float> (mode));
        setParameter (*processor, "ratio", 10.0f);

        // 100 ms of full-scale sine on one channel charges the detector, so that there is some
        // state left to report when the empty block arrives.
        juce::AudioBuffer<float> loud (2, 4800);
        loud.clear();
        for (int i = 0; i < 4800; ++i)
            loud.setSample (0, i, sine (1.0f, 440.0f, 48000.0, i));
        process (*processor, loud);

        // With no samples there is no peak and no gain change, so the level meters drop to the
        // -100 dB floor and the reduction to 0. The envelope is state, not a measurement of the
        // block, and stays where the loud block left it.
        juce::AudioBuffer<float> empty (2, 0);
        process (*processor, empty);

        const auto& engine = QuillmarProcessorTestAccess::engine (*processor);
        EXPECT_EQ (processor->meters.inputLevelDb.load(), -100.0f) << mode;
        EXPECT_EQ (processor->meters.gainReductionDb.load(), 0.0f) << mode;
        EXPECT_EQ (processor->meters.outputLevelDb.load(), -100.0f) << mode;
        EXPECT_EQ (processor->meters.detectorLevelDb.load(), gainToDb (engine.currentEnvelope())) << mode;
        EXPECT_GT (processor->meters.detectorLevelDb.load(), -20.0f) << mode;

        const auto ratio = processor->meters.displayRatio.load();
        if (mode == 3)
        {
            EXPECT_EQ (ratio, engine.variMuCurrentRatio);
            // The moving ratio starts at 1.5 after a prepare and has risen under the loud signal,
            // but has not reached the 10 set by the parameter.
            EXPECT_GT (ratio, 1.5f);
            EXPECT_LT (ratio, 10.0f);
        }
        else
        {
            EXPECT_EQ (ratio, 10.0f);
        }
    }
}

TEST (ProcessorMeters, StartAtTheirInitialValues)
{
    QuillmarProcessor processor;
    EXPECT_EQ (processor.meters.inputLevelDb.load(), -100.0f);
    EXPECT_EQ (processor.meters.gainReductionDb.load(), 0.0f);
    EXPECT_EQ (processor.meters.outputLevelDb.load(), -100.0f);
    EXPECT_EQ (processor.meters.detectorLevelDb.load(), -100.0f);
    // Holds until a block has run. After that the meter shows the ratio in force, which is 4 with
    // the default settings.
    EXPECT_EQ (processor.meters.displayRatio.load(), 1.5f);
}

TEST (ProcessorMeters, GainToDbIsMinus100AtOrBelowTheFloor)
{
    EXPECT_EQ (gainToDb (1.0f), 0.0f);
    EXPECT_FLOAT_EQ (gainToDb (0.1f), -20.0f);
    // This gain is -120 dB, so the floor is what gets returned; -100 dB itself corresponds to a
    // gain of 1.0e-5.
    EXPECT_EQ (gainToDb (1.0e-6f), -100.0f);
    EXPECT_EQ (gainToDb (0.0f), -100.0f);
    EXPECT_EQ (gainToDb (-1.0f), -100.0f);
    // NaN fails every ordered comparison, so a gainToDb reworded to ask whether the gain is below
    // the floor would let it through to the logarithm.
    EXPECT_EQ (gainToDb (std::nanf ("")), -100.0f);
}

// After a block the meters hold what running the engine itself over the same
// samples gives: input peak times the smoothed input gain, the smallest gain
// change, the output peak, the envelope and the ratio in force.
TEST (ProcessorMeters, DescribeTheBlockJustProcessed)
{
    auto processor = makeProcessor (stereo, stereo);
    setParameter (*processor, "inputGain", 6.0f);
    setParameter (*processor, "makeupGain", 3.0f);

    juce::AudioBuffer<float> warmUp (2, 4800);
    warmUp.clear();
    process (*processor, warmUp); // takes the parameter change; the smoothed gains arrive

    // Copied after the warm-up and before the measured block, so that the copy starts from the
    // same envelope and smoothed gains as the processor's own engine. Taken any later, it would
    // already have heard the block.
    auto engine = std::make_unique<CompressorEngine> (QuillmarProcessorTestAccess::engine (*processor));

    const int n = 1000;
    juce::AudioBuffer<float> buffer (2, n);
    for (int i = 0; i < n; ++i)
    {
        buffer.setSample (0, i, sine (0.5f, 440.0f, 48000.0, i));
        buffer.setSample (1, i, sine (0.8f, 1000.0f, 48000.0, i));
    }

    auto expected = buffer;
    // The reduction starts at 0 and can only go down, so a block that needs no compression reads 0
    // dB.
    auto peakIn = 0.0f, peakOut = 0.0f, minGain = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        auto l = expected.getSample (0, i), r = expected.getSample (1, i);
        peakIn = std::max (peakIn, std::max (std::abs (l), std::abs (r)));
        // processSample overwrites l and r with the output and returns the gain change in dB. The
        // input peak therefore has to be read before this call and the output peak after it.
        minGain = std::min (minGain, engine->processSample (l, r));
        peakOut = std::max (peakOut, std::max (std::abs (l), std::abs (r)));
        expected.setSample (0, i, l);
        expected.setSample (1, i, r);
    }

    process (*processor, buffer);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), expected.getSample (ch, i)) << ch << " " << i;

    // The gain is the one in force at the end of the block, since inputGainCurrent is read after
    // the loop has moved it.
    EXPECT_EQ (processor->meters.inputLevelDb.load(), gainToDb (peakIn * engine->inputGainCurrent));
    EXPECT_EQ (processor->meters.gainReductionDb.load(), minGain);
    EXPECT_EQ (processor->meters.outputLevelDb.load(), gainToDb (peakOut));
    EXPECT_EQ (processor->meters.detectorLevelDb.load(), gainToDb (engine->currentEnvelope()));
    EXPECT_EQ (processor->meters.displayRatio.load(), 4.0f);
    EXPECT_LT (minGain, -3.0f);
    // The larger peak is 0.8 or -1.94 dB, which the 6 dB input gain lifts to about 4.06 dB. The
    // tolerance covers what is left of the gain smoothing.
    EXPECT_NEAR (processor->meters.inputLevelDb.load(), gainToDb (0.8f) + 6.0f, 0.05f);
}

TEST (ProcessorMeters, QuietSignalWithDefaultsPassesUnchanged)
{
    auto processor = makeProcessor (stereo, stereo);
    juce::AudioBuffer<float> buffer (2, 2048);
    for (int i = 0; i < 2048; ++i)
    {
        // An amplitude of 0.01 is -40 dB, 20 dB under the default threshold.
        buffer.setSample (0, i, sine (0.01f, 440.0f, 48000.0, i));
        buffer.setSample (1, i, sine (0.01f, 660.0f, 48000.0, i));
    }

    auto input = buffer;
    process (*processor, buffer);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 2048; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i));

    EXPECT_EQ (processor->meters.gainReductionDb.load(), 0.0f);
    // Sampling misses a 440 Hz crest by at most half a sample, which lowers the measured peak by
    // less than 0.004 dB at 48 kHz, so 0.01 dB is enough tolerance.
    EXPECT_NEAR (processor->meters.outputLevelDb.load(), -40.0f, 0.01f);
}

//==============================================================================
TEST (ProcessorParameters, TheFirstBlockAppliesEveryParameterEvenUnprepared)
{
    QuillmarProcessor processor;
    // Shows that construction alone does not work out the coefficients, so the values checked
    // below must come from the block.
    ASSERT_EQ (QuillmarProcessorTestAccess::engine (processor).attackCoef, 0.0f);

    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();
    process (processor, buffer);

    const auto& engine = QuillmarProcessorTestAccess::engine (processor);
    // exp (-1 / (time * rate)) for 10 ms and 150 ms at 44.1 kHz, in double precision.
    EXPECT_NEAR (engine.attackCoef, 0.99773500f, 1.0e-7f);
    EXPECT_NEAR (engine.releaseCoef, 0.99984884f, 1.0e-7f);
    EXPECT_FLOAT_EQ (engine.thresholdDb, -20.0f);
    EXPECT_FLOAT_EQ (engine.ratio, 4.0f);
    EXPECT_FLOAT_EQ (engine.kneeDb, 6.0f);
    // Applying the parameters leaves this one alone: it is still 0 after a block without a
    // prepare.
    EXPECT_EQ (engine.smoothingCoef, 0.0f);
}

// One row of the table below. The predicate has to be false while the engine still holds the
// default and true once the new value is applied, so the value must differ from the default.
struct ParameterEffect
{
    const char* id;
    float value;
    // Whether the engine holds the parameter's raw value v.
    std::function<bool (const CompressorEngine&, float v)> applied;
};

// Each parameter changed on its own, between blocks: the engine does not see it
// until the next block starts, then it does.
TEST (ProcessorParameters, AChangeTakesEffectAtTheNextBlock)
{
    // Gains and 48 kHz coefficients worked out in double precision.
    const auto near = [] (float actual, double expected)
    { return std::abs (actual - expected) <= 1.0e-6 * std::abs (expected); };

    // The constants follow from the values at 48 kHz: -6 dB is 10^(-6/20) = 0.50118723, and a 2.5
    // ms attack spans 120 samples, giving exp(-1/120) = 0.99170129. The auto makeup target of
    // 1.67880402 is a gain of 4.5 dB.
    const ParameterEffect effects[] {
        { "inputGain", -6.0f, [&] (const CompressorEngine& e, float)
          { return near (e.inputGainTarget, 0.50118723); } },
        { "threshold", -35.0f, [] (const CompressorEngine& e, float v)
          { return e.thresholdDb == v && e.variMuThreshold == v; } },
        { "ratio", 8.0f, [] (const CompressorEngine& e, float v)
          { return e.ratio == v && e.variMuRatio == v; } },
        { "kneeWidth", 12.0f, [] (const CompressorEngine& e, float v)
          { return e.kneeDb == v; } },
        { "attack", 2.5f, [&] (const CompressorEngine& e, float v)
          { return e.attackMs == v && near (e.attackCoef, 0.99170129); } },
        { "release",
          500.0f,
          [&] (const CompressorEngine& e, float v)
          {
              // 500 ms is 24000 samples, so the release coefficient is exp(-1/24000). The slow one
              // equals exp(-1/192000), a time constant eight times as long.
              return e.releaseMs == v && near (e.releaseCoef, 0.99995833) && near (e.optoSlowReleaseCoef, 0.99999479);
          } },
        { "makeupGain", 10.0f, [&] (const CompressorEngine& e, float v)
          { return e.makeupDb == v && near (e.makeupTarget, 3.16227766); } },
        { "detectorMode", 2.0f, [] (const CompressorEngine& e, float)
          { return e.detectorMode == 2; } },
        { "detectionType", 3.0f, [] (const CompressorEngine& e, float)
          { return e.detectionType == 3; } },
        { "autoMakeup", 1.0f, [&] (const CompressorEngine& e, float)
          { return e.autoMakeup && near (e.makeupTarget, 1.67880402); } },
    };

    for (const auto& effect : effects)
    {
        SCOPED_TRACE (effect.id);
        // A new processor for each row, so that a row sees its own change on top of the defaults
        // and nothing from the rows before it.
        auto processor = makeProcessor (stereo, stereo);
        juce::AudioBuffer<float> buffer (2, 32);
        buffer.clear();
        process (*processor, buffer);

        setParameter (*processor, effect.id, effect.value);
        // The stored value can differ from the requested one by rounding. The predicates that
        // compare exactly get this value, and the line below only checks that it is close to the
        // request.
        const auto raw = processor->apvts.getRawParameterValue (effect.id)->load();
        EXPECT_NEAR (raw, effect.value, 1.0e-4f);
        // Guards both ways: it fails if the change reaches the engine at once, and also if the
        // row's value is no different from the default.
        EXPECT_FALSE (effect.applied (QuillmarProcessorTestAccess::engine (*processor), raw));

        process (*processor, buffer);
        EXPECT_TRUE (effect.applied (QuillmarProcessorTestAccess::engine (*processor), raw));
    }
}

TEST (ProcessorParameters, PrepareAppliesParametersAndStartsFromClearState)
{
    QuillmarProcessor processor;
    // Set before the prepare with no block in between, so prepareToPlay has to bring the values
    // into the engine by itself.
    setParameter (processor, "inputGain", 12.0f);
    setParameter (processor, "detectorMode", 3.0f);
    processor.prepareToPlay (96000.0, 256);

    const auto& engine = QuillmarProcessorTestAccess::engine (processor);
    EXPECT_EQ (engine.sampleRate, 96000.0);
    // 1920 samples are 20 ms at 96 kHz, so the window length follows the rate passed to
    // prepareToPlay.
    EXPECT_EQ (engine.rmsLength, 1920);
    EXPECT_EQ (engine.detectorMode, 3);
    EXPECT_EQ (engine.inputGainCurrent, engine.inputGainTarget); // snapped, not smoothed
    EXPECT_EQ (engine.envVariMu, 0.0f);
    EXPECT_EQ (engine.variMuCurrentRatio, 1.5f);

    // A single block of 4800 samples, although only 256 were announced: the block size given to
    // prepareToPlay is not an upper limit.
    juce::AudioBuffer<float> buffer (2, 4800);
    buffer.clear();
    for (int i = 0; i < 4800; ++i)
        buffer.setSample (0, i, sine (1.0f, 440.0f, 96000.0, i));
    process (processor, buffer);
    // Without a charged envelope here, finding 0 after releaseResources would prove nothing.
    ASSERT_GT (QuillmarProcessorTestAccess::engine (processor).envVariMu, 0.1f);

    // Clears the running state but keeps the settings and the sample rate, as the next three
    // checks show.
    processor.releaseResources();
    EXPECT_EQ (QuillmarProcessorTestAccess::engine (processor).envVariMu, 0.0f);
    EXPECT_EQ (QuillmarProcessorTestAccess::engine (processor).detectorMode, 3);
    EXPECT_EQ (QuillmarProcessorTestAccess::engine (processor).sampleRate, 96000.0);
}

//==============================================================================
namespace
{
struct HostCase
{
    juce::AudioChannelSet in, out;
    double rate;
    int blockSize;
};

// The two noises differ only in amplitude: 0.3, and 4.0, which is about 12 dB over full scale. The
// trace message prints the enumerator as a number, so 2 means loudNoise.
enum class Signal
{
    silence,
    noise,
    loudNoise
};
} // namespace

// Sample rates x block sizes x layouts x signals, cycling through every mode
// and type, as a host drives the processor: prepared for 512, then blocks of
// one sample, odd sizes and one larger than prepared. Nothing non-finite or
// denormal comes out, and no block allocates.
TEST (ProcessorAsHost, EveryRateBlockSizeAndLayoutGivesCleanOutputWithoutAllocating)
{
    const juce::AudioChannelSet layouts[][2] { { mono, mono }, { stereo, stereo }, { mono, stereo } };
    const double rates[] { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    const int blockSizes[] { 1, 7, 64, 511, 512, 2048 };
    const Signal signals[] { Signal::silence, Signal::noise, Signal::loudNoise };

    // With a fixed seed the same samples come up in every run. Silent cases draw no numbers, so
    // adding or removing a noisy case shifts the noise of those after it.
    juce::Random random (20240611);
    std::cout << "random seed 20240611" << std::endl;
    int caseIndex = 0;

    for (const auto& layout : layouts)
        for (const auto rate : rates)
            for (const auto signal : signals)
            {
                // Lives through all six block sizes, so each size and mode starts from the state
                // the one before it left. A new signal gets a new processor, which keeps noise out
                // of the silent cases.
                auto processor = makeProcessor (layout[0], layout[1], rate, 512);
                // Input and output share the buffer, so it needs the larger of the two channel
                // counts: two for mono to stereo.
                const auto channels = std::max (layout[0].size(), layout[1].size());

                for (const auto blockSize : blockSizes)
                {
                    SCOPED_TRACE (layout[0].getDescription() + " -> " + layout[1].getDescription() + " at " + juce::String (rate) + " Hz, block " + juce::String (blockSize) + ", signal " + juce::String (static_cast<int> (signal)));

                    // Each block size gets a mode and a type of its own, so the
                    // table covers all sixteen pairs and every switch between them.
                    setParameter (*processor, "detectorMode", static_cast<float> (caseIndex % 4));
                    // The mode advances with each case and the type with every fourth. Case 6, for
                    // example, gives mode 2 and type 1, and sixteen cases in a row pass through
                    // all the pairs.
                    setParameter (*processor, "detectionType", static_cast<float> ((caseIndex / 4) % 4));
                    setParameter (*processor, "attack", caseIndex % 2 == 0 ? 0.1f : 50.0f);
                    setParameter (*processor, "autoMakeup", caseIndex % 3 == 0 ? 1.0f : 0.0f);
                    ++caseIndex;

                    juce::AudioBuffer<float> buffer (channels, blockSize);
                    const auto amplitude = signal == Signal::loudNoise ? 4.0f : 0.3f;
                    // About 50 ms of audio per block size, and at least one block. At 22050 Hz
                    // that is 1102 samples: 157 blocks of 7, but for 2048 the division gives 0 and
                    // the maximum makes it 1.
                    const auto blocks = std::max (1, static_cast<int> (rate * 0.05) / blockSize);

                    for (int block = 0; block < blocks; ++block)
                    {
                        for (int ch = 0; ch < channels; ++ch)
                            for (int i = 0; i < blockSize; ++i)
                                buffer.setSample (ch,
                                                  i,
                                                  signal == Signal::silence ? 0.0f
                                                                            : amplitude * (random.nextFloat() * 2.0f - 1.0f));

                        // Declared outside the scope so the count outlives it. The assertion runs
                        // after the scope has closed, and whatever it allocates itself is not
                        // counted.
                        long allocations;
                        {
                            const allocation::AudioScope scope;
                            process (*processor, buffer);
                            allocations = scope.count();
                        }
                        ASSERT_EQ (allocations, 0);

                        for (int ch = 0; ch < layout[1].size(); ++ch)
                            for (int i = 0; i < blockSize; ++i)
                                ASSERT_TRUE (isClean (buffer.getSample (ch, i))) << ch << " " << i << " " << buffer.getSample (ch, i);
                    }

                    ASSERT_TRUE (std::isfinite (processor->meters.inputLevelDb.load()));
                    ASSERT_TRUE (std::isfinite (processor->meters.outputLevelDb.load()));
                    ASSERT_TRUE (std::isfinite (processor->meters.detectorLevelDb.load()));
                    ASSERT_LE (processor->meters.gainReductionDb.load(), 0.0f);
                    if (signal == Signal::silence)
                    {
                        ASSERT_EQ (processor->meters.outputLevelDb.load(), -100.0f);
                    }
                }
            }
}

TEST (ProcessorAsHost, TheFirstBlockAndBlocksAfterEveryKindOfChangeAllocateNothing)
{
    // Built by hand because makeProcessor would prepare it, and the first block counted here has
    // to reach a processor that never was.
    auto processor = std::make_unique<QuillmarProcessor>();
    ASSERT_TRUE (processor->setBusesLayout (makeLayout (mono, stereo)));

    juce::AudioBuffer<float> buffer (2, 256);
    // The last result sits in the buffer, so the input is written anew before each block. Only
    // channel 0 is filled, as the layout has a mono input.
    auto fill = [&buffer]
    {
        for (int i = 0; i < 256; ++i)
            buffer.setSample (0, i, sine (0.9f, 500.0f, 48000.0, i));
    };

    // The count is read while the scope is still open: the return value is evaluated before the
    // scope is destroyed.
    auto processCounted = [&]
    {
        fill();
        const allocation::AudioScope scope;
        process (*processor, buffer);
        return scope.count();
    };

    EXPECT_EQ (processCounted(), 0) << "first block, never prepared";
    processor->prepareToPlay (48000.0, 256);
    EXPECT_EQ (processCounted(), 0) << "first block after prepare";

    // The changes add up on one processor, and the order matters for the last rows: they change
    // the mode or the type one at a time, so each block meets a different pair, such as mode 3
    // with type 2 and then type 3.
    const std::pair<const char*, float> changes[] {
        { "inputGain", 3.0f },
        { "threshold", -40.0f },
        { "ratio", 12.0f },
        { "kneeWidth", 0.0f },
        { "attack", 0.5f },
        { "release", 2000.0f },
        { "makeupGain", 6.0f },
        { "autoMakeup", 1.0f },
        { "detectorMode", 1.0f },
        { "detectionType", 2.0f },
        { "detectorMode", 3.0f },
        { "detectionType", 3.0f },
        { "detectionType", 1.0f },
        { "detectorMode", 2.0f },
        { "detectionType", 0.0f },
    };

    for (const auto& [id, value] : changes)
    {
        // Stays outside the counted part, so only what the block does in response to the change is
        // measured.
        setParameter (*processor, id, value);
        EXPECT_EQ (processCounted(), 0) << id;
    }

    // The counter itself works: an allocation inside the scope is seen. A
    // direct call of operator new, which, unlike a new-expression whose result
    // goes unused, the compiler may not leave out.
    const allocation::AudioScope scope;
    auto* probe = ::operator new (sizeof (int));
    EXPECT_EQ (scope.count(), 1);
    ::operator delete (probe);
}

TEST (ProcessorAsHost, ParametersChangedFromAnotherThreadWhileProcessing)
{
    auto processor = makeProcessor (stereo, stereo);
    std::atomic<bool> running { true };

    std::thread automation ([&]
                            {
        // Each thread has its own generator, since juce::Random is not meant to be shared between
        // threads without a lock.
        juce::Random random (7);
        auto& parameters = processor->getParameters();
        while (running.load())
        {
            // setValueNotifyingHost takes a normalised value from 0 to 1, the range nextFloat
            // draws from, so every draw is a valid setting for whichever parameter is picked.
            parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
            std::this_thread::yield();
        } });

    juce::Random random (11);
    juce::AudioBuffer<float> buffer (2, 128);
    // 2000 blocks of 128 samples are about 5.3 seconds of audio. How the threads interleave
    // differs from run to run, so the test can only demand finite, non-subnormal output and not
    // particular values.
    for (int block = 0; block < 2000; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 128; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

        process (*processor, buffer);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 128; ++i)
                ASSERT_TRUE (isClean (buffer.getSample (ch, i)));
    }

    running.store (false);
    automation.join();
}
