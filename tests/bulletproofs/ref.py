#!/usr/bin/env python3
"""Reference values for the Bulletproof tests: pycryptodome's Keccak and
Python's own big integers."""
import sys

from Cryptodome.Hash import keccak as _keccak

L = 2**252 + 27742317777372353535851937790883648493


def cmd_keccak(args):
    for hx in args:
        print(_keccak.new(digest_bits=256, data=bytes.fromhex(hx)).digest().hex())


def cmd_invert(args):
    for hx in args:
        x = int.from_bytes(bytes.fromhex(hx), "little")
        print(pow(x, L - 2, L).to_bytes(32, "little").hex())


COMMANDS = {"keccak": cmd_keccak, "invert": cmd_invert}

if __name__ == "__main__":
    COMMANDS[sys.argv[1]](sys.argv[2:])
