#!/usr/bin/env python3
"""Outside reading and writing of the wallet's export files: pycryptodome's
ChaCha20 with an 8-byte IV, PyNaCl's point and scalar arithmetic, and the
Keccak, Schnorr and ring checks of tests/crypto/ref.py."""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "crypto"))
import ref  # noqa: E402
from Cryptodome.Cipher import ChaCha20  # noqa: E402


def check_signature(h, pub, c, r):
    point = ref.padd(ref.mult(c, pub), ref.base(r))
    return ref.hs(h + pub + point) == c


def open_envelope(key, view_pub, envelope):
    """IV, ChaCha20 ciphertext, signature over Keccak(IV || ciphertext)."""
    iv, body, sig = envelope[:8], envelope[8:-64], envelope[-64:]
    good = check_signature(ref.keccak256(envelope[:-64]), view_pub, sig[:32], sig[32:])
    return ChaCha20.new(key=key, nonce=iv).decrypt(body), good


def seal_envelope(key, view_secret, plaintext):
    iv = os.urandom(8)
    body = iv + ChaCha20.new(key=key, nonce=iv).encrypt(plaintext)
    k = ref.sc(os.urandom(64))
    pub = ref.base(view_secret)
    c = ref.hs(ref.keccak256(body) + pub + ref.base(k))
    return body + c + ref.k_minus_cx(k, c, view_secret)


def cmd_open(args):
    """Args: key, view public key, magic length; stdin: the file in hex.
    Prints "good" or "bad" for the signature, then the plaintext in hex."""
    key, view_pub, magic_len = bytes.fromhex(args[0]), bytes.fromhex(args[1]), int(args[2])
    data = bytes.fromhex(sys.stdin.read().strip())
    plain, good = open_envelope(key, view_pub, data[magic_len:])
    print("good" if good else "bad")
    print(plain.hex())


def cmd_seal(args):
    """Args: key, view secret key, magic in hex; stdin: plaintext in hex.
    Prints the file in hex."""
    key, view_secret, magic = (bytes.fromhex(a) for a in args[:3])
    plain = bytes.fromhex(sys.stdin.read().strip())
    print((magic + seal_envelope(key, view_secret, plain)).hex())


def cmd_outputs(args):
    """Stdin: an output export plaintext in hex. Prints the header keys, then
    "offset total count", then per record "pubkey index global txkey flags
    amount extra-count major minor"; fails unless every byte is used."""
    data = bytes.fromhex(sys.stdin.read().strip())
    print(data[:32].hex(), data[32:64].hex())
    pos = 64
    n, pos = ref.read_varint(data, pos)
    assert n == 3
    offset, pos = ref.read_varint(data, pos)
    total, pos = ref.read_varint(data, pos)
    count, pos = ref.read_varint(data, pos)
    print(offset, total, count)
    for _ in range(count):
        version, pos = ref.read_varint(data, pos)
        assert version == 1
        pub = data[pos:pos + 32]
        pos += 32
        index, pos = ref.read_varint(data, pos)
        glob, pos = ref.read_varint(data, pos)
        txkey = data[pos:pos + 32]
        pos += 32
        flags = data[pos]
        pos += 1
        amount, pos = ref.read_varint(data, pos)
        extra, pos = ref.read_varint(data, pos)
        pos += 32 * extra
        major, pos = ref.read_varint(data, pos)
        minor, pos = ref.read_varint(data, pos)
        print(pub.hex(), index, glob, txkey.hex(), flags, amount, extra, major, minor)
    assert pos == len(data), "bytes left over"


def cmd_key_images(args):
    """Args: the output keys of the records in order; stdin: a key-image
    export plaintext in hex. Prints "offset spend view", then per record
    "image good|bad" by the one-member ring check."""
    pubs = [bytes.fromhex(p) for p in args]
    data = bytes.fromhex(sys.stdin.read().strip())
    assert (len(data) - 68) % 96 == 0
    (offset,) = struct.unpack("<I", data[:4])
    print(offset, data[4:36].hex(), data[36:68].hex())
    for n in range((len(data) - 68) // 96):
        rec = data[68 + 96 * n:68 + 96 * (n + 1)]
        image, c, r = rec[:32], rec[32:64], rec[64:]
        good = ref.check_ring(image, image, [pubs[n]], [(c, r)])
        print(image.hex(), "good" if good else "bad")


def cmd_key_image(args):
    """Lines "a b R R_i i major minor P": the key image of output i of a
    transaction with public key R (and additional key R_i, or "-"), paying
    the account (a, b) at that subaddress; fails unless the one-time key is P."""
    add = ref.nacl().crypto_core_ed25519_scalar_add
    for line in sys.stdin:
        a, b, R, Ri, i, major, minor, P = line.split()
        a, b, P = (bytes.fromhex(v) for v in (a, b, P))
        spend = b
        if (int(major), int(minor)) != (0, 0):
            spend = add(b, ref.hs(b"SubAddr\0" + a + struct.pack("<II", int(major), int(minor))))
        found = None
        for key in (R, Ri):
            if key == "-":
                continue
            derivation = ref.mult((8).to_bytes(32, "little"), ref.mult(a, bytes.fromhex(key)))
            x = add(ref.hs(derivation + ref.varint(int(i))), spend)
            if ref.base(x) == P:
                found = x
                break
        assert found is not None, "one-time key mismatch"
        print(ref.mult(found, ref.hash_point(P)).hex())


def cmd_taint(args):
    """The key image plus the point of order two (y = -1)."""
    small = bytes.fromhex("ec" + "ff" * 30 + "7f")
    print(ref.padd(bytes.fromhex(args[0]), small).hex())


COMMANDS = {
    "open": cmd_open,
    "seal": cmd_seal,
    "outputs": cmd_outputs,
    "key_images": cmd_key_images,
    "key_image": cmd_key_image,
    "taint": cmd_taint,
}

if __name__ == "__main__":
    COMMANDS[sys.argv[1]](sys.argv[2:])
