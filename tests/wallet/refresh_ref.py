#!/usr/bin/env python3
"""Outside reference for the refresh tests: Keccak from pycryptodome, curve
arithmetic from PyNaCl's libsodium bindings."""
import os
import sys

import nacl.bindings as nb
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from cn_ref import derive, fast_hash, scalar, varint  # noqa: E402


def u64(v):
    return int(v).to_bytes(8, 'little')


def transfers_hash():
    # Lines: block height, txid hex, internal index, global index, amount.
    outer = b''
    first = None
    for line in sys.stdin:
        height, txid, internal, global_index, amount = line.split()
        one = fast_hash(bytes.fromhex(txid) + u64(internal) + u64(global_index) + u64(amount))
        if first is None:
            first = one
        outer += u64(height) + one
    print(first.hex())
    print(fast_hash(outer).hex())


def owner(derivation, i, key, tag, subaddresses):
    """The subaddress output i of this derivation pays, or None."""
    if derivation is None:
        return None
    if tag is not None and fast_hash(b'view_tag' + derivation + varint(i))[0] != tag:
        return None
    hs = nb.crypto_scalarmult_ed25519_base_noclamp(scalar(derivation + varint(i)))
    try:
        return subaddresses.get(nb.crypto_core_ed25519_sub(key, hs))
    except Exception:
        return None


def own():
    """Input: "view <hex>", "sub <spend hex> <major> <minor>" lines, then per
    transaction "tx <id> <pub hex>... | <additional hex>..." followed by its
    "out <index> <key hex> <tag hex or -> <kind>" lines. Prints "own <id>
    <index> <major> <minor> <kind>" for each output the wallet owns."""
    view = None
    subaddresses = {}
    txs = []
    for line in sys.stdin:
        w = line.split()
        if w[0] == 'view':
            view = bytes.fromhex(w[1])
        elif w[0] == 'sub':
            subaddresses[bytes.fromhex(w[1])] = (int(w[2]), int(w[3]))
        elif w[0] == 'tx':
            bar = w.index('|')
            txs.append((w[1], [bytes.fromhex(k) for k in w[2:bar]], [bytes.fromhex(k) for k in w[bar + 1:]], []))
        elif w[0] == 'out':
            txs[-1][3].append((int(w[1]), bytes.fromhex(w[2]), None if w[3] == '-' else int(w[3], 16), w[4]))
    for txid, pubs, additional, outs in txs:
        main = [derive(view, p) for p in pubs]
        extra = [derive(view, p) for p in additional]
        for i, key, tag, kind in outs:
            found = None
            for d in main:
                found = owner(d, i, key, tag, subaddresses)
                if found is None and extra and i < len(extra):
                    found = owner(extra[i], i, key, tag, subaddresses)
                if found is not None:
                    break
            if found is not None:
                print('own', txid, i, found[0], found[1], kind)


def pub():
    """The public key of each secret key on the input lines."""
    for line in sys.stdin:
        print(nb.crypto_scalarmult_ed25519_base_noclamp(bytes.fromhex(line.strip())).hex())


def local_midnight(zone):
    """Seconds since the epoch of each date (year month day) at 00:00, no
    daylight saving, in the given zone."""
    import os
    import time
    os.environ['TZ'] = zone
    time.tzset()
    for line in sys.stdin:
        y, m, d = (int(v) for v in line.split())
        print(int(time.mktime((y, m, d, 0, 0, 0, 0, 0, 0))))


COMMANDS = {'transfers-hash': transfers_hash, 'own': own, 'pub': pub, 'local-midnight': local_midnight}

if __name__ == '__main__':
    COMMANDS[sys.argv[1]](*sys.argv[2:])
