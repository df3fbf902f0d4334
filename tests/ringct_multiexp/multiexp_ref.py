#!/usr/bin/env python3
"""Reference sums for the multi-exponentiation tests: libsodium (through
PyNaCl) on prime-order points with reduced scalars, and a plain big-integer
Edwards model for full 256-bit scalars on points with a small-order part."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "crypto"))
import ref  # noqa: E402  (pattern, hash_to_point, curve constants)
import nacl.bindings as na  # noqa: E402

P, D = ref.P, ref.D


def sodium_terms(n, seed):
    terms = []
    for i in range(n):
        s = na.crypto_core_ed25519_scalar_reduce(ref.pattern(64, seed * 100003 + 2 * i))
        k = na.crypto_core_ed25519_scalar_reduce(ref.pattern(64, seed * 100003 + 2 * i + 1))
        terms.append((s, na.crypto_scalarmult_ed25519_base_noclamp(k)))
    return terms


def cmd_sodium(args):
    """seed N...: per N, N lines "scalar point" and a line "sum S"."""
    seed = int(args[0])
    for n in map(int, args[1:]):
        total = None
        for s, pt in sodium_terms(n, seed + n):
            print(s.hex(), pt.hex())
            m = na.crypto_scalarmult_ed25519_noclamp(s, pt)
            total = m if total is None else na.crypto_core_ed25519_add(total, m)
        print("sum", total.hex())


def proj_add(p, q):
    """Unified projective addition on -x^2 + y^2 = 1 + d x^2 y^2."""
    x1, y1, z1 = p
    x2, y2, z2 = q
    a = z1 * z2 % P
    b = a * a % P
    c = x1 * x2 % P
    d = y1 * y2 % P
    e = D * c * d % P
    f = (b - e) % P
    g = (b + e) % P
    x3 = a * f * ((x1 + y1) * (x2 + y2) - c - d) % P
    y3 = a * g * (d + c) % P
    return (x3, y3, f * g % P)


def proj_mult(s, p):
    r = (0, 1, 1)
    for bit in bin(s)[2:]:
        r = proj_add(r, r)
        if bit == "1":
            r = proj_add(r, p)
    return r


def cmd_model(args):
    """seed N...: full 256-bit scalars on curve points that are not cleared of
    their small-order part; per N the terms and a line "sum S"."""
    seed = int(args[0])
    for n in map(int, args[1:]):
        total = (0, 1, 1)
        for i in range(n):
            raw = ref.pattern(32, seed * 7919 + 2 * i)
            s = int.from_bytes(raw, "little")
            if i == 0:
                s = 2**256 - 1
            elif i == 1:
                s = ref.L
            x, y = ref.hash_to_point(ref.pattern(32, seed * 7919 + 2 * i + 1))
            print(s.to_bytes(32, "little").hex(), ref.encode_point(x, y).hex())
            total = proj_add(total, proj_mult(s, (x, y, 1)))
        x, y, z = total
        inv = pow(z, P - 2, P)
        print("sum", ref.encode_point(x * inv % P, y * inv % P).hex())


if __name__ == "__main__":
    {"sodium": cmd_sodium, "model": cmd_model}[sys.argv[1]](sys.argv[2:])
