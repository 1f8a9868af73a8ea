// Images from containers: only PNG files that libpng decodes without an error
// reach JUCE's PNG reader (which crashes the process on any libpng error).
#include "support/ContainerFixtures.h"
#include "PngFixtures.h"

#include "container/PngPreflight.h"
#include "container/ResourceFile.h"

#include <juce_graphics/juce_graphics.h>

#include <zlib.h>

using namespace containertest;

namespace
{
// A PNG assembled chunk by chunk, CRCs computed, so that each damage below is
// the only thing wrong with the file.
struct PngBuilder
{
    // Chunks are appended in call order and nothing checks that order, so a test can put IDAT
    // before IHDR or leave IEND out.
    juce::MemoryOutputStream out;

    PngBuilder() { out.write ("\x89PNG\r\n\x1a\n", 8); }

    // Writes length, type, body and CRC. The length counts the body alone, while the CRC covers
    // type and body. An empty body therefore gives 4 + 4 + 0 + 4 = 12 bytes, which is what the "no
    // IEND" case cuts off the end.
    PngBuilder& chunk (const char* type, const juce::MemoryBlock& body, bool breakCrc = false)
    {
        juce::MemoryOutputStream typed;
        typed.write (type, 4);
        typed << body;
        auto crc = (juce::uint32) crc32 (crc32 (0L, nullptr, 0), static_cast<const Bytef*> (typed.getData()), (uInt) typed.getDataSize());
        // One flipped bit is enough for a mismatch, and the length and body stay correct.
        if (breakCrc)
            crc ^= 1;
        out.writeIntBigEndian ((int) body.getSize());
        out << typed.getMemoryBlock();
        out.writeIntBigEndian ((int) crc);
        return *this;
    }

    juce::MemoryBlock build() const { return out.getMemoryBlock(); }
};

// The parameters are ordered by how often the tests vary them, not as in the file: the bytes go
// out as compression, filter, interlace. So ihdr (2, 2, 8, 6, 0, 1) means compression method 1,
// and a seventh argument sets the filter method.
juce::MemoryBlock ihdr (juce::uint32 w, juce::uint32 h, int depth, int colourType, int interlace = 0, int compression = 0, int filter = 0)
{
    juce::MemoryOutputStream o;
    o.writeIntBigEndian ((int) w);
    o.writeIntBigEndian ((int) h);
    for (int b : { depth, colourType, compression, filter, interlace })
        o.writeByte ((char) b);
    return o.getMemoryBlock();
}

juce::MemoryBlock zlibOf (const juce::MemoryBlock& raw)
{
    // compressBound gives the worst case; compress then overwrites size with the real length. The
    // block must be cut to that length, or unused bytes would follow the zlib stream inside IDAT.
    auto size = compressBound ((uLong) raw.getSize());
    juce::MemoryBlock out ((size_t) size);
    EXPECT_EQ (compress (static_cast<Bytef*> (out.getData()), &size, static_cast<const Bytef*> (raw.getData()), (uLong) raw.getSize()), Z_OK);
    out.setSize ((size_t) size);
    return out;
}

// Rows of a 2x2 RGBA image, each with the given filter type byte.
juce::MemoryBlock rgbaRows (int filterType = 0, int rows = 2)
{
    // A row is one filter byte and 2 pixels of 4 bytes, 9 bytes in all. Row 0 holds the samples 0
    // to 7 and row 1 holds 40 to 47, so the full image takes 18 bytes and rows = 1 delivers only
    // 9.
    juce::MemoryOutputStream o;
    for (int y = 0; y < rows; ++y)
    {
        o.writeByte ((char) filterType);
        for (int i = 0; i < 8; ++i)
            o.writeByte ((char) (40 * y + i));
    }
    return o.getMemoryBlock();
}

juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryOutputStream o;
    for (auto v : values)
        o.writeByte ((char) v);
    return o.getMemoryBlock();
}

juce::MemoryBlock fixture (const unsigned char* data, size_t size) { return { data, size }; }

struct PngCase
{
    const char* label;
    juce::MemoryBlock png;
};

// Takes the whole route a skin image takes: container on disk, open, entry lookup, optional
// gunzip, decode. The scratch folder has to live until loadImage returns, because payloads are
// read from the file at that moment. A failed open is recorded and the function goes on to return
// a null image.
juce::Image decodeThroughContainer (const juce::MemoryBlock& png, bool compressed)
{
    ScratchFolder scratch;
    FixtureContainer c;
    c.entries.push_back ({ "img", 0, compressed ? 1u : 0u, compressed ? gzipOf (png) : png });
    ResourceFile rf;
    juce::String error;
    EXPECT_TRUE (rf.open (scratch.write ("img.qel", c.build()), error)) << error;
    return rf.loadImage ("img");
}
} // namespace

TEST (PngPreflight, AcceptsValidFilesOfEveryLayout)
{
    juce::Image image (juce::Image::ARGB, 7, 5, true);
    image.setPixelAt (3, 2, juce::Colours::orange);
    juce::MemoryOutputStream written;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, written));

    const auto built = PngBuilder()
                           .chunk ("IHDR", ihdr (2, 2, 8, 6))
                           .chunk ("teSt", bytesOf ("an ancillary chunk libpng skips"))
                           .chunk ("IDAT", zlibOf (rgbaRows (1)))
                           .chunk ("IEND", {})
                           .build();

    using namespace pngfixtures;
    const PngCase cases[] = {
        { "written by JUCE", written.getMemoryBlock() },
        { "built here, filter type 1, unknown ancillary chunk", built },
        { "interlaced RGB", fixture (interlacedRgb, sizeof (interlacedRgb)) },
        { "palette", fixture (palette, sizeof (palette)) },
        { "1-bit grey", fixture (bilevelGrey, sizeof (bilevelGrey)) },
        { "16-bit RGBA", fixture (rgba16, sizeof (rgba16)) },
    };

    for (const auto& c : cases)
    {
        // The check is asked directly and then through loadImage, which shows that accepted files
        // also decode. These entries are gzipped; the uncompressed path follows after the loop.
        EXPECT_TRUE (isDecodablePng (c.png.getData(), c.png.getSize())) << c.label;
        const auto decoded = decodeThroughContainer (c.png, true);
        EXPECT_TRUE (decoded.isValid()) << c.label;
    }

    const auto juceImage = decodeThroughContainer (written.getMemoryBlock(), false);
    ASSERT_TRUE (juceImage.isValid());
    EXPECT_EQ (juceImage.getWidth(), 7);
    // Orange is opaque, so premultiplied alpha cannot alter the value and an exact comparison
    // holds.
    EXPECT_EQ (juceImage.getPixelAt (3, 2).getARGB(), juce::Colours::orange.getARGB());
}

TEST (PngPreflight, RefusesEveryFileThatWouldReachLibpngsErrorPath)
{
    const auto rows = zlibOf (rgbaRows());
    auto badAdler = rows;
    // The last byte of a zlib stream belongs to its Adler-32 check value, so the deflate data
    // before it still inflates fully. The chunk CRC is computed over the altered bytes and
    // matches, leaving only the zlib check to fail.
    badAdler[badAdler.getSize() - 1] = (char) (badAdler[badAdler.getSize() - 1] ^ 0xff);
    auto cutStream = rows;
    cutStream.setSize (rows.getSize() / 2);
    const auto good = PngBuilder().chunk ("IHDR", ihdr (2, 2, 8, 6)).chunk ("IDAT", rows).chunk ("IEND", {}).build();
    auto flipped = good;
    // Signature, chunk length and chunk type take 8 + 4 + 4 = 16 bytes and the width the next 4,
    // so byte 20 is the top byte of the height: 2 becomes 0x01000002. The stored CRC no longer
    // matches either.
    flipped[20] = (char) (flipped[20] ^ 0x01);

    // Gives every case a sound chunk sequence with correct CRCs, so the refusal has to come from
    // the header values or the image data.
    auto withIhdr = [] (const juce::MemoryBlock& header, const juce::MemoryBlock& idat)
    {
        return PngBuilder().chunk ("IHDR", header).chunk ("IDAT", idat).chunk ("IEND", {}).build();
    };

    // Several cases sit right at a limit: 1000001 rows, and an ancillary body of 8000001 bytes.
    // The palette cases use six zero bytes, two rows of one filter byte and two indices, so their
    // pixel data has the right length and only the palette is at fault. In "one row short" the
    // zlib stream is complete but inflates to 9 of the 18 bytes needed.
    const std::vector<PngCase> cases = {
        { "not a PNG", bytesOf ("GIF89a, or anything else") },
        { "empty", {} },
        { "signature only", juce::MemoryBlock (good.getData(), 8) },
        { "cut in the middle", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "no IEND", juce::MemoryBlock (good.getData(), good.getSize() - 12) },
        { "flipped bit in IHDR", flipped },
        { "IDAT CRC wrong", PngBuilder().chunk ("IHDR", ihdr (2, 2, 8, 6)).chunk ("IDAT", rows, true).chunk ("IEND", {}).build() },
        { "ancillary CRC wrong", PngBuilder().chunk ("IHDR", ihdr (2, 2, 8, 6)).chunk ("tEXt", bytesOf ("a\0b"), true).chunk ("IDAT", rows).chunk ("IEND", {}).build() },
        { "IDAT before IHDR", PngBuilder().chunk ("IDAT", rows).chunk ("IHDR", ihdr (2, 2, 8, 6)).chunk ("IEND", {}).build() },
        { "ancillary before IHDR", PngBuilder().chunk ("gAMA", bytes ({ 0, 0, 0xb1, 0x8f })).chunk ("IHDR", ihdr (2, 2, 8, 6)).chunk ("IDAT", rows).chunk ("IEND", {}).build() },
        { "two IHDR", PngBuilder().chunk ("IHDR", ihdr (2, 2, 8, 6)).chunk ("IHDR", ihdr (2, 2, 8, 6)).chunk ("IDAT", rows).chunk ("IEND", {}).build() },
        { "IHDR too short", withIhdr (bytes ({ 0, 0, 0, 2, 0, 0, 0, 2, 8, 6, 0, 0 }), rows) },
        { "width 0", withIhdr (ihdr (0, 2, 8, 6), rows) },
        { "height over a million", withIhdr (ihdr (2, 1000001, 8, 6), rows) },
        { "bit depth 3", withIhdr (ihdr (2, 2, 3, 6), rows) },
        { "RGBA of 4 bits", withIhdr (ihdr (2, 2, 4, 6), rows) },
        { "colour type 5", withIhdr (ihdr (2, 2, 8, 5), rows) },
        { "compression method 1", withIhdr (ihdr (2, 2, 8, 6, 0, 1), rows) },
        { "filter method 64", withIhdr (ihdr (2, 2, 8, 6, 0, 0, 64), rows) },
        { "interlace method 2", withIhdr (ihdr (2, 2, 8, 6, 2), rows) },
        { "filter type 5", withIhdr (ihdr (2, 2, 8, 6), zlibOf (rgbaRows (5))) },
        { "one row short", withIhdr (ihdr (2, 2, 8, 6), zlibOf (rgbaRows (0, 1))) },
        { "huge image, tiny data", withIhdr (ihdr (1000000, 1000000, 8, 6), rows) },
        { "zlib stream cut", withIhdr (ihdr (2, 2, 8, 6), cutStream) },
        { "zlib check value wrong", withIhdr (ihdr (2, 2, 8, 6), badAdler) },
        { "IDAT of plain bytes", withIhdr (ihdr (2, 2, 8, 6), rgbaRows()) },
        { "no IDAT", PngBuilder().chunk ("IHDR", ihdr (2, 2, 8, 6)).chunk ("IEND", {}).build() },
        { "palette image without PLTE", withIhdr (ihdr (2, 2, 8, 3), zlibOf (bytes ({ 0, 0, 0, 0, 0, 0 }))) },
        { "PLTE of 4 bytes", PngBuilder().chunk ("IHDR", ihdr (2, 2, 8, 3)).chunk ("PLTE", bytes ({ 1, 2, 3, 4 })).chunk ("IDAT", zlibOf (bytes ({ 0, 0, 0, 0, 0, 0 }))).chunk ("IEND", {}).build() },
        { "two PLTE", PngBuilder().chunk ("IHDR", ihdr (2, 2, 8, 3)).chunk ("PLTE", bytes ({ 1, 2, 3 })).chunk ("PLTE", bytes ({ 1, 2, 3 })).chunk ("IDAT", zlibOf (bytes ({ 0, 0, 0, 0, 0, 0 }))).chunk ("IEND", {}).build() },
        { "unknown critical chunk", PngBuilder().chunk ("IHDR", ihdr (2, 2, 8, 6)).chunk ("ABCD", bytesOf ("x")).chunk ("IDAT", rows).chunk ("IEND", {}).build() },
        { "chunk type not letters", PngBuilder().chunk ("IHDR", ihdr (2, 2, 8, 6)).chunk ("te5t", bytesOf ("x")).chunk ("IDAT", rows).chunk ("IEND", {}).build() },
        { "ancillary chunk over 8 MB", PngBuilder().chunk ("IHDR", ihdr (2, 2, 8, 6)).chunk ("teSt", juce::MemoryBlock (8000001, true)).chunk ("IDAT", rows).chunk ("IEND", {}).build() },
    };

    for (const auto& c : cases)
    {
        EXPECT_FALSE (isDecodablePng (c.png.getData(), c.png.getSize())) << c.label;
        // Going through the container shows that loadImage really consults the check.
        EXPECT_TRUE (decodeThroughContainer (c.png, false).isNull()) << c.label; // and no crash
    }
}
