#!/usr/bin/env python3
"""Outside reference for the staking rules: libsodium's point check through
PyNaCl, the claim message rebuilt from a prefix blob with pycryptodome's
Keccak, and the authorization checked with libsodium's group operations."""
import os
import sys

import nacl.bindings as nb
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from cn_ref import fast_hash  # noqa: E402

L = 2**252 + 27742317777372353535851937790883648493


def read_varint(blob, pos):
    value, shift = 0, 0
    while True:
        b = blob[pos]
        pos += 1
        value |= (b & 0x7f) << shift
        shift += 7
        if not b & 0x80:
            return value, pos


def valid_points():
    """One line per point: 1 when libsodium calls it a valid point."""
    for line in sys.stdin:
        line = line.strip()
        if line:
            print(1 if nb.crypto_core_ed25519_is_valid_point(bytes.fromhex(line)) else 0)


def claim_message(prefix, nettype, network_id, genesis):
    """The message hash over the prefix with every authorization zeroed."""
    blob = bytearray(prefix)
    pos = 0
    version, pos = read_varint(blob, pos)
    assert version == 3
    _, pos = read_varint(blob, pos)  # unlock time
    _, pos = read_varint(blob, pos)  # staking fee
    count, pos = read_varint(blob, pos)
    for _ in range(count):
        assert blob[pos] == 0x03
        pos += 1 + 32
        _, pos = read_varint(blob, pos)
        blob[pos:pos + 64] = bytes(64)
        pos += 64
    prefix_hash = fast_hash(bytes(blob))
    msg = b'TWEM:stake-claim:v1\x00' + bytes([nettype]) + network_id + genesis + prefix_hash
    assert len(msg) == 101
    return fast_hash(msg)


def authorizations(prefix):
    blob = bytes(prefix)
    pos = 0
    for _ in range(3):
        _, pos = read_varint(blob, pos)
    count, pos = read_varint(blob, pos)
    out = []
    for _ in range(count):
        pos += 1 + 32
        _, pos = read_varint(blob, pos)
        out.append(blob[pos:pos + 64])
        pos += 64
    return out


def check_signature(message, pub, sig):
    c, r = sig[:32], sig[32:]
    if int.from_bytes(c, 'little') >= L or int.from_bytes(r, 'little') >= L:
        return False
    if not nb.crypto_core_ed25519_is_valid_point(pub):
        return False
    lhs = nb.crypto_scalarmult_ed25519_base_noclamp(r) if int.from_bytes(r, 'little') else None
    cp = nb.crypto_scalarmult_ed25519_noclamp(c, pub)
    point = nb.crypto_core_ed25519_add(lhs, cp) if lhs is not None else cp
    expect = nb.crypto_core_ed25519_scalar_reduce(fast_hash(message + pub + point) + bytes(32))
    return expect == c


def claims():
    """Lines: prefix nettype network_id genesis owner[,owner...]; prints the
    message hash and one 1/0 per input's authorization."""
    for line in sys.stdin:
        parts = line.split()
        if not parts:
            continue
        prefix = bytes.fromhex(parts[0])
        message = claim_message(prefix, int(parts[1]), bytes.fromhex(parts[2]), bytes.fromhex(parts[3]))
        owners = [bytes.fromhex(o) for o in parts[4].split(',')]
        oks = ''.join('1' if check_signature(message, o, s) else '0'
                      for o, s in zip(owners, authorizations(prefix)))
        print(message.hex(), oks)


def payouts():
    """Lines: principal term fee claimable; prints the claim's payout."""
    rates = {10: 33, 30: 100, 90: 300, 180: 500, 365: 1000}
    for line in sys.stdin:
        parts = line.split()
        if not parts:
            continue
        principal, term, fee, claimable = (int(p) for p in parts)
        reward = principal * rates[term] // 10000
        print(principal + (reward if claimable else 0) - fee)


# The amount generator H of the commitments, as the chain fixes it.
H = bytes.fromhex('8b655970153799af2aeadc9ff1add0ea6c7251d54154cfa92c173a0dd39c1f94')
G = bytes.fromhex('5866666666666666666666666666666666666666666666666666666666666666')


def commits():
    """Lines: amount; prints G + amount * H, the commitment with mask 1."""
    for line in sys.stdin:
        if line.strip():
            a = int(line)
            print(nb.crypto_core_ed25519_add(G, nb.crypto_scalarmult_ed25519_noclamp(a.to_bytes(32, 'little'), H)).hex())


if __name__ == '__main__':
    {'valid_points': valid_points, 'claims': claims, 'payouts': payouts, 'commits': commits}[sys.argv[1]]()
