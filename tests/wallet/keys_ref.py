# Reference values for the wallet key tests, made with outside libraries
# only (pycryptodome, pynacl).
import sys

from Cryptodome.Hash import keccak
import nacl.bindings as nb


def keccak256(data):
    h = keccak.new(digest_bits=256)
    h.update(data)
    return h.digest()


def main():
    cmd = sys.argv[1]
    if cmd == "keccak":
        print(keccak256(bytes.fromhex(sys.argv[2])).hex())
    elif cmd == "base":
        print(nb.crypto_scalarmult_ed25519_base_noclamp(bytes.fromhex(sys.argv[2])).hex())
    else:
        raise SystemExit("unknown command " + cmd)


main()
