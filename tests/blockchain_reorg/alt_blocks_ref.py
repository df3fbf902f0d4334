#!/usr/bin/env python3
# Prints the alternative-block table of an LMDB chain store: one line per
# block, its id in hex and the five little-endian u64 of its record (height,
# weight, cumulative difficulty low and high, coins), sorted by height.
import struct
import sys

import lmdb

env = lmdb.open(sys.argv[1], readonly=True, lock=False, max_dbs=64, subdir=True)
db = env.open_db(b"alt_blocks", create=False)
rows = []
with env.begin(db=db) as txn:
    for key, value in txn.cursor():
        rows.append((key.hex(),) + struct.unpack_from("<5Q", value, 0))
for row in sorted(rows, key=lambda r: r[1]):
    print(" ".join(str(v) for v in row))
