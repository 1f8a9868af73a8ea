// The MPE note-input adapter fed real MIDI through the framework's MPE
// instrument, in MPE zones and in legacy mode, against the calls that reach
// its target. Expected semitones and 0..1 values are worked out by hand from
// the 14-bit values the messages carry.
#include <gtest/gtest.h>

#include "core/MpeInput.h"

#include <string>
#include <vector>

namespace
{
using Calls = std::vector<std::string>;

// Every call as one line of text, values to five decimals, so that a failing
// sequence prints whole.
class RecordingTarget final : public qel::MpeTarget
{
public:
    void noteOn (int key, float value) override { add ("on", key, value); }
    void noteOff (int key) override { calls.push_back ("off " + std::to_string (key)); }
    void setPitchBend (int key, float semitones) override { add ("bend", key, semitones); }
    void setPressure (int key, float value) override { add ("pressure", key, value); }
    void setTimbre (int key, float value) override { add ("timbre", key, value); }

    // The calls since the last take.
    Calls take()
    {
        auto taken = calls;
        calls.clear();
        return taken;
    }

private:
    void add (const char* what, int key, float value)
    {
        // + 0 turns a negative zero (a zero range times a downward bend) into 0.
        calls.push_back (std::string (what) + " " + std::to_string (key) + " " + juce::String (value + 0.0f, 5).toStdString());
    }

    Calls calls;
};

juce::MidiMessage noteOn (int channel, int key)
{
    return juce::MidiMessage::noteOn (channel, key, static_cast<juce::uint8> (100));
}

juce::MidiMessage noteOff (int channel, int key)
{
    return juce::MidiMessage::noteOff (channel, key);
}

juce::MidiMessage bend (int channel, int value14)
{
    return juce::MidiMessage::pitchWheel (channel, value14);
}

juce::MidiMessage pressure (int channel, int value7)
{
    return juce::MidiMessage::channelPressureChange (channel, value7);
}

// MPE timbre is controller 74 (its low seven bits, when sent, controller 106 first).
juce::MidiMessage timbre (int channel, int value7)
{
    return juce::MidiMessage::controllerEvent (channel, 74, value7);
}

juce::MidiMessage timbreLowBits (int channel, int value7)
{
    return juce::MidiMessage::controllerEvent (channel, 106, value7);
}

class MpeInputTest : public ::testing::Test
{
protected:
    void send (qel::MpeInput& input, std::initializer_list<juce::MidiMessage> messages)
    {
        for (const auto& message : messages)
            input.processNextMidiEvent (message);
    }

    // A lower zone on channels 2-16 with a per-note bend range of 48 semitones.
    static void useFullLowerZone (qel::MpeInput& input)
    {
        juce::MPEZoneLayout layout;
        layout.setLowerZone (15, 48);
        input.getInstrument().setZoneLayout (layout);
    }

    RecordingTarget target;
};
} // namespace

TEST_F (MpeInputTest, NoteStartsWithItsExpressionAndItsChangesFollowUntilRelease)
{
    qel::MpeInput input (target, 0.8f);
    useFullLowerZone (input);

    // MPE senders set a channel's expression before its note-on: the note
    // starts with them. 12288 is 4096 above the centre: 48 * 4096 / 8191.
    // Pressure 32 is the 14-bit 4096, timbre 64 the centre 8192.
    send (input, { bend (2, 12288), pressure (2, 32), timbre (2, 64), noteOn (2, 60) });
    EXPECT_EQ (target.take(), (Calls { "bend 60 24.00293", "pressure 60 0.25002", "timbre 60 0.50003", "on 60 0.80000" }));

    send (input, { bend (2, 0), bend (2, 4096), bend (2, 16383) });
    EXPECT_EQ (target.take(), (Calls { "bend 60 -48.00000", "bend 60 -24.00000", "bend 60 48.00000" }));

    // Seven-bit 127 is the 14-bit 16383; the timbre's low bits make 63 * 128 + 127 = 8191.
    send (input, { pressure (2, 127), timbreLowBits (2, 127), timbre (2, 63), pressure (2, 0) });
    EXPECT_EQ (target.take(), (Calls { "pressure 60 1.00000", "timbre 60 0.49997", "pressure 60 0.00000" }));

    send (input, { noteOff (2, 60) });
    EXPECT_EQ (target.take(), (Calls { "off 60" }));

    // Nothing sounds on the channel any more.
    send (input, { bend (2, 8192), pressure (2, 90) });
    EXPECT_EQ (target.take(), Calls {});
}

TEST_F (MpeInputTest, BendRangeIsThatOfTheZoneWhoseMemberChannelTheNoteUses)
{
    // The lower zone's members are channels 2-6, the upper zone's 13-15.
    struct Case
    {
        int channel, wheel;
        const char* expected;
    };
    const Case cases[] = {
        { 2, 0, "bend 70 -48.00000" },
        { 6, 16383, "bend 70 48.00000" },
        { 4, 8192, "bend 70 0.00000" },
        { 3, 12288, "bend 70 24.00293" },
        { 5, 2048, "bend 70 -36.00000" }, // 2048 / 8192 - 1 = -0.75
        { 13, 0, "bend 70 -12.00000" },
        { 15, 16383, "bend 70 12.00000" },
        { 14, 10000, "bend 70 2.64876" }, // 12 * 1808 / 8191
        { 13, 6144, "bend 70 -3.00000" }, // 12 * (6144 / 8192 - 1)
    };

    for (const auto& c : cases)
    {
        qel::MpeInput input (target);
        juce::MPEZoneLayout layout;
        layout.setLowerZone (5, 48);
        layout.setUpperZone (3, 12);
        input.getInstrument().setZoneLayout (layout);

        send (input, { bend (c.channel, c.wheel), noteOn (c.channel, 70) });
        const auto calls = target.take();
        ASSERT_EQ (calls.size(), 4u) << "channel " << c.channel;
        EXPECT_EQ (calls[0], c.expected) << "channel " << c.channel << ", wheel " << c.wheel;
    }
}

TEST_F (MpeInputTest, NewestNoteOnAKeyDrivesItAndHandsItBackOnRelease)
{
    qel::MpeInput input (target);
    useFullLowerZone (input);

    send (input, { bend (2, 0), noteOn (2, 60) });
    EXPECT_EQ (target.take(), (Calls { "bend 60 -48.00000", "pressure 60 0.00000", "timbre 60 0.50003", "on 60 1.00000" }));

    // A second note on the same key takes it over, with a second note-on.
    send (input, { bend (3, 16383), noteOn (3, 60) });
    EXPECT_EQ (target.take(), (Calls { "bend 60 48.00000", "pressure 60 0.00000", "timbre 60 0.50003", "on 60 1.00000" }));

    // The first note no longer drives the key: its changes are kept by the
    // instrument but not passed on.
    send (input, { pressure (2, 127), timbre (2, 0), bend (2, 8192) });
    EXPECT_EQ (target.take(), Calls {});

    send (input, { pressure (3, 64) });
    EXPECT_EQ (target.take(), (Calls { "pressure 60 0.50003" }));

    // Releasing the driving note hands the key back with the first note's
    // present expression, and no note-off while it still sounds.
    send (input, { noteOff (3, 60) });
    EXPECT_EQ (target.take(), (Calls { "bend 60 0.00000", "pressure 60 1.00000", "timbre 60 0.00000" }));

    send (input, { pressure (2, 32) });
    EXPECT_EQ (target.take(), (Calls { "pressure 60 0.25002" }));

    send (input, { noteOff (2, 60) });
    EXPECT_EQ (target.take(), (Calls { "off 60" }));
}

TEST_F (MpeInputTest, KeyPassesToTheMostRecentNoteStillSounding)
{
    qel::MpeInput input (target);
    useFullLowerZone (input);

    send (input, { bend (2, 0), noteOn (2, 64), bend (3, 16383), noteOn (3, 64), noteOn (4, 64), noteOn (5, 66) });
    target.take();

    // Channel 4 drives key 64; channel 3 is the most recent of the others.
    send (input, { noteOff (4, 64) });
    EXPECT_EQ (target.take(), (Calls { "bend 64 48.00000", "pressure 64 0.00000", "timbre 64 0.50003" }));

    // A release of a note that does not drive its key, with others sounding,
    // sends nothing.
    send (input, { noteOff (2, 64) });
    EXPECT_EQ (target.take(), Calls {});

    // Keys are counted apart: key 66 still sounds while 64 ends.
    send (input, { noteOff (3, 64) });
    EXPECT_EQ (target.take(), (Calls { "off 64" }));

    send (input, { noteOff (5, 66) });
    EXPECT_EQ (target.take(), (Calls { "off 66" }));
}

TEST_F (MpeInputTest, ReleasesOfTheIgnoredKeyOnlyCountDown)
{
    qel::MpeInput input (target, 0.5f, 64);
    useFullLowerZone (input);

    send (input, { noteOn (2, 64), noteOff (2, 64) });
    EXPECT_EQ (target.take(), (Calls { "bend 64 0.00000", "pressure 64 0.00000", "timbre 64 0.50003", "on 64 0.50000" }));

    // Neither a last release nor the release of the driving note of two is passed on.
    send (input, { noteOn (2, 64), bend (3, 16383), noteOn (3, 64) });
    target.take();
    send (input, { noteOff (3, 64), noteOff (2, 64) });
    EXPECT_EQ (target.take(), Calls {});

    // Other keys are released as usual.
    send (input, { noteOn (2, 65), noteOff (2, 65) });
    EXPECT_EQ (target.take(), (Calls { "bend 65 0.00000", "pressure 65 0.00000", "timbre 65 0.50003", "on 65 0.50000", "off 65" }));
}

TEST_F (MpeInputTest, LegacyModeBendsByNothingAndKeysStillChangeHands)
{
    qel::MpeInput input (target);
    input.getInstrument().enableLegacyMode (2);

    // In legacy mode the instrument has no zones, so no channel is a member
    // channel and every bend scales to 0 semitones.
    send (input, { noteOn (1, 60) });
    EXPECT_EQ (target.take(), (Calls { "bend 60 0.00000", "pressure 60 0.00000", "timbre 60 0.50003", "on 60 1.00000" }));

    send (input, { bend (1, 0), pressure (1, 127), timbre (1, 127) });
    EXPECT_EQ (target.take(), (Calls { "bend 60 0.00000", "pressure 60 1.00000", "timbre 60 1.00000" }));

    send (input, { noteOn (9, 60) });
    EXPECT_EQ (target.take(), (Calls { "bend 60 0.00000", "pressure 60 0.00000", "timbre 60 0.50003", "on 60 1.00000" }));

    send (input, { pressure (1, 64) });
    EXPECT_EQ (target.take(), Calls {});

    send (input, { noteOff (9, 60) });
    EXPECT_EQ (target.take(), (Calls { "bend 60 0.00000", "pressure 60 0.50003", "timbre 60 1.00000" }));

    send (input, { noteOff (1, 60) });
    EXPECT_EQ (target.take(), (Calls { "off 60" }));
}

TEST_F (MpeInputTest, WithoutAZoneOrLegacyModeNothingReachesTheTarget)
{
    qel::MpeInput input (target);
    send (input, { noteOn (2, 60), bend (2, 0), pressure (2, 127), noteOff (2, 60) });
    EXPECT_EQ (target.take(), Calls {});
}
