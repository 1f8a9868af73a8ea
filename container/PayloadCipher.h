#pragma once

#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>

// juce::BigInteger counts bits in an int, so numbers from 2^28 bytes up
// overflow it. Wrapped keys and signatures longer than this (far beyond any
// RSA number) are refused instead of being handed to it.
inline constexpr size_t maxKeyNumberBytes = (size_t) 1 << 24;

// Deciphering of enciphered container payloads. The stored payload is
//   n (u32 little-endian) | wrapped key (n bytes, unsigned little-endian number) | ciphertext
// The public key unwraps the content key (32 bytes), and the ciphertext is the
// plaintext XORed with a SHA-256 keystream of that key. The program only
// deciphers; enciphering happens outside it.

// The plaintext of a stored payload, or an empty block when the payload is
// shorter than 4 bytes, keyText is empty, or n exceeds the payload size - 4
// or maxWrappedKeyBytes (at most maxKeyNumberBytes, beyond which
// juce::BigInteger could not hold the number; a caller lowers it to bound the
// big-number work a hostile payload can cause).
// A wrong key gives bytes that are not the plaintext; it is never reported.
[[nodiscard]] juce::MemoryBlock decipherPayload (const juce::MemoryBlock& payload, const juce::String& keyText,
                                                 size_t maxWrappedKeyBytes = maxKeyNumberBytes);

// data XORed with the keystream of keyBytes: block i is SHA-256 of keyBytes
// followed by i as 4 bytes little-endian, 32 bytes per block, the last block
// used partly. The same call enciphers and deciphers. Empty data gives an
// empty block.
[[nodiscard]] juce::MemoryBlock applyHashKeystream (const juce::MemoryBlock& data, const juce::MemoryBlock& keyBytes);

// The public key in keyText when it holds two non-zero hexadecimal numbers
// separated by a comma; false otherwise, so that a caller never hands
// juce::RSAKey an unusable key (it would clear the value and assert).
[[nodiscard]] bool parsePublicKey (const juce::String& keyText, juce::RSAKey& key);
