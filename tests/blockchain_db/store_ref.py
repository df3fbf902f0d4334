#!/usr/bin/env python3
"""Outside references for the chain store tests.

strerror CODE...            LMDB's text of each code, one a line (ctypes, liblmdb)
estimate AVERAGE BLOCKS...  the batch size estimate in single precision
grow DIR MAPSIZE BYTES      grows the map of the store at DIR and writes BYTES
                            into a scratch table of its own (python3-lmdb)
rows DIR TABLE              every row of a table, keys and values in hex
                            (an empty value as -)
counters HEIGHT...          mined and after-schedule emission counted at each
                            height on the main network's schedule
"""
import ctypes
import ctypes.util
import struct
import sys


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def strerror(codes):
    lib = ctypes.CDLL(ctypes.util.find_library('lmdb') or 'liblmdb.so.0')
    lib.mdb_strerror.restype = ctypes.c_char_p
    lib.mdb_strerror.argtypes = [ctypes.c_int]
    for c in codes:
        print(lib.mdb_strerror(int(c)).decode())


def estimate(average, blocks):
    for n in blocks:
        n = int(n)
        fudge = max(f32(5000.0), f32(f32(float(n)) * f32(1.7)))
        print(int(f32(f32(float(average) * f32(4.5)) * fudge)))


def grow(path, mapsize, nbytes):
    import lmdb
    env = lmdb.open(path, map_size=int(mapsize), max_dbs=32, sync=False)
    scratch = env.open_db(b'scratch_resize')
    chunk = b'\xa5' * (1 << 20)
    written = 0
    key = 0
    while written < int(nbytes):
        with env.begin(write=True, db=scratch) as txn:
            for _ in range(64):
                if written >= int(nbytes):
                    break
                txn.put(struct.pack('>Q', key), chunk, append=True)
                key += 1
                written += len(chunk)
    env.close()


def rows(path, table):
    import lmdb
    env = lmdb.open(path, readonly=True, lock=False, max_dbs=32)
    db = env.open_db(table.encode(), create=False)
    with env.begin(db=db) as txn:
        # Walking in stored order only: no positioning by key, so the
        # store's comparators never come into question.
        for k, v in txn.cursor().iternext(keys=True, values=True):
            print(k.hex(), v.hex() or '-')
    env.close()


def counters(heights):
    era_blocks, eras, first = 2125000, 35, 20000000000
    for h in heights:
        h = int(h)
        if h <= era_blocks * eras:
            total, era = 0, 0
            while era * era_blocks < h:
                total += min(era_blocks, h - era * era_blocks) * (first // 2 ** era)
                era += 1
            print(total, 0)
        else:
            print(85000000000000000, (h - era_blocks * eras - 1) * 750000000)


def main():
    cmd, args = sys.argv[1], sys.argv[2:]
    if cmd == 'strerror':
        strerror(args)
    elif cmd == 'estimate':
        estimate(int(args[0]), args[1:])
    elif cmd == 'grow':
        grow(*args)
    elif cmd == 'counters':
        counters(args)
    elif cmd == 'rows':
        rows(*args)
    else:
        sys.exit('unknown command ' + cmd)


if __name__ == '__main__':
    main()
