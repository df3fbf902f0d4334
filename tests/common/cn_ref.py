"""Keccak, varints, hash-to-scalar and key derivations for the Python
references of the wallet tests: pycryptodome and PyNaCl's libsodium bindings."""
import nacl.bindings as nb
from Cryptodome.Hash import keccak


def fast_hash(data):
    return keccak.new(digest_bits=256, data=data).digest()


def varint(n):
    out = b''
    while n >= 0x80:
        out += bytes([(n & 0x7f) | 0x80])
        n >>= 7
    return out + bytes([n])


def scalar(data):
    return nb.crypto_core_ed25519_scalar_reduce(fast_hash(data) + bytes(32))


def derivation(view_secret, pub):
    shared = nb.crypto_scalarmult_ed25519_noclamp(view_secret, pub)
    return nb.crypto_scalarmult_ed25519_noclamp((8).to_bytes(32, 'little'), shared)


def derive(view_secret, pub):
    """derivation(), or None for a key off the curve."""
    try:
        return derivation(view_secret, pub)
    except Exception:
        return None
