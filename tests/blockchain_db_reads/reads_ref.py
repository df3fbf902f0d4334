#!/usr/bin/env python3
"""The outside model of the chain store's readers: reads every table of a
store read-only with python3-lmdb, walking in stored order only (no lookups
by key, so the store's own comparators never come into question), and prints
what each reader should answer, one fact a line.

model DIR
  height N
  tx HASH ID UNLOCK HEIGHT WHOLE|- PRUNED PRUNABLE_HASH|-
  indices ID I1,I2,...|-
  amount AMOUNT COUNT UNLOCKED DIST        (DIST: cumulative per height, from 0)
  keyimage HEX                             (stored order)
  pool HASH METHOD BLOB|-
  alt HASH HEIGHT BLOB|- TX1,TX2,...|-|plain
"""
import struct
import sys


def rows(env, name):
    db = env.open_db(name.encode(), create=False)
    with env.begin(db=db) as txn:
        return [(bytes(k), bytes(v)) for k, v in txn.cursor().iternext(keys=True, values=True)]


def relay_method(meta):
    places = [meta[114] != 0, meta[115] & 4 != 0, meta[115] & 16 != 0, meta[115] & 8 != 0, meta[112] != 0]
    methods = [0, 1, 2, 3, 5]
    found = [m for m, p in zip(methods, places) if p]
    return found[0] if len(found) == 1 else 4


def varint(buf, pos):
    value, shift = 0, 0
    while True:
        if pos >= len(buf):
            raise ValueError('cut off')
        b = buf[pos]
        pos += 1
        if b == 0 and shift:
            raise ValueError('zero group')
        value |= (b & 0x7f) << shift
        shift += 7
        if not b & 0x80:
            return value, pos


def payload_fields(rest):
    fields, pos = [], 9
    while pos < len(rest):
        n, pos = varint(rest, pos)
        if n == 0 or n > len(rest) - pos:
            raise ValueError('bad length')
        fields.append(rest[pos:pos + n])
        pos += n
    return fields


def model(path):
    import lmdb
    env = lmdb.open(path, readonly=True, lock=False, max_dbs=32)
    height = len(rows(env, 'blocks'))
    print('height', height)
    pruned = {struct.unpack('<Q', k)[0]: v for k, v in rows(env, 'txs_pruned')}
    prunable = {struct.unpack('<Q', k)[0]: v for k, v in rows(env, 'txs_prunable')}
    phash = {struct.unpack('<Q', k)[0]: v for k, v in rows(env, 'txs_prunable_hash')}
    for _, rec in rows(env, 'tx_indices'):
        h = rec[:32]
        tx_id, unlock, blk = struct.unpack('<QQQ', rec[32:56])
        whole = (pruned[tx_id] + prunable[tx_id]).hex() if tx_id in prunable else '-'
        print('tx', h.hex(), tx_id, unlock, blk, whole, pruned[tx_id].hex(), phash[tx_id].hex() if tx_id in phash else '-')
    for k, v in rows(env, 'tx_outputs'):
        ids = struct.unpack('<%dQ' % (len(v) // 8), v)
        print('indices', struct.unpack('<Q', k)[0], ','.join(map(str, ids)) or '-')
    per_amount = {}
    for k, v in rows(env, 'output_amounts'):
        per_amount.setdefault(struct.unpack('<Q', k)[0], []).append(struct.unpack('<Q', v[56:64])[0])
    for amount, heights in sorted(per_amount.items()):
        unlocked = sum(1 for h in heights if h + 10 <= height)
        dist = [sum(1 for h in heights if h <= top) for top in range(height)]
        print('amount', amount, len(heights), unlocked, ','.join(map(str, dist)))
    for _, v in rows(env, 'spent_keys'):
        print('keyimage', v.hex())
    blobs = dict(rows(env, 'txpool_blob'))
    for k, v in rows(env, 'txpool_meta'):
        print('pool', k.hex(), relay_method(v), blobs[k].hex() if k in blobs else '-')
    for k, v in rows(env, 'alt_blocks'):
        blk_height = struct.unpack('<Q', v[:8])[0]
        rest = v[40:]
        if len(rest) >= 9 and rest[:8] == b'\0TWEMALT' and rest[8] == 1:
            fields = payload_fields(rest)
            print('alt', k.hex(), blk_height, fields[0].hex(), ','.join(f.hex() for f in fields[1:]) or '-')
        else:
            print('alt', k.hex(), blk_height, rest.hex() or '-', 'plain')
    env.close()


def main():
    cmd, args = sys.argv[1], sys.argv[2:]
    if cmd == 'model':
        model(*args)
    else:
        sys.exit('unknown command ' + cmd)


if __name__ == '__main__':
    main()
