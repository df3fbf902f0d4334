"""Outside reference for the HTP round consensus, driven by the tests.

Reads one command per line on standard input and answers one line each:
  proof ALG TIME NONCE EXTRA TARGET_HEX PREV_HEX COMMITMENT_HEX SEED_HEX
      -> "TX_HEX HEADER_OR_BLOB_HEX HASH_HEX" (TX_HEX is "-" for RandomX)
  compact TARGET_HEX            -> compact form, 8 hex digits
  target_for TARGET_HEX ALG R   -> target hex
  work TARGET_HEX               -> floor(2^286 / (T + 1)) mod 2^128, hex
  scrypt_rfc                    -> RFC 7914's first vector through pycryptodome
  randomx_vector                -> librandomx's own vector through ctypes
  days SEED                     -> per year: "Y POSITIONAL_SUM REDUCTION_SUM"
                                   over a random second of every day 1970-9999
  easter                        -> "Y M D" for 1583-9999 from python3-dateutil
  date SECONDS                  -> "Y M D" by the civil-date formula in big integers
  subsidy                       -> per era "FIRST LAST AMOUNT", then "total SUM"
"""
import ctypes
import datetime
import hashlib
import sys

from Cryptodome.Protocol.KDF import scrypt
from dateutil.easter import EASTER_WESTERN, easter

_rx = None


def randomx_hash(key, data):
    global _rx
    if _rx is None or _rx[0] != key:
        lib = ctypes.CDLL("librandomx.so.0")
        lib.randomx_get_flags.restype = ctypes.c_int
        lib.randomx_alloc_cache.restype = ctypes.c_void_p
        lib.randomx_alloc_cache.argtypes = [ctypes.c_int]
        lib.randomx_init_cache.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
        lib.randomx_create_vm.restype = ctypes.c_void_p
        lib.randomx_create_vm.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p]
        lib.randomx_calculate_hash.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p]
        flags = lib.randomx_get_flags()
        cache = lib.randomx_alloc_cache(flags)
        lib.randomx_init_cache(cache, key, len(key))
        vm = lib.randomx_create_vm(flags, cache, None)
        _rx = (key, lib, vm)
    out = ctypes.create_string_buffer(32)
    _rx[1].randomx_calculate_hash(_rx[2], data, len(data), out)
    return out.raw


def compact(t):
    size = (t.bit_length() + 7) // 8
    m = t << (8 * (3 - size)) if size <= 3 else t >> (8 * (size - 3))
    if m & 0x800000:
        m >>= 8
        size += 1
    return (size << 24) | m


def decompact(c):
    m, e = c & 0x7FFFFF, c >> 24
    return m >> (8 * (3 - e)) if e <= 3 else m << (8 * (e - 3))


def target_for(t, alg, r):
    x = (t * 100) % (1 << 512)
    t2 = (x // (100 - r) - 1) % (1 << 512)
    return t2 if alg == 2 else decompact(compact(t2))


def le(v, n):
    return v.to_bytes(n, "little")


def dsha(b):
    return hashlib.sha256(hashlib.sha256(b).digest()).digest()


def proof(alg, time, nonce, extra, target, prev, commitment, seed):
    if alg == 2:
        groups = bytes(((time >> (7 * i)) & 0x7F) | (0x80 if i < 4 else 0) for i in range(5))
        blob = bytes([12, 12]) + groups + prev + le(nonce, 4) + commitment + le(time, 8)
        return "-", blob.hex(), randomx_hash(seed, blob).hex()
    script = b"\x04VORN\x20" + commitment + b"\x08" + le(time, 8) + b"\x08" + le(extra, 8)
    tx = (le(1, 4) + b"\x01" + bytes(32) + b"\xff" * 4 + bytes([len(script)]) + script + b"\xff" * 4
          + b"\x01" + le(0, 8) + b"\x01\x51" + le(0, 4))
    header = le(0x20000000 + alg, 4) + prev[::-1] + dsha(tx) + le(time & 0xFFFFFFFF, 4) + le(compact(target), 4) + le(nonce, 4)
    if alg == 0:
        h = dsha(header)
    else:
        h = scrypt(header, header, 32, N=1024, r=1, p=1)
    return tx.hex(), header.hex(), h.hex()


def splitmix(state):
    state = (state + 0x9E3779B97F4A7C15) % (1 << 64)
    z = state
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) % (1 << 64)
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) % (1 << 64)
    return state, z ^ (z >> 31)


def reduction(d):
    if (d.month, d.day) == (1, 6):
        return 18
    if (d.month, d.day) in ((11, 2), (12, 25)):
        return 30
    return 25 if d == easter(d.year, EASTER_WESTERN) else 0


def days(seed):
    state = seed
    epoch = datetime.datetime(1970, 1, 1)
    last = (datetime.date(9999, 12, 31) - datetime.date(1970, 1, 1)).days
    year, pos, sums, reds = 1970, 0, 0, 0
    out = []
    for day in range(last + 1):
        state, r = splitmix(state)
        second = day * 86400 + r % 86400
        dt = epoch + datetime.timedelta(seconds=second)
        if dt.year != year:
            out.append("%d %d %d" % (year, sums, reds))
            year, pos, sums, reds = dt.year, 0, 0, 0
        pos += 1
        sums += pos * (dt.month * 100 + dt.day)
        reds += pos * reduction(dt.date())
    out.append("%d %d %d" % (year, sums, reds))
    return "\n".join(out)


def civil(seconds):
    z = seconds // 86400 + 719468
    era = z // 146097
    doe = z - era * 146097
    yoe = (doe - doe // 1460 + doe // 36524 - doe // 146096) // 365
    doy = doe - (365 * yoe + yoe // 4 - yoe // 100)
    mp = (5 * doy + 2) // 153
    d = doy - (153 * mp + 2) // 5 + 1
    m = mp + 3 if mp < 10 else mp - 9
    return era * 400 + yoe + (1 if m <= 2 else 0), m, d


def subsidy_table():
    lines, total = [], 0
    for k in range(35):
        first, last = 1 + k * 2125000, (k + 1) * 2125000
        amount = 20000000000 >> k
        total += amount * 2125000
        lines.append("%d %d %d" % (first, last, amount))
    total += 23375000
    lines.append("total %d" % total)
    return "\n".join(lines)


def answer(words):
    cmd = words[0]
    if cmd == "proof":
        alg, time, nonce, extra = (int(w) for w in words[1:5])
        target = int(words[5], 16)
        prev, commitment, seed = (bytes.fromhex(w) for w in words[6:9])
        return " ".join(proof(alg, time, nonce, extra, target, prev, commitment, seed))
    if cmd == "compact":
        return "%08x" % compact(int(words[1], 16))
    if cmd == "target_for":
        return "%x" % target_for(int(words[1], 16), int(words[2]), int(words[3]))
    if cmd == "work":
        return "%x" % (((1 << 286) // (int(words[1], 16) + 1)) % (1 << 128))
    if cmd == "scale":
        t, n, d = int(words[1], 16), int(words[2]), int(words[3])
        return "%x" % ((t * n) % (1 << 512) // d)
    if cmd == "power_over":
        return "%x" % ((1 << int(words[1])) // int(words[2], 16))
    if cmd == "scrypt_rfc":
        return scrypt(b"", b"", 64, N=16, r=1, p=1).hex()
    if cmd == "randomx_vector":
        return randomx_hash(b"test key 000", b"This is a test").hex()
    if cmd == "days":
        return days(int(words[1]))
    if cmd == "easter":
        return "\n".join("%d %d %d" % (y, easter(y, EASTER_WESTERN).month, easter(y, EASTER_WESTERN).day)
                         for y in range(1583, 10000))
    if cmd == "date":
        return "%d %d %d" % civil(int(words[1]))
    if cmd == "subsidy":
        return subsidy_table()
    raise SystemExit("unknown command " + cmd)


for line in sys.stdin:
    if line.strip():
        print(answer(line.split()), flush=True)
