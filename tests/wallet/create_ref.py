# Outside references for wallet creation, with pycryptodome and pynacl only.
import ast
import json
import os
import struct
import sys
import time

from Cryptodome.Hash import keccak
import nacl.bindings as nb


def reduce32(b):
    return nb.crypto_core_ed25519_scalar_reduce(b + bytes(32))


def pub(s):
    return nb.crypto_scalarmult_ed25519_base_noclamp(s)


def rand_scalar():
    return reduce32(os.urandom(32))


def view_from_spend(spend):
    return reduce32(keccak.new(digest_bits=256, data=spend).digest())


def multisig_seed(threshold, total, variant):
    # K = C(total - 1, threshold - 1); signer 0 is this member.
    n, k, keys = total - 1, threshold - 1, 1
    for i in range(k):
        keys = keys * (n - i) // (i + 1)
    signers_secret = [rand_scalar() for _ in range(total)]
    spend = signers_secret[0]
    view = rand_scalar()
    view_pub = pub(view)
    if variant == "wrong-view":
        view_pub = pub(rand_scalar())
    signers = [pub(s) for s in signers_secret]
    if variant == "foreign-signer":
        signers[0] = pub(rand_scalar())
    body = struct.pack("<II", threshold, total) + spend + pub(rand_scalar()) + view + view_pub
    body += b"".join(rand_scalar() for _ in range(keys)) + b"".join(signers)
    return body


def main():
    cmd = sys.argv[1]
    if cmd == "view-from-spend":
        print(view_from_spend(bytes.fromhex(sys.argv[2])).hex())
    elif cmd == "multisig-seed":
        print(multisig_seed(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]).hex())
    elif cmd == "midnight":
        # Local midnight of a date under the TZ the caller exports.
        y, m, d = (int(x) for x in sys.argv[2:5])
        time.tzset()
        print(int(time.mktime((y, m, d, 0, 0, 0, 0, 0, -1))))
    elif cmd == "json":
        # A Python literal, given as hex of its text, written out by the json module.
        with open(sys.argv[2], "w") as f:
            json.dump(ast.literal_eval(bytes.fromhex(sys.argv[3]).decode()), f)
    elif cmd == "keys-member":
        # One member of a keys file's JSON body: path, file key hex, name.
        raw = open(sys.argv[2], "rb").read()
        iv, i, n, shift = raw[:8], 8, 0, 0
        while True:
            b = raw[i]
            i += 1
            n |= (b & 0x7f) << shift
            shift += 7
            if b < 0x80:
                break
        from Cryptodome.Cipher import ChaCha20
        body = ChaCha20.new(key=bytes.fromhex(sys.argv[3]), nonce=iv).decrypt(raw[i:i + n])
        print(json.loads(body.decode("latin-1"))[sys.argv[4]])
    else:
        raise SystemExit("unknown command " + cmd)


main()
