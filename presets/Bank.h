#pragma once

#include "container/ResourceFile.h"

#include <juce_core/juce_core.h>

namespace qel
{
// One preset of a bank: its name (a path, folders joined by "/") and the
// container entry that holds it ("preset_000", ...; empty for a preset that
// was added or changed in memory and not yet written).
struct PresetEntry
{
    juce::String name;
    juce::String entryName;
};

// One bank of the store: a ".qel" file and what it holds. Message thread only,
// like the store that owns it.
//
// Invariant: `cache` has exactly one slot per entry of `presets`, slot i
// belonging to preset i; a slot is void until the preset is read and then
// holds the parsed preset object (shared, not copied, with every reader).
//
// Another program may rewrite the file at any time (a second host, a sync
// tool, a restore by hand), and then the table in `container` no longer
// describes it. `storedPresetNames` and the file's size and time, both taken
// with the table, let the readers notice that and find each preset again in
// the file as it is now (see readPreset and writeBank).
struct Bank
{
    juce::String displayName; // the meta's "display_name", else the file name without extension
    juce::File file;          // the bank's ".qel" file
    ResourceFile container;   // the open reader of `file` (its table; entries are read on demand)
    bool writable = false;    // a user-folder bank that may be changed; factory banks never
    juce::Array<PresetEntry> presets;
    juce::StringArray folders;    // folder paths of the bank, no two equal
    juce::Array<juce::var> cache; // parsed presets, one slot per preset

    // The "preset_names" of the file that `container` describes: position i
    // names the preset in entry presetEntryName (i) of that file.
    juce::StringArray storedPresetNames;
    juce::int64 fileSize = -1; // of the container's file, taken just before its table was read
    juce::Time fileTime;       // its modification time, taken with fileSize

    JUCE_LEAK_DETECTOR (Bank)
};
} // namespace qel
