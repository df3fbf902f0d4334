#!/usr/bin/env python3
"""Reference values for the RingCT tests: pycryptodome's Keccak, PyNaCl
(libsodium) and a small big-integer model of Edwards addition."""
import hashlib
import sys

from Cryptodome.Hash import keccak as _keccak

P = 2**255 - 19
L = 2**252 + 27742317777372353535851937790883648493
D = (-121665 * pow(121666, P - 2, P)) % P
SQRTM1 = pow(2, (P - 1) // 4, P)


def pattern(length, seed):
    x = (seed * 2654435761 + 1) & 0xFFFFFFFF
    out = bytearray()
    for _ in range(length):
        x = (x * 1103515245 + 12345) & 0xFFFFFFFF
        out.append((x >> 16) & 0xFF)
    return bytes(out)


def keccak256(data):
    return _keccak.new(digest_bits=256, data=data).digest()


# Extended homogeneous coordinates (X, Y, Z, T), x = X/Z, y = Y/Z, xy = T/Z.
def point_add(p, q):
    a = (p[1] - p[0]) * (q[1] - q[0]) % P
    b = (p[1] + p[0]) * (q[1] + q[0]) % P
    c = 2 * p[3] * q[3] * D % P
    d = 2 * p[2] * q[2] % P
    e, f, g, h = b - a, d - c, d + c, b + a
    return (e * f % P, g * h % P, f * g % P, e * h % P)


def point_mul(s, p):
    q = (0, 1, 1, 0)
    while s > 0:
        if s & 1:
            q = point_add(q, p)
        p = point_add(p, p)
        s >>= 1
    return q


def recover_x(y, sign):
    if y >= P:
        return None
    x2 = (y * y - 1) * pow(D * y * y + 1, P - 2, P)
    if x2 == 0:
        return None if sign else 0
    x = pow(x2, (P + 3) // 8, P)
    if (x * x - x2) % P != 0:
        x = x * SQRTM1 % P
    if (x * x - x2) % P != 0:
        return None
    if (x & 1) != sign:
        x = P - x
    return x


def decompress(b):
    v = int.from_bytes(b, "little")
    y, sign = v & ((1 << 255) - 1), v >> 255
    x = recover_x(y, sign)
    if x is None:
        return None
    return (x, y, 1, x * y % P)


def compress(p):
    zinv = pow(p[2], P - 2, P)
    x, y = p[0] * zinv % P, p[1] * zinv % P
    return (y | ((x & 1) << 255)).to_bytes(32, "little")


IDENTITY = (0, 1, 1, 0)
G = decompress(bytes([0x58] + [0x66] * 31))


def is_identity(p):
    return compress(p) == compress(IDENTITY)


def order_of_torsion(t):
    for k in (1, 2, 4, 8):
        if is_identity(point_mul(k, t)):
            return k
    return None


def cmd_hash(args):
    top, seed = int(args[0]), int(args[1])
    for n in range(top + 1):
        h = keccak256(pattern(n, seed))
        s = (int.from_bytes(h, "little") % L).to_bytes(32, "little")
        print(h.hex(), s.hex())


def cmd_H(_):
    h = point_mul(8, decompress(keccak256(compress(G))))
    print(compress(h).hex())


def torsion_points():
    """One torsion point of each order 2, 4 and 8, from l times curve points."""
    found = {}
    y = 2
    while len(found) < 3:
        q = decompress(y.to_bytes(32, "little"))
        y += 1
        if q is None:
            continue
        t = point_mul(L, q)
        k = order_of_torsion(t)
        if k in (2, 4, 8) and k not in found:
            found[k] = t
    return found


def cmd_torsion(_):
    h = point_mul(8, decompress(keccak256(compress(G))))
    for k, t in sorted(torsion_points().items()):
        print(k, compress(t).hex(), compress(point_add(G, t)).hex(), compress(point_add(h, t)).hex())


def cmd_rfc8032(_):
    import nacl.signing
    seeds = [
        "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
        "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
        "c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
    ]
    for s in seeds:
        h = bytearray(hashlib.sha512(bytes.fromhex(s)).digest()[:32])
        h[0] &= 248
        h[31] &= 127
        h[31] |= 64
        pub = bytes(nacl.signing.SigningKey(bytes.fromhex(s)).verify_key)
        print(bytes(h).hex(), pub.hex())


def cmd_domains(args):
    """Per secret: the commitment mask and the 8-byte amount pad."""
    for hx in args:
        sec = bytes.fromhex(hx)
        mask = int.from_bytes(keccak256(b"commitment_mask" + sec), "little") % L
        print(mask.to_bytes(32, "little").hex(), keccak256(b"amount" + sec)[:8].hex())


def cmd_nonpoint(_):
    """The smallest y with no matching x."""
    y = 2
    while recover_x(y, 0) is not None:
        y += 1
    print(y.to_bytes(32, "little").hex())


COMMANDS = {
    "hash": cmd_hash,
    "H": cmd_H,
    "torsion": cmd_torsion,
    "rfc8032": cmd_rfc8032,
    "domains": cmd_domains,
    "nonpoint": cmd_nonpoint,
}

if __name__ == "__main__":
    COMMANDS[sys.argv[1]](sys.argv[2:])
