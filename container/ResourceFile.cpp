#include "container/ResourceFile.h"

#include "container/PayloadCipher.h"
#include "container/PngPreflight.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <string_view>

namespace
{
// Payloads are read in one piece into one block; from 2^31 bytes up they are
// beyond this reader.
constexpr juce::uint64 maxStoredSize = (juce::uint64) 1 << 31;

// Reads a little-endian number of sizeof (T) bytes; 0 when not all of them arrive.
template <typename T>
T readLittleEndian (juce::InputStream& in)
{
    juce::uint8 bytes[sizeof (T)] {};
    if (in.read (bytes, (int) sizeof (T)) != (int) sizeof (T))
        return 0;

    T value = 0;
    for (size_t i = sizeof (T); i-- > 0;)
        value = (T) ((value << 8) | bytes[i]);
    return value;
}

// An entry's name as the bytes it compares by.
std::string_view nameOf (const ResourceEntry& entry) noexcept
{
    return { entry.name, entry.getNameLength() };
}

// The inflated stream; an empty block once more than maxBytes would come out.
juce::MemoryBlock inflateGzip (const juce::MemoryBlock& stored, juce::uint64 maxBytes)
{
    juce::MemoryInputStream source (stored, false);
    juce::GZIPDecompressorInputStream gzip (&source, false, juce::GZIPDecompressorInputStream::gzipFormat);

    juce::MemoryOutputStream inflated;
    char buffer[16384];
    for (;;)
    {
        const auto n = gzip.read (buffer, (int) sizeof (buffer));
        if (n <= 0)
            break;
        if ((juce::uint64) inflated.getDataSize() + (juce::uint64) n > maxBytes)
            return {};
        inflated.write (buffer, (size_t) n);
    }
    return inflated.getMemoryBlock();
}
} // namespace

bool ResourceFile::open (const juce::File& containerFile, juce::String& error)
{
    loaded = false;
    file = containerFile;
    entries.clear();
    entries.minimiseStorageOverheads();
    positionsByName.clear();
    positionsByName.shrink_to_fit();
    searchedOnce = false;

    const auto path = file.getFullPathName();

    if (path.isEmpty() || ! file.existsAsFile())
    {
        error = "Resource file not found:\n" + path;
        return false;
    }

    juce::FileInputStream in (file);
    if (! in.openedOk())
    {
        error = "Could not open resource file:\n" + path;
        return false;
    }

    char magic[sizeof (ResourceFormat::magic)] {};
    if (in.read (magic, (int) sizeof (magic)) != (int) sizeof (magic) || std::memcmp (magic, ResourceFormat::magic, sizeof (magic)) != 0)
    {
        error = "Not a valid .qel resource file:\n" + path;
        return false;
    }

    const auto major = readLittleEndian<juce::uint16> (in);
    const auto minor = readLittleEndian<juce::uint16> (in);

    if (major != ResourceFormat::majorVersion)
    {
        error = "Unsupported resource file version " + juce::String (major) + "." + juce::String (minor) + " (expected " + juce::String (ResourceFormat::majorVersion) + ".x):\n" + path;
        return false;
    }

    // A count beyond what the file can hold is cut to the records that lie
    // wholly inside the file, so a hostile count never makes us allocate more
    // than the file's own size.
    const auto count = readLittleEndian<juce::uint32> (in);
    const auto fileSize = (juce::uint64) juce::jmax ((juce::int64) 0, in.getTotalLength());
    const auto recordsInFile = fileSize > ResourceFormat::headerSize
                                   ? (fileSize - ResourceFormat::headerSize) / ResourceFormat::recordSize
                                   : (juce::uint64) 0;
    const auto numRecords = (int) juce::jmin ((juce::uint64) count, recordsInFile, (juce::uint64) std::numeric_limits<int>::max());

    entries.ensureStorageAllocated (numRecords);

    // The table is read through a buffer: a file stream reads from the system
    // on every call, six calls per record.
    juce::BufferedInputStream table (in, 1 << 16);
    for (int i = 0; i < numRecords; ++i)
    {
        ResourceEntry entry;
        table.read (entry.name, (int) sizeof (entry.name)); // what arrives stays, the rest is zero
        entry.type = readLittleEndian<juce::uint32> (table);
        entry.flags = readLittleEndian<juce::uint32> (table);
        entry.offset = readLittleEndian<juce::uint64> (table);
        entry.storedSize = readLittleEndian<juce::uint64> (table);
        entry.contentSize = readLittleEndian<juce::uint64> (table);
        entries.add (entry);
    }

    loaded = true;
    return true;
}

juce::MemoryBlock ResourceFile::readEntry (const juce::String& entryName, const juce::String& keyText) const
{
    const auto utf8 = entryName.toUTF8();
    return readEntryByName (utf8.getAddress(), utf8.sizeInBytes() - 1, keyText);
}

juce::MemoryBlock ResourceFile::readEntryByName (const char* nameBytes, size_t numNameBytes, const juce::String& keyText) const
{
    if (! loaded)
        return {};

    const auto position = findEntry (nameBytes, numNameBytes);
    if (position < 0)
        return {};
    const auto* found = &entries.getReference (position);

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};

    // Checked before anything is allocated, and without offset + size, which
    // could wrap for values near 2^64.
    const auto fileSize = (juce::uint64) juce::jmax ((juce::int64) 0, in.getTotalLength());
    if (found->storedSize >= maxStoredSize || found->storedSize > limits.maxEntryBytes || found->offset > fileSize || found->storedSize > fileSize - found->offset)
        return {};

    juce::MemoryBlock block;
    if (found->storedSize > 0)
    {
        if (! in.setPosition ((juce::int64) found->offset))
            return {};

        block.setSize ((size_t) found->storedSize);
        if (in.read (block.getData(), (int) found->storedSize) != (int) found->storedSize)
            return {};
    }

    if ((found->flags & ResourceFormat::flagEnciphered) != 0 && keyText.isNotEmpty())
        block = decipherPayload (block, keyText, limits.maxKeyNumberBytes);

    if ((found->flags & ResourceFormat::flagCompressed) != 0)
        return inflateGzip (block, limits.maxEntryBytes);

    return block;
}

int ResourceFile::findEntry (const char* nameBytes, size_t numNameBytes) const
{
    // Only a name that an entry can hold can match; a longer one matches none.
    if (numNameBytes > ResourceFormat::nameSize)
        return -1;

    // The first lookup passes over the table once; so does any lookup after
    // the table was changed since the order was made.
    if (! searchedOnce || (! positionsByName.empty() && positionsByName.size() != (size_t) entries.size()))
    {
        searchedOnce = true;
        for (int i = 0; i < entries.size(); ++i)
            if (entries.getReference (i).hasName (nameBytes, numNameBytes))
                return i;
        return -1;
    }

    if (positionsByName.size() != (size_t) entries.size())
    {
        positionsByName.resize ((size_t) entries.size());
        std::iota (positionsByName.begin(), positionsByName.end(), 0);
        std::sort (positionsByName.begin(), positionsByName.end(), [this] (int a, int b)
                   {
                       const auto nameA = nameOf (entries.getReference (a));
                       const auto nameB = nameOf (entries.getReference (b));
                       return nameA != nameB ? nameA < nameB : a < b; });
    }

    const std::string_view wanted (nameBytes, numNameBytes);
    const auto first = std::lower_bound (positionsByName.begin(), positionsByName.end(), wanted, [this] (int position, std::string_view name)
                                         { return nameOf (entries.getReference (position)) < name; });

    if (first == positionsByName.end() || nameOf (entries.getReference (*first)) != wanted)
        return -1;
    return *first;
}

juce::Image ResourceFile::loadImage (const juce::String& entryName) const
{
    const auto data = readEntry (entryName, {});
    if (data.isEmpty())
        return {};

    // JUCE's PNG reader crashes on any libpng error, so only files that decode
    // cleanly reach it.
    if (! isDecodablePng (data.getData(), data.getSize()))
        return {};

    juce::MemoryInputStream in (data, false);
    juce::PNGImageFormat png;
    return png.decodeImage (in);
}
