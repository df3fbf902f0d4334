# Reference values for the wallet key tests, made with outside libraries
# only (pycryptodome, pynacl).
import os
import sys

from Cryptodome.Cipher import ChaCha20
from Cryptodome.Hash import keccak
import nacl.bindings as nb


def keccak256(data):
    h = keccak.new(digest_bits=256)
    h.update(data)
    return h.digest()


L = 2**252 + 27742317777372353535851937790883648493


def hs(data):
    return (int.from_bytes(keccak256(data), "little") % L).to_bytes(32, "little")


def payload(key, sec, plain):
    # IV, ChaCha20 body, then a signature over the hash of both.
    iv = os.urandom(8)
    body = iv + ChaCha20.new(key=key, nonce=iv).encrypt(plain)
    pub = nb.crypto_scalarmult_ed25519_base_noclamp(sec)
    h = keccak256(body)
    k = hs(os.urandom(64))
    c = hs(h + pub + nb.crypto_scalarmult_ed25519_base_noclamp(k))
    r = nb.crypto_core_ed25519_scalar_sub(k, nb.crypto_core_ed25519_scalar_mul(c, sec))
    return body + c + r


def main():
    cmd = sys.argv[1]
    if cmd == "keccak":
        print(keccak256(bytes.fromhex(sys.argv[2])).hex())
    elif cmd == "base":
        print(nb.crypto_scalarmult_ed25519_base_noclamp(bytes.fromhex(sys.argv[2])).hex())
    elif cmd == "reduce":
        # The 32 bytes followed by 32 zero bytes, reduced modulo the group order.
        print(nb.crypto_core_ed25519_scalar_reduce(bytes.fromhex(sys.argv[2]) + bytes(32)).hex())
    elif cmd == "payload":
        key, sec, plain = (bytes.fromhex(a) for a in sys.argv[2:5])
        print(payload(key, sec, plain).hex())
    else:
        raise SystemExit("unknown command " + cmd)


main()
