#!/usr/bin/env python3
"""Models of what the chain tells a syncing peer, from the rules as stated.

history N:          the heights a short chain history of a chain of N
                    blocks lists, newest first, one per line.
length N:           how many entries that history has.
supplement S N:     first height and count of the hashes a supplement lists
                    for a split at height S on a chain of N blocks.
"""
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
    else:
        sys.exit("unknown command " + cmd)


if __name__ == "__main__":
    main()
