#!/usr/bin/env python3
"""An independent model of the proof-of-work hashes, written from the
published algorithm descriptions with plain integers (pycryptodome only as a
second opinion on Keccak-256 and AES). It is slow: run it once and check its
output in beside it.

    python3 pow_model.py > pow_vectors.txt

Lines of the output:
    final NAME INPUT-HEX DIGEST-HEX        (NAME: blake groestl jh skein; "-" for no input)
    program HEIGHT OP DST SRC CONST ...     (one instruction per group of four)
    slow VARIANT HEIGHT INPUT-HEX DIGEST-HEX
Before writing anything the model checks itself against the designers'
published digests.
"""

import math
import sys

from Cryptodome.Cipher import AES
from Cryptodome.Hash import keccak as pyc_keccak

M32 = 0xFFFFFFFF
M64 = 0xFFFFFFFFFFFFFFFF


def rotl64(x, n):
    n %= 64
    return ((x << n) | (x >> (64 - n))) & M64 if n else x


def rotr32(x, n):
    n %= 32
    return ((x >> n) | (x << (32 - n))) & M32 if n else x


def rotl32(x, n):
    return rotr32(x, (32 - n % 32) % 32)


# ---- Keccak ------------------------------------------------------------------

KECCAK_RC = [
    0x0000000000000001, 0x0000000000008082, 0x800000000000808A, 0x8000000080008000,
    0x000000000000808B, 0x0000000080000001, 0x8000000080008081, 0x8000000000008009,
    0x000000000000008A, 0x0000000000000088, 0x0000000080008009, 0x000000008000000A,
    0x000000008000808B, 0x800000000000008B, 0x8000000000008089, 0x8000000000008003,
    0x8000000000008002, 0x8000000000000080, 0x000000000000800A, 0x800000008000000A,
    0x8000000080008081, 0x8000000000008080, 0x0000000080000001, 0x8000000080008008,
]
# Rotation offsets r[x][y].
KECCAK_R = [[0, 36, 3, 41, 18], [1, 44, 10, 45, 2], [62, 6, 43, 15, 61], [28, 55, 25, 21, 56],
            [27, 20, 39, 8, 14]]


def keccak_f(lanes):
    """Keccak-f[1600] on 25 lanes, lane x + 5y."""
    a = list(lanes)
    for rc in KECCAK_RC:
        c = [a[x] ^ a[x + 5] ^ a[x + 10] ^ a[x + 15] ^ a[x + 20] for x in range(5)]
        d = [c[(x - 1) % 5] ^ rotl64(c[(x + 1) % 5], 1) for x in range(5)]
        a = [a[i] ^ d[i % 5] for i in range(25)]
        b = [0] * 25
        for x in range(5):
            for y in range(5):
                b[y + 5 * ((2 * x + 3 * y) % 5)] = rotl64(a[x + 5 * y], KECCAK_R[x][y])
        a = [b[i] ^ ((~b[(i % 5 + 1) % 5 + 5 * (i // 5)]) & b[(i % 5 + 2) % 5 + 5 * (i // 5)]) for i in range(25)]
        a[0] ^= rc
    return a


def state_bytes(lanes):
    return b"".join(l.to_bytes(8, "little") for l in lanes)


def state_lanes(b):
    return [int.from_bytes(b[8 * i:8 * i + 8], "little") for i in range(25)]


def keccak1600(data):
    """The 200-byte state after absorbing with rate 136 and the 0x01 ... 0x80 padding."""
    rate = 136
    lanes = [0] * 25
    padded = bytearray(data) + b"\x01" + bytes((-len(data) - 1) % rate)
    padded[-1] |= 0x80
    for off in range(0, len(padded), rate):
        block = padded[off:off + rate]
        for i in range(rate // 8):
            lanes[i] ^= int.from_bytes(block[8 * i:8 * i + 8], "little")
        lanes = keccak_f(lanes)
    return state_bytes(lanes)


# ---- AES pieces --------------------------------------------------------------

def gmul(a, b):
    p = 0
    while b:
        if b & 1:
            p ^= a
        a = ((a << 1) ^ 0x11B) if a & 0x80 else (a << 1)
        b >>= 1
    return p


def make_sbox():
    inv = [0] * 256
    for x in range(1, 256):
        for y in range(1, 256):
            if gmul(x, y) == 1:
                inv[x] = y
                break
    sbox = []
    for x in range(256):
        b = inv[x]
        s = b
        for k in range(1, 5):
            s ^= ((b << k) | (b >> (8 - k))) & 0xFF
        sbox.append(s ^ 0x63)
    return sbox


SBOX = make_sbox()
# Column-wise round tables on little-endian columns (row 0 in the low byte).
T0 = [gmul(s, 2) | (s << 8) | (s << 16) | (gmul(s, 3) << 24) for s in SBOX]
T1 = [((t << 8) | (t >> 24)) & M32 for t in T0]
T2 = [((t << 16) | (t >> 16)) & M32 for t in T0]
T3 = [((t << 24) | (t >> 8)) & M32 for t in T0]


def aes_round(c0, c1, c2, c3, k0, k1, k2, k3):
    """SubBytes, ShiftRows, MixColumns, AddRoundKey on four columns."""
    return (T0[c0 & 255] ^ T1[(c1 >> 8) & 255] ^ T2[(c2 >> 16) & 255] ^ T3[c3 >> 24] ^ k0,
            T0[c1 & 255] ^ T1[(c2 >> 8) & 255] ^ T2[(c3 >> 16) & 255] ^ T3[c0 >> 24] ^ k1,
            T0[c2 & 255] ^ T1[(c3 >> 8) & 255] ^ T2[(c0 >> 16) & 255] ^ T3[c1 >> 24] ^ k2,
            T0[c3 & 255] ^ T1[(c0 >> 8) & 255] ^ T2[(c1 >> 16) & 255] ^ T3[c2 >> 24] ^ k3)


def aes256_round_keys(key):
    """All 15 round keys of AES-256, each as four little-endian columns."""
    w = [list(key[4 * i:4 * i + 4]) for i in range(8)]
    rcon = 1
    for i in range(8, 60):
        t = list(w[i - 1])
        if i % 8 == 0:
            t = [SBOX[t[1]] ^ rcon, SBOX[t[2]], SBOX[t[3]], SBOX[t[0]]]
            rcon = gmul(rcon, 2)
        elif i % 8 == 4:
            t = [SBOX[b] for b in t]
        w.append([w[i - 8][j] ^ t[j] for j in range(4)])
    cols = [int.from_bytes(bytes(x), "little") for x in w]
    return [tuple(cols[4 * r:4 * r + 4]) for r in range(15)]


def cols_of(block):
    return [int.from_bytes(block[4 * i:4 * i + 4], "little") for i in range(4)]


def aes256_encrypt_model(key, block):
    """Full AES-256 from the round pieces, only to check them against pycryptodome."""
    keys = aes256_round_keys(key)
    c = [x ^ k for x, k in zip(cols_of(block), keys[0])]
    for r in range(1, 14):
        c = list(aes_round(*c, *keys[r]))
    b = b"".join(x.to_bytes(4, "little") for x in c)
    out = bytearray(16)
    for col in range(4):
        for row in range(4):
            out[4 * col + row] = SBOX[b[4 * ((col + row) % 4) + row]]
    return bytes(x ^ y for x, y in zip(out, b"".join(k.to_bytes(4, "little") for k in keys[14])))


# ---- BLAKE-256 ---------------------------------------------------------------

BLAKE_IV = [0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A, 0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19]
BLAKE_C = [0x243F6A88, 0x85A308D3, 0x13198A2E, 0x03707344, 0xA4093822, 0x299F31D0, 0x082EFA98, 0xEC4E6C89,
           0x452821E6, 0x38D01377, 0xBE5466CF, 0x34E90C6C, 0xC0AC29B7, 0xC97C50DD, 0x3F84D5B5, 0xB5470917]
BLAKE_SIGMA = [
    [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15],
    [14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3],
    [11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4],
    [7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8],
    [9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13],
    [2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9],
    [12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11],
    [13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10],
    [6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5],
    [10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0],
]


def blake256_compress(h, block, counter):
    m = [int.from_bytes(block[4 * i:4 * i + 4], "big") for i in range(16)]
    v = list(h) + BLAKE_C[0:4] + [counter & M32 ^ BLAKE_C[4], counter & M32 ^ BLAKE_C[5],
                                  (counter >> 32) ^ BLAKE_C[6], (counter >> 32) ^ BLAKE_C[7]]

    def g(a, b, c, d, x, y):
        v[a] = (v[a] + v[b] + (m[x] ^ BLAKE_C[y])) & M32
        v[d] = rotr32(v[d] ^ v[a], 16)
        v[c] = (v[c] + v[d]) & M32
        v[b] = rotr32(v[b] ^ v[c], 12)
        v[a] = (v[a] + v[b] + (m[y] ^ BLAKE_C[x])) & M32
        v[d] = rotr32(v[d] ^ v[a], 8)
        v[c] = (v[c] + v[d]) & M32
        v[b] = rotr32(v[b] ^ v[c], 7)

    for r in range(14):
        s = BLAKE_SIGMA[r % 10]
        g(0, 4, 8, 12, s[0], s[1])
        g(1, 5, 9, 13, s[2], s[3])
        g(2, 6, 10, 14, s[4], s[5])
        g(3, 7, 11, 15, s[6], s[7])
        g(0, 5, 10, 15, s[8], s[9])
        g(1, 6, 11, 12, s[10], s[11])
        g(2, 7, 8, 13, s[12], s[13])
        g(3, 4, 9, 14, s[14], s[15])
    return [h[i] ^ v[i] ^ v[i + 8] for i in range(8)]


def blake256(data):
    bits = 8 * len(data)
    padded = bytearray(data) + b"\x80" + bytes((55 - len(data)) % 64)
    padded[len(data) + (55 - len(data)) % 64] |= 0x01
    padded += bits.to_bytes(8, "big")
    h = list(BLAKE_IV)
    for k in range(len(padded) // 64):
        counter = min(bits, 512 * (k + 1)) if 512 * k < bits else 0
        h = blake256_compress(h, padded[64 * k:64 * k + 64], counter)
    return b"".join(x.to_bytes(4, "big") for x in h)


# ---- Groestl-256 -------------------------------------------------------------

GROESTL_B = [2, 2, 3, 4, 5, 3, 5, 7]
GROESTL_Q_SHIFT = [1, 3, 5, 7, 0, 2, 4, 6]


def groestl_perm(state, q):
    """P512 or Q512: ten rounds on an 8x8 byte matrix, byte i at row i % 8, column i // 8."""
    s = list(state)
    for r in range(10):
        if q:
            s = [b ^ 0xFF for b in s]
            for col in range(8):
                s[8 * col + 7] ^= (col << 4) ^ r
        else:
            for col in range(8):
                s[8 * col] ^= (col << 4) ^ r
        s = [SBOX[b] for b in s]
        shifted = [0] * 64
        for row in range(8):
            shift = GROESTL_Q_SHIFT[row] if q else row
            for col in range(8):
                shifted[8 * col + row] = s[8 * ((col + shift) % 8) + row]
        s = [0] * 64
        for col in range(8):
            for row in range(8):
                acc = 0
                for k in range(8):
                    acc ^= gmul(GROESTL_B[(k - row) % 8], shifted[8 * col + k])
                s[8 * col + row] = acc
    return s


def groestl256(data):
    blocks = (len(data) + 9 + 63) // 64
    padded = bytearray(data) + b"\x80" + bytes(64 * blocks - len(data) - 9) + blocks.to_bytes(8, "big")
    h = [0] * 64
    h[62] = 0x01
    for k in range(blocks):
        m = list(padded[64 * k:64 * k + 64])
        p = groestl_perm([x ^ y for x, y in zip(h, m)], False)
        q = groestl_perm(m, True)
        h = [a ^ b ^ c for a, b, c in zip(p, q, h)]
    out = [a ^ b for a, b in zip(groestl_perm(h, False), h)]
    return bytes(out[32:])


# ---- JH-256 (nibble form of the published algorithm) -----------------------------

JH_S = [[9, 0, 4, 11, 13, 12, 3, 15, 1, 10, 2, 6, 7, 5, 8, 14],
        [3, 12, 6, 13, 5, 7, 1, 9, 15, 2, 0, 4, 11, 10, 14, 8]]


def jh_x2(a):
    """Multiplication by x in GF(2^4) modulo x^4 + x + 1."""
    a <<= 1
    return (a ^ 0x13) if a & 0x10 else a


def jh_round(nibbles, const_bits):
    d = {256: 8, 64: 6}[len(nibbles)]
    v = [JH_S[cb][x] for x, cb in zip(nibbles, const_bits)]
    for i in range(0, len(v), 2):
        a, b = v[i], v[i + 1]
        dd = b ^ jh_x2(a)
        cc = a ^ jh_x2(dd)
        v[i], v[i + 1] = cc, dd
    n = 1 << d
    # pi: swap the last two of every four
    for i in range(0, n, 4):
        v[i + 2], v[i + 3] = v[i + 3], v[i + 2]
    # P': evens to the first half, odds to the second
    v = v[0::2] + v[1::2]
    # phi: swap pairs in the second half
    for i in range(n // 2, n, 2):
        v[i], v[i + 1] = v[i + 1], v[i]
    return v


def bits_of(data):
    return [(data[i // 8] >> (7 - i % 8)) & 1 for i in range(8 * len(data))]


def bytes_of(bits):
    return bytes(sum(bits[8 * i + k] << (7 - k) for k in range(8)) for i in range(len(bits) // 8))


def jh_constants():
    c = 0x6A09E667F3BCC908B2FB1366EA957D3E3ADEC17512775099DA2F590B0667322A
    consts = []
    for _ in range(42):
        consts.append(c)
        nib = [(c >> (252 - 4 * i)) & 15 for i in range(64)]
        nib = jh_round(nib, [0] * 64)
        c = 0
        for x in nib:
            c = (c << 4) | x
    return consts


JH_C = jh_constants()


def jh_e8(h_bits):
    q = [0] * 256
    for i in range(128):
        q[2 * i] = (h_bits[i] << 3) | (h_bits[i + 256] << 2) | (h_bits[i + 512] << 1) | h_bits[i + 768]
        j = i + 128
        q[2 * i + 1] = (h_bits[j] << 3) | (h_bits[j + 256] << 2) | (h_bits[j + 512] << 1) | h_bits[j + 768]
    for r in range(42):
        cb = [(JH_C[r] >> (255 - i)) & 1 for i in range(256)]
        q = jh_round(q, cb)
    out = [0] * 1024
    for i in range(128):
        for k in range(4):
            out[i + 256 * k] = (q[2 * i] >> (3 - k)) & 1
            out[i + 128 + 256 * k] = (q[2 * i + 1] >> (3 - k)) & 1
    return out


def jh_f8(h_bits, block):
    m = bits_of(block)
    x = [a ^ b for a, b in zip(h_bits[:512], m)] + h_bits[512:]
    x = jh_e8(x)
    return x[:512] + [a ^ b for a, b in zip(x[512:], m)]


def jh256(data):
    h = bits_of(b"\x01\x00" + bytes(126))
    h = jh_f8(h, bytes(64))
    bits = 8 * len(data)
    pad_zero_bytes = 47 + (-len(data)) % 64 if len(data) % 64 else 47
    padded = bytearray(data) + b"\x80" + bytes(pad_zero_bytes) + bits.to_bytes(16, "big")
    assert len(padded) % 64 == 0
    for k in range(len(padded) // 64):
        h = jh_f8(h, padded[64 * k:64 * k + 64])
    return bytes_of(h)[96:]


# ---- Skein-512-256 -----------------------------------------------------------

SKEIN_R = [[46, 36, 19, 37], [33, 27, 14, 42], [17, 49, 36, 39], [44, 9, 54, 56],
           [39, 30, 34, 24], [13, 50, 10, 17], [25, 29, 39, 43], [8, 35, 56, 22]]
SKEIN_PERM = [2, 1, 4, 7, 6, 5, 0, 3]


def threefish512(key, tweak, block):
    k = list(key) + [0x1BD11BDAA9FC1A22]
    for w in key:
        k[8] ^= w
    t = [tweak[0], tweak[1], tweak[0] ^ tweak[1]]

    def subkey(s):
        sk = [k[(s + i) % 9] for i in range(8)]
        sk[5] = (sk[5] + t[s % 3]) & M64
        sk[6] = (sk[6] + t[(s + 1) % 3]) & M64
        sk[7] = (sk[7] + s) & M64
        return sk

    v = [int.from_bytes(block[8 * i:8 * i + 8], "little") for i in range(8)]
    for d in range(72):
        if d % 4 == 0:
            v = [(a + b) & M64 for a, b in zip(v, subkey(d // 4))]
        for j in range(4):
            x0, x1 = v[2 * j], v[2 * j + 1]
            y0 = (x0 + x1) & M64
            v[2 * j], v[2 * j + 1] = y0, rotl64(x1, SKEIN_R[d % 8][j]) ^ y0
        v = [v[SKEIN_PERM[i]] for i in range(8)]
    return [(a + b) & M64 for a, b in zip(v, subkey(18))]


def ubi(g, message, type_code):
    blocks = max(1, (len(message) + 63) // 64)
    padded = message + bytes(64 * blocks - len(message))
    for i in range(blocks):
        block = padded[64 * i:64 * i + 64]
        position = min(len(message), 64 * (i + 1))
        t0 = position & M64
        t1 = (position >> 64) | (type_code << 56) | ((i == 0) << 62) | ((i == blocks - 1) << 63)
        out = threefish512(g, (t0, t1), block)
        m = [int.from_bytes(block[8 * j:8 * j + 8], "little") for j in range(8)]
        g = [a ^ b for a, b in zip(out, m)]
    return g


def skein512_256(data):
    config = (0x133414853).to_bytes(8, "little") + (256).to_bytes(8, "little") + bytes(16)
    g = ubi([0] * 8, config, 4)
    g = ubi(g, bytes(data), 48)
    g = ubi(g, bytes(8), 63)
    return b"".join(w.to_bytes(8, "little") for w in g)[:32]


FINAL = {"blake": blake256, "groestl": groestl256, "jh": jh256, "skein": skein512_256}
EXTRA = [blake256, groestl256, jh256, skein512_256]


# ---- CryptonightR random math ------------------------------------------------

MUL, ADD, SUB, ROR, ROL, XOR, RET = range(7)
LATENCY = [3, 2, 1, 2, 2, 1]
CIRCUIT = [3, 1, 1, 1, 1, 1]
UNITS = [1, 3, 3, 3, 3, 3]
TARGET = 45


def random_math_program(height):
    buf = bytearray(32)
    buf[0:8] = height.to_bytes(8, "little")
    buf[20] = 0xDA
    pos = [32]
    stream = [buf]

    def read(n):
        if pos[0] + n > 32:
            stream[0] = bytearray(blake256(bytes(stream[0])))
            pos[0] = 0
        out = stream[0][pos[0]:pos[0] + n]
        pos[0] += n
        return out

    while True:
        latency = [0] * 9
        circuit = [0] * 9
        trace = [0, 1, 2, 3] + [0xFFFFFF] * 5
        busy = [[False] * 3 for _ in range(TARGET + 1)]
        rotated = [False] * 4
        rotations = 0
        rejected = 0
        draws = 0
        code = []
        r8_used = False
        while min(latency[0:4]) < TARGET and rejected < 64:
            draws += 1
            if draws > 256:
                break
            c = read(1)[0]
            sel = c & 7
            if sel <= 2:
                op = MUL
            elif sel == 3:
                op = ADD
            elif sel == 4:
                op = SUB
            elif sel == 5:
                op = ROR if read(1)[0] < 128 else ROL
            else:
                op = XOR
            d = (c >> 3) & 3
            s = (c >> 5) & 7
            if op in (ADD, SUB, XOR) and s == d:
                s = 8
            rotation = op in (ROR, ROL)
            if rotation and rotated[d]:
                continue
            if op != MUL and (trace[d] & 0xFFFF00) == (op << 8) + ((trace[s] & 255) << 16):
                continue
            t = max(latency[d], latency[s])
            unit = -1
            while t < TARGET:
                for u in ([0] if op == MUL else [2, 1, 0]):
                    if busy[t][u] or (op == ADD and busy[t + 1][u]):
                        continue
                    if rotation and t < rotations * LATENCY[ROR]:
                        continue
                    unit = u
                    break
                if unit >= 0:
                    break
                t += 1
            if t > latency[d] + 7:
                continue
            finish = t + LATENCY[op]
            if finish > TARGET:
                rejected += 1
                continue
            if rotation:
                rotations += 1
            busy[t][unit] = True
            if op == ADD:
                busy[t + 1][unit] = True
            latency[d] = finish
            circuit[d] = max(circuit[d], circuit[s]) + CIRCUIT[op]
            rotated[d] = rotation
            trace[d] = len(code) + (op << 8) + ((trace[s] & 255) << 16)
            const = 0
            if s == 8:
                r8_used = True
            if op == ADD:
                const = int.from_bytes(read(4), "little")
            code.append((op, d, s, const))
            if len(code) == 60:
                break
        k = 0
        while len(code) < 70 and max(circuit[0:4]) < TARGET:
            dst = min(range(4), key=lambda r: (circuit[r], r))
            src = max(range(4), key=lambda r: (circuit[r], -r))
            op = [ROR, MUL, MUL][k % 3]
            k += 1
            latency[dst] = latency[src] + LATENCY[op]
            circuit[dst] = circuit[src] + CIRCUIT[op]
            code.append((op, dst, src, 0))
        if r8_used and 60 <= len(code) <= 70:
            return code


def compile_program(code):
    """The program as one Python function over the register list."""
    lines = ["def run(r):", "    r0, r1, r2, r3, r4, r5, r6, r7, r8 = r"]
    for op, d, s, const in code:
        D, S = "r%d" % d, "r%d" % s
        if op == MUL:
            lines.append("    %s = (%s * %s) & 0xFFFFFFFF" % (D, D, S))
        elif op == ADD:
            lines.append("    %s = (%s + %s + %d) & 0xFFFFFFFF" % (D, D, S, const))
        elif op == SUB:
            lines.append("    %s = (%s - %s) & 0xFFFFFFFF" % (D, D, S))
        elif op == ROR:
            lines.append("    %s = rotr32(%s, %s)" % (D, D, S))
        elif op == ROL:
            lines.append("    %s = rotl32(%s, %s)" % (D, D, S))
        else:
            lines.append("    %s = %s ^ %s" % (D, D, S))
    lines.append("    r[0], r[1], r[2], r[3] = r0, r1, r2, r3")
    scope = {"rotr32": rotr32, "rotl32": rotl32}
    exec("\n".join(lines), scope)
    return scope["run"]


# ---- CryptoNight -------------------------------------------------------------

def u64(b, off):
    return int.from_bytes(b[off:off + 8], "little")


def slow_hash(data, variant, height=0, prehashed=False):
    state = bytearray(data) if prehashed else bytearray(keccak1600(data))
    v = 0 if variant < 0 else 1 if variant == 1 else 2 if variant in (2, 3) else 4 if variant >= 4 else 0
    w = [u64(state, 8 * i) for i in range(25)]
    if v == 1:
        assert len(data) >= 43
        tweak = w[24] ^ u64(data, 35)
    if v >= 2:
        b1 = [w[8] ^ w[10], w[9] ^ w[11]]
        div_result, sqrt_result = w[12], w[13]
    if v == 4:
        reg = [int.from_bytes(state[96 + 4 * i:100 + 4 * i], "little") for i in range(4)] + [0] * 5
        run = compile_program(random_math_program(height))

    keys = aes256_round_keys(bytes(state[0:32]))[:10]
    text = [int.from_bytes(state[64 + 4 * i:68 + 4 * i], "little") for i in range(32)]
    sp = [0] * (4 * 131072)
    for chunk in range(16384):
        for blk in range(8):
            c = text[4 * blk:4 * blk + 4]
            for k in keys:
                c = aes_round(*c, *k)
            text[4 * blk:4 * blk + 4] = c
        sp[32 * chunk:32 * chunk + 32] = text

    def rd(i):
        return sp[4 * i] | (sp[4 * i + 1] << 32), sp[4 * i + 2] | (sp[4 * i + 3] << 32)

    def wr(i, x0, x1):
        sp[4 * i], sp[4 * i + 1], sp[4 * i + 2], sp[4 * i + 3] = x0 & M32, x0 >> 32, x1 & M32, x1 >> 32

    def shuffle(idx, a, b, b1, c):
        c1, c2, c3 = rd(idx ^ 1), rd(idx ^ 2), rd(idx ^ 3)
        wr(idx ^ 1, (c3[0] + b1[0]) & M64, (c3[1] + b1[1]) & M64)
        wr(idx ^ 2, (c1[0] + b[0]) & M64, (c1[1] + b[1]) & M64)
        wr(idx ^ 3, (c2[0] + a[0]) & M64, (c2[1] + a[1]) & M64)
        if v == 4:
            c = [c[0] ^ c1[0] ^ c2[0] ^ c3[0], c[1] ^ c1[1] ^ c2[1] ^ c3[1]]
        return c

    a = [w[0] ^ w[4], w[1] ^ w[5]]
    b = [w[2] ^ w[6], w[3] ^ w[7]]
    for _ in range(524288):
        idx = (a[0] & 0x1FFFF0) >> 4
        i4 = 4 * idx
        x = aes_round(sp[i4], sp[i4 + 1], sp[i4 + 2], sp[i4 + 3], a[0] & M32, a[0] >> 32, a[1] & M32, a[1] >> 32)
        c = [x[0] | (x[1] << 32), x[2] | (x[3] << 32)]
        if v >= 2:
            c = shuffle(idx, a, b, b1, c)
        wr(idx, c[0] ^ b[0], c[1] ^ b[1])
        if v == 1:
            t = sp[i4 + 2] >> 24
            index = (((t >> 3) & 6) | (t & 1)) << 1
            sp[i4 + 2] = (sp[i4 + 2] & 0x00FFFFFF) | ((t ^ ((0x75310 >> index) & 0x30)) << 24)
        idx = (c[0] & 0x1FFFF0) >> 4
        d0, d1 = rd(idx)
        if v == 2:
            d0 ^= div_result ^ ((sqrt_result << 32) & M64)
            divisor = ((c[0] + (sqrt_result << 1)) & M32) | 0x80000001
            q, rem = divmod(c[1], divisor)
            div_result = ((q & M32) + (rem << 32)) & M64
            sqrt_input = (c[0] + div_result) & M64
            sqrt_result = math.isqrt(4 * ((1 << 64) + sqrt_input)) - (1 << 33)
        if v == 4:
            d0 ^= ((reg[0] + reg[1]) & M32) | (((reg[2] + reg[3]) & M32) << 32)
            reg[4], reg[5], reg[6] = a[0] & M32, a[1] & M32, b[0] & M32
            reg[7], reg[8] = b1[0] & M32, b1[1] & M32
            run(reg)
            a[0] ^= reg[2] | (reg[3] << 32)
            a[1] ^= reg[0] | (reg[1] << 32)
        prod = c[0] * d0
        hi, lo = prod >> 64, prod & M64
        if v == 2:
            e0, e1 = rd(idx ^ 1)
            wr(idx ^ 1, e0 ^ hi, e1 ^ lo)
            f0, f1 = rd(idx ^ 2)
            hi ^= f0
            lo ^= f1
        if v >= 2:
            c = shuffle(idx, a, b, b1, c)
        a[0] = (a[0] + hi) & M64
        a[1] = (a[1] + lo) & M64
        wr(idx, a[0], a[1] ^ tweak if v == 1 else a[1])
        a = [a[0] ^ d0, a[1] ^ d1]
        if v >= 2:
            b1 = b
        b = c

    keys = aes256_round_keys(bytes(state[32:64]))[:10]
    text = [int.from_bytes(state[64 + 4 * i:68 + 4 * i], "little") for i in range(32)]
    for chunk in range(16384):
        base = 32 * chunk
        for blk in range(8):
            o = base + 4 * blk
            c = (text[4 * blk] ^ sp[o], text[4 * blk + 1] ^ sp[o + 1], text[4 * blk + 2] ^ sp[o + 2],
                 text[4 * blk + 3] ^ sp[o + 3])
            for k in keys:
                c = aes_round(*c, *k)
            text[4 * blk:4 * blk + 4] = c
    state[64:192] = b"".join(x.to_bytes(4, "little") for x in text)
    state = state_bytes(keccak_f(state_lanes(state)))
    return EXTRA[state[0] & 3](state)


# ---- checks and output -------------------------------------------------------

def pattern(length, seed):
    out = bytearray()
    x = seed
    while len(out) < length:
        x = (x * 6364136223846793005 + 1442695040888963407) & M64
        out.append(x >> 56)
    return bytes(out)


def self_check():
    published = [
        (blake256, b"", "716f6e863f744b9ac22c97ec7b76ea5f5908bc5b2f67c61510bfc4751384ea7a"),
        (blake256, b"\x00", "0ce8d4ef4dd7cd8d62dfded9d4edb0a774ae6a41929a74da23109e8f11139c87"),
        (groestl256, b"", "1a52d11d550039be16107f9c58db9ebcc417f16f736adb2502567119f0083467"),
        (jh256, b"", "46e64619c18bb0a92a5e87185a47eef83ca747b8fcc8e1412921357e326df434"),
        (skein512_256, b"", "39ccc4554a8b31853b9de7a1fe638a24cce6b35a55f2431009e18780335d2621"),
    ]
    for fn, data, digest in published:
        if fn(data).hex() != digest:
            sys.exit("self-check failed: %s(%s)" % (fn.__name__, data.hex()))
    for n in (0, 1, 135, 136, 200, 300):
        data = pattern(n, n)
        if keccak1600(data)[:32] != pyc_keccak.new(digest_bits=256, data=data).digest():
            sys.exit("self-check failed: keccak of %d bytes" % n)
    for n in range(4):
        key, block = pattern(32, 100 + n), pattern(16, 200 + n)
        if aes256_encrypt_model(key, block) != AES.new(key, AES.MODE_ECB).encrypt(block):
            sys.exit("self-check failed: AES rounds")
    if slow_hash(b"This is a test", 0).hex() != "a084f01d1437a09c6985401b60d43554ae105802c5f5d8a9b3253649c0be6605":
        sys.exit("self-check failed: slow hash variant 0")


def main():
    self_check()
    out = []
    # Multi-block inputs around each algorithm's padding edges, and one
    # 200-byte state as the slow hash hands it over.
    lengths = [1, 55, 56, 63, 64, 65, 127, 128, 129, 200, 333]
    for name, fn in FINAL.items():
        for n in lengths:
            data = pattern(n, 7 * n + 1)
            out.append("final %s %s %s" % (name, data.hex(), fn(data).hex()))
    for height in (1806260, 1806261, 3000000):
        code = random_math_program(height)
        out.append("program %d %s" % (height, " ".join("%d %d %d %d" % i for i in code)))
    slow_cases = [
        (1, 0, pattern(76, 11)),
        (2, 0, pattern(76, 12)),
        (2, 0, b"This is a test This is a test This is a test"),
        (4, 1806260, pattern(76, 13)),
        (4, 1806261, b"This is a test This is a test This is a test"),
    ]
    for variant, height, data in slow_cases:
        out.append("slow %d %d %s %s" % (variant, height, data.hex(), slow_hash(data, variant, height).hex()))
    print("\n".join(out))


if __name__ == "__main__":
    main()
