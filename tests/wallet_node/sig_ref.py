"""Checks and makes client request texts with outside libraries.

verify TEXT      -> "ok" or "bad"
sign SKEY STAMP  -> a 208-character text signed over STAMP
meets DIFF HASH... -> "1" or "0" per hash: whether it meets the difficulty
"""
import os
import sys

import nacl.bindings as b
from Cryptodome.Hash import keccak


def h256(data):
    return keccak.new(digest_bits=256, data=data).digest()


def hs(data):
    return b.crypto_core_ed25519_scalar_reduce(h256(data) + bytes(32))


def verify(text):
    if len(text) != 208:
        return False
    pub = bytes.fromhex(text[:64])
    stamp = text[64:80].encode()
    sig = bytes.fromhex(text[80:])
    c, r = sig[:32], sig[32:]
    if b.crypto_core_ed25519_scalar_reduce(c + bytes(32)) != c or \
            b.crypto_core_ed25519_scalar_reduce(r + bytes(32)) != r:
        return False
    big_r = b.crypto_core_ed25519_add(b.crypto_scalarmult_ed25519_noclamp(c, pub),
                                      b.crypto_scalarmult_ed25519_base_noclamp(r))
    return hs(h256(stamp) + pub + big_r) == c


def sign(skey, stamp):
    pub = b.crypto_scalarmult_ed25519_base_noclamp(skey)
    k = b.crypto_core_ed25519_scalar_reduce(os.urandom(64))
    big_r = b.crypto_scalarmult_ed25519_base_noclamp(k)
    c = hs(h256(stamp.encode()) + pub + big_r)
    r = b.crypto_core_ed25519_scalar_sub(k, b.crypto_core_ed25519_scalar_mul(c, skey))
    return pub.hex() + stamp + c.hex() + r.hex()


def main():
    if sys.argv[1] == "verify":
        print("ok" if verify(sys.argv[2]) else "bad")
    elif sys.argv[1] == "sign":
        print(sign(bytes.fromhex(sys.argv[2]), sys.argv[3]))
    elif sys.argv[1] == "meets":
        diff = int(sys.argv[2])
        print("".join("1" if int.from_bytes(bytes.fromhex(h), "little") * diff < 2**256 else "0"
                      for h in sys.argv[3:]))


main()
