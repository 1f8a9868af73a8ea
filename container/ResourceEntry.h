#pragma once

#include <juce_core/juce_core.h>

// The fixed layout of a QELRES container file. All numbers are little-endian and
// packed without alignment; the reader and the writer share these constants so
// that they cannot disagree about the format.
namespace ResourceFormat
{
// "QELRES" and two zero bytes, compared in full.
inline constexpr char magic[8] = { 'Q', 'E', 'L', 'R', 'E', 'S', 0, 0 };
inline constexpr juce::uint16 majorVersion = 1;
inline constexpr juce::uint16 minorVersion = 0;

inline constexpr size_t headerSize = 16; // magic, major, minor, entry count
inline constexpr size_t recordSize = 96; // one table record
inline constexpr size_t nameSize = 64;   // name bytes at the start of a record

// Flag bits of a record.
inline constexpr juce::uint32 flagCompressed = 1; // the payload is a gzip stream
inline constexpr juce::uint32 flagEnciphered = 2; // the payload is enciphered

// Name of the entry that carries the container's signature.
inline constexpr const char* signatureEntryName = "__SIG__";
} // namespace ResourceFormat

// One record of a container's entry table, in memory, with the fields in file
// order and at their file widths. Nothing here is validated: flags, offsets and
// sizes are what the file says, and readers check them before use.
struct ResourceEntry
{
    // UTF-8 bytes, zero-padded. The name ends at its first zero byte, or after
    // all 64 bytes when none is zero; it never runs on into `type`.
    char name[ResourceFormat::nameSize] {};
    juce::uint32 type = 0;        // the caller's tag, never interpreted here
    juce::uint32 flags = 0;       // ResourceFormat::flagCompressed | flagEnciphered
    juce::uint64 offset = 0;      // payload position from the start of the file
    juce::uint64 storedSize = 0;  // payload bytes in the file
    juce::uint64 contentSize = 0; // content size before compression; informative only

    // Length of the name in bytes: up to the first zero byte, at most 64.
    [[nodiscard]] size_t getNameLength() const noexcept;

    // True when the name is exactly these bytes (compared byte by byte, the
    // name bounded as above).
    [[nodiscard]] bool hasName (const char* bytes, size_t numBytes) const noexcept;
};
