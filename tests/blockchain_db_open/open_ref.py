#!/usr/bin/env python3
"""Outside reader for the chain store tests (python3-lmdb).

check DIR   checks that the chain tables agree with each other and prints
            "blocks B txs T outputs O spent S prunable_hashes P"; problems
            go to standard error and make the exit status 1
"""
import struct
import sys

import lmdb


def u64(b, off=0):
    return struct.unpack_from('<Q', b, off)[0]


def check(path):
    env = lmdb.open(path, readonly=True, lock=False, max_dbs=32)
    problems = []
    with env.begin() as txn:
        def values(name):
            db = env.open_db(name.encode(), txn=txn, create=False)
            return list(txn.cursor(db=db).iternext(keys=True, values=True))

        blocks = values('blocks')
        n = len(blocks)
        if [u64(k) for k, _ in blocks] != list(range(n)):
            problems.append('blocks keys are not 0..n-1')
        info = values('block_info')
        if [u64(v) for _, v in info] != list(range(n)):
            problems.append('block_info heights %d rows for %d blocks' % (len(info), n))
        heights = values('block_heights')
        if sorted(u64(v, 32) for _, v in heights) != list(range(n)):
            problems.append('block_heights disagree with blocks')
        if [u64(k) for k, _ in values('hf_versions')] != list(range(n)):
            problems.append('hf_versions disagree with blocks')

        indices = values('tx_indices')
        t = len(indices)
        if sorted(u64(v, 32) for _, v in indices) != list(range(t)):
            problems.append('tx_indices ids are not 0..t-1')
        if any(u64(v, 48) >= n for _, v in indices):
            problems.append('a transaction above the top block')
        for name in ('txs_pruned', 'txs_prunable', 'tx_outputs'):
            if [u64(k) for k, _ in values(name)] != list(range(t)):
                problems.append(name + ' disagrees with tx_indices')
        hashes = values('txs_prunable_hash')
        if any(u64(k) >= t for k, _ in hashes):
            problems.append('a prunable hash without its transaction')

        outputs = sum(len(v) // 8 for _, v in values('tx_outputs'))
        output_txs = values('output_txs')
        if [u64(v) for _, v in output_txs] != list(range(outputs)):
            problems.append('output_txs disagrees with tx_outputs')
        if len(values('output_amounts')) != outputs:
            problems.append('output_amounts disagrees with tx_outputs')
        spent = len(values('spent_keys'))
    env.close()
    print('blocks %d txs %d outputs %d spent %d prunable_hashes %d' % (n, t, outputs, spent, len(hashes)))
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


def main():
    cmd, args = sys.argv[1], sys.argv[2:]
    if cmd == 'check':
        sys.exit(check(*args))
    sys.exit('unknown command ' + cmd)


if __name__ == '__main__':
    main()
