#pragma once

#include "container/PayloadCipher.h"
#include "container/ResourceEntry.h"

#include <juce_graphics/juce_graphics.h>

#include <limits>
#include <vector>

// Bounds on the work that reading one container may cost. The defaults bound
// nothing beyond what the reader can hold at all; a caller that reads files
// from anywhere (the preset banks) sets tighter ones, so that a small hostile
// file cannot make it inflate gigabytes or run long big-number arithmetic.
struct ResourceReadLimits
{
    // Largest stored payload and largest decoded (inflated) content of one
    // entry, in bytes. An entry beyond either reads as an empty block.
    juce::uint64 maxEntryBytes = std::numeric_limits<juce::uint64>::max();

    // Largest wrapped content key of an enciphered payload and largest
    // signature number, in bytes (see decipherPayload and verifySignature).
    size_t maxKeyNumberBytes = ::maxKeyNumberBytes;

    // Largest sum of decoded contents that the signature check hashes; beyond
    // it the check fails as a wrong signature.
    juce::uint64 maxSignedBytes = std::numeric_limits<juce::uint64>::max();
};

// Reader of a QELRES container: a table of named byte payloads in one file.
//
// A plain value type. `open` reads only the header and the table; every read
// afterwards reopens `file` and reads one payload, so the object holds no stream
// and may be copied freely. All calls are synchronous on the caller's thread;
// one object must not be used from two threads at once. Nothing here throws or
// crashes on a damaged or hostile file: failures give false (with a message),
// an empty block or a null image.
class ResourceFile final
{
public:
    // True after a successful open, false before and after a failed one.
    bool loaded = false;

    // The file given to the last open (kept when that open failed).
    juce::File file;

    // The table as read, in file order; empty when not loaded. At most
    // (file size - 16) / 96 records are kept: a count larger than the file can
    // hold is cut to the records that lie wholly inside it.
    juce::Array<ResourceEntry> entries;

    // What one read may cost; open keeps it, every read and the signature
    // check apply it.
    ResourceReadLimits limits;

    // Opens the container and reads its table. On failure returns false and
    // sets error to one message ending in a line break and the full path:
    //   "Resource file not found:\n"       path empty, missing or a folder
    //   "Could not open resource file:\n"  the file cannot be opened for reading
    //   "Not a valid .qel resource file:\n" fewer than 8 bytes or a wrong magic
    //   "Unsupported resource file version <major>.<minor> (expected 1.x):\n"
    // On success error is left as it was. Every minor version is accepted.
    [[nodiscard]] bool open (const juce::File& containerFile, juce::String& error);

    // The decoded content of the first entry of that name: deciphered when the
    // entry is enciphered and keyText is not empty, then inflated when it is
    // compressed. An empty block stands for every failure (not loaded, no such
    // entry, payload outside the file or of 2^31 bytes or more, read error);
    // a gzip stream that breaks off yields what was inflated before the fault.
    // An entry whose stored or inflated size exceeds limits.maxEntryBytes, or
    // whose wrapped key exceeds limits.maxKeyNumberBytes, also reads as empty.
    [[nodiscard]] juce::MemoryBlock readEntry (const juce::String& entryName, const juce::String& keyText) const;

    // The entry read with an empty key and decoded as PNG; a null image on any
    // failure. Data that libpng could not decode without an error is refused
    // before it reaches juce::PNGImageFormat (see isDecodablePng).
    [[nodiscard]] juce::Image loadImage (const juce::String& entryName) const;

    // Checks the "__SIG__" entry against publicKeyText ("<exponent>,<modulus>"
    // in hexadecimal, as juce::RSAKey reads it). A container without that entry
    // passes unless requireSigned. On failure returns false and sets error to
    // one of:
    //   "Resource file is not loaded"
    //   "Resource file is not signed: " + path
    //   "Resource file is signed but no public key was supplied for verification: " + path
    //   "Signature entry (__SIG__) is empty in: " + path
    //   "RSA signature verification FAILED for: " + path
    // A signature text longer than two hexadecimal digits per byte of
    // limits.maxKeyNumberBytes fails as a wrong signature, unparsed.
    // On success error is left as it was.
    [[nodiscard]] bool verifySignature (const juce::String& publicKeyText, juce::String& error, bool requireSigned) const;

private:
    // readEntry by the raw bytes of a name, so that names which are not valid
    // UTF-8 are still found exactly.
    [[nodiscard]] juce::MemoryBlock readEntryByName (const char* nameBytes, size_t numNameBytes, const juce::String& keyText) const;

    // The position in `entries` of the first entry of that name, or -1.
    [[nodiscard]] int findEntry (const char* nameBytes, size_t numNameBytes) const;

    // The positions of `entries` ordered by name, equal names by position,
    // made at the second lookup after open (a scan that reads one entry does
    // not pay for it): from then on a lookup costs a binary search, not a
    // pass over the table, so reading every entry of a big container (a bank
    // being rewritten, the signature check) stays n log n, not quadratic.
    mutable std::vector<int> positionsByName;
    mutable bool searchedOnce = false;
};
