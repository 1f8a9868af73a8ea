#pragma once

#include "presets/SharedBanks.h"

#include <atomic>

namespace qel
{
// The current preset of one preset host: its two names identify it; the two
// indices are a cache, found again from the names whenever they no longer
// name a bank and preset of exactly those names. The names may name nothing
// (after a state restore, or after the preset was deleted): they remain, and
// the indices are -1. Message thread only.
struct PresetSelection
{
    SharedBanks* store = nullptr;
    juce::String bankName;   // empty: no current preset
    juce::String presetName; // folder path and name; empty: none
    int bankIndex = -1;
    int presetIndex = -1;

    // The names of bank b and its preset p; both cleared (indices -1) when
    // either is out of range.
    void setCurrentByIndex (int b, int p);
    // Stores both names and finds their indices.
    void setCurrentByNames (const juce::String& bank, const juce::String& preset);
    // Keeps the cached indices while they still name these names, else finds
    // them again (-1, -1 when no bank holds the preset).
    void resolveCurrent();
};

// One host program: a preset of a bank, by names. Names alone cannot tell
// apart two presets of one name in a bank, or the presets of two banks that
// share a display name, so the entry also keeps which of them it is: the
// bankOccurrence-th (from 0) bank of that display name in store order, and
// in it the presetOccurrence-th preset of that name in bank order.
struct ProgramEntry
{
    juce::String bankName;
    juce::String presetName;
    int bankOccurrence = 0;
    int presetOccurrence = 0;
};

// The programs a plug-in host sees: one per preset of every bank, built once
// when the instance joins the library and never changed afterwards, so that a
// host's program numbers stay valid. Built on the message thread; afterwards
// the entries are only read, from any thread.
struct ProgramList
{
    juce::Array<ProgramEntry> entries;
    // The last program index found for the current preset; read by the
    // plug-in host from any thread.
    std::atomic<int> lastIndex { 0 };

    void buildProgramList (const SharedBanks& store);

    // The entry for bank b's preset p: its names, and b's and p's places
    // among the banks and presets so named now; -1 when b or p is negative or
    // no entry names them.
    [[nodiscard]] int findProgramIndex (const SharedBanks& store, int b, int p) const;
    // As the host's currentProgramIndex: the current preset's program, kept
    // in lastIndex; lastIndex when the current preset is not in the list.
    [[nodiscard]] int findCurrentProgramIndex (const SharedBanks& store, PresetSelection& selection);
    // "<bank> / <preset>", or an empty String out of range.
    [[nodiscard]] juce::String programEntryName (int index) const;
    // The bank and preset that entry index names now (the entry's
    // occurrences of its names); false when out of range or not found.
    [[nodiscard]] bool lookupProgram (const SharedBanks& store, int index, int& bank, int& preset) const;
};
} // namespace qel
