#!/usr/bin/env python3
"""Outside references for the pool's verification leaves.

cache_key: stdin holds the transaction hash, then one line per ring of
           128-hex-digit members (key then commitment); prints the Keccak-256
           of the cache key's byte string, built here from scratch.
domain:    prints "hex verdict label" lines: r.B for a few scalars r, r.B + T
           for every point T of the torsion subgroup, the torsion points
           themselves and encodings that are no point, each with libsodium's
           crypto_core_ed25519_is_valid_point verdict.
"""
import sys

from Cryptodome.Hash import keccak
import nacl.bindings as nb


def varint(n):
    out = bytearray()
    while n >= 0x80:
        out.append((n & 0x7F) | 0x80)
        n >>= 7
    out.append(n)
    return bytes(out)


def cache_key():
    lines = sys.stdin.read().split("\n")
    txid = bytes.fromhex(lines[0])
    # An explicit count line keeps empty rings and zero rings apart.
    count = int(lines[1])
    rings = [lines[2 + i].split() for i in range(count)]
    data = b"txhash_and_mixring" + txid + varint(len(rings))
    for ring in rings:
        data += varint(len(ring))
        for member in ring:
            m = bytes.fromhex(member)
            assert len(m) == 64
            data += m
    print(keccak.new(digest_bits=256, data=data).hexdigest())


# The eight points of order dividing 8, by their canonical encodings.
TORSION = [
    "0100000000000000000000000000000000000000000000000000000000000000",
    "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
    "0000000000000000000000000000000000000000000000000000000000000000",
    "0000000000000000000000000000000000000000000000000000000000000080",
    "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05",
    "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85",
    "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a",
    "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa",
]


GROUP_ORDER = 2**252 + 27742317777372353535851937790883648493


def times8(p):
    for _ in range(3):
        p = nb.crypto_core_ed25519_add(p, p)
    return p


def domain():
    identity = bytes.fromhex(TORSION[0])
    rows = []
    for i, t in enumerate(TORSION):
        t = bytes.fromhex(t)
        if i > 0:
            assert times8(t) == identity, "not a torsion point"
        rows.append((t, "torsion%d" % i))
    for n, r in enumerate((1, 2, 12345, 2**200 + 77)):
        scalar = (r % GROUP_ORDER).to_bytes(32, "little")
        p = nb.crypto_scalarmult_ed25519_base_noclamp(scalar)
        rows.append((p, "r%d" % n))
        for i, t in enumerate(TORSION[1:], 1):
            rows.append((nb.crypto_core_ed25519_add(p, bytes.fromhex(t)), "r%d+torsion%d" % (n, i)))
    # No point: y = 2 has no x; y = p (non-canonical) with its high bit.
    rows.append((bytes.fromhex("02" + "00" * 31), "y2"))
    rows.append((bytes.fromhex("ed" + "ff" * 30 + "7f"), "y=p"))
    # The identity written otherwise: y = p + 1, and x = 0 with its sign bit.
    rows.append((bytes.fromhex("ee" + "ff" * 30 + "7f"), "identity_y=p+1"))
    rows.append((bytes.fromhex("01" + "00" * 30 + "80"), "identity_signed"))
    for p, label in rows:
        print(p.hex(), int(nb.crypto_core_ed25519_is_valid_point(p)), label)


if __name__ == "__main__":
    {"cache_key": cache_key, "domain": domain}[sys.argv[1]]()
