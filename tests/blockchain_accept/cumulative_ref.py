#!/usr/bin/env python3
"""Reads a chain store with python3-lmdb and checks every block's stored
cumulative difficulty (128 bits, low half first, at bytes 32-47 of its
block_info record) against the running sum of the given per-block
difficulties.

cumulative_ref.py DIR D0 D1 ...   (one difficulty per block, from height 0)
prints "ok N" or one "height H stored S expected E" line per mismatch.
"""
import struct
import sys

import lmdb


def main():
    path, per_block = sys.argv[1], [int(d) for d in sys.argv[2:]]
    env = lmdb.open(path, readonly=True, lock=False, max_dbs=64, subdir=True)
    info = env.open_db(b'block_info', create=False, dupsort=True)
    records = []
    with env.begin(db=info) as txn:
        for _, value in txn.cursor().iternext(keys=True, values=True):
            records.append(bytes(value))
    bad = []
    if len(records) != len(per_block):
        bad.append('blocks %d expected %d' % (len(records), len(per_block)))
    total = 0
    for height, (record, diff) in enumerate(zip(records, per_block)):
        total += diff
        stored_height, = struct.unpack_from('<Q', record, 0)
        low, high = struct.unpack_from('<QQ', record, 32)
        stored = low | high << 64
        if stored_height != height or stored != total:
            bad.append('height %d stored %d at %d expected %d' % (height, stored, stored_height, total))
    print('\n'.join(bad) if bad else 'ok %d' % len(records))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
