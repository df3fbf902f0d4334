#!/usr/bin/env python3
"""Outside model of the multisig key exchange, its messages and the key
schedule of the multisig transaction builder: pycryptodome's Keccak, libsodium
through PyNaCl, and integers mod l. Commands read lines of hex on stdin."""
import itertools
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "crypto"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))

import nacl.bindings as nb  # noqa: E402
from ref import L, base, hash_point, hs, keccak256, mult, padd  # noqa: E402
from cn_ref import varint  # noqa: E402

IDENTITY = bytes([1]) + bytes(31)
ALPHABET = b"123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"
ENCODED_BLOCK = [0, 2, 3, 5, 6, 7, 9, 10, 11]
MAGIC_1 = b"MultisigxV2R1"
MAGIC_N = b"MultisigxV2Rn"


def le(n):
    return (n % L).to_bytes(32, "little")


def num(b):
    return int.from_bytes(b, "little")


def blind(key):
    return hs(key + b"Multisig" + bytes(24))


def b58encode(data):
    out = b""
    for i in range(0, len(data), 8):
        block = data[i:i + 8]
        v = int.from_bytes(block, "big")
        chars = b""
        for _ in range(ENCODED_BLOCK[len(block)]):
            v, r = divmod(v, 58)
            chars = ALPHABET[r:r + 1] + chars
        out += chars
    return out.decode()


def b58decode(text):
    text = text.encode()
    out = b""
    for i in range(0, len(text), 11):
        chunk = text[i:i + 11]
        size = ENCODED_BLOCK.index(len(chunk))
        v = 0
        for ch in chunk:
            v = v * 58 + ALPHABET.index(ch)
        out += v.to_bytes(size, "big")
    return out


def read_varint(data, pos):
    value, shift = 0, 0
    while True:
        b = data[pos]
        pos += 1
        value |= (b & 0x7F) << shift
        shift += 7
        if not b & 0x80:
            return value, pos


def signed_hash(rnd, signing, payload_keys):
    return keccak256((MAGIC_1 if rnd == 1 else MAGIC_N) + rnd.to_bytes(4, "little") + signing + payload_keys)


def sign(msg_hash, x):
    k = nb.crypto_core_ed25519_scalar_reduce(os.urandom(64))
    pub = base(x)
    c = hs(msg_hash + pub + base(k))
    r = nb.crypto_core_ed25519_scalar_sub(k, nb.crypto_core_ed25519_scalar_mul(c, x))
    return c + r


def check_sig(msg_hash, pub, sig):
    c, r = sig[:32], sig[32:]
    if num(c) >= L or num(r) >= L or num(c) == 0:
        return False
    point = padd(mult(c, pub), base(r))
    return hs(msg_hash + pub + point) == c


def cmd_decode_msg(args):
    """Lines of message text: prints "round signing privkey-or-dash ok|bad key..."."""
    for line in sys.stdin:
        text = line.strip()
        payload = b58decode(text[13:])
        if text.startswith(MAGIC_1.decode()):
            assert len(payload) == 128
            rnd, priv, signing, sig, keys = 1, payload[:32], payload[32:64], payload[64:], []
            material = priv
        else:
            assert text.startswith(MAGIC_N.decode())
            rnd, pos = read_varint(payload, 0)
            count, pos = read_varint(payload, pos)
            keys = [payload[pos + 32 * i:pos + 32 * i + 32] for i in range(count)]
            pos += 32 * count
            signing, sig = payload[pos:pos + 32], payload[pos + 32:pos + 96]
            assert pos + 96 == len(payload)
            priv, material = None, b"".join(keys)
        ok = check_sig(signed_hash(rnd, signing, material), signing, sig)
        print(rnd, signing.hex(), "-" if priv is None else priv.hex(), "ok" if ok else "bad",
              *[k.hex() for k in keys])


def cmd_build_msg(args):
    """Lines "round signing_priv privkey-or-dash key...": prints the text."""
    for line in sys.stdin:
        rnd, x, priv, *keys = line.split()
        rnd, x = int(rnd), bytes.fromhex(x)
        signing = base(x)
        if rnd == 1:
            priv = bytes.fromhex(priv)
            payload = priv + signing + sign(signed_hash(1, signing, priv), x)
            print(MAGIC_1.decode() + b58encode(payload))
        else:
            keys = [bytes.fromhex(k) for k in keys]
            material = b"".join(keys)
            payload = varint(rnd) + varint(len(keys)) + material + signing
            payload += sign(signed_hash(rnd, signing, material), x)
            print(MAGIC_N.decode() + b58encode(payload))


def cmd_build_msg_n(args):
    """Lines "round signing_priv key...": the later-round layout whatever the round."""
    for line in sys.stdin:
        rnd, x, *keys = line.split()
        rnd, x = int(rnd), bytes.fromhex(x)
        signing = base(x)
        keys = [bytes.fromhex(k) for k in keys]
        material = b"".join(keys)
        payload = varint(rnd) + varint(len(keys)) + material + signing
        payload += sign(signed_hash(rnd, signing, material), x)
        print(MAGIC_N.decode() + b58encode(payload))


def cmd_order2(args):
    """Line "key": prints key + the order-2 point (0, -1), by libsodium."""
    for line in sys.stdin:
        key = bytes.fromhex(line.strip())
        order2 = bytes.fromhex("ec" + "ff" * 30 + "7f")
        print(padd(key, order2).hex())


def aggregation_weight(key, sorted_keys):
    return hs(key + b"".join(sorted_keys) + b"Multisig_key_agg" + bytes(16))


def cmd_kex(args):
    """Input: "N M", then N lines "base_priv base_common_priv".
    Output: common priv, common pub, group key, then per signer (in input
    order) one line with its weighted shares sorted."""
    lines = sys.stdin.read().split("\n")
    n, m = (int(v) for v in lines[0].split())
    privs, commons = [], []
    for i in range(n):
        p, c = lines[1 + i].split()
        privs.append(bytes.fromhex(p))
        commons.append(bytes.fromhex(c))
    common_priv = hs(b"".join(sorted(commons)))
    rounds = n - m + 1
    # Shares by group of signers.
    shares = {}
    if rounds == 1:
        for i in range(n):
            shares[(i,)] = privs[i]
    else:
        for group in itertools.combinations(range(n), rounds):
            product = pow(8, rounds - 1, L)
            for i in group:
                product = product * num(privs[i]) % L
            shares[group] = blind(base(le(product)))
    finals = {group: base(s) for group, s in shares.items()}
    sorted_keys = sorted(set(finals.values()))
    weights = {k: aggregation_weight(k, sorted_keys) for k in sorted_keys}
    total = None
    for k in sorted_keys:
        term = mult(weights[k], k)
        total = term if total is None else padd(total, term)
    print(common_priv.hex())
    print(base(common_priv).hex())
    print(total.hex())
    for i in range(n):
        mine = sorted(le(num(weights[finals[g]]) * num(s)).hex() for g, s in shares.items() if i in g)
        print(" ".join(mine))


def cmd_blind(args):
    """Lines of a key: prints its blinded key."""
    for line in sys.stdin:
        print(blind(bytes.fromhex(line.strip())).hex())


def cmd_tx_keys(args):
    """Line "entropy count ki...": prints the seed, then the keys."""
    for line in sys.stdin:
        entropy, count, *kis = line.split()
        seed = keccak256(keccak256(b"multisig_tx_privkeys_seed") + bytes.fromhex(entropy) +
                         b"".join(bytes.fromhex(k) for k in kis))
        print(seed.hex())
        last = keccak256(b"multisig_tx_privkeys")
        for _ in range(int(count)):
            last = hs(seed + last)
            print(last.hex())


def cmd_mul(args):
    """Lines "scalar point-or-G": prints scalar times the point."""
    for line in sys.stdin:
        s, p = line.split()
        print((base(bytes.fromhex(s)) if p == "G" else mult(bytes.fromhex(s), bytes.fromhex(p))).hex())


def cmd_mu(args):
    """Line "I D C' P_0 C_0 P_1 C_1 ...": prints mu_P and mu_C."""
    inv8 = le(pow(8, L - 2, L))
    for line in sys.stdin:
        vals = [bytes.fromhex(v) for v in line.split()]
        image, d, c_offset, ring = vals[0], vals[1], vals[2], vals[3:]
        ps, cs = ring[0::2], ring[1::2]
        body = b"".join(ps) + b"".join(cs) + image + mult(inv8, d) + c_offset
        print(hs(b"CLSAG_agg_0" + bytes(21) + body).hex(), hs(b"CLSAG_agg_1" + bytes(21) + body).hex())


def cmd_key_image(args):
    """Lines "pub x": prints x Hp(pub)."""
    for line in sys.stdin:
        pub, x = (bytes.fromhex(v) for v in line.split())
        print(mult(x, hash_point(pub)).hex())


def cmd_payment_id(args):
    """Lines "view_pub tx_secret id8": prints the encrypted id."""
    for line in sys.stdin:
        view, secret, pid = (bytes.fromhex(v) for v in line.split())
        derivation = mult(le(8), mult(secret, view))
        mask = keccak256(derivation + bytes([0x8D]))[:8]
        print(bytes(a ^ b for a, b in zip(pid, mask)).hex())


COMMANDS = {
    "decode_msg": cmd_decode_msg,
    "build_msg": cmd_build_msg,
    "build_msg_n": cmd_build_msg_n,
    "order2": cmd_order2,
    "kex": cmd_kex,
    "blind": cmd_blind,
    "tx_keys": cmd_tx_keys,
    "mul": cmd_mul,
    "mu": cmd_mu,
    "key_image": cmd_key_image,
    "payment_id": cmd_payment_id,
}

if __name__ == "__main__":
    COMMANDS[sys.argv[1]](sys.argv[2:])
