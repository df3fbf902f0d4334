#!/usr/bin/env python3
"""Outside reference values for the chain-basics tests.

keccak: one hexadecimal blob per input line; prints Keccak-256 of each.
"""
import sys

from Cryptodome.Hash import keccak


def cmd_keccak():
    for line in sys.stdin.read().split():
        print(keccak.new(digest_bits=256, data=bytes.fromhex(line)).hexdigest())


if __name__ == "__main__":
    {"keccak": cmd_keccak}[sys.argv[1]]()
