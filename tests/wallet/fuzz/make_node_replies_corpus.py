#!/usr/bin/env python3
"""Writes the seed inputs of wallet_node_replies_fuzz into the folder named
on the command line: each route's first and second reply untouched, each
edit of a block-list reply once, and the raw byte edits."""
import pathlib
import sys

out = pathlib.Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
seeds = {}
for route in range(5):
    for target in range(2):
        seeds[f"route{route}_reply{target}"] = bytes([route, target])
# Block-list edits: op bytes 0x80.. select every edit, a few argument bytes follow.
for k in range(14):
    op = 0x80 + k
    for target in range(2):
        seeds[f"blocks_edit{(op % 14):02d}_reply{target}"] = bytes([0, target, op, 1, 0, 5, 3, 1])
    seeds[f"blocks_edit{(op % 14):02d}_twice"] = bytes([0, 0, op, 0, 1, 2, op, 1, 0, 2])
seeds["raw_replace"] = bytes([0, 0, 0x00]) + b"\x01\x11\x01\x01\x01\x01\x02\x01\x01"
seeds["raw_overwrite"] = bytes([0, 0, 0x20, 40, 0, 4]) + b"\xff\xff\xff\xff"
seeds["raw_truncate"] = bytes([0, 0, 0x40, 200, 0])
seeds["raw_insert"] = bytes([0, 0, 0x60, 30, 0, 3]) + b"\x0c\x00\x00"
seeds["hashes_truncate"] = bytes([1, 0, 0x40, 60, 0])
for name, data in seeds.items():
    (out / name).write_bytes(data)
