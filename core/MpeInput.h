#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

// An adapter from the notes of an MPE instrument to per-key calls on a sound
// generator. The compressor itself never creates one; it belongs to the
// framework for products that take note input.
//
// Threads: every call into a target happens synchronously inside the call that
// fed the instrument (processNextMidiEvent, or a call on getInstrument()), on
// that caller's thread. The adapter allocates, locks and waits on nothing of
// its own; the framework's instrument takes its own (uncontended) lock.
namespace qel
{
// What an MpeInput drives. Keys are MIDI note numbers 0-127; a key is driven by
// one MPE note at a time, and only that note's expression reaches the target.
class MpeTarget
{
public:
    virtual ~MpeTarget() = default;

    // A key starts sounding; value is the MpeInput's note-on value, not the
    // note's own strike velocity.
    virtual void noteOn (int key, float value) = 0;
    // The last note on a key has been released.
    virtual void noteOff (int key) = 0;
    // The pitch offset of the note that drives the key, in semitones.
    virtual void setPitchBend (int key, float semitones) = 0;
    // The pressure of the note that drives the key, 0 to 1.
    virtual void setPressure (int key, float value) = 0;
    // The timbre (the MPE slide dimension) of the note that drives the key, 0 to 1.
    virtual void setTimbre (int key, float value) = 0;
};

class MpeInput final : private juce::MPEInstrument::Listener
{
public:
    // Registers itself with its own instrument, which starts with the
    // framework's defaults (no active zone, so it ignores notes until a zone
    // layout is set or legacy mode is enabled through getInstrument()).
    // noteOnValue goes with every noteOn; releases of ignoredReleaseNote only
    // count down and never reach the target (a value outside 0-127 lets every
    // release through). The target is not owned and must outlive this object.
    explicit MpeInput (MpeTarget& target, float noteOnValue = 1.0f, int ignoredReleaseNote = -1);
    ~MpeInput() override;

    // The instrument whose notes drive the target: set its zone layout or
    // legacy mode here. Notes on keys above 127 are tracked by the instrument
    // but never reach the target.
    [[nodiscard]] juce::MPEInstrument& getInstrument() noexcept { return instrument; }

    // Passes one incoming MIDI message to the instrument; the target calls it
    // causes happen before this returns.
    void processNextMidiEvent (const juce::MidiMessage& message);

private:
    void noteAdded (juce::MPENote note) override;
    void notePressureChanged (juce::MPENote note) override;
    void notePitchbendChanged (juce::MPENote note) override;
    void noteTimbreChanged (juce::MPENote note) override;
    void noteReleased (juce::MPENote note) override;

    // Pitch bend, pressure and timbre of the note, in this order, to its key.
    void sendExpression (const juce::MPENote& note);
    // The note's own pitch bend scaled by the per-note range of the zone that
    // uses its channel as a member channel; 0 outside every zone (legacy mode
    // included, where the instrument has no zones).
    [[nodiscard]] float pitchBendSemitones (const juce::MPENote& note) const noexcept;
    [[nodiscard]] bool isDrivingNote (const juce::MPENote& note) const noexcept;

    MpeTarget* target;
    juce::MPEInstrument instrument;
    float noteOnValue;
    int ignoredReleaseNote;
    std::array<std::uint8_t, 128> noteCount {}; // MPE notes sounding per key, saturating at 0 and 255
    std::array<std::uint16_t, 128> noteIdOf {}; // the ID of the note driving each key; 0 for none

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MpeInput)
};
} // namespace qel
