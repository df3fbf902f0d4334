#!/usr/bin/env python3
"""Outside checks of the multisig wallet's texts and keys, on the reference
curve arithmetic of tests/crypto/ref.py and the key-exchange model of
tests/multisig/multisig_ref.py. Commands read lines of hex on stdin."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "crypto"))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, os.path.join(HERE, "..", "multisig"))

from ref import L, base, hash_point, hs, keccak256, mult  # noqa: E402
from cn_ref import varint  # noqa: E402
from multisig_ref import b58decode, check_sig, le, num  # noqa: E402


def cmd_participant(args):
    """Lines "data pub text": prints "good" or "bad"."""
    for line in sys.stdin:
        data, pub, text = line.split()
        ok = text.startswith("SigMultisigPkV1")
        if ok:
            sig = b58decode(text[15:])
            ok = len(sig) == 64 and check_sig(keccak256(bytes.fromhex(data)), bytes.fromhex(pub), sig)
        print("good" if ok else "bad")


def cmd_seed(args):
    """Line "seed-hex": prints "T N K", then "ok" when the keys agree with each other."""
    seed = bytes.fromhex(sys.stdin.read().strip())
    t = int.from_bytes(seed[0:4], "little")
    n = int.from_bytes(seed[4:8], "little")
    k = (len(seed) - 8) // 32 - 4 - n
    spend_sec, spend_pub, view_sec, view_pub = (seed[8 + 32 * i:40 + 32 * i] for i in range(4))
    signers = [seed[136 + 32 * (k + i):168 + 32 * (k + i)] for i in range(n)]
    print(t, n, k)
    print("ok" if base(view_sec) == view_pub and base(spend_sec) in signers and
          8 + 32 * (4 + k + n) == len(seed) and spend_pub != bytes([1]) + bytes(31) else "bad")


def cmd_group_secret(args):
    """Lines of blank-separated weighted shares: prints the sum of the distinct ones."""
    shares = set()
    for line in sys.stdin:
        shares.update(bytes.fromhex(v) for v in line.split())
    print(le(sum(num(s) for s in shares)).hex())


def cmd_onetime_ki(args):
    """Lines "view_secret R index group_secret P": the key image of the
    one-time secret Hs(8aR || index) + b, after checking that it opens P."""
    for line in sys.stdin:
        a, r, index, b, p = line.split()
        derivation = mult(le(8), mult(bytes.fromhex(a), bytes.fromhex(r)))
        x = le(num(hs(derivation + varint(int(index)))) + num(bytes.fromhex(b)))
        print(mult(x, hash_point(bytes.fromhex(p))).hex() if base(x) == bytes.fromhex(p) else "mismatch")


def cmd_key_image(args):
    """Lines "P x": prints x Hp(P)."""
    for line in sys.stdin:
        p, x = (bytes.fromhex(v) for v in line.split())
        print(mult(x, hash_point(p)).hex())


COMMANDS = {
    "participant": cmd_participant,
    "seed": cmd_seed,
    "group_secret": cmd_group_secret,
    "onetime_ki": cmd_onetime_ki,
    "key_image": cmd_key_image,
}

if __name__ == "__main__":
    COMMANDS[sys.argv[1]](sys.argv[2:])
