// The processor under a host's threads: an audio thread processing blocks of
// every size at every rate and layout, changing programs now and then, while
// another thread automates parameters and switches the host's bypass, a third
// changes programs, and the message thread saves and restores the state and
// keeps the product editor open, reading the meters.
//
// In the real-time leg (RealtimeSanitizer) any allocation, lock, wait or system
// call under processBlock or processBlockBypassed ends the process with a
// report; in the thread leg (ThreadSanitizer) any data race between these
// threads does. In every other build the same run checks that the audio stays
// finite and the editor follows it.
#include <gtest/gtest.h>

#include "ProductSkin.h"
#include "plugin/QuillmarEditor.h"
#include "plugin/QuillmarProcessor.h"
#include "presets/SharedBanks.h"
#include "support/BankFixtures.h"
#include "support/MessageLoop.h"
#include "support/SkinResourcesTestAccess.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace
{
const auto mono = juce::AudioChannelSet::mono();
const auto stereo = juce::AudioChannelSet::stereo();

struct HostLayout
{
    const char* name;
    juce::AudioChannelSet in, out;
};

// Every layout the processor accepts.
const HostLayout layouts[] {
    { "mono", mono, mono },
    { "mono to stereo", mono, stereo },
    { "stereo", stereo, stereo },
};

const double sampleRates[] { 44100.0, 48000.0, 96000.0, 192000.0 };

// Hosts announce a largest block and then send any size up to it, an empty
// block included.
constexpr int largestBlock = 4096;
const int blockSizes[] { 512, 1, 0, 64, 333, 4096, 7, 128, 1024, 32 };

// The blocks each configuration runs before the next one is prepared.
constexpr int blocksPerConfiguration = 240;

// A message-thread timer that calls its step on every tick, counting them.
class MessageThreadTicker final : public juce::Timer
{
public:
    MessageThreadTicker (int periodMs, std::function<void (int)> stepToRun)
        : step (std::move (stepToRun))
    {
        startTimer (periodMs);
    }

    ~MessageThreadTicker() override { stopTimer(); }

    void timerCallback() override { step (ticks++); }

    int ticks = 0;

private:
    std::function<void (int)> step;
};

// A thread that calls its step over and over until stopped, counting the calls.
class Worker
{
public:
    explicit Worker (std::function<void (int)> stepToRun)
        : step (std::move (stepToRun)), thread ([this]
                                                {
                                                    for (int i = 0; ! stopping.load(); ++i)
                                                    {
                                                        step (i);
                                                        done.fetch_add (1);
                                                        std::this_thread::yield();
                                                    } })
    {
    }

    ~Worker() { stop(); }

    void stop()
    {
        stopping.store (true);
        if (thread.joinable())
            thread.join();
    }

    [[nodiscard]] int count() const { return done.load(); }

private:
    std::function<void (int)> step;
    std::atomic<bool> stopping { false };
    std::atomic<int> done { 0 };
    std::thread thread;
};

// Two seconds of a 0.5 sine at 220 Hz with a little noise, per channel.
juce::AudioBuffer<float> makeSource (double sampleRate)
{
    const auto length = (int) sampleRate * 2;
    juce::AudioBuffer<float> source (2, length);
    juce::Random random (3);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            source.setSample (ch, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / sampleRate) + 0.01f * (random.nextFloat() - 0.5f));

    return source;
}

// A host that sends program changes with the audio (from MIDI, say) calls
// setCurrentProgram on its audio thread: that call must not block either.
void changeProgramOnTheAudioThread (QuillmarProcessor& processor, int index) QUILLMAR_NONBLOCKING
{
    processor.setCurrentProgram (index);
}

juce::AudioProcessor::BusesLayout busesOf (const HostLayout& layout)
{
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout.in);
    buses.outputBuses.add (layout.out);
    return buses;
}
} // namespace

TEST (ProcessorUnderAHost, ProcessesEveryLayoutRateAndBlockSizeWhileOtherThreadsChangeEverything)
{
    // A user bank of six presets (this test process has a data folder of its
    // own), so that the host's programs are more than one.
    // Under Wine the folder is the test prefix's, which every test binary
    // shares: the bank goes again when the test ends.
    const auto hostBank = qel::pluginDataFolder ("Quillmar").getChildFile ("Presets").getChildFile ("host.qel");
    banktest::simpleBank ("Host", { "One", "Two", "Three", "Four", "Five", "Six" }).writeTo (hostBank);
    struct RemoveAtEnd
    {
        juce::File file;
        ~RemoveAtEnd() { file.deleteFile(); }
    } removeAtEnd { hostBank };

    GuiResourceFileTestAccess::set (producttest::productSkinFile());
    QuillmarProcessor processor;
    const auto programCount = processor.getNumPrograms();
#if ! JUCE_WINDOWS
    ASSERT_GE (programCount, 6);
#endif
    auto editor = std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditorIfNeeded());
    auto* productEditor = dynamic_cast<QuillmarEditor*> (editor.get());
    ASSERT_NE (productEditor, nullptr);
    ASSERT_TRUE (productEditor->isLoaded());

    // A state saved with other settings, for the restores to switch to.
    juce::MemoryBlock otherState;
    {
        QuillmarProcessor other;
        other.apvts.getParameter ("detectorMode")->setValueNotifyingHost (1.0f);
        other.apvts.getParameter ("threshold")->setValueNotifyingHost (0.2f);
        other.getStateInformation (otherState);
    }

    auto loudestShownDb = -100.0f;
    std::set<int> programsSeen;

    for (const auto& layout : layouts)
        for (const auto rate : sampleRates)
        {
            SCOPED_TRACE (juce::String (layout.name) + " at " + juce::String (rate) + " Hz");

            // As a host does: layout and preparation while no audio runs.
            ASSERT_TRUE (processor.setBusesLayout (busesOf (layout)));
            processor.setRateAndBufferSizeDetails (rate, largestBlock);
            processor.prepareToPlay (rate, largestBlock);

            const auto source = makeSource (rate);
            std::atomic<bool> hostBypass { false };
            std::atomic<int> unclean { 0 };
            std::atomic<int> blocks { 0 };

            {
                juce::AudioBuffer<float> buffer (2, largestBlock);
                juce::MidiBuffer midi;
                int position = 0;

                Worker audio ([&] (int i)
                              {
                                  if (blocks.load() >= blocksPerConfiguration)
                                      return;

                                  const auto n = blockSizes[(size_t) i % std::size (blockSizes)];
                                  if (position + n > source.getNumSamples())
                                      position = 0;
                                  for (int ch = 0; ch < 2; ++ch)
                                      buffer.copyFrom (ch, 0, source, ch, position, n);
                                  position += n;

                                  if (i % 8 == 0)
                                      changeProgramOnTheAudioThread (processor, (i / 8) % processor.getNumPrograms());

                                  juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n);
                                  if (hostBypass.load())
                                      processor.processBlockBypassed (block, midi);
                                  else
                                      processor.processBlock (block, midi);

                                  for (int ch = 0; ch < layout.out.size(); ++ch)
                                      for (int s = 0; s < n; ++s)
                                          if (! std::isfinite (block.getSample (ch, s)))
                                              unclean.fetch_add (1);

                                  blocks.fetch_add (1); });

                Worker automation ([&processor, &hostBypass] (int i)
                                   {
                                       juce::Random random (i);
                                       auto& parameters = processor.getParameters();
                                       auto* parameter = parameters[random.nextInt (parameters.size())];
                                       parameter->beginChangeGesture();
                                       parameter->setValueNotifyingHost (random.nextFloat());
                                       parameter->endChangeGesture();

                                       if (i % 16 == 0)
                                           hostBypass.store (! hostBypass.load()); });

                // State save and restore come on the host's UI thread, the
                // message thread, as VST3 hosts call them.
                MessageThreadTicker state (4, [&processor, &otherState] (int i)
                                           {
                                               if (i % 4 == 0)
                                               {
                                                   processor.setStateInformation (otherState.getData(), (int) otherState.getSize());
                                                   return;
                                               }

                                               juce::MemoryBlock saved;
                                               processor.getStateInformation (saved);
                                               processor.setStateInformation (saved.getData(), (int) saved.getSize()); });

                Worker programs ([&processor] (int i)
                                 {
                                     const auto count = processor.getNumPrograms();
                                     processor.setCurrentProgram (i % juce::jmax (1, count));
                                     juce::ignoreUnused (processor.getProgramName (processor.getCurrentProgram())); });

                // The editor's meter timer runs on this, the message thread,
                // while the others work: once a timer of its period has ticked
                // a few times, so has the editor's. Every thread gets its turns
                // before the configuration ends.
                MessageThreadTicker editorTicks (33, [] (int) {});
                EXPECT_TRUE (testsupport::waitFor ([&]
                                                   {
                                                       loudestShownDb = juce::jmax (loudestShownDb, productEditor->getMeterState().shownInputDb);
                                                       programsSeen.insert (processor.getCurrentProgram());
                                                       return blocks.load() >= blocksPerConfiguration && automation.count() >= 20 && state.ticks >= 5 && programs.count() >= 5 && editorTicks.ticks >= 3; },
                                                   120000));

                audio.stop();
                automation.stop();
                programs.stop();
            }

            EXPECT_EQ (unclean.load(), 0);
            processor.releaseResources();
        }

    // The editor read the meters the audio thread published, and the program
    // changes asked for on the other threads arrived.
    EXPECT_GT (loudestShownDb, -60.0f);
    EXPECT_GE ((int) programsSeen.size(), juce::jmin (3, programCount));

    // As a plug-in wrapper closes it.
    processor.editorBeingDeleted (editor.get());
    editor.reset();
    GuiResourceFileTestAccess::set ({});
}

#if QUILLMAR_SANITIZE_REALTIME
// The leg's own check: a marked function that allocates is reported and the
// process ends, so a silent run above means nothing blocked.
namespace
{
int* allocateWhereNothingMayBlock() QUILLMAR_NONBLOCKING
{
    return new int (1);
}
} // namespace

TEST (RealtimeSanitizer, ReportsAnAllocationInANonblockingFunction)
{
    EXPECT_DEATH (delete allocateWhereNothingMayBlock(), "RealtimeSanitizer");
}
#endif
