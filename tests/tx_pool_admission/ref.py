#!/usr/bin/env python3
"""Outside reader for the pool admission tests (python3-lmdb).

meta DIR    every record of the store's "txpool_meta" table at DIR, one a
            line: the key and the fields of '<32s32s6Q4B76s' (hashes in hex,
            numbers in decimal, the flag byte split into its bits, and
            whether the spare bits and the reserved bytes are all zero)
"""
import struct
import sys

import lmdb

FORMAT = '<32s32s6Q4B76s'


def meta(path):
    env = lmdb.open(path, readonly=True, lock=False, max_dbs=32)
    db = env.open_db(b'txpool_meta', create=False)
    with env.begin(db=db) as txn:
        for key, value in txn.cursor():
            assert len(value) == struct.calcsize(FORMAT) == 192, len(value)
            (max_used_id, failed_id, weight, fee, max_used_height, failed_height, received, relayed_at,
             kept_by_block, relayed, do_not_relay, bits, reserved) = struct.unpack(FORMAT, value)
            print(' '.join([
                key.hex(), max_used_id.hex(), failed_id.hex(),
                'weight=%d' % weight, 'fee=%d' % fee, 'max_used_height=%d' % max_used_height,
                'failed_height=%d' % failed_height, 'received=%d' % received, 'relay_time=%d' % relayed_at,
                'kept_by_block=%d' % kept_by_block, 'relayed=%d' % relayed, 'do_not_relay=%d' % do_not_relay,
                'double_spend_seen=%d' % (bits & 1), 'pruned=%d' % (bits >> 1 & 1), 'is_local=%d' % (bits >> 2 & 1),
                'is_stem=%d' % (bits >> 3 & 1), 'is_forwarding=%d' % (bits >> 4 & 1),
                'reserved_zero=%d' % (bits >> 5 == 0 and reserved == bytes(76)),
            ]))
    env.close()


def main():
    if sys.argv[1] == 'meta':
        meta(sys.argv[2])
    else:
        sys.exit('unknown command ' + sys.argv[1])


if __name__ == '__main__':
    main()
