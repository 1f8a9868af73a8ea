#pragma once

// Helpers shared by the container tests: a scratch folder, a builder for
// container bytes in layouts the writer never produces, and the signing and
// enciphering that the product itself never does (throwaway RSA keys).

#include "container/PayloadCipher.h"
#include "container/ResourceEntry.h"

#include <gtest/gtest.h>

#include "support/ScratchFolder.h"

#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>

#include <optional>
#include <string>
#include <vector>

namespace containertest
{
// A fresh folder per test, removed afterwards.

inline juce::MemoryBlock bytesOf (const std::string& s) { return { s.data(), s.size() }; }

inline std::string stringOf (const juce::MemoryBlock& b)
{
    return { static_cast<const char*> (b.getData()), b.getSize() };
}

inline juce::MemoryBlock gzipOf (const juce::MemoryBlock& content)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream gzip (out, 9, juce::GZIPCompressorOutputStream::windowBitsGZIP);
        gzip.write (content.getData(), content.getSize());
    }
    return out.getMemoryBlock();
}

// One record of a hand-made container. Offsets and sizes follow the payloads
// unless given.
struct FixtureEntry
{
    FixtureEntry (std::string n, juce::uint32 t, juce::uint32 f, juce::MemoryBlock p, std::optional<juce::uint64> o = std::nullopt, std::optional<juce::uint64> s = std::nullopt, juce::uint64 c = 0)
        : name (std::move (n)), type (t), flags (f), payload (std::move (p)), offset (o), storedSize (s), contentSize (c)
    {
    }

    std::string name; // raw bytes, at most 64; need not end in zero
    juce::uint32 type = 0;
    juce::uint32 flags = 0;
    juce::MemoryBlock payload;
    std::optional<juce::uint64> offset;
    std::optional<juce::uint64> storedSize;
    juce::uint64 contentSize = 0;
};

struct FixtureContainer
{
    std::string magic = std::string ("QELRES\0\0", 8);
    juce::uint16 major = 1;
    juce::uint16 minor = 0;
    std::optional<juce::uint32> count; // the table's own count unless given
    std::vector<FixtureEntry> entries;

    [[nodiscard]] juce::MemoryBlock build() const
    {
        juce::MemoryOutputStream out;
        out.write (magic.data(), magic.size());
        out.writeShort ((short) major);
        out.writeShort ((short) minor);
        out.writeInt ((int) count.value_or ((juce::uint32) entries.size()));

        auto running = (juce::uint64) (16 + 96 * entries.size());
        for (const auto& e : entries)
        {
            char name[64] {};
            std::memcpy (name, e.name.data(), juce::jmin ((size_t) 64, e.name.size()));
            out.write (name, sizeof (name));
            out.writeInt ((int) e.type);
            out.writeInt ((int) e.flags);
            out.writeInt64 ((juce::int64) e.offset.value_or (running));
            out.writeInt64 ((juce::int64) e.storedSize.value_or ((juce::uint64) e.payload.getSize()));
            out.writeInt64 ((juce::int64) e.contentSize);
            running += e.payload.getSize();
        }
        for (const auto& e : entries)
            out << e.payload;
        return out.getMemoryBlock();
    }
};

// A throwaway key pair; small keys keep the tests fast.
struct KeyPair
{
    juce::RSAKey publicKey, privateKey;

    explicit KeyPair (int bits, int seed)
    {
        const int seeds[] = { seed, 11, 13, 17, 19, 23 };
        juce::RSAKey::createKeyPair (publicKey, privateKey, bits, seeds, 6);
    }

    [[nodiscard]] juce::String publicText() const { return publicKey.toString(); }
};

// The signature text the signing side writes for some content: the digest
// number raised with the private key, in hexadecimal.
inline juce::String signContent (const juce::MemoryBlock& signedContent, const KeyPair& keys)
{
    juce::BigInteger value;
    value.loadFromMemoryBlock (juce::SHA256 (signedContent).getRawData());
    EXPECT_TRUE (keys.privateKey.applyToValue (value));
    return value.toString (16);
}

// An enciphered payload as the enciphering side writes it: the content key
// wrapped with the private key, then the plaintext XORed with its keystream.
// contentKeyNumber may be wider or narrower than 32 bytes.
inline juce::MemoryBlock encipher (const juce::MemoryBlock& plaintext, const juce::BigInteger& contentKeyNumber, const KeyPair& keys)
{
    auto wrapped = contentKeyNumber;
    EXPECT_TRUE (keys.privateKey.applyToValue (wrapped));
    const auto wrappedBytes = wrapped.toMemoryBlock();

    auto contentKey = contentKeyNumber.toMemoryBlock();
    contentKey.setSize (32, true);

    juce::MemoryOutputStream out;
    out.writeInt ((int) wrappedBytes.getSize());
    out << wrappedBytes;
    out << applyHashKeystream (plaintext, contentKey);
    return out.getMemoryBlock();
}

inline juce::BigInteger numberOfBytes (int numBytes, int seed)
{
    juce::Random random (seed);
    juce::MemoryBlock bytes ((size_t) numBytes);
    for (size_t i = 0; i < bytes.getSize(); ++i)
        bytes[i] = (char) random.nextInt (256);
    bytes[bytes.getSize() - 1] = (char) 0x5a; // exactly numBytes wide
    juce::BigInteger n;
    n.loadFromMemoryBlock (bytes);
    return n;
}
} // namespace containertest
