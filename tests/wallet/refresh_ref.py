#!/usr/bin/env python3
"""Outside reference for the refresh tests: Keccak from pycryptodome, curve
arithmetic from PyNaCl's libsodium bindings."""
import sys

from Cryptodome.Hash import keccak


def fast_hash(data):
    return keccak.new(digest_bits=256, data=data).digest()


def u64(v):
    return int(v).to_bytes(8, 'little')


def transfers_hash():
    # Lines: block height, txid hex, internal index, global index, amount.
    outer = b''
    first = None
    for line in sys.stdin:
        height, txid, internal, global_index, amount = line.split()
        one = fast_hash(bytes.fromhex(txid) + u64(internal) + u64(global_index) + u64(amount))
        if first is None:
            first = one
        outer += u64(height) + one
    print(first.hex())
    print(fast_hash(outer).hex())


COMMANDS = {'transfers-hash': transfers_hash}

if __name__ == '__main__':
    COMMANDS[sys.argv[1]](*sys.argv[2:])
