#!/usr/bin/env python3
"""Reference values for the crypto tests, computed with outside libraries
(pycryptodome's Keccak, libsodium through PyNaCl) or plain integer models."""
import sys

from Cryptodome.Hash import keccak as _keccak


def pattern(length, seed):
    x = (seed * 2654435761 + 1) & 0xFFFFFFFF
    out = bytearray()
    for _ in range(length):
        x = (x * 1103515245 + 12345) & 0xFFFFFFFF
        out.append((x >> 16) & 0xFF)
    return bytes(out)


def keccak256(data):
    return _keccak.new(digest_bits=256, data=data).digest()


def cmd_keccak(args):
    top, seed = int(args[0]), int(args[1])
    for n in range(top + 1):
        print(keccak256(pattern(n, seed)).hex())


def cmd_keccakn(args):
    data = pattern(int(args[1]), int(args[0]))
    for bits in (512, 384):
        print(_keccak.new(digest_bits=bits, data=data).digest().hex())


def cmd_tree(args):
    for count in map(int, args):
        level = [keccak256(pattern(32, 1000 + i)) for i in range(count)]
        print(tree_root(level).hex())


def tree_root(hashes):
    if len(hashes) == 1:
        return hashes[0]
    w = 1
    while w * 2 < len(hashes):
        w *= 2
    # Pair the trailing leaves so the next level has a power-of-two width.
    keep = 2 * w - len(hashes)
    level = list(hashes[:keep])
    rest = hashes[keep:]
    level += [keccak256(rest[i] + rest[i + 1]) for i in range(0, len(rest), 2)]
    while len(level) > 1:
        level = [keccak256(level[i] + level[i + 1]) for i in range(0, len(level), 2)]
    return level[0]


P = 2**255 - 19
L = 2**252 + 27742317777372353535851937790883648493
D = (-121665 * pow(121666, P - 2, P)) % P
SQRTM1 = pow(2, (P - 1) // 4, P)
MONT_A = 486662


def decode_point(enc):
    """Point decoding of RFC 8032 section 5.1.3; None when refused."""
    v = int.from_bytes(enc, "little")
    sign, y = v >> 255, v & ((1 << 255) - 1)
    if y >= P:
        return None
    u, w = (y * y - 1) % P, (D * y * y + 1) % P
    x = u * w**3 * pow(u * w**7, (P - 5) // 8, P) % P
    if (w * x * x - u) % P != 0:
        if (w * x * x + u) % P != 0:
            return None
        x = x * SQRTM1 % P
    if x == 0 and sign:
        return None
    if x & 1 != sign:
        x = P - x
    return x, y


def encode_point(x, y):
    return ((y % P) | ((x % P) & 1) << 255).to_bytes(32, "little")


def cmd_decode(args):
    for line in sys.stdin:
        pt = decode_point(bytes.fromhex(line.strip()))
        print("refused" if pt is None else encode_point(*pt).hex())


def sqrt_even(v):
    v %= P
    r = pow(v, (P + 3) // 8, P)
    if (r * r - v) % P:
        r = r * SQRTM1 % P
    assert (r * r - v) % P == 0
    return P - r if r & 1 else r


def hash_to_point(data):
    """The map from 32 bytes to a curve point, on plain integers."""
    u = int.from_bytes(data, "little") % P
    v = 2 * u * u % P
    w = (v + 1) % P
    x = (w * w - MONT_A * MONT_A * v) % P
    big_x = w * x**3 * pow(w * x**7, (P - 5) // 8, P) % P
    x = big_x * big_x * x % P
    z = -MONT_A % P
    k = MONT_A * (MONT_A + 2)
    if (w - x) % P == 0:
        big_x, z, sign = big_x * sqrt_even(2 * k) * u, z * v, 0
    elif (w + x) % P == 0:
        big_x, z, sign = big_x * sqrt_even(-2 * k) * u, z * v, 0
    else:
        x = x * SQRTM1 % P
        root = sqrt_even(SQRTM1 * k) if (w - x) % P == 0 else sqrt_even(-SQRTM1 * k)
        big_x, sign = big_x * root, 1
    big_x %= P
    if big_x & 1 != sign:
        big_x = P - big_x
    zz, yy = (z + w) % P, (z - w) % P
    inv = pow(zz, P - 2, P)
    return big_x, yy * inv % P


def cmd_hash_to_point(args):
    for line in sys.stdin:
        x, y = hash_to_point(bytes.fromhex(line.strip()))
        assert (-x * x + y * y - 1 - D * x * x * y * y) % P == 0
        print(encode_point(x, y).hex())


def cmd_scalar(args):
    """Lines of "op a b c" in hex; prints the canonical result."""
    ops = {
        "add": lambda a, b, c: a + b,
        "sub": lambda a, b, c: a - b,
        "mul": lambda a, b, c: a * b,
        "muladd": lambda a, b, c: a * b + c,
        "mulsub": lambda a, b, c: c - a * b,
        "reduce": lambda a, b, c: a,
    }
    for line in sys.stdin:
        op, *vals = line.split()
        a, b, c = (int.from_bytes(bytes.fromhex(v), "little") for v in vals)
        print((ops[op](a, b, c) % L).to_bytes(32, "little").hex())


def ed_add(p, q):
    (x1, y1), (x2, y2) = p, q
    t = D * x1 * x2 * y1 * y2 % P
    return ((x1 * y2 + x2 * y1) * pow(1 + t, P - 2, P) % P, (y1 * y2 + x1 * x2) * pow(1 - t, P - 2, P) % P)


def hash_point(pub):
    """Hp: the hashed key mapped to the curve, times the cofactor 8."""
    pt = hash_to_point(keccak256(pub))
    for _ in range(3):
        pt = ed_add(pt, pt)
    return encode_point(*pt)


def nacl():
    import nacl.bindings as b
    return b


def sc(data):
    return nacl().crypto_core_ed25519_scalar_reduce(data + bytes(64 - len(data)))


def hs(data):
    return sc(keccak256(data))


def mult(s, pt):
    return nacl().crypto_scalarmult_ed25519_noclamp(s, pt)


def base(s):
    return nacl().crypto_scalarmult_ed25519_base_noclamp(s)


def padd(a, b):
    return nacl().crypto_core_ed25519_add(a, b)


def k_minus_cx(k, c, x):
    b = nacl()
    return b.crypto_core_ed25519_scalar_sub(k, b.crypto_core_ed25519_scalar_mul(c, x))


def cmd_sign(args):
    """Lines "msg x k": prints "P c r" of a plain signature."""
    for line in sys.stdin:
        msg, x, k = (bytes.fromhex(v) for v in line.split())
        pub = base(x)
        c = hs(msg + pub + base(k))
        print(pub.hex(), c.hex(), k_minus_cx(k, c, x).hex())


def cmd_txproof(args):
    """Lines "version msg r a b-or-dash k": prints "R A B-or-dash D c r'"."""
    for line in sys.stdin:
        version, msg, r, a, b, k = line.split()
        msg, r, a, k = (bytes.fromhex(v) for v in (msg, r, a, k))
        view = base(a)
        spend = None if b == "-" else base(bytes.fromhex(b))
        R = base(r) if spend is None else mult(r, spend)
        X = base(k) if spend is None else mult(k, spend)
        D_ = mult(r, view)
        Y = mult(k, view)
        buf = msg + D_ + X + Y
        if version == "2":
            buf += keccak256(b"TXPROOF_V2") + R + view + (spend or bytes(32))
        c = hs(buf)
        print(R.hex(), view.hex(), "-" if spend is None else spend.hex(), D_.hex(), c.hex(), k_minus_cx(k, c, r).hex())


def cmd_key_image(args):
    for line in sys.stdin:
        pub, x = (bytes.fromhex(v) for v in line.split())
        print(mult(x, hash_point(pub)).hex())


def cmd_ring(args):
    """Line "msg x s P_0 ... P_n-1": prints the key image, then "c r" per member."""
    import os
    for line in sys.stdin:
        msg, x, s, *pubs = line.split()
        msg, x, s = bytes.fromhex(msg), bytes.fromhex(x), int(s)
        pubs = [bytes.fromhex(p) for p in pubs]
        image = mult(x, hash_point(pubs[s]))
        sigs, buf, total = [None] * len(pubs), msg, bytes(32)
        k = sc(os.urandom(64))
        for i, pub in enumerate(pubs):
            if i == s:
                buf += base(k) + mult(k, hash_point(pub))
                continue
            c, r = sc(os.urandom(64)), sc(os.urandom(64))
            sigs[i] = (c, r)
            buf += padd(mult(c, pub), base(r)) + padd(mult(r, hash_point(pub)), mult(c, image))
            total = nacl().crypto_core_ed25519_scalar_add(total, c)
        cs = nacl().crypto_core_ed25519_scalar_sub(hs(buf), total)
        sigs[s] = (cs, k_minus_cx(k, cs, x))
        print(image.hex())
        for c, r in sigs:
            print(c.hex(), r.hex())


def chacha_stream(rounds, key, iv, length, counter=0):
    """Key stream of the original ChaCha (64-bit counter and nonce)."""
    def rotl(v, n):
        return ((v << n) | (v >> (32 - n))) & 0xFFFFFFFF

    def quarter(x, a, b, c, d):
        x[a] = (x[a] + x[b]) & 0xFFFFFFFF; x[d] = rotl(x[d] ^ x[a], 16)
        x[c] = (x[c] + x[d]) & 0xFFFFFFFF; x[b] = rotl(x[b] ^ x[c], 12)
        x[a] = (x[a] + x[b]) & 0xFFFFFFFF; x[d] = rotl(x[d] ^ x[a], 8)
        x[c] = (x[c] + x[d]) & 0xFFFFFFFF; x[b] = rotl(x[b] ^ x[c], 7)

    words = lambda b: [int.from_bytes(b[i:i + 4], "little") for i in range(0, len(b), 4)]
    out = bytearray()
    while len(out) < length:
        state = words(b"expand 32-byte k") + words(key) + [counter & 0xFFFFFFFF, (counter >> 32) & 0xFFFFFFFF] + words(iv)
        x = list(state)
        for _ in range(rounds // 2):
            for a, b, c, d in ((0, 4, 8, 12), (1, 5, 9, 13), (2, 6, 10, 14), (3, 7, 11, 15),
                               (0, 5, 10, 15), (1, 6, 11, 12), (2, 7, 8, 13), (3, 4, 9, 14)):
                quarter(x, a, b, c, d)
        out += b"".join(((x[i] + state[i]) & 0xFFFFFFFF).to_bytes(4, "little") for i in range(16))
        counter = (counter + 1) % 2**64
    return bytes(out[:length])


def cmd_chacha(args):
    """Lines "rounds key iv length counter": prints the key stream."""
    for line in sys.stdin:
        rounds, key, iv, length, counter = line.split()
        print(chacha_stream(int(rounds), bytes.fromhex(key), bytes.fromhex(iv), int(length), int(counter)).hex())


COMMANDS = {
    "keccak": cmd_keccak,
    "keccakn": cmd_keccakn,
    "tree": cmd_tree,
    "decode": cmd_decode,
    "scalar": cmd_scalar,
    "sign": cmd_sign,
    "txproof": cmd_txproof,
    "key_image": cmd_key_image,
    "ring": cmd_ring,
    "chacha": cmd_chacha,
    "hash_to_point": cmd_hash_to_point,
}


B58_ALPHABET = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"
B58_SIZES = [0, 2, 3, 5, 6, 7, 9, 10, 11]


def b58_encode(data):
    """Block base58 without checksum: 8-byte blocks to 11 characters."""
    out = ""
    for i in range(0, len(data), 8):
        block = data[i:i + 8]
        v = int.from_bytes(block, "big")
        chars = ""
        for _ in range(B58_SIZES[len(block)]):
            v, d = divmod(v, 58)
            chars = B58_ALPHABET[d] + chars
        out += chars
    return out


def b58_decode(text):
    out = b""
    for i in range(0, len(text), 11):
        chunk = text[i:i + 11]
        v = 0
        for ch in chunk:
            v = v * 58 + B58_ALPHABET.index(ch)
        out += v.to_bytes(B58_SIZES.index(len(chunk)), "big")
    return out


def check_txproof(version, msg, R, A, B, D, c, s):
    """The two-point proof check of both transcript versions."""
    X = padd(mult(c, R), base(s) if B is None else mult(s, B))
    Y = padd(mult(c, D), mult(s, A))
    buf = msg + D + X + Y
    if version == 2:
        buf += keccak256(b"TXPROOF_V2") + R + A + (B or bytes(32))
    return hs(buf) == c


def make_txproof(msg, R, A, B, D, secret):
    import os
    k = sc(os.urandom(64))
    X = base(k) if B is None else mult(k, B)
    Y = mult(k, A)
    c = hs(msg + D + X + Y + keccak256(b"TXPROOF_V2") + R + A + (B or bytes(32)))
    return c, k_minus_cx(k, c, secret)


def cmd_verify_tx_proof(args):
    """Lines "proof txid message-hex A B-or-dash R0 [R1...]": prints "ok" or
    "bad", then per pair "good" or "fail"."""
    for line in sys.stdin:
        proof, txid, message, A, B, *pubs = line.split()
        A, txid = bytes.fromhex(A), bytes.fromhex(txid)
        B = None if B == "-" else bytes.fromhex(B)
        message = b"" if message == "-" else bytes.fromhex(message)
        pubs = [bytes.fromhex(p) for p in pubs]
        outbound = proof.startswith("OutProofV2")
        body = proof[10:] if outbound else proof[9:]
        ok = (proof.startswith("OutProofV2") or proof.startswith("InProofV2")) and len(body) == 132 * len(pubs)
        print("ok" if ok else "bad")
        if not ok:
            continue
        msg = keccak256(txid + message)
        for i, R in enumerate(pubs):
            D = b58_decode(body[132 * i:132 * i + 44])
            sig = b58_decode(body[132 * i + 44:132 * (i + 1)])
            first, second = (R, A) if outbound else (A, R)
            print("good" if check_txproof(2, msg, first, second, B, D, sig[:32], sig[32:]) else "fail")


def cmd_make_out_proof(args):
    """Lines "txid message-hex A B-or-dash r0 [r1...]": prints the outbound proof."""
    for line in sys.stdin:
        txid, message, A, B, *keys = line.split()
        A, txid = bytes.fromhex(A), bytes.fromhex(txid)
        B = None if B == "-" else bytes.fromhex(B)
        message = b"" if message == "-" else bytes.fromhex(message)
        msg = keccak256(txid + message)
        out = "OutProofV2"
        for r in (bytes.fromhex(k) for k in keys):
            R = base(r) if B is None else mult(r, B)
            D = mult(r, A)
            c, s = make_txproof(msg, R, A, B, D, r)
            out += b58_encode(D) + b58_encode(c + s)
        print(out)


def check_ring(msg, image, pubs, sigs):
    buf, total = msg, bytes(32)
    for pub, (c, r) in zip(pubs, sigs):
        buf += padd(mult(c, pub), base(r)) + padd(mult(r, hash_point(pub)), mult(c, image))
        total = nacl().crypto_core_ed25519_scalar_add(total, c)
    return hs(buf) == total


def cmd_verify_spend_proof(args):
    """Input: "proof txid message-hex", then per key input "ring image P_0 ...";
    prints "good" or "fail" per ring."""
    lines = sys.stdin.read().split("\n")
    proof, txid, message = lines[0].split()
    message = b"" if message == "-" else bytes.fromhex(message)
    msg = keccak256(bytes.fromhex(txid) + message)
    assert proof.startswith("SpendProofV1")
    pos = 12
    for line in lines[1:]:
        if not line.strip():
            continue
        _, image, *pubs = line.split()
        image, pubs = bytes.fromhex(image), [bytes.fromhex(p) for p in pubs]
        sigs = []
        for _ in pubs:
            raw = b58_decode(proof[pos:pos + 88])
            sigs.append((raw[:32], raw[32:]))
            pos += 88
        print("good" if check_ring(msg, image, pubs, sigs) else "fail")
    assert pos == len(proof)


def read_varint(data, pos):
    v, shift = 0, 0
    while True:
        b = data[pos]
        pos += 1
        v |= (b & 0x7F) << shift
        shift += 7
        if b < 0x80:
            return v, pos


def cmd_decode_reserve_proof(args):
    """Line "proof message-hex spend-pub view-pub", then per entry
    "tx <R> <output key>" in entry order (R: the key the output came with).
    Prints per entry "entry <txid> <index> <tx-proof> <ring>", then per spend
    key "key <pub> <good|fail>"."""
    lines = [l for l in sys.stdin.read().split("\n") if l.strip()]
    proof, message, spend, view = lines[0].split()
    message = b"" if message == "-" else bytes.fromhex(message)
    spend, view = bytes.fromhex(spend), bytes.fromhex(view)
    assert proof.startswith("ReserveProofV2")
    data = b58_decode(proof[14:])
    count, pos = read_varint(data, 0)
    entries = []
    for _ in range(count):
        assert data[pos] == 0
        pos += 1
        txid = data[pos:pos + 32]
        index, pos = read_varint(data, pos + 32)
        shared, image = data[pos:pos + 32], data[pos + 32:pos + 64]
        sig1, sig2 = data[pos + 64:pos + 128], data[pos + 128:pos + 192]
        pos += 192
        entries.append((txid, index, shared, image, sig1, sig2))
    keys, pos = read_varint(data, pos)
    pairs = []
    for _ in range(keys):
        assert data[pos] == 2
        pairs.append((data[pos + 1:pos + 33], data[pos + 33:pos + 97]))
        pos += 97
    assert pos == len(data)
    msg = keccak256(message + spend + view + b"".join(e[3] for e in entries))
    for (txid, index, shared, image, sig1, sig2), line in zip(entries, lines[1:]):
        _, R, P = line.split()
        R, P = bytes.fromhex(R), bytes.fromhex(P)
        tx_ok = check_txproof(2, msg, view, R, None, shared, sig1[:32], sig1[32:])
        ring_ok = check_ring(msg, image, [P], [(sig2[:32], sig2[32:])])
        print("entry", txid.hex(), index, "good" if tx_ok else "fail", "good" if ring_ok else "fail")
    for pub, sig in pairs:
        c, r = sig[:32], sig[32:]
        good = hs(msg + pub + padd(mult(c, pub), base(r))) == c
        print("key", pub.hex(), "good" if good else "fail")


def cmd_make_reserve_proof(args):
    """Line "message-hex spend-secret view-secret", then per output
    "txid index R": prints a reserve proof for the main address."""
    import os
    lines = [l for l in sys.stdin.read().split("\n") if l.strip()]
    message, b, a = lines[0].split()
    message = b"" if message == "-" else bytes.fromhex(message)
    b, a = bytes.fromhex(b), bytes.fromhex(a)
    spend, view = base(b), base(a)
    outs = []
    for line in lines[1:]:
        txid, index, R = line.split()
        index, R = int(index), bytes.fromhex(R)
        shared = mult(a, R)
        d = mult((8).to_bytes(32, "little"), shared)
        x = nacl().crypto_core_ed25519_scalar_add(hs(d + varint(index)), b)
        P = base(x)
        outs.append((bytes.fromhex(txid), index, R, shared, x, P, mult(x, hash_point(P))))
    msg = keccak256(message + spend + view + b"".join(o[6] for o in outs))
    payload = varint(len(outs))
    for txid, index, R, shared, x, P, image in outs:
        c, s = make_txproof(msg, view, R, None, shared, a)
        k = sc(os.urandom(64))
        c2 = hs(msg + base(k) + mult(k, hash_point(P)))
        payload += b"\x00" + txid + varint(index) + shared + image + c + s + c2 + k_minus_cx(k, c2, x)
    k = sc(os.urandom(64))
    c3 = hs(msg + spend + base(k))
    payload += varint(1) + b"\x02" + spend + c3 + k_minus_cx(k, c3, b)
    print("ReserveProofV2" + b58_encode(payload))


def varint(n):
    out = b""
    while n >= 0x80:
        out += bytes([(n & 0x7F) | 0x80])
        n >>= 7
    return out + bytes([n])


def cmd_json_fields(args):
    """A JSON object on standard input: "name value" per member, sorted, the
    value in compact JSON."""
    import json
    doc = json.loads(sys.stdin.read())
    for k in sorted(doc):
        print(k, json.dumps(doc[k], separators=(",", ":")))


def cmd_point_order(args):
    """Lines of a point in hex: prints its order when it divides 8 ("large"
    otherwise) and libsodium's verdict on it as a prime-order point."""
    for line in sys.stdin:
        enc = bytes.fromhex(line.strip())
        pt, order = decode_point(enc), 1
        q = pt
        while q != (0, 1) and order < 16:
            q, order = ed_add(q, pt), order + 1
        valid = nacl().crypto_core_ed25519_is_valid_point(enc)
        print(order if order in (1, 2, 4, 8) else "large", "valid" if valid else "invalid")


COMMANDS.update({
    "verify_tx_proof": cmd_verify_tx_proof,
    "make_out_proof": cmd_make_out_proof,
    "verify_spend_proof": cmd_verify_spend_proof,
    "decode_reserve_proof": cmd_decode_reserve_proof,
    "make_reserve_proof": cmd_make_reserve_proof,
    "json_fields": cmd_json_fields,
    "point_order": cmd_point_order,
})

if __name__ == "__main__":
    COMMANDS[sys.argv[1]](sys.argv[2:])
