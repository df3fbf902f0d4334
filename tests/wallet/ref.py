# Reference values for the wallet's data, signing and account tests, made
# with outside libraries only (pycryptodome, pynacl).
import base64
import os
import sys

from Cryptodome.Cipher import ChaCha20
from Cryptodome.Hash import keccak
import nacl.bindings as nb

L = 2**252 + 27742317777372353535851937790883648493
ALPHABET = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"
ENC_SIZES = [0, 2, 3, 5, 6, 7, 9, 10, 11]


def keccak256(data):
    h = keccak.new(digest_bits=256)
    h.update(data)
    return h.digest()


def reduce32(b):
    return (int.from_bytes(b, "little") % L).to_bytes(32, "little")


def hs(data):
    return reduce32(keccak256(data))


def leb128(n):
    out = bytearray()
    while True:
        b = n & 0x7F
        n >>= 7
        if n:
            out.append(b | 0x80)
        else:
            out.append(b)
            return bytes(out)


def b58encode(data):
    out = ""
    for i in range(0, len(data), 8):
        block = data[i:i + 8]
        n = int.from_bytes(block, "big")
        s = ""
        for _ in range(ENC_SIZES[len(block)]):
            n, r = divmod(n, 58)
            s = ALPHABET[r] + s
        out += s
    return out


def message_hash(msg, spend, view, mode):
    return keccak256(b"OstrelMessageSignature\0" + spend + view + bytes([mode]) + leb128(len(msg)) + msg)


def check_sig(h, pub, sig):
    c, r = sig[:32], sig[32:]
    if int.from_bytes(c, "little") >= L or int.from_bytes(r, "little") >= L:
        return False
    rg = nb.crypto_scalarmult_ed25519_base_noclamp(r)
    cp = nb.crypto_scalarmult_ed25519_noclamp(c, pub)
    point = nb.crypto_core_ed25519_add(rg, cp)
    return hs(h + pub + point) == c


def sign(h, pub, sec):
    k = reduce32(os.urandom(32))
    kg = nb.crypto_scalarmult_ed25519_base_noclamp(k)
    c = hs(h + pub + kg)
    r = nb.crypto_core_ed25519_scalar_sub(k, nb.crypto_core_ed25519_scalar_mul(c, sec))
    return c + r


def main():
    cmd, args = sys.argv[1], sys.argv[2:]
    if cmd == "chacha20":
        key, iv, data = (bytes.fromhex(a) for a in args)
        print(ChaCha20.new(key=key, nonce=iv).encrypt(data).hex())
    elif cmd == "armour":
        body = base64.b64encode(bytes.fromhex(args[1])).decode()
        lines = [body[i:i + 64] for i in range(0, len(body), 64)]
        with open(args[0], "w") as f:
            f.write("-----BEGIN OstrelAsciiDataV1-----\n" + "\n".join(lines) + "\n-----END OstrelAsciiDataV1-----\n")
    elif cmd == "subaddresses":
        a, spend = bytes.fromhex(args[0]), bytes.fromhex(args[1])
        majors, minors = int(args[2]), int(args[3])
        for i in range(majors):
            for j in range(minors):
                if i == 0 and j == 0:
                    key = spend
                else:
                    m = hs(b"SubAddr\0" + a + i.to_bytes(4, "little") + j.to_bytes(4, "little"))
                    key = nb.crypto_core_ed25519_add(spend, nb.crypto_scalarmult_ed25519_base_noclamp(m))
                print(key.hex())
    elif cmd == "message_hash":
        msg, spend, view = (bytes.fromhex(a) for a in args[:3])
        print(message_hash(msg, spend, view, int(args[3])).hex())
    elif cmd == "check":
        # message spend view mode pub sig
        msg, spend, view = (bytes.fromhex(a) for a in args[:3])
        h = message_hash(msg, spend, view, int(args[3]))
        print("good" if check_sig(h, bytes.fromhex(args[4]), bytes.fromhex(args[5])) else "bad")
    elif cmd == "sign":
        # message spend view mode sec
        msg, spend, view = (bytes.fromhex(a) for a in args[:3])
        sec = bytes.fromhex(args[4])
        pub = nb.crypto_scalarmult_ed25519_base_noclamp(sec)
        h = message_hash(msg, spend, view, int(args[3]))
        print("SigV2" + b58encode(sign(h, pub, sec)))
    elif cmd == "unquote":
        from urllib.parse import unquote
        print(unquote(args[0]).encode().hex())
    else:
        sys.exit("unknown command " + cmd)


main()
