#!/usr/bin/env python3
"""Outside values for the Bulletproof+ tests: generator points and the
starting transcript point, from pycryptodome's Keccak and the integer curve
map of tests/crypto/ref.py."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "crypto"))
import ref  # noqa: E402

H = bytes.fromhex("8b655970153799af2aeadc9ff1add0ea6c7251d54154cfa92c173a0dd39c1f94")


def varint(v):
    out = bytearray()
    while v >= 0x80:
        out.append((v & 0x7F) | 0x80)
        v >>= 7
    out.append(v)
    return bytes(out)


def cmd_generators(args):
    """index...: Hi or Gi behind each exponent index (2i: Hi[i], 2i+1: Gi[i])."""
    for idx in map(int, args):
        print(ref.hash_point(ref.keccak256(H + b"bulletproof_plus" + varint(idx))).hex())


def cmd_transcript(args):
    print(ref.hash_point(ref.keccak256(b"bulletproof_plus_transcript")).hex())


def cmd_hashes(args):
    """Lines of hex bytes: Keccak-256 of each, reduced modulo l."""
    for line in sys.stdin:
        digest = int.from_bytes(ref.keccak256(bytes.fromhex(line.strip())), "little")
        print((digest % ref.L).to_bytes(32, "little").hex())


if __name__ == "__main__":
    {"generators": cmd_generators, "transcript": cmd_transcript, "hashes": cmd_hashes}[sys.argv[1]](sys.argv[2:])
