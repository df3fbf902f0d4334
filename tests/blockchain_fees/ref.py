#!/usr/bin/env python3
"""Outside references for the chain's fee and weight rules, written from the
rules' text with Python's unbounded integers.

base_fee R M V ...:       one line per (R, M, V) triple: the dynamic base fee.
levels R N L ...:         one line per (R, N, L) triple: the four fee levels.
limit V WINDOW:           stdin holds the block weights, then the long-term
                          weights, one line each, space separated; prints the
                          effective median, the limit and the long-term
                          effective median (0 below version 10).
next_lt V WINDOW W ...:   stdin as for limit; one line per W: the long-term
                          weight of a next block of weight W.
"""
import sys

U64 = (1 << 64) - 1


def min_block_weight(v):
    if v <= 1:
        return 20000
    if v <= 4:
        return 60000
    return 300000


def median(values):
    s = sorted(values)
    if not s:
        return 0
    n = len(s) // 2
    if len(s) % 2:
        return s[n]
    # The mean of the two middle values, rounded down.
    return (s[n - 1] + s[n]) // 2


def base_fee(r, m, v):
    z = min_block_weight(v)
    m = max(m, z)
    if v <= 7:
        factor = 200000 if v < 5 else 40000
        return (factor * z // m) * r // 1000000000
    if v < 15:
        return r * 3000 // m // z // 5
    q = r * 3000 // m // m
    return max(30, q - q // 20)


def round_up_two_digits(x):
    digits = len(str(x))
    if digits <= 2:
        return x
    unit = 10 ** (digits - 2)
    return -(-x // unit) * unit


def levels(r, n, l):
    f = min(n, l)
    low = r * 3000 // (f * f)
    normal = r * 12000 // (f * f)
    elevated = r * 48000 // (f * 300000)
    priority = max(4 * elevated, (f * elevated * 4) // (n * 96000 // 300000))
    return [max(30, round_up_two_digits(x)) for x in (low, normal, elevated, priority)]


def read_weights():
    lines = sys.stdin.read().split("\n")
    weights = [int(x) for x in lines[0].split()]
    lt_weights = [int(x) for x in lines[1].split()]
    return weights, lt_weights


def long_term_median(lt_weights, window):
    n = min(window, len(lt_weights))
    return median(lt_weights[len(lt_weights) - n:])


def limit(v, window):
    weights, lt_weights = read_weights()
    z = min_block_weight(v)
    short = median(weights[-100:])
    ltem = 0
    if v < 10:
        eff = short
    else:
        ltem = max(300000, long_term_median(lt_weights, window))
        floor = 300000 if v < 15 else ltem
        eff = min(max(short, floor), 50 * ltem)
    if z >= eff:
        eff = z
    print(eff, 2 * eff, ltem)


def next_lt(v, window, ws):
    _, lt_weights = read_weights()
    for w in ws:
        if v < 10:
            print(w)
            continue
        m = max(300000, long_term_median(lt_weights, window))
        if v < 15:
            print(min(w, m + m * 2 // 5))
        else:
            print(min(max(w, m * 10 // 17), m + m * 7 // 10))


def main():
    cmd, args = sys.argv[1], [int(a) for a in sys.argv[2:]]
    if cmd == "base_fee":
        for i in range(0, len(args), 3):
            print(base_fee(*args[i:i + 3]))
    elif cmd == "levels":
        for i in range(0, len(args), 3):
            print(" ".join(str(x) for x in levels(*args[i:i + 3])))
    elif cmd == "limit":
        limit(args[0], args[1])
    elif cmd == "next_lt":
        next_lt(args[0], args[1], args[2:])
    else:
        raise SystemExit("unknown command " + cmd)


if __name__ == "__main__":
    main()
