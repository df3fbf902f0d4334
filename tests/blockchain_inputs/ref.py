#!/usr/bin/env python3
"""Reference for the ring-size and transaction-version rules of the input
checks, written from the rule table alone.

ring_table: prints one line per case, "kind version size flag|text": the
flag the check must set and the text its refusal line must hold. Kinds:
  rct     two RingCT inputs (always mixable), transaction version 2
  mixed   one input of an amount without outputs (unmixable) and one RingCT
  mixed2  one unmixable input and two RingCT inputs
  v1      two RingCT inputs in a version-1 transaction
A case that passes these rules reaches the key-image order, which the test
gives ascending: flag verification_failed, text "transaction has unsorted
inputs".
"""
import sys


def min_mixin(v):
    if v >= 15:
        return 15
    if v >= 8:
        return 10
    if v == 7:
        return 6
    if v == 6:
        return 4
    return 2


def verdict(kind, v, size):
    mixin = size - 1
    unmixable = 1 if kind in ("mixed", "mixed2") else 0
    mixable = {"rct": 2, "mixed": 1, "mixed2": 2, "v1": 2}[kind]
    t = 1 if kind == "v1" else 2
    mm = min_mixin(v)
    # Every ring of a case has the same size: the constant-size rule holds.
    grace = v == 15 and mixin == 10
    if mixin < mm and not grace:
        if unmixable == 0:
            return "low_mixin", "has too low ring size (%d), and no unmixable inputs" % size
        if mixable > 1:
            return ("low_mixin",
                    "has too low ring size (%d), and more than one mixable input with unmixable inputs" % size)
    elif mixin >= mm and v >= 8:
        exact = 15 if v >= 15 else 10
        if mixin != exact:
            return "low_mixin", "has invalid ring size (%d), it should be %d" % (size, mm + 1)
    max_t = 2 if v >= 4 else 1
    if t > max_t:
        return "verification_failed", "transaction version %d is higher than max accepted version %d" % (t, max_t)
    min_t = 1 if (unmixable > 0 or v < 6) else 2
    if t < min_t:
        return "verification_failed", "transaction version %d is lower than min accepted version %d" % (t, min_t)
    return "verification_failed", "transaction has unsorted inputs"


def ring_table():
    for kind in ("rct", "mixed", "mixed2", "v1"):
        for v in range(7, 18):
            for size in range(10, 18):
                flag, text = verdict(kind, v, size)
                print("%s %d %d %s|%s" % (kind, v, size, flag, text))


if __name__ == "__main__":
    {"ring_table": ring_table}[sys.argv[1]]()
