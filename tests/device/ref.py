#!/usr/bin/env python3
"""Outside reference values for the key-device tests: Keccak from
pycryptodome, curve arithmetic from libsodium through PyNaCl, scalars as
Python integers modulo the group order."""
import sys

import nacl.bindings as nb
from Cryptodome.Hash import keccak as _keccak

L = 2**252 + 27742317777372353535851937790883648493


def keccak256(data):
    return _keccak.new(digest_bits=256, data=data).digest()


def to_int(b):
    return int.from_bytes(b, "little")


def to_bytes(n):
    return (n % L).to_bytes(32, "little")


def hs(data):
    return to_bytes(to_int(keccak256(data)))


def base(s):
    return nb.crypto_scalarmult_ed25519_base_noclamp(s)


def mult(s, point):
    return nb.crypto_scalarmult_ed25519_noclamp(s, point)


def add(p, q):
    return nb.crypto_core_ed25519_add(p, q)


def varint(n):
    out = bytearray()
    while n >= 0x80:
        out.append((n & 0x7F) | 0x80)
        n >>= 7
    out.append(n)
    return bytes(out)


def times8(point):
    for _ in range(3):
        point = add(point, point)
    return point


def derivation(pub, sec):
    """8 * sec * pub."""
    return times8(mult(sec, pub))


def subaddress_secret(a, major, minor):
    return hs(b"SubAddr\x00" + a + major.to_bytes(4, "little") + minor.to_bytes(4, "little"))


def cmd_subaddress(_args):
    """Lines "a b major minor": prints "spend view" of that subaddress."""
    for line in sys.stdin:
        a, b, major, minor = line.split()
        a, b, major, minor = bytes.fromhex(a), bytes.fromhex(b), int(major), int(minor)
        B, A = base(b), base(a)
        if major == 0 and minor == 0:
            print(B.hex(), A.hex())
            continue
        D = add(B, base(subaddress_secret(a, major, minor)))
        print(D.hex(), mult(a, D).hex())


def cmd_derive(_args):
    """Lines "x P index base_sec": prints derivation, scalar, one-time public
    key (of base_sec * G), one-time secret key, view tag and payment-id pad."""
    for line in sys.stdin:
        x, P, index, bsec = line.split()
        x, P, index, bsec = bytes.fromhex(x), bytes.fromhex(P), int(index), bytes.fromhex(bsec)
        D = derivation(P, x)
        scalar = hs(D + varint(index))
        pub = add(base(scalar), base(bsec))
        sec = to_bytes(to_int(scalar) + to_int(bsec))
        tag = keccak256(b"view_tag" + D + varint(index))[:1]
        pad = keccak256(D + b"\x8d")[:8]
        print(D.hex(), scalar.hex(), pub.hex(), sec.hex(), tag.hex(), pad.hex())


def cmd_clsag(_args):
    """Lines "c a p z mu_P mu_C": prints s = a - c * (mu_P * p + mu_C * z)."""
    for line in sys.stdin:
        c, a, p, z, mp, mc = (to_int(bytes.fromhex(v)) for v in line.split())
        print(to_bytes(a - c * (mp * p + mc * z)).hex())


def cmd_mlsag(_args):
    """Lines "c xx_0,xx_1,... alpha_0,alpha_1,...": prints ss_j = alpha_j - c * xx_j."""
    for line in sys.stdin:
        c, xx, alpha = line.split()
        c = to_int(bytes.fromhex(c))
        xx = [to_int(bytes.fromhex(v)) for v in xx.split(",")]
        alpha = [to_int(bytes.fromhex(v)) for v in alpha.split(",")]
        print(",".join(to_bytes(al - c * x).hex() for x, al in zip(xx, alpha)))


def cmd_ephemeral(_args):
    """Lines "version a R r Bd Ad is_sub is_change index need_additional s view_tags":
    prints "additional amount_key view_tag one_time_key", "-" where none is made."""
    for line in sys.stdin:
        (version, a, R, r, Bd, Ad, is_sub, is_change, index, need, s, tags) = line.split()
        a, R, r, Bd, Ad, s = (bytes.fromhex(v) for v in (a, R, r, Bd, Ad, s))
        version, is_sub, is_change, index, need, tags = (int(v) for v in (version, is_sub, is_change, index, need, tags))
        extra = "-"
        if need:
            extra = (mult(s, Bd) if is_sub else base(s)).hex()
        if is_change:
            D = derivation(R, a)
        else:
            D = derivation(Ad, s if (is_sub and need) else r)
        amount = hs(D + varint(index)).hex() if version > 1 else "-"
        tag = keccak256(b"view_tag" + D + varint(index))[:1].hex() if tags else "-"
        one_time = add(base(hs(D + varint(index))), Bd)
        print(extra, amount, tag, one_time.hex())


def cmd_points(_args):
    """Lines "op s P": "base" prints s*G, "mult" s*P, "add" s+P as points."""
    for line in sys.stdin:
        op, s, P = line.split()
        s, P = bytes.fromhex(s), bytes.fromhex(P)
        print({"base": lambda: base(s), "mult": lambda: mult(s, P), "add": lambda: add(s, P)}[op]().hex())


def cmd_keccak(_args):
    """Lines of hex: prints Keccak-256 and the same reduced modulo l."""
    for line in sys.stdin:
        data = bytes.fromhex(line.strip())
        print(keccak256(data).hex(), hs(data).hex())


COMMANDS = {
    "subaddress": cmd_subaddress,
    "derive": cmd_derive,
    "clsag": cmd_clsag,
    "mlsag": cmd_mlsag,
    "ephemeral": cmd_ephemeral,
    "points": cmd_points,
    "keccak": cmd_keccak,
}

if __name__ == "__main__":
    COMMANDS[sys.argv[1]](sys.argv[2:])
