#!/usr/bin/python3
"""Outside references for the ring database tests.

varints          decimal numbers on stdin -> hex of their protobuf varints
ring DIR GEN K KI
                 opens DIR read-only, iterates the "rings-GEN" table (no look-up:
                 the table's key order is not memcmp's), finds the record of key
                 image KI under ring key K and prints its deciphered payload
"""
import sys

from Cryptodome.Cipher import ChaCha20
from Cryptodome.Hash import keccak

SALT = b"tulvexa\0"


def keccak256(data):
    h = keccak.new(digest_bits=256)
    h.update(data)
    return h.digest()


def chacha20(key, iv, data):
    return ChaCha20.new(key=key, nonce=iv).encrypt(data)


def varints():
    from google.protobuf.internal.encoder import _VarintBytes
    out = bytearray()
    for word in sys.stdin.read().split():
        out += _VarintBytes(int(word))
    print(out.hex())


def ring(path, genesis, key_hex, ki_hex):
    import lmdb
    key, ki = bytes.fromhex(key_hex), bytes.fromhex(ki_hex)
    iv0 = keccak256(ki + key + SALT)[:8]
    iv1 = keccak256(ki + key + SALT + b"\x01")[:8]
    table_key = iv0 + chacha20(key, iv0, ki)
    env = lmdb.open(path, readonly=True, lock=False, max_dbs=2, subdir=True)
    db = env.open_db(("rings-" + genesis).encode(), create=False)
    found = None
    with env.begin(db=db) as txn:
        for k, v in txn.cursor():
            if k == table_key:
                found = v
    if found is None:
        sys.exit("no record for the key image")
    if found[:8] != iv1:
        sys.exit("value IV is not the variant-1 IV")
    print(chacha20(key, iv1, found[8:]).hex())


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "varints":
        varints()
    elif cmd == "ring":
        ring(*sys.argv[2:6])
    else:
        sys.exit("unknown command " + cmd)
