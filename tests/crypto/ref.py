#!/usr/bin/env python3
"""Reference values for the crypto tests, computed with outside libraries
(pycryptodome's Keccak, libsodium through PyNaCl) or plain integer models."""
import sys

from Cryptodome.Hash import keccak as _keccak


def pattern(length, seed):
    x = (seed * 2654435761 + 1) & 0xFFFFFFFF
    out = bytearray()
    for _ in range(length):
        x = (x * 1103515245 + 12345) & 0xFFFFFFFF
        out.append((x >> 16) & 0xFF)
    return bytes(out)


def keccak256(data):
    return _keccak.new(digest_bits=256, data=data).digest()


def cmd_keccak(args):
    top, seed = int(args[0]), int(args[1])
    for n in range(top + 1):
        print(keccak256(pattern(n, seed)).hex())


def cmd_keccakn(args):
    data = pattern(int(args[1]), int(args[0]))
    for bits in (512, 384):
        print(_keccak.new(digest_bits=bits, data=data).digest().hex())


def cmd_tree(args):
    for count in map(int, args):
        level = [keccak256(pattern(32, 1000 + i)) for i in range(count)]
        print(tree_root(level).hex())


def tree_root(hashes):
    if len(hashes) == 1:
        return hashes[0]
    w = 1
    while w * 2 < len(hashes):
        w *= 2
    # Pair the trailing leaves so the next level has a power-of-two width.
    keep = 2 * w - len(hashes)
    level = list(hashes[:keep])
    rest = hashes[keep:]
    level += [keccak256(rest[i] + rest[i + 1]) for i in range(0, len(rest), 2)]
    while len(level) > 1:
        level = [keccak256(level[i] + level[i + 1]) for i in range(0, len(level), 2)]
    return level[0]


COMMANDS = {
    "keccak": cmd_keccak,
    "keccakn": cmd_keccakn,
    "tree": cmd_tree,
}

if __name__ == "__main__":
    COMMANDS[sys.argv[1]](sys.argv[2:])
