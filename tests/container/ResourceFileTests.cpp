// The container reader: opening, the table limits, reading entries and images.
#include "support/ContainerFixtures.h"

#include "container/ResourceFile.h"

#if JUCE_LINUX
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

using namespace containertest;

namespace
{
// Takes the length explicitly, because a string built from the pointer alone would end at the
// first zero byte and lose the end of the magic.
std::string raw (const char* bytes, size_t n) { return { bytes, n }; }

// Builds a file without entries, so the result is the bare 16-byte header: 8 bytes of magic, 2 of
// major version, 2 of minor and 4 of record count. The version numbers are narrowed to 16 bits,
// hence 65535 as the largest one tested.
juce::MemoryBlock headerBytes (const std::string& magic, int major, int minor, juce::uint32 count)
{
    FixtureContainer c;
    c.magic = magic;
    c.major = (juce::uint16) major;
    c.minor = (juce::uint16) minor;
    c.count = count;
    return c.build();
}

// The clamp keeps the copy inside the source block when n is larger than the block.
juce::MemoryBlock prefix (const juce::MemoryBlock& b, size_t n) { return { b.getData(), juce::jmin (n, b.getSize()) }; }

// EXPECT does not stop the test, so after a failed open the caller gets an object with no entries.
// Tests that index into the table assert its size first.
ResourceFile openOrFail (const juce::File& f)
{
    ResourceFile rf;
    juce::String error;
    EXPECT_TRUE (rf.open (f, error)) << error;
    return rf;
}
} // namespace

//==============================================================================
struct OpenFailureCase
{
    const char* label;
    juce::MemoryBlock bytes;
    // Ends in a newline, and the test appends the full path to it.
    const char* messageStart; // followed by the full path
};

TEST (ResourceFileOpen, FailuresGiveTheirMessageAndThePath)
{
    ScratchFolder scratch;
    const auto valid = headerBytes (raw ("QELRES\0\0", 8), 1, 0, 0);

    // The magic is checked before the version: eight good bytes get past the first message and
    // fail with the second. A field that is only partly there reads as 0. In the nine-byte case
    // the one byte present is the 1 of the major version, yet the message says 0.0.
    const std::vector<OpenFailureCase> cases = {
        { "empty file", {}, "Not a valid .qel resource file:\n" },
        { "seven bytes of magic", prefix (valid, 7), "Not a valid .qel resource file:\n" },
        { "non-zero seventh byte", headerBytes (raw ("QELRES\1\0", 8), 1, 0, 0), "Not a valid .qel resource file:\n" },
        { "non-zero eighth byte", headerBytes (raw ("QELRES\0X", 8), 1, 0, 0), "Not a valid .qel resource file:\n" },
        { "lower-case magic", headerBytes (raw ("qelres\0\0", 8), 1, 0, 0), "Not a valid .qel resource file:\n" },
        { "garbage", bytesOf ("PK\3\4 this is some other archive entirely"), "Not a valid .qel resource file:\n" },
        { "version 2.0", headerBytes (raw ("QELRES\0\0", 8), 2, 0, 0), "Unsupported resource file version 2.0 (expected 1.x):\n" },
        { "version 0.0", headerBytes (raw ("QELRES\0\0", 8), 0, 0, 0), "Unsupported resource file version 0.0 (expected 1.x):\n" },
        { "version 65535.65535", headerBytes (raw ("QELRES\0\0", 8), 65535, 65535, 0), "Unsupported resource file version 65535.65535 (expected 1.x):\n" },
        { "magic only: major unreadable counts as 0", prefix (valid, 8), "Unsupported resource file version 0.0 (expected 1.x):\n" },
        { "one byte of major", prefix (valid, 9), "Unsupported resource file version 0.0 (expected 1.x):\n" },
    };

    for (const auto& c : cases)
    {
        const auto f = scratch.write ("case.qel", c.bytes);
        ResourceFile rf;
        juce::String error;
        // A failed open still records which file was tried, while the table stays empty and loaded
        // stays false.
        EXPECT_FALSE (rf.open (f, error)) << c.label;
        EXPECT_EQ (error, juce::String (c.messageStart) + f.getFullPathName()) << c.label;
        EXPECT_FALSE (rf.loaded) << c.label;
        EXPECT_TRUE (rf.entries.isEmpty()) << c.label;
        EXPECT_EQ (rf.file, f) << c.label;
    }
}

TEST (ResourceFileOpen, MissingEmptyPathAndFolderAreNotFound)
{
    ScratchFolder scratch;
    // An empty path, a path with nothing behind it and an existing folder share one message: only
    // something that exists and is not a folder gets as far as being opened.
    const juce::File cases[] = { juce::File(), scratch.file ("missing.qel"), scratch.get() };

    for (const auto& f : cases)
    {
        ResourceFile rf;
        juce::String error;
        EXPECT_FALSE (rf.open (f, error));
        EXPECT_EQ (error, "Resource file not found:\n" + f.getFullPathName());
    }
}

TEST (ResourceFileOpen, UnreadableFileCannotBeOpened)
{
#if JUCE_LINUX
    // Permission bits do not stop root, but a device node without a driver
    // exists and cannot be opened (ENXIO).
    ScratchFolder scratch;
    const auto f = scratch.file ("device.qel");
    // Creating a device node needs a privilege that ordinary users and many containers lack, so a
    // refusal skips the test instead of failing it.
    if (::mknod (f.getFullPathName().toRawUTF8(), S_IFCHR | 0644, makedev (3000, 0)) != 0)
        GTEST_SKIP() << "cannot create a device node here (needs CAP_MKNOD)";

    ResourceFile rf;
    juce::String error;
    EXPECT_FALSE (rf.open (f, error));
    // The node exists, so this must be the message for a failed open and not the one for a missing
    // file.
    EXPECT_EQ (error, "Could not open resource file:\n" + f.getFullPathName());
    EXPECT_FALSE (rf.loaded);
#else
    GTEST_SKIP() << "needs a Linux device node to make a file that exists but cannot be opened";
#endif
}

TEST (ResourceFileOpen, ShortHeadersAndForeignMinorVersionsOpen)
{
    ScratchFolder scratch;
    // Minor version 7 shows that only the major number decides whether a file is accepted.
    const auto full = headerBytes (raw ("QELRES\0\0", 8), 1, 7, 0);

    struct Case
    {
        const char* label;
        juce::MemoryBlock bytes;
    };
    // Ten bytes, the magic and the major version, are the least that opens. Anything missing after
    // that counts as 0, so such a file is a valid container with no records.
    const Case cases[] = {
        { "10 bytes: minor unreadable", prefix (full, 10) },
        { "12 bytes: count unreadable", prefix (full, 12) },
        { "15 bytes: count partly there", prefix (full, 15) },
        { "16 bytes, version 1.7", full },
        { "version 1.65535", headerBytes (raw ("QELRES\0\0", 8), 1, 65535, 0) },
    };

    for (const auto& c : cases)
    {
        const auto f = scratch.write ("short.qel", c.bytes);
        ResourceFile rf;
        // A successful open must leave the caller's string alone, so it starts with a value that
        // would show any write, even the assignment of an empty string.
        juce::String error = "untouched";
        EXPECT_TRUE (rf.open (f, error)) << c.label;
        EXPECT_EQ (error, "untouched") << c.label;
        EXPECT_TRUE (rf.loaded) << c.label;
        EXPECT_TRUE (rf.entries.isEmpty()) << c.label;
        EXPECT_TRUE (rf.readEntry ({}, {}).isEmpty()) << c.label;
        EXPECT_TRUE (rf.readEntry ("anything", {}).isEmpty()) << c.label;
    }
}

TEST (ResourceFileOpen, ReadsEveryFieldOfEveryRecord)
{
    ScratchFolder scratch;
    FixtureContainer c;
    c.minor = 3;
    // The two nullopt values let the fixture work out the real offset and stored size. The numbers
    // have differing bytes, so a wrong byte order or a mixed-up field would show.
    c.entries.push_back ({ "first", 0x01020304u, 0xfffffff0u, bytesOf ("abc"), std::nullopt, std::nullopt, 0x1122334455667788ull });
    // Offset and stored size are given by hand and point far outside the file. Opening keeps them
    // as they are; the range is checked when an entry is read.
    c.entries.push_back ({ "second", 5, 1, bytesOf ("defg"), (juce::uint64) 0xfedcba9876543210ull, (juce::uint64) 0x8000000000000001ull, 42 });

    const auto rf = openOrFail (scratch.write ("fields.qel", c.build()));
    ASSERT_EQ (rf.entries.size(), 2);

    const auto& a = rf.entries.getReference (0);
    EXPECT_EQ (std::string (a.name), "first");
    EXPECT_EQ (a.type, 0x01020304u);
    EXPECT_EQ (a.flags, 0xfffffff0u); // no field is validated
    // Payloads begin straight after the table: 16 + 2 * 96 = 208.
    EXPECT_EQ (a.offset, 16u + 2 * 96u);
    EXPECT_EQ (a.storedSize, 3u);
    EXPECT_EQ (a.contentSize, 0x1122334455667788ull);

    const auto& b = rf.entries.getReference (1);
    EXPECT_EQ (std::string (b.name), "second");
    // These values need all 64 bits, so a detour through a 32-bit type would lose part of them.
    EXPECT_EQ (b.offset, 0xfedcba9876543210ull);
    EXPECT_EQ (b.storedSize, 0x8000000000000001ull);
    EXPECT_EQ (b.contentSize, 42u);
}

TEST (ResourceFileOpen, KeepsOnlyTheRecordsTheFileHolds)
{
    ScratchFolder scratch;
    FixtureContainer c;
    // Both payloads are empty, so the uncut file ends with its table at 16 + 2 * 96 = 208 bytes.
    // The types 1 and 2 let the loop below tell which records were kept.
    c.entries.push_back ({ "a", 1, 0, {} });
    c.entries.push_back ({ "b", 2, 0, {} });

    struct Case
    {
        const char* label;
        juce::uint32 count;
        size_t cutTo; // file bytes kept; 0 keeps all
        int expectedRecords;
    };
    // The number of records is the smaller of the count and the whole records present. Cut to 16 +
    // 96 + 50 = 162 bytes, the file holds one record and 50 bytes of the next, so one is kept. Cut
    // to 111 bytes, it lacks the last byte of the first record and none is kept. A count of
    // 0xffffffff must therefore not be taken as the table's size.
    const Case cases[] = {
        { "count far beyond the file", 0xffffffffu, 0, 2 },
        { "count one more than present", 3, 0, 2 },
        { "half a record at the end is not a record", 0xffffffffu, 16 + 96 + 50, 1 },
        { "count smaller than present", 1, 0, 1 },
        { "table cut inside the first record", 2, 16 + 95, 0 },
    };

    for (const auto& k : cases)
    {
        // A copy for each case, so that one case's count does not carry over to the next.
        auto fixture = c;
        fixture.count = k.count;
        auto bytes = fixture.build();
        if (k.cutTo != 0)
            bytes.setSize (k.cutTo);

        const auto rf = openOrFail (scratch.write ("count.qel", bytes));
        ASSERT_EQ (rf.entries.size(), k.expectedRecords) << k.label;
        for (int i = 0; i < rf.entries.size(); ++i)
            EXPECT_EQ (rf.entries.getReference (i).type, (juce::uint32) (i + 1)) << k.label;
    }
}

TEST (ResourceFileOpen, AFailedOpenResetsALoadedObject)
{
    ScratchFolder scratch;
    FixtureContainer c;
    c.entries.push_back ({ "x", 0, 0, bytesOf ("payload") });
    const auto good = scratch.write ("good.qel", c.build());

    // The same object is used throughout, because the point is what the second open does to the
    // state left by the first.
    ResourceFile rf;
    juce::String error;
    ASSERT_TRUE (rf.open (good, error));
    ASSERT_EQ (rf.entries.size(), 1);

    EXPECT_FALSE (rf.open (scratch.get(), error));
    EXPECT_EQ (error, "Resource file not found:\n" + scratch.get().getFullPathName());
    EXPECT_FALSE (rf.loaded);
    EXPECT_TRUE (rf.entries.isEmpty());
    // The object now names the path that failed, not the file it had loaded before, and the old
    // table is gone with it.
    EXPECT_EQ (rf.file, scratch.get());
    EXPECT_TRUE (rf.readEntry ("x", {}).isEmpty());

    ASSERT_TRUE (rf.open (good, error)); // may be opened again
    EXPECT_EQ (stringOf (rf.readEntry ("x", {})), "payload");
}

//==============================================================================
TEST (ResourceFileRead, FindsTheFirstEntryByExactName)
{
    ScratchFolder scratch;
    // Fills the 64-byte name field completely, leaving no room for a terminating zero. The type
    // field follows directly, and 0x41414141 reads as "AAAA" there.
    const std::string sixtyFour (64, 'n');

    FixtureContainer c;
    c.entries.push_back ({ "dup", 0, 0, bytesOf ("first") });
    c.entries.push_back ({ "dup", 0, 0, bytesOf ("second") });
    c.entries.push_back ({ "dupe", 0, 0, bytesOf ("longer name") });
    // 64 non-zero name bytes, followed by a type whose bytes are letters too.
    c.entries.push_back ({ sixtyFour, 0x41414141u, 0, bytesOf ("sixty-four") });
    // The name ends at its first zero byte, so this entry's name is empty and "hidden" is never
    // part of it.
    c.entries.push_back ({ raw ("\0hidden", 7), 0, 0, bytesOf ("empty name") });
    c.entries.push_back ({ "caf\xc3\xa9", 0, 0, bytesOf ("utf-8") });

    const auto rf = openOrFail (scratch.write ("names.qel", c.build()));

    EXPECT_EQ (stringOf (rf.readEntry ("dup", {})), "first");
    EXPECT_EQ (stringOf (rf.readEntry ("dupe", {})), "longer name");
    EXPECT_EQ (stringOf (rf.readEntry (sixtyFour, {})), "sixty-four");
    // Would match if the reader ran past the name field into the type. The 63-character lookup
    // after it would match if only the length of the requested name were compared.
    EXPECT_TRUE (rf.readEntry (sixtyFour + "AAAA", {}).isEmpty());
    EXPECT_TRUE (rf.readEntry (sixtyFour.substr (0, 63), {}).isEmpty());
    EXPECT_EQ (stringOf (rf.readEntry ({}, {})), "empty name");
    EXPECT_TRUE (rf.readEntry ("hidden", {}).isEmpty());
    EXPECT_EQ (stringOf (rf.readEntry (juce::String::fromUTF8 ("caf\xc3\xa9"), {})), "utf-8");
    EXPECT_TRUE (rf.readEntry ("Dup", {}).isEmpty()); // case matters
    EXPECT_TRUE (rf.readEntry ("missing", {}).isEmpty());
    // The first lookup passes over the table, later ones search it in name
    // order: the first of two equal names is found either way.
    EXPECT_EQ (stringOf (rf.readEntry ("dup", {})), "first");

    // Without a terminator the length has to stop at the field's size.
    EXPECT_EQ (rf.entries.getReference (3).getNameLength(), 64u);
}

TEST (ResourceFileRead, PayloadsOutsideTheFileGiveAnEmptyBlock)
{
    ScratchFolder scratch;
    const auto max = std::numeric_limits<juce::uint64>::max();

    // Ten records and one 10-byte payload: the file is 16 + 960 + 10 bytes.
    const auto start = (juce::uint64) (16 + 96 * 10);
    // 16 + 960 + 10 = 986, the first offset outside the file.
    const auto fileSize = start + 10;

    struct Case
    {
        const char* name;
        juce::uint64 offset, size;
    };
    // From start = 976, a size of 11 ends at 987, one byte too far. With offset max - 3 and size 8
    // the sum wraps around to 4, which a plain "offset + size <= file size" test would accept, so
    // the check must not rely on that sum. The huge sizes must be refused before any memory is
    // requested for them.
    const Case cases[] = {
        { "one past the end", start, 11 },
        { "offset at the end, one byte", fileSize, 1 },
        { "offset beyond the end", fileSize + 100, 1 },
        { "size near 2^64", start, max },
        { "offset near 2^64, wrapping sum", max - 3, 8 },
        { "both near 2^64", max, max },
        { "size 2^31", 0, (juce::uint64) 1 << 31 },
        { "size 2^63, compressed and enciphered", start, (juce::uint64) 1 << 63 },
    };

    FixtureContainer c;
    c.entries.push_back ({ "inside", 0, 0, bytesOf ("0123456789") });
    // Flags 3 marks the entries as both gzipped and enciphered, so a bad range has to be caught
    // before either step gets to work on the data.
    for (const auto& k : cases)
        c.entries.push_back ({ k.name, 0, 3, {}, k.offset, k.size });
    // The opposite boundary: offset 0 and a size ending exactly at the end of the file are in
    // range. An entry may even cover the header and the table.
    c.entries.push_back ({ "whole file", 0, 0, {}, (juce::uint64) 0, fileSize });
    const auto bytes = c.build();
    // Guards the arithmetic above. If the fixture's layout changed, the cases would no longer sit
    // on the boundary they name.
    ASSERT_EQ ((juce::uint64) bytes.getSize(), fileSize);

    const auto rf = openOrFail (scratch.write ("outside.qel", bytes));
    ASSERT_EQ (rf.entries.size(), 10);

    EXPECT_EQ (stringOf (rf.readEntry ("inside", {})), "0123456789");
    for (const auto& k : cases)
    {
        EXPECT_TRUE (rf.readEntry (k.name, {}).isEmpty()) << k.name;
        // Repeated with a key, so that the path which deciphers meets the same ranges.
        EXPECT_TRUE (rf.readEntry (k.name, "3,abcdef").isEmpty()) << k.name;
    }
    EXPECT_EQ (rf.readEntry ("whole file", {}), bytes);
}

TEST (ResourceFileRead, DecodesByFlags)
{
    ScratchFolder scratch;
    const auto content = bytesOf ("The quick brown fox jumps over the lazy dog, again and again and again.");
    const auto gz = gzipOf (content);

    // Bit 0 of the flags says gzip and bit 1 says enciphered. 0xfffffff0 has neither set, so that
    // payload comes back as stored.
    FixtureContainer c;
    c.entries.push_back ({ "plain", 0, 0, content });
    c.entries.push_back ({ "gzip", 0, 1, gz });
    c.entries.push_back ({ "empty plain", 0, 0, {} });
    c.entries.push_back ({ "empty gzip flag", 0, 1, {} });
    c.entries.push_back ({ "enciphered, empty key", 0, 2, content });
    c.entries.push_back ({ "enciphered gzip, empty key", 0, 3, gz });
    c.entries.push_back ({ "gzip flag over plain bytes", 0, 1, content });
    c.entries.push_back ({ "unknown flag bits", 0, 0xfffffff0u, content });

    const auto rf = openOrFail (scratch.write ("flags.qel", c.build()));

    EXPECT_EQ (rf.readEntry ("plain", {}), content);
    EXPECT_EQ (rf.readEntry ("gzip", {}), content);
    EXPECT_TRUE (rf.readEntry ("empty plain", {}).isEmpty());
    EXPECT_TRUE (rf.readEntry ("empty gzip flag", {}).isEmpty());
    // With an empty key an enciphered payload goes on as stored.
    EXPECT_EQ (rf.readEntry ("enciphered, empty key", {}), content);
    // Having no key skips only the deciphering; the gzip bit is still honoured and the payload is
    // inflated.
    EXPECT_EQ (rf.readEntry ("enciphered gzip, empty key", {}), content);
    // Bytes that are not gzip give an empty block. They are not handed back undecoded.
    EXPECT_TRUE (rf.readEntry ("gzip flag over plain bytes", {}).isEmpty());
    EXPECT_EQ (rf.readEntry ("unknown flag bits", {}), content);
}

TEST (ResourceFileRead, BrokenGzipYieldsAtMostWhatInflatedBeforeTheFault)
{
    ScratchFolder scratch;
    juce::MemoryOutputStream text;
    // A fixed seed makes the text, and so the place of the cut and of the flipped byte, the same
    // on every run.
    juce::Random random (1234);
    for (int i = 0; i < 20000; ++i)
        text << juce::String (random.nextInt (1000)) << " ";
    const auto content = text.getMemoryBlock();
    const auto gz = gzipOf (content);

    auto flipped = gz;
    flipped[gz.getSize() / 2] = (char) (flipped[gz.getSize() / 2] ^ 0x55);

    FixtureContainer c;
    c.entries.push_back ({ "cut", 0, 1, prefix (gz, gz.getSize() / 2) });
    // A gzip header without optional fields is 10 bytes long, so no compressed data is left and
    // nothing can come out.
    c.entries.push_back ({ "header only", 0, 1, prefix (gz, 10) });
    c.entries.push_back ({ "flipped", 0, 1, flipped });
    // The last 8 bytes are the CRC and the length of the content. The deflate data before them is
    // complete.
    c.entries.push_back ({ "no trailer", 0, 1, prefix (gz, gz.getSize() - 8) });

    const auto rf = openOrFail (scratch.write ("broken.qel", c.build()));

    for (const char* name : { "cut", "header only", "flipped", "no trailer" })
    {
        const auto got = rf.readEntry (name, {});
        ASSERT_LE (got.getSize(), content.getSize()) << name;
        // A flipped byte may inflate to wrong content before the fault is noticed, so for that
        // entry only the size is bounded. The shortened streams hold correct data up to the cut
        // and must give a true prefix.
        if (std::string (name) != "flipped")
        {
            EXPECT_EQ (stringOf (got), stringOf (content).substr (0, got.getSize())) << name; // a prefix
        }
    }
    EXPECT_LT (rf.readEntry ("cut", {}).getSize(), content.getSize());
    EXPECT_TRUE (rf.readEntry ("header only", {}).isEmpty());
}

TEST (ResourceFileRead, NotLoadedReadsNothing)
{
    ResourceFile rf;
    EXPECT_FALSE (rf.loaded);
    EXPECT_TRUE (rf.readEntry ("x", {}).isEmpty());
    EXPECT_TRUE (rf.loadImage ("x").isNull());
}

TEST (ResourceFileRead, ReadsWhatTheFileHoldsAtTheTimeOfEachRead)
{
    ScratchFolder scratch;
    FixtureContainer c;
    c.entries.push_back ({ "x", 0, 0, bytesOf ("before") });
    const auto f = scratch.write ("changing.qel", c.build());
    const auto rf = openOrFail (f);

    // Same length as "before", so the offset and size that rf took from the table at open still
    // fit the rewritten file. Only the payload differs.
    c.entries[0].payload = bytesOf ("after!");
    scratch.write ("changing.qel", c.build());
    EXPECT_EQ (stringOf (rf.readEntry ("x", {})), "after!");

    ASSERT_TRUE (f.deleteFile());
    // The table is still in memory, but the payload is fetched from the path at each read, so a
    // deleted file gives an empty block and not the earlier content.
    EXPECT_TRUE (rf.readEntry ("x", {}).isEmpty());
}

//==============================================================================
TEST (ResourceFileImage, DecodesPngEntriesOnly)
{
    ScratchFolder scratch;
    juce::Image image (juce::Image::ARGB, 3, 2, true);
    image.setPixelAt (0, 0, juce::Colour (0xff102030));
    // Half transparent. Pixels are stored with premultiplied alpha, which can round the colour, so
    // only the alpha of this pixel is compared below; the opaque one is compared in full.
    image.setPixelAt (2, 1, juce::Colour (0x80ff0000));
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, png));
    const auto pngBytes = png.getMemoryBlock();

    FixtureContainer c;
    // The entry is gzipped, so decoding has to work on the inflated bytes and not on the stored
    // ones.
    c.entries.push_back ({ "png", 0, 1, gzipOf (pngBytes) });
    c.entries.push_back ({ "not png", 0, 0, bytesOf ("GIF89a definitely not a png") });
    c.entries.push_back ({ "cut png", 0, 0, prefix (pngBytes, pngBytes.getSize() / 2) });
    c.entries.push_back ({ "empty", 0, 0, {} });

    const auto rf = openOrFail (scratch.write ("images.qel", c.build()));

    const auto got = rf.loadImage ("png");
    ASSERT_TRUE (got.isValid());
    EXPECT_EQ (got.getWidth(), 3);
    EXPECT_EQ (got.getHeight(), 2);
    EXPECT_EQ (got.getPixelAt (0, 0).getARGB(), 0xff102030u);
    EXPECT_EQ (got.getPixelAt (2, 1).getAlpha(), 0x80);

    // Wrong format, cut data, no data and no such entry look the same to the caller: a null image.
    EXPECT_TRUE (rf.loadImage ("not png").isNull());
    EXPECT_TRUE (rf.loadImage ("cut png").isNull());
    EXPECT_TRUE (rf.loadImage ("empty").isNull());
    EXPECT_TRUE (rf.loadImage ("missing").isNull());
}
