#include "container/ResourceWriter.h"

#include "container/ResourceEntry.h"
#include "platform/Platform.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
struct PreparedPayload
{
    juce::MemoryBlock stored;
    juce::uint64 contentSize = 0;
    juce::uint64 offset = 0;
    bool compressed = false;
};

// "<name without extension>.tmp" beside the target. A target whose own name
// would give that same file ("bank.tmp") gets "bank.tmp.tmp" instead: writing
// through the target itself would destroy it before the new content is whole.
juce::File tempFileFor (const juce::File& target)
{
    auto temp = target.getSiblingFile (target.getFileNameWithoutExtension() + ".tmp");
    if (temp == target)
        temp = target.getSiblingFile (target.getFileName() + ".tmp");
    return temp;
}

template <typename T>
bool writeLittleEndian (juce::OutputStream& out, T value)
{
    juce::uint8 bytes[sizeof (T)];
    for (size_t i = 0; i < sizeof (T); ++i)
        bytes[i] = (juce::uint8) ((juce::uint64) value >> (8 * i));
    return out.write (bytes, sizeof (bytes));
}

// Header, table and payloads; false as soon as one write fails.
bool writeContainer (juce::OutputStream& out, const juce::Array<ResourceItem>& items, const std::vector<PreparedPayload>& payloads)
{
    bool ok = out.write (ResourceFormat::magic, sizeof (ResourceFormat::magic)) && writeLittleEndian (out, ResourceFormat::majorVersion) && writeLittleEndian (out, ResourceFormat::minorVersion) && writeLittleEndian (out, (juce::uint32) items.size());

    for (int i = 0; ok && i < items.size(); ++i)
    {
        char name[ResourceFormat::nameSize] {};
        const auto utf8 = items.getReference (i).name.toUTF8();
        std::memcpy (name, utf8.getAddress(), juce::jmin (utf8.sizeInBytes() - 1, ResourceFormat::nameSize - 1));

        const auto& payload = payloads[(size_t) i];
        ok = out.write (name, sizeof (name)) && writeLittleEndian (out, items.getReference (i).type) && writeLittleEndian (out, payload.compressed ? ResourceFormat::flagCompressed : (juce::uint32) 0) && writeLittleEndian (out, payload.offset) && writeLittleEndian (out, (juce::uint64) payload.stored.getSize()) && writeLittleEndian (out, payload.contentSize);
    }

    for (size_t i = 0; ok && i < payloads.size(); ++i)
        ok = payloads[i].stored.isEmpty() || out.write (payloads[i].stored.getData(), payloads[i].stored.getSize());

    return ok;
}
} // namespace

bool gzipCompressBlock (const juce::MemoryBlock& input, juce::MemoryBlock& output)
{
    juce::MemoryOutputStream compressed;
    {
        juce::GZIPCompressorOutputStream gzip (compressed, 9, juce::GZIPCompressorOutputStream::windowBitsGZIP);
        if (! input.isEmpty())
            gzip.write (input.getData(), input.getSize());
        gzip.flush();
    }
    output = compressed.getMemoryBlock();
    return ! output.isEmpty();
}

bool writeResourceFile (const juce::File& target, const juce::Array<ResourceItem>& items, juce::String& error)
{
    // Everything is compressed before any file is touched.
    std::vector<PreparedPayload> payloads ((size_t) items.size());
    auto runningOffset = (juce::uint64) (ResourceFormat::headerSize + ResourceFormat::recordSize * (size_t) items.size());

    for (int i = 0; i < items.size(); ++i)
    {
        const auto& data = items.getReference (i).data;
        auto& payload = payloads[(size_t) i];

        payload.compressed = gzipCompressBlock (data, payload.stored);
        if (! payload.compressed)
            payload.stored = data;

        payload.contentSize = (juce::uint64) data.getSize();
        payload.offset = runningOffset;
        runningOffset += (juce::uint64) payload.stored.getSize();
    }

    const auto temp = tempFileFor (target);

    auto out = std::make_unique<juce::FileOutputStream> (temp, 16384);
    if (! out->openedOk())
    {
        error = "Cannot open for writing: " + temp.getFullPathName();
        return false;
    }

    // A leftover temp file is emptied, never appended to.
    bool ok = out->getPosition() == 0 || (out->setPosition (0) && out->truncate().wasOk());

    ok = ok && writeContainer (*out, items, payloads);

    // flush() writes the buffer and fsyncs on POSIX, so the new content is on
    // disk before it replaces the target. A short write sets no status, so the
    // size that reached the file is checked as well.
    out->flush();
    ok = ok && out->getStatus().wasOk();
    out.reset();
    ok = ok && temp.getSize() == (juce::int64) runningOffset;

    if (! ok)
    {
        temp.deleteFile();
        error = "Cannot write temp file: " + temp.getFullPathName();
        return false;
    }

    // One step, so that there is never a moment without a target. When the
    // system refuses, the target is removed and the move tried once more.
    if (qel::platform::replaceFileAtomically (temp, target))
        return true;

    target.deleteFile();
    if (! target.exists() && temp.moveFileTo (target))
        return true;

    error = "Cannot rename temp file to: " + target.getFullPathName();

    // With the target gone the temp file holds the only copy of the new content.
    if (target.exists())
        temp.deleteFile();
    return false;
}
