#!/usr/bin/env python3
"""Reads one policy record read-only with Python's LMDB binding and compares
it with the bytes struct.pack builds from the expected fields.

  policy_records.py DIR snapshot HEIGHT BLOCK_HASH PARENT_HASH MINED ISSUED RESERVED SAFETY
  policy_records.py DIR lock OUTPOINT PRINCIPAL REWARD OPENED_HEIGHT OPENED_AT UNLOCK_AT TERM OWNER SETTLED
  policy_records.py DIR undo HEIGHT OUTPOINT (new | PRINCIPAL REWARD OPENED_HEIGHT OPENED_AT UNLOCK_AT TERM OWNER SETTLED)
"""
import struct
import sys

import lmdb


def lock_bytes(f):
    principal, reward, oh, oa, ua, term = (int(x) for x in f[:6])
    return struct.pack('>BQQQQQQ32sB', 1, principal, reward, oh, oa, ua, term, bytes.fromhex(f[6]), int(f[7]))


def main():
    path, kind, args = sys.argv[1], sys.argv[2], sys.argv[3:]
    env = lmdb.open(path, readonly=True, lock=False, max_dbs=8, subdir=True)
    if kind == 'snapshot':
        table, key = b'twem_policy_states_v1', struct.pack('>Q', int(args[0]))
        want = struct.pack('>B32s32sQQQQ', 1, bytes.fromhex(args[1]), bytes.fromhex(args[2]),
                           *(int(x) for x in args[3:7]))
    elif kind == 'lock':
        table, key = b'twem_policy_locks_v1', bytes.fromhex(args[0])
        want = lock_bytes(args[1:])
    elif kind == 'undo':
        table, key = b'twem_policy_undo_v1', struct.pack('>Q', int(args[0])) + bytes.fromhex(args[1])
        want = b'\x00' if args[2] == 'new' else b'\x01' + lock_bytes(args[2:])
    else:
        raise SystemExit('unknown record kind ' + kind)
    db = env.open_db(table, create=False)
    with env.begin(db=db) as txn:
        got = txn.get(key)
    if got != want:
        print('stored', got.hex() if got is not None else None)
        print('packed', want.hex())
        return 1
    print('equal', len(got))
    return 0


if __name__ == '__main__':
    sys.exit(main())
