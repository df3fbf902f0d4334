#!/usr/bin/env python3
"""The outside model of the pruning seed rule: reads a chain store read-only
with python3-lmdb, walking in stored order only, and prints one fact a line.

model DIR
  seed HEX|-        the stored pruning seed
  height N
  model RANGES      transaction ids whose prunable half the rule keeps
  table RANGES      transaction ids that still have one
  kept RANGES       block heights all of whose transactions keep it
  tip RANGES        transaction ids in the tip table
stat DIR
  pages N SIZE      branch, leaf and overflow pages of txs_prunable; page size

RANGES: "a-b" or "a" items in ascending order, or "-" when empty.
"""
import struct
import sys

STRIPE_SIZE = 4096
TIP_BLOCKS = 5500


def rows(env, name):
    db = env.open_db(name.encode(), create=False)
    with env.begin(db=db) as txn:
        return [(bytes(k), bytes(v)) for k, v in txn.cursor().iternext(keys=True, values=True)]


def u64(b):
    return struct.unpack('<Q', b[:8])[0]


def version(blob):
    value, shift = 0, 0
    for b in blob:
        value |= (b & 0x7f) << shift
        shift += 7
        if not b & 0x80:
            break
    return value


def keeps(seed, block, height, v1):
    """The seed rule: version 1, the recent window, or the seed's stripe."""
    if v1 or seed == 0 or block + TIP_BLOCKS >= height:
        return True
    stripes = 1 << ((seed >> 7) & 7)
    return (block // STRIPE_SIZE) % stripes == seed & 0x7f


def ranges(ids):
    out, ids = [], sorted(ids)
    i = 0
    while i < len(ids):
        j = i
        while j + 1 < len(ids) and ids[j + 1] == ids[j] + 1:
            j += 1
        out.append(str(ids[i]) if i == j else '%d-%d' % (ids[i], ids[j]))
        i = j + 1
    return ' '.join(out) or '-'


def open_env(path):
    import lmdb
    return lmdb.open(path, readonly=True, lock=False, max_dbs=32)


def model(path):
    env = open_env(path)
    props = dict(rows(env, 'properties'))
    seed_row = props.get(b'pruning_seed\0')
    seed = struct.unpack('<I', seed_row)[0] if seed_row else 0
    print('seed', '%x' % seed if seed_row else '-')
    height = len(rows(env, 'blocks'))
    print('height', height)
    pruned = {u64(k): v for k, v in rows(env, 'txs_pruned')}
    prunable = {u64(k) for k, _ in rows(env, 'txs_prunable')}
    block_of = {}
    for _, rec in rows(env, 'tx_indices'):
        tx_id, _, blk = struct.unpack('<QQQ', rec[32:56])
        block_of[tx_id] = blk
    kept = [i for i, b in block_of.items() if keeps(seed, b, height, version(pruned[i]) < 2)]
    print('model', ranges(kept))
    print('table', ranges(prunable))
    whole = {}
    for i, b in block_of.items():
        whole[b] = whole.get(b, True) and i in prunable
    print('kept', ranges(b for b, w in whole.items() if w))
    print('tip', ranges(u64(k) for k, _ in rows(env, 'txs_prunable_tip')))
    env.close()


def stat(path):
    env = open_env(path)
    db = env.open_db(b'txs_prunable', create=False)
    with env.begin() as txn:
        s = txn.stat(db)
    print('pages', s['branch_pages'] + s['leaf_pages'] + s['overflow_pages'], s['psize'])
    env.close()


def main():
    cmd, args = sys.argv[1], sys.argv[2:]
    if cmd == 'model':
        model(*args)
    elif cmd == 'stat':
        stat(*args)
    else:
        sys.exit('unknown command ' + cmd)


if __name__ == '__main__':
    main()
