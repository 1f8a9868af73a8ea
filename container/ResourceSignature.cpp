// ResourceFile::verifySignature: the container's signature entry against a
// public key.
#include "container/ResourceFile.h"

#include "container/PayloadCipher.h"

#include <cstring>

namespace
{
// The signature entry's bytes as text. Valid UTF-8 is decoded as such; in any
// other text the bytes from 0x80 up can never be hexadecimal digits, white
// space or the sign, so they become '?' and are passed over like any other
// foreign character (JUCE would assert on decoding them as UTF-8).
juce::String signatureText (const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const char*> (data.getData());
    const auto size = (int) data.getSize();
    if (juce::CharPointer_UTF8::isValidString (bytes, size))
        return juce::String::fromUTF8 (bytes, size);

    juce::MemoryBlock ascii (data);
    auto* chars = static_cast<unsigned char*> (ascii.getData());
    for (size_t i = 0; i < ascii.getSize(); ++i)
        if (chars[i] >= 0x80)
            chars[i] = '?';
    return juce::String::fromUTF8 (static_cast<const char*> (ascii.getData()), size);
}
} // namespace

bool ResourceFile::verifySignature (const juce::String& publicKeyText, juce::String& error, bool requireSigned) const
{
    if (! loaded)
    {
        error = "Resource file is not loaded";
        return false;
    }

    const auto path = file.getFullPathName();
    const auto* sigName = ResourceFormat::signatureEntryName;
    const auto sigNameLength = std::strlen (sigName);

    bool hasSignatureEntry = false;
    for (const auto& entry : entries)
        hasSignatureEntry = hasSignatureEntry || entry.hasName (sigName, sigNameLength);

    if (! hasSignatureEntry)
    {
        if (! requireSigned)
            return true;

        error = "Resource file is not signed: " + path;
        return false;
    }

    if (publicKeyText.isEmpty())
    {
        error = "Resource file is signed but no public key was supplied for verification: " + path;
        return false;
    }

    // Every entry but the signature contributes the decoded content of the first
    // entry of its name, in table order. Names are looked up by their raw bytes.
    juce::MemoryOutputStream signedContent;
    for (const auto& entry : entries)
    {
        if (entry.hasName (sigName, sigNameLength))
            continue;

        const auto content = readEntryByName (entry.name, entry.getNameLength(), publicKeyText);
        if ((juce::uint64) signedContent.getDataSize() + (juce::uint64) content.getSize() > limits.maxSignedBytes)
        {
            error = "RSA signature verification FAILED for: " + path;
            return false;
        }
        signedContent.write (content.getData(), content.getSize());
    }

    juce::BigInteger digest;
    digest.loadFromMemoryBlock (juce::SHA256 (signedContent.getData(), signedContent.getDataSize()).getRawData());

    const auto signatureData = readEntryByName (sigName, sigNameLength, {});
    if (signatureData.isEmpty())
    {
        error = "Signature entry (__SIG__) is empty in: " + path;
        return false;
    }

    // Two hexadecimal digits per byte: a longer text could not be a number
    // that juce::BigInteger holds, and fails like any other wrong signature.
    juce::BigInteger signature;
    if (signatureData.getSize() <= 2 * juce::jmin (limits.maxKeyNumberBytes, maxKeyNumberBytes))
        signature.parseString (signatureText (signatureData).trim(), 16);

    // The key and the number are checked before juce::RSAKey sees them: it
    // fails on an unusable key or a number of zero or below, and asserts then.
    juce::RSAKey key;
    const bool applied = parsePublicKey (publicKeyText, key) && signature > juce::BigInteger (0) && key.applyToValue (signature);

    if (applied && signature == digest)
        return true;

    error = "RSA signature verification FAILED for: " + path;
    return false;
}
