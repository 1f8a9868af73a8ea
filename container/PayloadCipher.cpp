#include "container/PayloadCipher.h"

namespace
{
constexpr size_t contentKeySize = 32;
constexpr size_t keystreamBlockSize = 32;
} // namespace

bool parsePublicKey (const juce::String& keyText, juce::RSAKey& key)
{
    // The same split and parse juce::RSAKey does, checked first: RSAKey asserts
    // on a text without a comma and applyToValue asserts on a zero part.
    if (! keyText.containsChar (','))
        return false;

    juce::BigInteger exponent, modulus;
    exponent.parseString (keyText.upToFirstOccurrenceOf (",", false, false), 16);
    modulus.parseString (keyText.fromFirstOccurrenceOf (",", false, false), 16);
    if (exponent.isZero() || modulus.isZero())
        return false;

    key = juce::RSAKey (keyText);
    return true;
}

juce::MemoryBlock decipherPayload (const juce::MemoryBlock& payload, const juce::String& keyText, size_t maxWrappedKeyBytes)
{
    if (payload.getSize() < 4 || keyText.isEmpty())
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (payload.getData());
    const auto wrappedSize = (size_t) juce::ByteOrder::littleEndianInt (bytes);
    if (wrappedSize > payload.getSize() - 4 || wrappedSize > juce::jmin (maxWrappedKeyBytes, maxKeyNumberBytes))
        return {};

    juce::BigInteger contentKeyNumber;
    contentKeyNumber.loadFromMemoryBlock (juce::MemoryBlock (bytes + 4, wrappedSize));

    // A key text that cannot be used leaves the wrapped number as it is; the
    // result is then simply not the plaintext. A zero number stays zero.
    juce::RSAKey key;
    if (parsePublicKey (keyText, key) && ! contentKeyNumber.isZero())
    {
        auto unwrapped = contentKeyNumber;
        if (key.applyToValue (unwrapped))
            contentKeyNumber = unwrapped;
    }

    // Least significant byte first, as many as the number needs, then cut or
    // zero-extended to exactly 32.
    auto contentKey = contentKeyNumber.toMemoryBlock();
    contentKey.setSize (contentKeySize, true);

    const auto cipherStart = 4 + wrappedSize;
    const juce::MemoryBlock ciphertext (bytes + cipherStart, payload.getSize() - cipherStart);
    return applyHashKeystream (ciphertext, contentKey);
}

juce::MemoryBlock applyHashKeystream (const juce::MemoryBlock& data, const juce::MemoryBlock& keyBytes)
{
    if (data.isEmpty())
        return {};

    juce::MemoryBlock result (data);
    auto* out = static_cast<juce::uint8*> (result.getData());

    juce::MemoryBlock blockInput (keyBytes);
    const auto counterPos = blockInput.getSize();
    blockInput.setSize (counterPos + 4, true);
    auto* counterBytes = static_cast<juce::uint8*> (blockInput.getData()) + counterPos;

    juce::uint32 counter = 0;
    for (size_t done = 0; done < result.getSize(); done += keystreamBlockSize, ++counter)
    {
        counterBytes[0] = (juce::uint8) (counter & 0xff);
        counterBytes[1] = (juce::uint8) ((counter >> 8) & 0xff);
        counterBytes[2] = (juce::uint8) ((counter >> 16) & 0xff);
        counterBytes[3] = (juce::uint8) ((counter >> 24) & 0xff);

        const auto keystream = juce::SHA256 (blockInput).getRawData();
        const auto* ks = static_cast<const juce::uint8*> (keystream.getData());
        const auto n = juce::jmin (keystreamBlockSize, result.getSize() - done);
        for (size_t i = 0; i < n; ++i)
            out[done + i] ^= ks[i];
    }

    return result;
}
