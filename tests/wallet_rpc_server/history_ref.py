#!/usr/bin/env python3
"""Reference values for the balance and history tests, from the standard library.

fullmatch: lines "tag T" then "pattern P"; prints, per pattern, the indices of
the tags that re.fullmatch selects (an empty line for none).
confirmations: lines "height type amount chain_height reward unlock_time now";
prints "confirmations threshold" computed with exact integers.
"""
import re
import sys


def fullmatch(lines):
    tags, patterns = [], []
    for line in lines:
        kind, _, value = line.partition(" ")
        (tags if kind == "tag" else patterns).append(value)
    for p in patterns:
        rx = re.compile(p)
        print(" ".join(str(i) for i, t in enumerate(tags) if rx.fullmatch(t)))


def ceil_div(a, b):
    return -(-a // b)


def confirmations(lines):
    for line in lines:
        height, kind, amount, chain, reward, unlock, now = line.split()
        height, amount, chain, reward, unlock, now = map(int, (height, amount, chain, reward, unlock, now))
        if height == 0 and kind in ("pending", "pool", "failed"):
            conf = 0
        else:
            conf = chain - height if chain > height else 0
        threshold = 0 if reward == 0 else ceil_div(amount, reward)
        if unlock <= 499999999:
            if unlock > chain:
                threshold = max(threshold, unlock - chain)
        elif now < unlock:
            threshold = max(threshold, ceil_div(unlock - now, 60))
        print(conf, threshold)


if __name__ == "__main__":
    lines = [l.rstrip("\n") for l in sys.stdin if l.strip()]
    {"fullmatch": fullmatch, "confirmations": confirmations}[sys.argv[1]](lines)
