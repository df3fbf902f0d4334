#!/usr/bin/env python3
"""Reference values for the construction tests through pycryptodome's Keccak
and PyNaCl (libsodium)."""
import sys

from Cryptodome.Hash import keccak
from nacl import bindings as nb

L = 2**252 + 27742317777372353535851937790883648493


def keccak256(data):
    return keccak.new(digest_bits=256, data=data).digest()


def varint(n):
    out = bytearray()
    while n >= 0x80:
        out.append((n & 0x7F) | 0x80)
        n >>= 7
    out.append(n)
    return bytes(out)


def scalar(n):
    return (n % L).to_bytes(32, "little")


def cmd_output(args):
    """r A B i: the one-time key Hs(8rA || i) G + B and the view tag."""
    r, A, B = (bytes.fromhex(a) for a in args[:3])
    i = int(args[3])
    D = nb.crypto_scalarmult_ed25519_noclamp(r, A)
    D = nb.crypto_scalarmult_ed25519_noclamp(scalar(8), D)
    hs = int.from_bytes(keccak256(D + varint(i)), "little") % L
    P = nb.crypto_core_ed25519_add(nb.crypto_scalarmult_ed25519_base_noclamp(scalar(hs)), B)
    print(P.hex())
    print("%02x" % keccak256(b"view_tag" + D + varint(i))[0])


def cmd_zerocommit(args):
    """H amount: G + amount H."""
    H = bytes.fromhex(args[0])
    G = nb.crypto_scalarmult_ed25519_base_noclamp(scalar(1))
    print(nb.crypto_core_ed25519_add(G, nb.crypto_scalarmult_ed25519_noclamp(scalar(int(args[1])), H)).hex())


COMMANDS = {"output": cmd_output, "zerocommit": cmd_zerocommit}

if __name__ == "__main__":
    COMMANDS[sys.argv[1]](sys.argv[2:])
