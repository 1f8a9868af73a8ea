#pragma once

#include "presets/Bank.h"

// The content of a bank file: a QELRES container with one meta entry
// "__PRESET_META__" (type 2, a JSON object naming the bank, its presets and
// folders) and one entry per preset (type 5, "preset_000", "preset_001", ...,
// each a JSON object or the text "null"). A signed factory bank also has a
// "__SIG__" entry, which the library never writes.
//
// Bank files come from anywhere (users import them), so every read of one goes
// through the bounds below, set before the first byte of the bank is read: a
// small hostile file cannot make the reader inflate without end, run long
// big-number arithmetic, or recurse without end in the JSON parser. Files
// that the library writes lie far inside these bounds.
namespace qel
{
namespace BankFormat
{
inline constexpr const char* metaEntryName = "__PRESET_META__";
inline constexpr juce::uint32 metaEntryType = 2;
inline constexpr juce::uint32 presetEntryType = 5;

// An entry larger than this, stored or inflated, reads as missing. The meta of
// a bank of 100,000 presets is about 4 MiB; one preset about 300 bytes.
inline constexpr juce::uint64 maxMetaBytes = (juce::uint64) 8 << 20;
inline constexpr juce::uint64 maxPresetBytes = (juce::uint64) 64 << 10;

// A wrapped content key or a signature number wider than this is refused
// unparsed: with the 2048-bit bank key both are at most 256 bytes, and the
// few bytes more leave room for blanks around a signature's text. The key's
// arithmetic costs about the square of a number's width per entry read, so
// a wider bound would let a small file of many enciphered entries stall the
// scan for seconds.
inline constexpr size_t maxKeyNumberBytes = 264;

// What the signature check of a bank may hash in all.
inline constexpr juce::uint64 maxSignedBytes = (juce::uint64) 64 << 20;

// JSON nested deeper than this (arrays and objects) is not parsed. A preset
// is two levels deep, the meta object two.
inline constexpr int maxJsonDepth = 32;

// JSON whose objects carry more different member names than this, all objects
// of the entry together, is not parsed: the framework's parser spends time
// growing with the square of their number. The meta object has four names, a
// preset about fifteen.
inline constexpr size_t maxJsonNames = 256;
} // namespace BankFormat

// "preset_" and the index in decimal, padded with "0" to at least three
// digits: 0 gives "preset_000", 42 "preset_042", 1000 "preset_1000".
[[nodiscard]] juce::String presetEntryName (int index);

// Opens a bank's container on file with the bank read bounds, noting the
// file's size and modification time first. The ResourceFile::open result and
// message.
[[nodiscard]] bool openBankContainer (Bank& bank, const juce::File& file, juce::String& error);

// Reads an entry of a bank's container within the bounds for that kind of
// entry (the meta or a preset): empty for every failure.
[[nodiscard]] juce::MemoryBlock readBankEntry (Bank& bank, const juce::String& entryName,
                                               const juce::String& keyText, juce::uint64 maxBytes);

// True for a JSON object (juce::var counts arrays as objects too).
[[nodiscard]] inline bool isJsonObject (const juce::var& value) { return value.getDynamicObject() != nullptr; }

// Parses bank JSON: void when the data is empty, not UTF-8, nested deeper than
// BankFormat::maxJsonDepth, with more member names than
// BankFormat::maxJsonNames or not valid JSON. A UTF-8 byte-order mark at the
// start is skipped: text editors put one there, and the text is the same. A
// character above U+FFFF written as a surrogate pair of escapes reads as that
// one character.
[[nodiscard]] juce::var parseBankJson (const juce::MemoryBlock& data);

// The single-line JSON text of a value (at most 15 decimal places) as UTF-8
// bytes without terminating zero, as every entry is written. Characters above
// U+FFFF stand as their UTF-8 bytes, all other escapes as the framework's
// writer makes them.
[[nodiscard]] juce::MemoryBlock bankJsonBytes (const juce::var& value);

// The texts without repeats: each kept where it first occurs, in order.
// Costs n log n comparisons, however the texts were chosen.
[[nodiscard]] juce::StringArray withoutDuplicates (const juce::StringArray& texts);

// Rebuilds a bank's presets, cache and folders from a meta object: one preset
// per element of "preset_names" (each element as text), numbered in order; the
// folders of "folder_names" without duplicates. A meta without usable lists
// gives an empty bank; nothing fails. The names are also kept as the bank's
// storedPresetNames.
void loadBankIndex (const juce::var& meta, Bank& bank);

// True when file opens as a container whose meta entry is a JSON object: what
// the user-folder scan takes as a bank.
[[nodiscard]] bool isReadableBankFile (const juce::File& file, const juce::String& keyText);

// True when the file of a bank's open container is no longer the one whose
// table it read: its size or modification time differ from those taken then,
// or it is gone. False for a bank without an open container.
[[nodiscard]] bool bankFileChanged (const Bank& bank);

// Reads the table and the meta of a bank's container file again, as the file
// is now, and points every preset that was read from the file at the entry
// that holds it now: a preset is the one the file listed under its stored
// name, and in the current file it is found under that same name (the n-th
// preset of a name stays the n-th of that name). A preset whose name the
// current file no longer lists (deleted or renamed there) gets an empty entry
// name. False with "Cannot read bank file: <path>" when the file is not a
// readable bank now; the bank is then left as it was.
[[nodiscard]] bool reloadBankTable (Bank& bank, const juce::String& keyText, juce::String& error);
} // namespace qel
