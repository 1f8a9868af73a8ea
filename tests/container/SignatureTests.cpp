// The signature check, payload deciphering and the hash keystream.
#include "support/ContainerFixtures.h"

#include "container/ResourceFile.h"

using namespace containertest;

namespace
{
const KeyPair& testKeys()
{
    static const KeyPair keys (256, 7);
    return keys;
}

const KeyPair& otherKeys()
{
    static const KeyPair keys (256, 8);
    return keys;
}

juce::MemoryBlock concat (std::initializer_list<juce::MemoryBlock> parts)
{
    juce::MemoryOutputStream out;
    for (const auto& p : parts)
        out << p;
    return out.getMemoryBlock();
}

juce::MemoryBlock hexFromBytes (const char* hex)
{
    juce::MemoryBlock b;
    b.loadFromHexString (hex);
    return b;
}

ResourceFile openFixture (const ScratchFolder& scratch, const FixtureContainer& c, const juce::String& name = "signed.qel")
{
    ResourceFile rf;
    juce::String error;
    EXPECT_TRUE (rf.open (scratch.write (name, c.build()), error)) << error;
    return rf;
}
} // namespace

//==============================================================================
TEST (PayloadKeystream, MatchesSha256OfKeyAndLittleEndianCounter)
{
    // Reference from an independent SHA-256: key bytes 00..1f, counters 0 and 1.
    juce::MemoryBlock key (32);
    for (int i = 0; i < 32; ++i)
        key[i] = (char) i;
    const auto expected = hexFromBytes ("70f4003d52b6eb03da852e93256b5986b5d4883098bb7973bc5318cc66637a8464");

    const juce::MemoryBlock zeros (33, true);
    const auto stream = applyHashKeystream (zeros, key);
    EXPECT_EQ (stream, expected);

    juce::Random random (99);
    juce::MemoryBlock data (1000);
    random.fillBitsRandomly (data.getData(), data.getSize());
    const auto once = applyHashKeystream (data, key);
    EXPECT_NE (once, data);
    EXPECT_EQ (applyHashKeystream (once, key), data);

    EXPECT_TRUE (applyHashKeystream ({}, key).isEmpty());
}

TEST (PayloadDecipher, RecoversThePlaintextWithTheMatchingKey)
{
    const auto& keys = testKeys();
    const auto plaintext = bytesOf ("preset data that only the key holder can read, longer than one block");

    struct Case
    {
        const char* label;
        int keyBytes;
    };
    const Case cases[] = { { "32-byte key", 32 }, { "wider key cut to 32", 40 }, { "narrower key extended", 20 }, { "one-byte key", 1 } };

    for (const auto& c : cases)
    {
        const auto number = numberOfBytes (c.keyBytes, c.keyBytes);
        const auto payload = encipher (plaintext, number, keys);
        EXPECT_EQ (decipherPayload (payload, keys.publicText()), plaintext) << c.label;
        EXPECT_NE (decipherPayload (payload, otherKeys().publicText()), plaintext) << c.label;
    }
}

TEST (PayloadDecipher, UnusableKeyTextLeavesTheWrappedNumberAsTheKey)
{
    const auto plaintext = bytesOf ("sixteen bytes!!!");
    juce::MemoryBlock contentKey (32);
    for (int i = 0; i < 32; ++i)
        contentKey[i] = (char) (0x80 + i);

    const auto wrapped = contentKey; // no key can unwrap it, so it is used as it is
    juce::MemoryOutputStream out;
    out.writeInt ((int) wrapped.getSize());
    out << wrapped << applyHashKeystream (plaintext, contentKey);
    const auto payload = out.getMemoryBlock();

    for (const char* keyText : { "no comma here", "0,abc", "abc,0", ",", "zz,yy" })
        EXPECT_EQ (decipherPayload (payload, keyText), plaintext) << keyText;
}

TEST (PayloadDecipher, MalformedPayloadsGiveAnEmptyBlock)
{
    const auto key = testKeys().publicText();
    auto withN = [] (juce::uint32 n, size_t total)
    {
        juce::MemoryBlock b (total, true);
        std::memcpy (b.getData(), &n, 4);
        return b;
    };

    EXPECT_TRUE (decipherPayload ({}, key).isEmpty());
    EXPECT_TRUE (decipherPayload (juce::MemoryBlock (3, true), key).isEmpty());
    EXPECT_TRUE (decipherPayload (withN (0, 20), {}).isEmpty());
    EXPECT_TRUE (decipherPayload (withN (17, 20), key).isEmpty()); // n = size - 3
    EXPECT_TRUE (decipherPayload (withN (16, 20), key).isEmpty()); // n = size - 4: no ciphertext
    EXPECT_TRUE (decipherPayload (withN (0xffffffffu, 20), key).isEmpty());
    EXPECT_TRUE (decipherPayload (withN (0xfffffffcu, 20), key).isEmpty());
    EXPECT_EQ (decipherPayload (withN (0, 20), key).getSize(), 16u); // a zero key still deciphers

    // A wrapped key too long for juce::BigInteger is refused, not parsed.
    const auto huge = (juce::uint32) maxKeyNumberBytes + 1;
    EXPECT_TRUE (decipherPayload (withN (huge, (size_t) huge + 4 + 16), key).isEmpty());
    EXPECT_EQ (decipherPayload (withN (huge - 1, (size_t) huge + 4 + 16), key).getSize(), 17u);
}

TEST (PayloadDecipher, ReadEntryDeciphersThenInflates)
{
    ScratchFolder scratch;
    const auto& keys = testKeys();
    const auto content = bytesOf ("{\"name\":\"Bright Glue\",\"ratio\":4.0}");
    const auto number = numberOfBytes (32, 5);

    FixtureContainer c;
    c.entries.push_back ({ "enc", 5, 2, encipher (content, number, keys) });
    c.entries.push_back ({ "enc gz", 5, 3, encipher (gzipOf (content), number, keys) });
    const auto rf = openFixture (scratch, c);

    EXPECT_EQ (rf.readEntry ("enc", keys.publicText()), content);
    EXPECT_EQ (rf.readEntry ("enc gz", keys.publicText()), content);
    EXPECT_NE (rf.readEntry ("enc", otherKeys().publicText()), content);
    EXPECT_NE (rf.readEntry ("enc gz", otherKeys().publicText()), content);
    EXPECT_NE (rf.readEntry ("enc gz", {}), content); // stored bytes are not a gzip stream
}

//==============================================================================
namespace
{
// A container of two entries and a signature over their decoded contents.
FixtureContainer signedFixture (const juce::String& signatureText, juce::uint32 sigFlags = 0)
{
    FixtureContainer c;
    c.entries.push_back ({ "__PRESET_META__", 2, 1, gzipOf (bytesOf ("{\"version\":1}")) });
    c.entries.push_back ({ "preset_0", 5, 0, bytesOf ("{\"x\":1}") });
    const auto text = bytesOf (signatureText.toStdString());
    c.entries.push_back ({ "__SIG__", 9, sigFlags, (sigFlags & 1) != 0 ? gzipOf (text) : text });
    return c;
}

juce::String plusOne (const juce::String& hex)
{
    juce::BigInteger n;
    n.parseString (hex, 16);
    n += 1;
    return n.toString (16);
}

juce::String goodSignature()
{
    return signContent (concat ({ bytesOf ("{\"version\":1}"), bytesOf ("{\"x\":1}") }), testKeys());
}
} // namespace

struct SignatureCase
{
    const char* label;
    FixtureContainer container;
    juce::String key;
    bool requireSigned;
    bool expected;
    const char* messageStart; // nullptr: no message; else followed by the path
};

TEST (ResourceSignature, VerifiesOrRejectsEachKindOfSignatureWithItsMessage)
{
    ScratchFolder scratch;
    const auto key = testKeys().publicText();
    const auto sig = goodSignature();

    FixtureContainer unsignedContainer;
    unsignedContainer.entries.push_back ({ "a", 0, 0, bytesOf ("a") });

    auto emptySig = signedFixture ({});
    auto unreadableSig = signedFixture (sig);
    unreadableSig.entries[2].offset = 1u << 20;

    auto nonUtf8 = signedFixture ({});
    nonUtf8.entries[2].payload = bytesOf ("\xff\xfe" + sig.toStdString());

    const std::vector<SignatureCase> cases = {
        { "unsigned, not required", unsignedContainer, key, false, true, nullptr },
        { "unsigned, not required, no key", unsignedContainer, {}, false, true, nullptr },
        { "unsigned, required", unsignedContainer, key, true, false, "Resource file is not signed: " },
        { "signed, right key", signedFixture (sig), key, true, true, nullptr },
        { "signed, right key, not required", signedFixture (sig), key, false, true, nullptr },
        { "signature with line break, upper case", signedFixture (sig.toUpperCase() + "\r\n"), key, true, true, nullptr },
        { "signature with spaces and lower case", signedFixture ("  \t" + sig.toLowerCase() + " \n"), key, true, true, nullptr },
        { "compressed signature entry", signedFixture (sig, 1), key, true, true, nullptr },
        { "signed, empty key", signedFixture (sig), {}, false, false, "Resource file is signed but no public key was supplied for verification: " },
        { "signature entry empty", emptySig, key, true, false, "Signature entry (__SIG__) is empty in: " },
        { "signature entry unreadable", unreadableSig, key, true, false, "Signature entry (__SIG__) is empty in: " },
        { "wrong key", signedFixture (sig), otherKeys().publicText(), true, false, "RSA signature verification FAILED for: " },
        { "signature zero", signedFixture ("0"), key, true, false, "RSA signature verification FAILED for: " },
        { "signature negative", signedFixture ("-" + sig), key, true, false, "RSA signature verification FAILED for: " },
        { "signature of no digits", signedFixture ("not hex at all"), key, true, false, "RSA signature verification FAILED for: " },
        { "signature one off", signedFixture (plusOne (sig)), key, true, false, "RSA signature verification FAILED for: " },
        { "key text without comma", signedFixture (sig), "abcdef", true, false, "RSA signature verification FAILED for: " },
        { "key text with a zero part", signedFixture (sig), "0," + key.fromFirstOccurrenceOf (",", false, false), true, false, "RSA signature verification FAILED for: " },
        { "bytes that are not UTF-8 are passed over", nonUtf8, key, true, true, nullptr },
    };

    for (const auto& c : cases)
    {
        const auto rf = openFixture (scratch, c.container);
        juce::String error = "untouched";
        EXPECT_EQ (rf.verifySignature (c.key, error, c.requireSigned), c.expected) << c.label;
        if (c.messageStart == nullptr)
            EXPECT_EQ (error, "untouched") << c.label;
        else
            EXPECT_EQ (error, juce::String (c.messageStart) + rf.file.getFullPathName()) << c.label;
    }

    ResourceFile notLoaded;
    juce::String error;
    EXPECT_FALSE (notLoaded.verifySignature (key, error, false));
    EXPECT_EQ (error, "Resource file is not loaded");
}

TEST (ResourceSignature, ChangedContentNoLongerVerifies)
{
    ScratchFolder scratch;
    auto c = signedFixture (goodSignature());
    c.entries[1].payload = bytesOf ("{\"x\":2}");
    const auto rf = openFixture (scratch, c);

    juce::String error;
    EXPECT_FALSE (rf.verifySignature (testKeys().publicText(), error, true));
    EXPECT_EQ (error, "RSA signature verification FAILED for: " + rf.file.getFullPathName());
}

TEST (ResourceSignature, DigestCoversDecodedContentInTableOrder)
{
    ScratchFolder scratch;
    const auto& keys = testKeys();
    const auto key = keys.publicText();

    const auto meta = bytesOf ("{\"display_name\":\"Factory\"}");
    const auto secret = bytesOf ("{\"threshold\":-18}");
    const auto dupFirst = bytesOf ("first of two");
    const auto dupSecond = bytesOf ("second of two, never covered");

    // Enciphered entries count deciphered, duplicate names count the first
    // entry's content twice, and every "__SIG__" entry is left out, the first
    // one being the signature.
    const auto signedContent = concat ({ meta, secret, dupFirst, dupFirst });
    const auto sig = signContent (signedContent, keys);

    FixtureContainer c;
    c.entries.push_back ({ "__SIG__", 0, 0, bytesOf (sig.toStdString() + "\n") });
    c.entries.push_back ({ "meta", 0, 1, gzipOf (meta) });
    c.entries.push_back ({ "secret", 0, 3, encipher (gzipOf (secret), numberOfBytes (32, 77), keys) });
    c.entries.push_back ({ "dup", 0, 0, dupFirst });
    c.entries.push_back ({ "__SIG__", 0, 0, bytesOf ("ignored second signature") });
    c.entries.push_back ({ "dup", 0, 0, dupSecond });

    auto rf = openFixture (scratch, c);
    juce::String error;
    EXPECT_TRUE (rf.verifySignature (key, error, true)) << error;

    // The second duplicate's own bytes are not covered: changing them keeps the signature.
    c.entries[5].payload = bytesOf ("anything else");
    rf = openFixture (scratch, c, "changed-dup.qel");
    EXPECT_TRUE (rf.verifySignature (key, error, true)) << error;

    // An entry that cannot be read contributes nothing, so the signature fails.
    c.entries[1].offset = 1u << 30;
    rf = openFixture (scratch, c, "unreadable.qel");
    EXPECT_FALSE (rf.verifySignature (key, error, true));
    EXPECT_EQ (error, "RSA signature verification FAILED for: " + rf.file.getFullPathName());
}

TEST (ResourceSignature, AFullWidthNameIsCoveredUnderItsSixtyFourBytes)
{
    ScratchFolder scratch;
    const auto& keys = testKeys();
    const std::string name64 (64, 'q');
    const std::string nonUtf8 = "bad \xff\xfe name";

    FixtureContainer c;
    c.entries.push_back ({ name64, 0x51515151u, 0, bytesOf ("long") });
    c.entries.push_back ({ nonUtf8, 0, 0, bytesOf ("odd") });
    c.entries.push_back ({ "__SIG__", 0, 0, bytesOf (signContent (bytesOf ("longodd"), keys).toStdString()) });

    const auto rf = openFixture (scratch, c);
    juce::String error;
    EXPECT_TRUE (rf.verifySignature (keys.publicText(), error, true)) << error;
}

TEST (ResourceSignature, OverlongSignatureTextFailsWithoutBeingParsed)
{
    ScratchFolder scratch;
    auto c = signedFixture ({});
    c.entries[2].payload = juce::MemoryBlock (2 * maxKeyNumberBytes + 1, true);
    std::memset (c.entries[2].payload.getData(), 'f', c.entries[2].payload.getSize());
    const auto rf = openFixture (scratch, c);

    juce::String error;
    EXPECT_FALSE (rf.verifySignature (testKeys().publicText(), error, true));
    EXPECT_EQ (error, "RSA signature verification FAILED for: " + rf.file.getFullPathName());
}
