#!/usr/bin/env python3
"""Models of what the chain tells a syncing peer, from the rules as stated.

history N:          the heights a short chain history of a chain of N
                    blocks lists, newest first, one per line.
length N:           how many entries that history has.
supplement S N:     first height and count of the hashes a supplement lists
                    for a split at height S on a chain of N blocks.
stored DIR H:       the weight and the cumulative difficulty's low and high
                    halves of block H as the store at DIR holds them, read
                    with python3-lmdb.
"""
import struct
import sys

DENSE = 11
MAX_HASHES = 10000


def history(n):
    if n == 0:
        return []
    offsets = list(range(1, DENSE + 1))
    step = 1
    while True:
        step *= 2
        nxt = offsets[-1] + step
        offsets.append(nxt)
        if nxt >= n:
            break
    return [n - d for d in offsets if d < n] + [0]


def stored(path, height):
    import lmdb
    env = lmdb.open(path, readonly=True, lock=False, max_dbs=64, subdir=True)
    info = env.open_db(b'block_info', create=False, dupsort=True)
    with env.begin(db=info) as txn:
        for value in txn.cursor().iternext(keys=False, values=True):
            record = bytes(value)
            if struct.unpack_from('<Q', record, 0)[0] == height:
                return struct.unpack_from('<QQQ', record, 24)
    sys.exit('no block %d' % height)


def main():
    cmd = sys.argv[1]
    if cmd == "history":
        for h in history(int(sys.argv[2])):
            print(h)
    elif cmd == "length":
        print(len(history(int(sys.argv[2]))))
    elif cmd == "supplement":
        split, n = int(sys.argv[2]), int(sys.argv[3])
        print(split, min(n - split, MAX_HASHES))
    elif cmd == "stored":
        print(*stored(sys.argv[2], int(sys.argv[3])))
    else:
        sys.exit("unknown command " + cmd)


if __name__ == "__main__":
    main()
