#!/usr/bin/env python3
"""Outside reference for the transfer tests: reads transaction blobs itself
and finds what a view key owns in them. Keccak from pycryptodome, curve
arithmetic from PyNaCl's libsodium bindings."""
import os
import sys

import nacl.bindings as nb
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from cn_ref import derive, fast_hash, scalar, varint  # noqa: E402


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError('blob ends early')
        out = self.data[self.pos:self.pos + n]
        self.pos += n
        return out

    def varint(self):
        value, shift = 0, 0
        while True:
            b = self.take(1)[0]
            value |= (b & 0x7f) << shift
            shift += 7
            if not b & 0x80:
                return value


def parse(blob):
    """(output keys, transaction public keys, additional keys, encrypted amounts, fee)"""
    r = Reader(blob)
    version = r.varint()
    r.varint()  # unlock time
    if version == 3:
        r.varint()  # staking fee
    for _ in range(r.varint()):
        tag = r.take(1)[0]
        if tag == 0xff:
            r.varint()
        elif tag == 0x02:
            r.varint()
            for _ in range(r.varint()):
                r.varint()
            r.take(32)
        else:
            raise ValueError('input kind %d' % tag)
    keys = []
    for _ in range(r.varint()):
        r.varint()  # amount, 0 under RingCT
        tag = r.take(1)[0]
        if tag == 0x02:
            keys.append(r.take(32))
        elif tag == 0x03:
            keys.append(r.take(32))
            r.take(1)
        else:
            raise ValueError('output kind %d' % tag)
    extra = Reader(r.take(r.varint()))
    pubs, additional = [], []
    while extra.pos < len(extra.data):
        tag = extra.take(1)[0]
        if tag == 0x01:
            pubs.append(extra.take(32))
        elif tag == 0x02:
            extra.take(extra.take(1)[0])
        elif tag == 0x04:
            additional = [extra.take(32) for _ in range(extra.varint())]
        else:
            break
    rct_type = r.take(1)[0]
    fee = r.varint()
    if rct_type < 4:
        raise ValueError('RingCT type %d' % rct_type)
    amounts = [r.take(8) for _ in keys]
    return keys, pubs, additional, amounts, fee


def owned():
    """Input: "view <secret hex>", "spend <public hex>" per address of the
    wallet, "tx <blob hex>" per transaction. Prints "fee <n>" per transaction
    and "paid <spend public hex> <amount>" per output the keys own."""
    view, spends, blobs = None, [], []
    for line in sys.stdin:
        w = line.split()
        if w[0] == 'view':
            view = bytes.fromhex(w[1])
        elif w[0] == 'spend':
            spends.append(bytes.fromhex(w[1]))
        elif w[0] == 'tx':
            blobs.append(bytes.fromhex(w[1]))
    for blob in blobs:
        keys, pubs, additional, amounts, fee = parse(blob)
        print('fee', fee)
        for i, key in enumerate(keys):
            candidates = list(pubs)
            if i < len(additional):
                candidates.append(additional[i])
            for pub in candidates:
                d = derive(view, pub)
                if d is None:
                    continue
                hs = scalar(d + varint(i))
                spend = nb.crypto_core_ed25519_sub(key, nb.crypto_scalarmult_ed25519_base_noclamp(hs))
                if spend not in spends:
                    continue
                mask = fast_hash(b'amount' + hs)[:8]
                amount = int.from_bytes(bytes(a ^ b for a, b in zip(amounts[i], mask)), 'little')
                print('paid', spend.hex(), amount)
                break


COMMANDS = {'owned': owned}

if __name__ == '__main__':
    COMMANDS[sys.argv[1]](*sys.argv[2:])
