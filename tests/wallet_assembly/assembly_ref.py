#!/usr/bin/env python3
"""Outside reference for the transaction assembly tests: Keccak from
pycryptodome, curve arithmetic from PyNaCl's libsodium bindings, JSON from the
standard library."""
import json
import os
import sys

import nacl.bindings as nb
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from cn_ref import derive, fast_hash, scalar, varint  # noqa: E402


def decode():
    """Input: "view <secret hex> <spend public hex>", then per output
    "out <index> <key hex> <encrypted amount hex>", and "tx <pub hex>..."
    lines naming the transaction keys (main first, then additional ones, in
    order; an additional key serves the output of its index). Prints "paid
    <index> <amount>" for every output the keys own."""
    view = spend = None
    pubs = []
    additional = []
    outs = []
    for line in sys.stdin:
        w = line.split()
        if w[0] == 'view':
            view, spend = bytes.fromhex(w[1]), bytes.fromhex(w[2])
        elif w[0] == 'tx':
            pubs = [bytes.fromhex(w[1])]
            additional = [bytes.fromhex(k) for k in w[2:]]
        elif w[0] == 'out':
            outs.append((int(w[1]), bytes.fromhex(w[2]), bytes.fromhex(w[3])))
    for i, key, enc in outs:
        candidates = [derive(view, p) for p in pubs]
        if i < len(additional):
            candidates.append(derive(view, additional[i]))
        for d in candidates:
            if d is None:
                continue
            hs = scalar(d + varint(i))
            expected = nb.crypto_core_ed25519_add(nb.crypto_scalarmult_ed25519_base_noclamp(hs), spend)
            if expected != key:
                continue
            mask = fast_hash(b'amount' + hs)[:8]
            amount = int.from_bytes(bytes(a ^ b for a, b in zip(enc, mask)), 'little')
            print('paid', i, amount)
            break


def decomposed():
    """The canonical amounts of the old outputs: one significant digit."""
    values = sorted({d * 10 ** k for k in range(20) for d in range(1, 10) if d * 10 ** k < 2 ** 64})
    for v in values:
        print(v)


def body():
    """The fields of a recorded JSON request body on standard input."""
    doc = json.loads(sys.stdin.read())
    for k in sorted(doc):
        v = doc[k]
        print(k, json.dumps(v))


COMMANDS = {'decode': decode, 'decomposed': decomposed, 'body': body}

if __name__ == '__main__':
    COMMANDS[sys.argv[1]](*sys.argv[2:])
