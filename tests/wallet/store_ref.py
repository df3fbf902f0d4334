# Reads a stored wallet cache with outside libraries only (pycryptodome):
# prints the deciphered body's first bytes in hex.
import sys

from Cryptodome.Cipher import ChaCha20
from Cryptodome.Hash import keccak


def varint(data, pos):
    value, shift = 0, 0
    while True:
        b = data[pos]
        pos += 1
        value |= (b & 0x7F) << shift
        shift += 7
        if not b & 0x80:
            return value, pos


def main():
    path, file_key, domain = sys.argv[1], bytes.fromhex(sys.argv[2]), int(sys.argv[3], 16)
    data = open(path, "rb").read()
    iv = data[:8]
    n, pos = varint(data, 8)
    if pos + n != len(data):
        raise SystemExit("length does not cover the file")
    h = keccak.new(digest_bits=256)
    h.update(file_key + bytes([domain]))
    body = ChaCha20.new(key=h.digest(), nonce=iv).decrypt(data[pos:])
    print(body[:32].hex())


main()
