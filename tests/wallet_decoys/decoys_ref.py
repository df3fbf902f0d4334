#!/usr/bin/env python3
"""Reference statistics for the decoy picker, from scipy.

gamma_ks: stdin holds draws; prints the KS p-value against gamma(19.28, 1/1.61).
frac_ks: stdin holds fractions; prints the KS p-value against the CDF f^2, then the mean.
pick_chi2 N E0 E1 ... : stdin holds one observed count per bin [E_i, E_i+1) of the
  age index k = floor((age - 600) / 60) (window ages spread over k < 15), then the
  count of bad picks (k >= N); prints the chi-square p-value. With "valid" as the
  first argument the bad picks are left out and the masses renormalised.
uniform_chi2: stdin holds counts; prints the chi-square p-value against equal masses.
subgroup_lie: prints P + T for a point P of the main subgroup and T of order 2.
"""
import math
import sys

import numpy as np
from scipy import stats

SHAPE = 19.28
SCALE = 1 / 1.61


def numbers():
    return np.array([float(x) for x in sys.stdin.read().split()])


def k_below(k):
    """P(K < k) for the picker's age index K."""
    g = stats.gamma(a=SHAPE, scale=SCALE)
    window = g.cdf(math.log(600))
    if k <= 0:
        return 0.0
    return g.cdf(math.log(60 * k + 600)) - window + window * min(k, 15) / 15


def main():
    cmd = sys.argv[1]
    if cmd == "gamma_ks":
        print(stats.kstest(numbers(), stats.gamma(a=SHAPE, scale=SCALE).cdf).pvalue)
    elif cmd == "frac_ks":
        f = numbers()
        print(stats.kstest(f, lambda x: np.clip(x, 0, 1) ** 2).pvalue)
        print(f.mean())
    elif cmd == "pick_chi2":
        args = sys.argv[2:]
        valid_only = args[0] == "valid"
        if valid_only:
            args = args[1:]
        n = int(args[0])
        edges = [int(e) for e in args[1:]] + [n]
        observed = numbers()
        masses = [k_below(edges[i + 1]) - k_below(edges[i]) for i in range(len(edges) - 1)]
        if valid_only:
            observed = observed[: len(masses)]
        else:
            masses.append(1 - k_below(n))
        masses = np.array(masses)
        expected = masses / masses.sum() * observed.sum()
        print(stats.chisquare(observed, expected).pvalue)
    elif cmd == "uniform_chi2":
        print(stats.chisquare(numbers()).pvalue)
    elif cmd == "subgroup_lie":
        import nacl.bindings as b
        p = b.crypto_scalarmult_ed25519_base_noclamp(bytes([7]) + bytes(31))
        t = bytes([0xEC]) + bytes([0xFF]) * 30 + bytes([0x7F])
        print(p.hex())
        print(b.crypto_core_ed25519_add(p, t).hex())
    else:
        raise SystemExit("unknown command " + cmd)


if __name__ == "__main__":
    main()
