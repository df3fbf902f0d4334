#!/usr/bin/env python3
"""Outside reference values for the chain-basics tests.

keccak: one hexadecimal blob per input line; prints Keccak-256 of each.
txhash: lines "hex-blob prefix_size unprunable_size rct_type"; prints the
    transaction hash from the three cut points (version 1: pass 0 0 0 and
    the whole blob is hashed).
"""
import sys

from Cryptodome.Hash import keccak


def h(data):
    return keccak.new(digest_bits=256, data=data).digest()


def cmd_keccak():
    for line in sys.stdin.read().split():
        print(h(bytes.fromhex(line)).hex())


def cmd_txhash():
    for line in sys.stdin.read().splitlines():
        blob_hex, p, u, rct_type = line.split()
        blob, p, u = bytes.fromhex(blob_hex), int(p), int(u)
        if p == 0:
            print(h(blob).hex())
            continue
        h2 = bytes(32) if int(rct_type) == 0 else h(blob[u:])
        print(h(h(blob[:p]) + h(blob[p:u]) + h2).hex())


if __name__ == "__main__":
    {"keccak": cmd_keccak, "txhash": cmd_txhash}[sys.argv[1]]()
