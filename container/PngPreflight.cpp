/*
 * Walks the PNG's chunks once from front to back and answers false at the first broken rule. Each
 * chunk passes its type, length and CRC checks before its body is used. IHDR must come first,
 * because the IDAT length limit and the expected row layout are both worked out from it. IDAT
 * bodies feed one inflater, whose output is counted off against those rows and dropped piece by
 * piece. The answer is true only at IEND, once stream and rows are both complete.
 */
#include "container/PngPreflight.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <memory>

namespace
{
constexpr juce::uint8 pngSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

// libpng's own limits (its defaults for PNG_USER_WIDTH_MAX, PNG_USER_HEIGHT_MAX
// and PNG_USER_CHUNK_MALLOC_MAX): past them it reports an error.
constexpr juce::uint32 maxDimension = 1000000;
constexpr juce::uint32 maxAncillaryChunkLength = 8000000;
// Caps what maxIdatLength returns, so that 4 + length still fits the 32-bit uInt given to crc32.
constexpr juce::uint32 maxChunkLength = 0x7fffffff;

// Packs the letters in the order bigEndian32 reads them, so a chunk type compares as one number:
// "IHDR" gives 0x49484452.
constexpr juce::uint32 chunkType (const char (&name)[5])
{
    return ((juce::uint32) (juce::uint8) name[0] << 24) | ((juce::uint32) (juce::uint8) name[1] << 16) | ((juce::uint32) (juce::uint8) name[2] << 8) | (juce::uint32) (juce::uint8) name[3];
}

constexpr auto typeIHDR = chunkType ("IHDR");
constexpr auto typePLTE = chunkType ("PLTE");
constexpr auto typeIDAT = chunkType ("IDAT");
constexpr auto typeIEND = chunkType ("IEND");

juce::uint32 bigEndian32 (const juce::uint8* p)
{
    return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | (juce::uint32) p[3];
}

bool isLetter (juce::uint8 c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct Header
{
    juce::uint32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    bool interlaced = false;

    int channels() const
    {
        switch (colourType)
        {
            case 0:
                return 1;
            case 2:
                return 3;
            case 3:
                return 1;
            case 4:
                return 2;
            case 6:
                return 4;
            default:
                return 0;
        }
    }
};

// Fills h before judging the values, so h must not be used after false. After true both dimensions
// are 1 to maxDimension and channels() is not 0.
bool parseHeader (const juce::uint8* p, juce::uint32 length, Header& h)
{
    if (length != 13)
        return false;

    h.width = bigEndian32 (p);
    h.height = bigEndian32 (p + 4);
    h.bitDepth = p[8];
    h.colourType = p[9];
    const auto compression = p[10], filter = p[11], interlace = p[12];
    h.interlaced = interlace == 1;

    if (h.width == 0 || h.height == 0 || h.width > maxDimension || h.height > maxDimension)
        return false;
    if (compression != 0 || filter != 0 || interlace > 1)
        return false;

    const auto d = h.bitDepth;
    switch (h.colourType)
    {
        case 0:
            return d == 1 || d == 2 || d == 4 || d == 8 || d == 16;
        case 3:
            return d == 1 || d == 2 || d == 4 || d == 8;
        case 2:
        case 4:
        case 6:
            return d == 8 || d == 16;
        default:
            return false;
    }
}

// The largest IDAT chunk libpng accepts for this image ("chunk data is too large").
juce::uint64 maxIdatLength (const Header& h)
{
    // Bytes per row with the filter byte; the + 1 keeps the divisor above zero. 2000 x 2000 RGBA
    // at 8 bits gives 8001, so 16002000 for the image, and 6 + 5 * 2001 more makes 16012011. Small
    // images get the floor of 8000000.
    auto rowFactor = (juce::uint64) h.width * (juce::uint64) h.channels() * (h.bitDepth > 8 ? 2u : 1u) + 1 + (h.interlaced ? 6u : 0u);
    juce::uint64 limit = h.height > 0xffffffffull / rowFactor ? maxChunkLength : (juce::uint64) h.height * rowFactor;
    rowFactor = juce::jmin (rowFactor, (juce::uint64) 32566);
    limit += 6 + 5 * (limit / rowFactor + 1);
    limit = juce::jmin (limit, (juce::uint64) maxChunkLength);
    return juce::jmax (limit, (juce::uint64) maxAncillaryChunkLength);
}

// The decompressed image data: one filter byte, then the row's bytes, for
// every row of every (non-empty) Adam7 pass, or of the whole image.
class RowChecker
{
public:
    explicit RowChecker (const Header& h)
    {
        const auto bitsPerPixel = (juce::uint64) h.channels() * (juce::uint64) h.bitDepth;
        auto addPass = [&] (juce::uint64 w, juce::uint64 rows)
        {
            // An empty pass has no filter bytes in the stream, so it must not be counted. Bits
            // round up to whole bytes: 10 pixels of 1 bit need 2, so rowBytes is 3.
            if (w > 0 && rows > 0)
                passes[numPasses++] = { 1 + (w * bitsPerPixel + 7) / 8, rows };
        };

        if (! h.interlaced)
        {
            addPass (h.width, h.height);
            return;
        }

        static constexpr int x0[] = { 0, 4, 0, 2, 0, 1, 0 }, y0[] = { 0, 0, 4, 0, 2, 0, 1 };
        static constexpr int dx[] = { 8, 8, 4, 4, 2, 2, 1 }, dy[] = { 8, 8, 8, 4, 4, 2, 2 };
        for (int p = 0; p < 7; ++p)
        {
            // Counts the columns from x0 in steps of dx: width 5 in the second pass gives (5 - 4 +
            // 8 - 1) / 8 = 1. The comparison guards the unsigned subtraction, which would wrap at
            // width 3.
            const auto w = h.width > (juce::uint32) x0[p] ? (h.width - (juce::uint32) x0[p] + (juce::uint32) dx[p] - 1) / (juce::uint32) dx[p] : 0u;
            const auto rows = h.height > (juce::uint32) y0[p] ? (h.height - (juce::uint32) y0[p] + (juce::uint32) dy[p] - 1) / (juce::uint32) dy[p] : 0u;
            addPass (w, rows);
        }
    }

    // Consumes decompressed bytes; false at the first invalid filter byte.
    bool consume (const juce::uint8* bytes, size_t n)
    {
        // Advances by pieces of rows. The position is kept in the members, so a row may be split
        // between calls; bytes after the last row are passed over.
        for (size_t i = 0; i < n && ! complete();)
        {
            const auto& pass = passes[currentPass];
            if (posInRow == 0 && bytes[i] > 4)
                return false;

            // Never crosses a row's end, so posInRow meets rowBytes exactly: with rowBytes 3,
            // posInRow 2 and 5 bytes left it takes 1, and the next byte is a filter byte.
            const auto take = (size_t) juce::jmin ((juce::uint64) (n - i), pass.rowBytes - posInRow);
            posInRow += take;
            i += take;

            if (posInRow == pass.rowBytes)
            {
                posInRow = 0;
                if (++rowInPass == pass.rows)
                {
                    rowInPass = 0;
                    ++currentPass;
                }
            }
        }
        return true;
    }

    bool complete() const { return currentPass >= numPasses; }

private:
    struct Pass
    {
        juce::uint64 rowBytes = 0, rows = 0;
    };
    std::array<Pass, 7> passes {};
    size_t numPasses = 0;
    size_t currentPass = 0;
    juce::uint64 rowInPass = 0, posInRow = 0;
};

// Inflates the IDAT data as one zlib stream; true when it ends cleanly and
// holds every row with a valid filter type.
class IdatStream
{
public:
    explicit IdatStream (const Header& h)
        : rows (h)
    {
        ok = inflateInit (&stream) == Z_OK;
    }

    // Frees zlib's state, which a copy would share, so an IdatStream must not be copied; the
    // caller keeps it behind a unique_ptr.
    ~IdatStream() { inflateEnd (&stream); }

    // The stream may be cut anywhere between calls. A failure stays in ok and fails every later
    // call; input after the stream's end is ignored.
    bool feed (const juce::uint8* data, juce::uint32 length)
    {
        stream.next_in = const_cast<Bytef*> (data);
        stream.avail_in = length;

        while (ok && ! ended && stream.avail_in > 0)
            pump();

        return ok;
    }

    bool finish() const { return ok && ended && rows.complete(); }

private:
    void pump()
    {
        juce::uint8 out[16384];
        stream.next_out = out;
        stream.avail_out = sizeof (out);

        // Each call has input and an empty output buffer, so inflate can advance and the loop in
        // feed ends. A request for a preset dictionary counts as a failure too.
        const auto result = inflate (&stream, Z_NO_FLUSH);
        const auto produced = sizeof (out) - stream.avail_out;

        if (result == Z_STREAM_END)
            ended = true;
        else if (result != Z_OK)
            ok = false;

        ok = ok && rows.consume (out, produced);
    }

    RowChecker rows;
    z_stream stream {};
    bool ok = false, ended = false;
};
} // namespace

bool isDecodablePng (const void* data, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (bytes == nullptr || size < sizeof (pngSignature) || std::memcmp (bytes, pngSignature, sizeof (pngSignature)) != 0)
        return false;

    Header header;
    std::unique_ptr<IdatStream> idat;
    bool seenHeader = false, seenPalette = false, idatDone = false;
    juce::uint32 previousType = 0;

    for (size_t pos = sizeof (pngSignature);;)
    {
        // The length check below leaves room for the whole chunk, so pos never passes size and the
        // subtraction cannot wrap. Length, type and CRC take 4 bytes each, hence 12.
        if (size - pos < 12)
            return false; // no IEND

        const auto length = bigEndian32 (bytes + pos);
        const auto type = bigEndian32 (bytes + pos + 4);
        const auto* typeBytes = bytes + pos + 4;
        if (! (isLetter (typeBytes[0]) && isLetter (typeBytes[1]) && isLetter (typeBytes[2]) && isLetter (typeBytes[3])))
            return false;

        const auto limit = type == typeIDAT && seenHeader ? maxIdatLength (header) : (juce::uint64) maxAncillaryChunkLength;
        if (length > limit || (juce::uint64) length > (juce::uint64) (size - pos - 12))
            return false;

        const auto* body = bytes + pos + 8;
        const auto storedCrc = bigEndian32 (body + length);
        // The CRC covers the type and the body but not the length field.
        const auto crc = crc32 (crc32 (0L, nullptr, 0), typeBytes, (uInt) (4 + length));
        if ((juce::uint32) crc != storedCrc)
            return false;

        if (! seenHeader)
        {
            if (type != typeIHDR || ! parseHeader (body, length, header))
                return false;
            seenHeader = true;
        }
        else if (type == typeIHDR)
        {
            return false;
        }
        else if (type == typePLTE)
        {
            if (seenPalette || idat != nullptr || length == 0 || length % 3 != 0 || length > 3 * 256)
                return false;
            seenPalette = true;
        }
        else if (type == typeIDAT)
        {
            if (idatDone || (header.colourType == 3 && ! seenPalette))
                return false;
            if (idat == nullptr)
                idat = std::make_unique<IdatStream> (header);
            if (length > 0 && ! idat->feed (body, length))
                return false;
        }
        else if (type == typeIEND)
        {
            return idat != nullptr && idat->finish();
        }
        else if ((typeBytes[0] & 0x20) == 0)
        {
            // Bit 0x20 marks a lower-case ASCII letter, and a lower-case first letter means the
            // chunk may be skipped: tEXt passes, an unknown ABCD does not.
            return false; // a critical chunk libpng does not know
        }

        // Any other chunk closes the IDAT run: in IDAT, IDAT, tEXt, IDAT the last one is refused.
        if (previousType == typeIDAT && type != typeIDAT)
            idatDone = true;
        previousType = type;
        pos += 12 + (size_t) length;
    }
}
