#pragma once

#include <juce_core/juce_core.h>

// One entry to write into a container.
struct ResourceItem
{
    juce::String name;      // the first 63 UTF-8 bytes are stored
    juce::uint32 type = 0;  // the caller's tag, stored unchanged
    juce::MemoryBlock data; // the content, uncompressed
};

// Writes a whole container to target from items, every payload compressed, and
// replaces target only when the new file is complete and on disk.
//
// The file is written beside the target as "<name without extension>.tmp",
// flushed to disk and then moved over the target in one step, so that a crash
// leaves either the old or the new target, never neither. Synchronous on the
// caller's thread; two writers must not write the same target at once.
//
// Returns true only when target now holds the new container; on success error
// is left as it was. On failure error is set to:
//   "Cannot open for writing: " + temp path    nothing written or deleted
//   "Cannot write temp file: " + temp path    temp deleted, target untouched
//   "Cannot rename temp file to: " + target   temp deleted, unless the target
//                                              is gone (then it is the only copy)
[[nodiscard]] bool writeResourceFile (const juce::File& target, const juce::Array<ResourceItem>& items, juce::String& error);

// Compresses input as one gzip stream (level 9, window bits 31) into output,
// replacing what output held. True when output holds at least one byte; an
// empty input still gives a complete 20-byte stream.
[[nodiscard]] bool gzipCompressBlock (const juce::MemoryBlock& input, juce::MemoryBlock& output);
