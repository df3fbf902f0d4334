#!/usr/bin/env python3
"""Outside references for the pool's relay and filling tests.

meta DIR        the pool metadata rows of the LMDB store in DIR, one line per
                row in key order: id, kept_by_block, relayed, do_not_relay, the
                flag byte, relay time, receive time, fee, weight, and whether
                the reserved bytes are all zero; decoded with
                struct '<32s32s6Q4B76s'.
poisson MEAN    draws on standard input, one per line: the chi-square p-value
                of their counts against the exact Poisson pmf of MEAN (tail
                bins merged to an expected count of at least 5), their mean and
                their number.
float32 V...    each value rounded to the nearest 32-bit float and back.
"""
import struct
import sys

RECORD = struct.Struct('<32s32s6Q4B76s')


def meta(path):
    import lmdb
    env = lmdb.open(path, readonly=True, lock=False, max_dbs=64, subdir=True)
    db = env.open_db(b'txpool_meta', create=False)
    with env.begin(db=db) as txn:
        for k, v in txn.cursor().iternext(keys=True, values=True):
            v = bytes(v)
            assert len(v) == RECORD.size == 192, len(v)
            (_max_used_id, _failed_id, weight, fee, _max_used_h, _failed_h, received, relay_time,
             kept, relayed, dnr, bits, reserved) = RECORD.unpack(v)
            print(bytes(k).hex(), kept, relayed, dnr, bits, relay_time, received, fee, weight,
                  int(reserved == bytes(76) and bits >> 5 == 0))


def poisson(mean):
    from scipy import stats
    draws = [int(line) for line in sys.stdin if line.strip()]
    n = len(draws)
    # Every bin expects at least 5 draws: single values in the middle, the
    # two tails merged into the first and the last bin.
    ks = [k for k in range(int(mean * 10) + 50) if n * stats.poisson.pmf(k, mean) >= 5]
    lo, hi = ks[0], ks[-1]
    observed = [sum(1 for d in draws if d <= lo)]
    expected = [n * stats.poisson.cdf(lo, mean)]
    for k in range(lo + 1, hi):
        observed.append(sum(1 for d in draws if d == k))
        expected.append(n * stats.poisson.pmf(k, mean))
    observed.append(sum(1 for d in draws if d >= hi))
    expected.append(n * stats.poisson.sf(hi - 1, mean))
    _, pvalue = stats.chisquare(observed, expected)
    print(pvalue, sum(draws) / n, n)


def float32(values):
    import numpy
    for v in values:
        print(int(numpy.float32(numpy.uint64(int(v)))))


def main():
    cmd = sys.argv[1]
    if cmd == 'meta':
        meta(sys.argv[2])
    elif cmd == 'poisson':
        poisson(float(sys.argv[2]))
    elif cmd == 'float32':
        float32(sys.argv[2:])
    else:
        raise SystemExit('unknown command ' + cmd)


if __name__ == '__main__':
    main()
