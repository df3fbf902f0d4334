#!/usr/bin/env python3
"""Reference sums of ed25519 points for the RingCT generation tests, through
PyNaCl (libsodium)."""
import sys

from nacl import bindings as nb

L = 2**252 + 27742317777372353535851937790883648493


def scalar(n):
    return (n % L).to_bytes(32, "little")


def mul(n, point):
    """n * point; the identity when n is 0 (libsodium refuses that product)."""
    if n % L == 0:
        return None
    return nb.crypto_scalarmult_ed25519_noclamp(scalar(n), point)


def add(p, q):
    if p is None:
        return q
    if q is None:
        return p
    return nb.crypto_core_ed25519_add(p, q)


def enc(p):
    return (b"\x01" + b"\x00" * 31 if p is None else p).hex()


def cmd_zerocommit(args):
    """G + amount H for each amount given."""
    H = bytes.fromhex(args[0])
    G = nb.crypto_scalarmult_ed25519_base_noclamp(scalar(1))
    for a in args[1:]:
        print(enc(add(G, mul(int(a), H))))


def cmd_balance(args):
    """stdin: H, fee, then lines "P <hex>" (pseudo-outputs) and "C <hex>"
    (output commitments). Prints the two sides of the balance."""
    lines = sys.stdin.read().split("\n")
    H = bytes.fromhex(lines[0])
    fee = int(lines[1])
    pseudo, outs = None, mul(fee, H)
    for line in lines[2:]:
        if not line:
            continue
        tag, value = line.split()
        point = bytes.fromhex(value)
        if tag == "P":
            pseudo = add(pseudo, point)
        else:
            outs = add(outs, point)
    print(enc(pseudo))
    print(enc(outs))


COMMANDS = {"zerocommit": cmd_zerocommit, "balance": cmd_balance}

if __name__ == "__main__":
    COMMANDS[sys.argv[1]](sys.argv[2:])
