#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus: a few tiny valid and damaged containers.

Run from anywhere; writes into fuzz/corpus/container/ beside this script. These
are the seeds the product's own writer cannot make (signed, enciphered,
damaged, a later version); scripts/fuzz.sh adds those it makes
(ContainerSeeds.cpp). The signed seed is signed with the fuzzer's throwaway
key (the private half is here and nowhere else) the way the reader undoes it:
the SHA-256 digest, read as a little-endian number, raised with the private
exponent digit by digit in base of the modulus, as juce::RSAKey::applyToValue
does.
"""
import gzip
import hashlib
import os
import struct

PRIVATE = (0x48DD5A22E18BE78072551F8D3DB2A625, 0x83355C03348ABEA447C0E72E281674F5)
PNG = bytes.fromhex(  # 2x2 RGBA
    "89504e470d0a1a0a0000000d494844520000000200000002080600000072b60d24"
    "000000124944415478da63f8cfc0f01f081b18600c00405706fb567cc5a600000000"
    "49454e44ae426082")


def apply_key(value, exponent, modulus):
    result = 0
    while value:
        result *= modulus
        value, digit = divmod(value, modulus)
        result += pow(digit, exponent, modulus)
    return result


def gz(data):
    return gzip.compress(data, compresslevel=9, mtime=0)


def container(entries, major=1, minor=0, count=None):
    """entries: (name bytes, type, flags, payload)."""
    table_end = 16 + 96 * len(entries)
    out = b"QELRES\0\0" + struct.pack("<HHI", major, minor, len(entries) if count is None else count)
    offset = table_end
    for name, kind, flags, payload in entries:
        out += name[:64].ljust(64, b"\0") + struct.pack("<IIQQQ", kind, flags, offset, len(payload), len(payload))
        offset += len(payload)
    for _, _, _, payload in entries:
        out += payload
    return out


def signed(entries):
    content = b"".join(p if f == 0 else gzip.decompress(p) for _, _, f, p in entries)
    digest = int.from_bytes(hashlib.sha256(content).digest(), "little")
    signature = "%x\n" % apply_key(digest, *PRIVATE)
    return container(entries + [(b"__SIG__", 0, 0, signature.encode())])


def enciphered_payload(plain):
    key = bytes(range(1, 33))  # wrapped with no usable key it stays as it is
    wrapped = key
    stream = b""
    counter = 0
    while len(stream) < len(plain):
        stream += hashlib.sha256(key + struct.pack("<I", counter)).digest()
        counter += 1
    return struct.pack("<I", len(wrapped)) + wrapped + bytes(a ^ b for a, b in zip(plain, stream))


meta = b'{"display_name":"Seed","version":1,"preset_names":["A"]}'
seeds = {
    "empty.qel": container([]),
    "plain.qel": container([(b"note", 1, 0, b"hello")]),
    "bank.qel": container([(b"__PRESET_META__", 2, 1, gz(meta)), (b"preset_0", 5, 1, gz(b'{"ratio":4}'))]),
    "image.qel": container([(b"knob", 0, 0, PNG), (b"knob_gz", 0, 1, gz(PNG))]),
    "signed.qel": signed([(b"__PRESET_META__", 2, 1, gz(meta)), (b"preset_0", 5, 0, b'{"ratio":2}')]),
    "enciphered.qel": container([(b"secret", 5, 2, enciphered_payload(b"top secret")),
                                 (b"secret_gz", 5, 3, enciphered_payload(gz(b"top secret")))]),
    "count-too-big.qel": container([(b"a", 0, 0, b"x")], count=0xFFFFFFFF),
    "truncated.qel": container([(b"a", 0, 1, gz(b"some content"))])[:-5],
    "version-2.qel": container([], major=2, minor=3),
    "long-name.qel": container([(b"n" * 64, 0x41414141, 0, b"64")]),
}

folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "container")
os.makedirs(folder, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
