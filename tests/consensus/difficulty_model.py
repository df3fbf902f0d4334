"""Big-integer model of the difficulty algorithms and the hash test.

One case per input line, one answer per output line:
  classic|fast|classic64 TARGET N t1..tN M c1..cM
  check HASHHEX DIFFICULTY
"""
import sys

U64 = (1 << 64) - 1
U128 = (1 << 128) - 1


def window(n, kept):
    if n <= kept:
        return 0, n
    begin = (n - (kept - 1)) // 2
    return begin, begin + kept


def rounded(work, target, span):
    return (work * target + span - 1) // span


def classic(ts, cds, target, wide):
    if len(ts) > 720:
        ts = ts[:720]
        cds = (cds + [0] * 720)[:720]
    n = len(ts)
    if n <= 1:
        return 1
    ts = sorted(ts)
    begin, end = window(n, 600)
    if len(cds) < end:
        return 0
    span = (ts[end - 1] - ts[begin]) or 1
    if wide:
        r = rounded((cds[end - 1] - cds[begin]) & U128, target, span)
        return 0 if r > U128 else r
    work = (cds[end - 1] - cds[begin]) & U64
    product = work * target
    if product > U64 or product + span - 1 > U64:
        return 0
    return (product + span - 1) // span


def fast(ts, cds, target):
    if len(ts) != len(cds):
        return 0
    ts, cds = ts[-60:], cds[-60:]
    if target == 0:
        return 0
    n = len(ts)
    if n <= 1:
        return 1
    if any(cds[i] <= cds[i - 1] for i in range(1, n)):
        return 0
    ts = sorted(ts)
    begin, end = window(n, 50)
    span = (ts[end - 1] - ts[begin]) or 1
    r = rounded(cds[end - 1] - cds[begin], target, span)
    return 0 if r > U128 else r


def main():
    for line in sys.stdin:
        f = line.split()
        if not f:
            continue
        if f[0] == "check":
            value = int.from_bytes(bytes.fromhex(f[1]), "little")
            print(1 if value * int(f[2]) < (1 << 256) else 0)
            continue
        target = int(f[1])
        n = int(f[2])
        ts = [int(x) for x in f[3:3 + n]]
        m = int(f[3 + n])
        cds = [int(x) for x in f[4 + n:4 + n + m]]
        if f[0] == "fast":
            print(fast(ts, cds, target))
        else:
            print(classic(ts, cds, target, f[0] == "classic"))


main()
