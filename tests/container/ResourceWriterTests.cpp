// The container writer: layout, round trips, and replacing the target safely.
#include "support/ContainerFixtures.h"

#include "container/ResourceFile.h"
#include "container/ResourceWriter.h"

#if JUCE_LINUX || JUCE_MAC
#include <unistd.h>
#endif

using namespace containertest;

namespace
{
juce::MemoryBlock fileBytes (const juce::File& f)
{
    juce::MemoryBlock b;
    EXPECT_TRUE (f.loadFileAsData (b));
    return b;
}

// Reads a little-endian field at a byte position. There is no bounds check, so the caller first
// makes sure that the block reaches that far.
juce::uint64 u64At (const juce::MemoryBlock& b, size_t pos)
{
    return juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (b.getData()) + pos);
}

juce::uint32 u32At (const juce::MemoryBlock& b, size_t pos)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (b.getData()) + pos);
}

// Four payloads that stress different things: short text, nothing at all, noise that gzip cannot
// shrink, and repetitive text that shrinks well. The noise has a fixed seed, so two calls give
// identical items and the files written from them can be compared byte for byte.
juce::Array<ResourceItem> sampleItems()
{
    juce::Array<ResourceItem> items;
    items.add ({ "__PRESET_META__", 2, bytesOf ("{\"display_name\":\"My Presets\",\"version\":1,\"preset_names\":[]}") });
    items.add ({ "empty", 7, {} });

    juce::MemoryBlock noise (5000);
    juce::Random (42).fillBitsRandomly (noise.getData(), noise.getSize());
    items.add ({ "noise", 0xdeadbeefu, noise });

    juce::MemoryOutputStream text;
    for (int i = 0; i < 2000; ++i)
        text << "line " << i << "\n";
    // The name has multi-byte characters, so its length in bytes differs from its length in
    // characters; the field in the file holds the UTF-8 bytes.
    items.add ({ juce::String::fromUTF8 ("pr\xc3\xa9set \xe2\x9c\x93"), 5, text.getMemoryBlock() });
    return items;
}

// The starting text in error shows that a successful write does not touch the caller's string.
juce::MemoryBlock writeAndLoad (const juce::File& target, const juce::Array<ResourceItem>& items)
{
    juce::String error = "untouched";
    EXPECT_TRUE (writeResourceFile (target, items, error)) << error;
    EXPECT_EQ (error, "untouched");
    return fileBytes (target);
}
} // namespace

TEST (GzipCompressBlock, EmptyInputIsAComplete20ByteStream)
{
    // The old content must be replaced, not appended to; otherwise the size below would be 28.
    juce::MemoryBlock out = bytesOf ("replaced");
    ASSERT_TRUE (gzipCompressBlock ({}, out));
    // 10 bytes of gzip header, 2 of an empty deflate block and 8 of trailer. Even an empty item
    // therefore takes up space in a container.
    ASSERT_EQ (out.getSize(), 20u);
    EXPECT_EQ ((juce::uint8) out[0], 0x1f);
    EXPECT_EQ ((juce::uint8) out[1], 0x8b);
    EXPECT_EQ ((juce::uint8) out[2], 8); // deflate

    const auto content = bytesOf (std::string (10000, 'z'));
    ASSERT_TRUE (gzipCompressBlock (content, out));
    EXPECT_LT (out.getSize(), 200u);
    // The stream reads from out without copying it, so out must stay unchanged until the
    // decompressor has finished.
    juce::MemoryInputStream in (out, false);
    juce::GZIPDecompressorInputStream gz (&in, false, juce::GZIPDecompressorInputStream::gzipFormat);
    juce::MemoryBlock back;
    gz.readIntoMemoryBlock (back);
    EXPECT_EQ (back, content);
}

TEST (ResourceWriter, EmptyListIsASixteenByteHeader)
{
    ScratchFolder scratch;
    const auto bytes = writeAndLoad (scratch.file ("empty.qel"), {});
    // The magic with its two zero bytes, major version 1, minor 0 and count 0, little-endian. The
    // explicit length keeps the zeros in the string.
    EXPECT_EQ (bytes, bytesOf (std::string ("QELRES\0\0\1\0\0\0\0\0\0\0", 16)));
}

TEST (ResourceWriter, LayoutOfHeaderRecordsAndPayloads)
{
    ScratchFolder scratch;
    const auto items = sampleItems();
    const auto bytes = writeAndLoad (scratch.file ("bank.qel"), items);

    ASSERT_GE (bytes.getSize(), 16u + 96u * 4);
    EXPECT_EQ (std::memcmp (bytes.getData(), "QELRES\0\0\1\0\0\0\4\0\0\0", 16), 0);

    // The first payload follows the table directly: 16 + 96 * 4 = 400.
    auto expectedOffset = (juce::uint64) (16 + 96 * items.size());
    for (int i = 0; i < items.size(); ++i)
    {
        // Within a record the name is at 0, the type at 64, the flags at 68, the offset at 72, the
        // stored size at 80 and the content size at 88.
        const auto rec = (size_t) (16 + 96 * i);
        const auto name = items[i].name.toStdString();
        EXPECT_EQ (std::string (static_cast<const char*> (bytes.getData()) + rec), name) << i;
        EXPECT_EQ (u32At (bytes, rec + 64), items[i].type) << i;
        // Each item is stored gzipped, the empty one included, so the flag is the same in all
        // records.
        EXPECT_EQ (u32At (bytes, rec + 68), 1u) << i;
        EXPECT_EQ (u64At (bytes, rec + 72), expectedOffset) << i;
        EXPECT_EQ (u64At (bytes, rec + 88), (juce::uint64) items[i].data.getSize()) << i;

        // The compressed size cannot be predicted here, so it is taken from the record. It is then
        // tested by adding it up: each payload must begin where the previous one ends, and the
        // last must end with the file.
        const auto stored = u64At (bytes, rec + 80);
        ASSERT_LE (expectedOffset + stored, (juce::uint64) bytes.getSize());
        EXPECT_EQ ((juce::uint8) bytes[(size_t) expectedOffset], 0x1f) << i; // a gzip stream
        if (items[i].data.isEmpty())
        {
            EXPECT_EQ (stored, 20u);
        }
        expectedOffset += stored;
    }
    EXPECT_EQ (expectedOffset, (juce::uint64) bytes.getSize()); // nothing after the last payload
}

TEST (ResourceWriter, RoundTripsThroughTheReader)
{
    ScratchFolder scratch;
    const auto items = sampleItems();
    const auto target = scratch.file ("bank.qel");
    writeAndLoad (target, items);

    ResourceFile rf;
    juce::String error;
    ASSERT_TRUE (rf.open (target, error)) << error;
    ASSERT_EQ (rf.entries.size(), items.size());
    for (const auto& item : items)
        EXPECT_EQ (stringOf (rf.readEntry (item.name, {})), stringOf (item.data)) << item.name;
    EXPECT_TRUE (rf.verifySignature ({}, error, false));

    // Writing again over the existing target replaces it.
    juce::Array<ResourceItem> fewer;
    fewer.add ({ "only", 1, bytesOf ("one") });
    // The new file is smaller than the old one, so old bytes left behind would show up.
    writeAndLoad (target, fewer);
    ASSERT_TRUE (rf.open (target, error));
    ASSERT_EQ (rf.entries.size(), 1);
    EXPECT_EQ (stringOf (rf.readEntry ("only", {})), "one");
    EXPECT_FALSE (scratch.file ("bank.tmp").exists());
    // Counts everything in the folder, so a temp file under some other name would be noticed as
    // well.
    EXPECT_EQ (scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (ResourceWriter, NamesAreCutToSixtyThreeBytes)
{
    ScratchFolder scratch;
    // 70 characters, 7 more than fit: the field has 64 bytes and the writer keeps the last one for
    // a terminating zero.
    const juce::String seventy = juce::String::repeatedString ("abcdefghij", 7);
    juce::Array<ResourceItem> items;
    items.add ({ seventy, 0, bytesOf ("long") });
    const auto target = scratch.file ("names.qel");
    const auto bytes = writeAndLoad (target, items);

    EXPECT_EQ (std::memcmp (static_cast<const char*> (bytes.getData()) + 16, seventy.toRawUTF8(), 63), 0);
    EXPECT_EQ (bytes[16 + 63], 0);

    ResourceFile rf;
    juce::String error;
    ASSERT_TRUE (rf.open (target, error));
    // The reader does not shorten the name it is asked for, so an item with a long name is found
    // only by its first 63 bytes.
    EXPECT_TRUE (rf.readEntry (seventy, {}).isEmpty());
    EXPECT_EQ (stringOf (rf.readEntry (seventy.substring (0, 63), {})), "long");
}

TEST (ResourceWriter, LeftoverTempFileDoesNotLeakIntoTheResult)
{
    ScratchFolder scratch;
    const auto items = sampleItems();
    const auto clean = writeAndLoad (scratch.file ("clean.qel"), items);

    // Much longer than the finished container. If the writer opened an existing temp file without
    // emptying it, the random tail would remain after the last payload and the comparison with the
    // clean file would fail.
    juce::MemoryBlock leftover (200000);
    juce::Random (7).fillBitsRandomly (leftover.getData(), leftover.getSize());
    scratch.write ("bank.tmp", leftover);

    EXPECT_EQ (writeAndLoad (scratch.file ("bank.qel"), items), clean);
    EXPECT_FALSE (scratch.file ("bank.tmp").exists());
}

TEST (ResourceWriter, TempFileNamesFollowTheTarget)
{
    ScratchFolder scratch;
    juce::Array<ResourceItem> items;
    items.add ({ "x", 0, bytesOf ("content") });

    // The temp file is the target's name without extension plus ".tmp"; where
    // that would be the target itself, the target's whole name plus ".tmp".
    for (const char* name : { "bank.qel", "no-extension", ".hidden", "two.dots.qel", "already.tmp" })
    {
        const auto target = scratch.file (name);
        scratch.write (name, bytesOf ("old content"));
        writeAndLoad (target, items);

        ResourceFile rf;
        juce::String error;
        ASSERT_TRUE (rf.open (target, error)) << name << ": " << error;
        EXPECT_EQ (stringOf (rf.readEntry ("x", {})), "content") << name;
        // With each target removed, anything still in the folder at the end is a temp file that
        // was left behind.
        ASSERT_TRUE (target.deleteFile());
    }
    EXPECT_EQ (scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

//==============================================================================
namespace
{
juce::Array<ResourceItem> newItems()
{
    juce::Array<ResourceItem> items;
    items.add ({ "new", 0, bytesOf ("new content") });
    return items;
}

// ASSERT_TRUE leaves only this helper, not the test that called it; it is there so that a missing
// file is not read.
void expectUnchanged (const juce::File& target, const juce::MemoryBlock& before)
{
    ASSERT_TRUE (target.existsAsFile());
    EXPECT_EQ (fileBytes (target), before);
}
} // namespace

TEST (ResourceWriterFailure, TempFileThatCannotBeCreatedLeavesTheTarget)
{
    ScratchFolder scratch;
    const auto before = bytesOf ("the user's bank, byte for byte");
    const auto target = scratch.write ("bank.qel", before);

    // Root may write anywhere, but nobody can open a folder as a file.
    ASSERT_TRUE (scratch.file ("bank.tmp").createDirectory());
    // The content keeps the folder from being deleted, so a clean-up step that tried to remove it
    // would fail, and the check at the end would show any loss.
    ASSERT_TRUE (scratch.file ("bank.tmp").getChildFile ("inside").replaceWithText ("x"));

    juce::String error;
    EXPECT_FALSE (writeResourceFile (target, newItems(), error));
    // The message names the temp file, since that is the path that could not be opened.
    EXPECT_EQ (error, "Cannot open for writing: " + scratch.file ("bank.tmp").getFullPathName());
    expectUnchanged (target, before);
    EXPECT_TRUE (scratch.file ("bank.tmp").getChildFile ("inside").existsAsFile()); // nothing deleted
}

TEST (ResourceWriterFailure, FolderThatCannotExist)
{
    ScratchFolder scratch;
    const auto plainFile = scratch.write ("not-a-folder", bytesOf ("x"));

    // One parent folder does not exist, the other is an ordinary file. The writer does not create
    // missing folders, so both fail when the temp file is opened, before any target can appear.
    for (const auto& target : { scratch.file ("missing").getChildFile ("bank.qel"), plainFile.getChildFile ("bank.qel") })
    {
        juce::String error;
        EXPECT_FALSE (writeResourceFile (target, newItems(), error));
        EXPECT_EQ (error, "Cannot open for writing: " + target.getSiblingFile ("bank.tmp").getFullPathName());
        EXPECT_FALSE (target.exists());
    }
    EXPECT_EQ (fileBytes (plainFile), bytesOf ("x"));
}

TEST (ResourceWriterFailure, FailedMoveLeavesTheTargetAndRemovesTheTemp)
{
    ScratchFolder scratch;
    // A folder that is not empty can be neither replaced nor deleted by a file.
    const auto target = scratch.file ("bank.qel");
    ASSERT_TRUE (target.createDirectory());
    const auto inside = target.getChildFile ("keep.txt");
    ASSERT_TRUE (inside.replaceWithText ("kept"));

    juce::String error;
    EXPECT_FALSE (writeResourceFile (target, newItems(), error));
    // Here the temp file was written in full and only the last step failed, so the message names
    // the target.
    EXPECT_EQ (error, "Cannot rename temp file to: " + target.getFullPathName());
    EXPECT_TRUE (target.isDirectory());
    EXPECT_EQ (inside.loadFileAsString(), "kept");
    EXPECT_FALSE (scratch.file ("bank.tmp").exists());
}

TEST (ResourceWriterFailure, EmptyFolderInTheWayIsReplacedByTheSecondMove)
{
    ScratchFolder scratch;
    const auto target = scratch.file ("bank.qel");
    ASSERT_TRUE (target.createDirectory());

    juce::String error;
    // Unlike the folder in the test above, this one is empty and can be removed, so the write has
    // to succeed.
    EXPECT_TRUE (writeResourceFile (target, newItems(), error)) << error;
    ResourceFile rf;
    ASSERT_TRUE (rf.open (target, error)) << error;
    EXPECT_EQ (stringOf (rf.readEntry ("new", {})), "new content");
    EXPECT_FALSE (scratch.file ("bank.tmp").exists());
}

TEST (ResourceWriterFailure, FailedWriteLeavesTheTargetAndRemovesTheTemp)
{
#if JUCE_LINUX
    ScratchFolder scratch;
    const auto before = bytesOf ("the user's bank, byte for byte");
    const auto target = scratch.write ("bank.qel", before);

    // The temp file leads to a device on which every write fails (disk full).
    const auto temp = scratch.file ("bank.tmp");
    // Opening /dev/full works and only writing to it fails, so the error has to be the one for
    // writing and not the one for opening.
    ASSERT_EQ (::symlink ("/dev/full", temp.getFullPathName().toRawUTF8()), 0);

    juce::String error;
    EXPECT_FALSE (writeResourceFile (target, sampleItems(), error));
    EXPECT_EQ (error, "Cannot write temp file: " + temp.getFullPathName());
    expectUnchanged (target, before);
    EXPECT_FALSE (temp.existsAsFile());
    // existsAsFile follows a link to what it points at, while this looks at the link itself.
    // Together they show that the link is gone.
    EXPECT_FALSE (temp.isSymbolicLink());
#else
    GTEST_SKIP() << "needs /dev/full to make every write fail";
#endif
}
