#include "core/MpeInput.h"

namespace qel
{
namespace
{
constexpr int numKeys = 128;

// The framework hands notes over with their key as a byte; only MIDI note
// numbers index the per-key tables.
bool isKey (int key) noexcept
{
    return key >= 0 && key < numKeys;
}

// A 14-bit MPE value as 0 to 1.
float unipolar (juce::MPEValue value) noexcept
{
    return static_cast<float> (value.as14BitInt()) / 16383.0f;
}

// A 14-bit pitch bend as -1 to 1, with 8192 as the centre: the two halves are
// scaled apart, so that 0 gives exactly -1 and 16383 exactly 1.
float signedBend (juce::MPEValue value) noexcept
{
    const auto v = value.as14BitInt();

    if (v < 8192)
        return static_cast<float> (v) * 0.00012207031f - 1.0f;

    return static_cast<float> (v - 8192) / 8191.0f;
}
} // namespace

MpeInput::MpeInput (MpeTarget& targetToDrive, float valueForNoteOn, int releaseNoteToIgnore)
    : target (&targetToDrive)
    , noteOnValue (valueForNoteOn)
    , ignoredReleaseNote (releaseNoteToIgnore)
{
    instrument.addListener (this);
}

MpeInput::~MpeInput()
{
    // Unregistered before the instrument goes, so no release it sends while
    // being destroyed reaches a half-destroyed listener.
    instrument.removeListener (this);
}

void MpeInput::processNextMidiEvent (const juce::MidiMessage& message)
{
    instrument.processNextMidiEvent (message);
}

void MpeInput::noteAdded (juce::MPENote note)
{
    const int key = note.initialNote;

    if (! isKey (key))
        return;

    auto& count = noteCount[static_cast<size_t> (key)];

    if (count < 255)
        ++count;

    // The newest note takes the key over, even when others still sound on it.
    noteIdOf[static_cast<size_t> (key)] = note.noteID;
    sendExpression (note);
    target->noteOn (key, noteOnValue);
}

void MpeInput::notePressureChanged (juce::MPENote note)
{
    if (isDrivingNote (note))
        target->setPressure (note.initialNote, unipolar (note.pressure));
}

void MpeInput::notePitchbendChanged (juce::MPENote note)
{
    if (isDrivingNote (note))
        target->setPitchBend (note.initialNote, pitchBendSemitones (note));
}

void MpeInput::noteTimbreChanged (juce::MPENote note)
{
    if (isDrivingNote (note))
        target->setTimbre (note.initialNote, unipolar (note.timbre));
}

void MpeInput::noteReleased (juce::MPENote note)
{
    const int key = note.initialNote;

    if (! isKey (key))
        return;

    const auto index = static_cast<size_t> (key);

    if (noteCount[index] > 0)
        --noteCount[index];

    if (key == ignoredReleaseNote)
        return;

    if (noteCount[index] == 0)
    {
        noteIdOf[index] = 0;
        target->noteOff (key);
        return;
    }

    // Other notes still sound on the key; only the release of the driving one
    // hands the key on.
    if (! isDrivingNote (note))
        return;

    noteIdOf[index] = 0;

    // The released note is still in the instrument's list while it tells its
    // listeners, hence the ID comparison. The most recent remaining note on the
    // key drives it from now on; the key keeps sounding, so no new noteOn.
    for (int i = instrument.getNumPlayingNotes(); --i >= 0;)
    {
        const auto other = instrument.getNote (i);

        if (other.midiChannel >= 1 && other.midiChannel <= 16 && other.initialNote == key && other.noteID != note.noteID)
        {
            noteIdOf[index] = other.noteID;
            sendExpression (other);
            return;
        }
    }
}

void MpeInput::sendExpression (const juce::MPENote& note)
{
    const int key = note.initialNote;
    target->setPitchBend (key, pitchBendSemitones (note));
    target->setPressure (key, unipolar (note.pressure));
    target->setTimbre (key, unipolar (note.timbre));
}

float MpeInput::pitchBendSemitones (const juce::MPENote& note) const noexcept
{
    const auto layout = instrument.getZoneLayout();
    const auto lower = layout.getLowerZone();
    const auto upper = layout.getUpperZone();
    const int channel = note.midiChannel;
    int range = 0;

    if (lower.isUsingChannelAsMemberChannel (channel))
        range = lower.perNotePitchbendRange;
    else if (upper.isUsingChannelAsMemberChannel (channel))
        range = upper.perNotePitchbendRange;

    return static_cast<float> (range) * signedBend (note.pitchbend);
}

bool MpeInput::isDrivingNote (const juce::MPENote& note) const noexcept
{
    return isKey (note.initialNote) && noteIdOf[static_cast<size_t> (note.initialNote)] == note.noteID;
}
} // namespace qel
