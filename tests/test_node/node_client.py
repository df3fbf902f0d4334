#!/usr/bin/env python3
"""Reads the test node the way a wallet does, with readers of its own: the
binary key-value form, blocks and transactions. Recomputes every block id and
transaction id and checks the links, "/gethashes.bin", the output index lists
and the whole, pruned and split "/gettransactions" forms. With "--rounds"
also every HTP round, with "--store FOLDER" the ids in the node's own store.
Prints "ok" or the first mismatch."""
import http.client
import json
import os
import struct
import sys

from Cryptodome.Hash import keccak

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from time_scale import scaled  # noqa: E402

SIGNATURE = bytes([0x01, 0x11, 0x01, 0x01, 0x01, 0x01, 0x02, 0x01, 0x01])
ARRAY = 0x80
T_I64, T_I32, T_I16, T_I8, T_U64, T_U32, T_U16, T_U8, T_DBL, T_STR, T_BOOL, T_OBJ, T_ARR = range(1, 14)
FIXED = {T_I64: '<q', T_I32: '<i', T_I16: '<h', T_I8: '<b', T_U64: '<Q', T_U32: '<I', T_U16: '<H', T_U8: '<B',
         T_DBL: '<d', T_BOOL: '<?'}


def h(data):
    return keccak.new(digest_bits=256, data=data).digest()


class kv_reader:
    def __init__(self, data):
        if data[:9] != SIGNATURE:
            raise ValueError('no key-value signature')
        self.d, self.p = data, 9

    def size(self):
        mark = self.d[self.p] & 3
        n = 1 << mark
        v = int.from_bytes(self.d[self.p:self.p + n], 'little') >> 2
        self.p += n
        return v

    def value(self, t):
        if t in FIXED:
            fmt = FIXED[t]
            v = struct.unpack_from(fmt, self.d, self.p)[0]
            self.p += struct.calcsize(fmt)
            return v
        if t == T_STR:
            n = self.size()
            v = self.d[self.p:self.p + n]
            self.p += n
            return v
        if t == T_OBJ:
            return self.section()
        if t == T_ARR:
            return self.entry()
        raise ValueError('unknown type %d' % t)

    def entry(self):
        t = self.d[self.p]
        self.p += 1
        if t & ARRAY:
            return [self.value(t & ~ARRAY) for _ in range(self.size())]
        return self.value(t)

    def section(self):
        out = {}
        for _ in range(self.size()):
            n = self.d[self.p]
            name = self.d[self.p + 1:self.p + 1 + n].decode()
            self.p += 1 + n
            out[name] = self.entry()
        return out


def kv_size(n):
    if n < 1 << 6:
        return bytes([n << 2])
    if n < 1 << 14:
        return ((n << 2) | 1).to_bytes(2, 'little')
    return ((n << 2) | 2).to_bytes(4, 'little')


def kv_write(fields):
    out = bytearray(SIGNATURE) + kv_size(len(fields))
    for name, (t, v) in fields.items():
        out += bytes([len(name)]) + name.encode() + bytes([t])
        if t == T_STR:
            out += kv_size(len(v)) + v
        else:
            out += struct.pack(FIXED[t], v)
    return bytes(out)


def varint(d, p):
    v = shift = 0
    while True:
        b = d[p]
        p += 1
        v |= (b & 0x7f) << shift
        shift += 7
        if not b & 0x80:
            return v, p


def enc_varint(v):
    out = bytearray()
    while v >= 0x80:
        out.append((v & 0x7f) | 0x80)
        v >>= 7
    out.append(v)
    return bytes(out)


def miner_tx(d, p, parts=None):
    """Returns (transaction hash, output count, end offset); fills parts with
    the output amounts' sum and the extra when given."""
    start = p
    version, p = varint(d, p)
    _, p = varint(d, p)  # unlock time
    nin, p = varint(d, p)
    for _ in range(nin):
        if d[p] != 0xff:
            raise ValueError('miner input is not a generation input')
        _, p = varint(d, p + 1)
    nout, p = varint(d, p)
    paid = 0
    for _ in range(nout):
        amount, p = varint(d, p)
        paid += amount
        tag = d[p]
        p += 1 + 32 + (1 if tag == 0x03 else 0)
        if tag not in (0x02, 0x03):
            raise ValueError('unexpected miner output tag %d' % tag)
    n, p = varint(d, p)
    if parts is not None:
        parts['paid'], parts['extra'] = paid, d[p:p + n]
    p += n
    if version == 1:
        return h(d[start:p]), nout, p
    prefix_end = p
    if d[p] != 0:
        raise ValueError('miner transaction with RingCT data')
    p += 1
    return h(h(d[start:prefix_end]) + h(d[prefix_end:p]) + bytes(32)), nout, p


def tx_prefix_end(d, p):
    """Returns (version, output count, end of the prefix)."""
    version, p = varint(d, p)
    _, p = varint(d, p)  # unlock time
    if version == 3:
        _, p = varint(d, p)  # staking fee
    nin, p = varint(d, p)
    for _ in range(nin):
        tag = d[p]
        p += 1
        if tag == 0x02:
            _, p = varint(d, p)
            n, p = varint(d, p)
            for _ in range(n):
                _, p = varint(d, p)
            p += 32
        elif tag == 0x03:
            p += 32
            _, p = varint(d, p)
            p += 64
        else:
            raise ValueError('unexpected input tag %d' % tag)
    nout, p = varint(d, p)
    for _ in range(nout):
        _, p = varint(d, p)
        tag = d[p]
        p += 1
        if tag == 0x02:
            p += 32
        elif tag == 0x03:
            p += 33
        elif tag == 0x04:
            p += 33
            _, p = varint(d, p)  # principal
            _, p = varint(d, p)  # term in days
        else:
            raise ValueError('unexpected output tag %d' % tag)
    n, p = varint(d, p)
    return version, nout, p + n


def pruned_tx(blob, parts=None):
    """A pruned transaction of version 2 or 3: (prefix, RingCT base, output
    count, RingCT type); fills parts with its fee when given."""
    version, nout, p = tx_prefix_end(blob, 0)
    if version < 2:
        raise ValueError('version %d' % version)
    base_start = p
    rct_type = blob[p]
    p += 1
    if rct_type:
        if rct_type != 6:
            raise ValueError('RingCT type %d' % rct_type)
        fee, p = varint(blob, p)
        if parts is not None:
            parts['fee'] = fee
        p += 8 * nout + 32 * nout
    if p != len(blob):
        raise ValueError('trailing bytes after the RingCT base')
    return blob[:base_start], blob[base_start:], nout, rct_type


def tx_id(prefix, base, prunable_hash):
    return h(h(prefix) + h(base) + prunable_hash)


def tree_hash(hs):
    if len(hs) == 1:
        return hs[0]
    if len(hs) == 2:
        return h(hs[0] + hs[1])
    cnt = 1
    while cnt * 2 < len(hs):
        cnt *= 2
    ints = hs[:2 * cnt - len(hs)]
    rest = hs[2 * cnt - len(hs):]
    ints += [h(rest[i] + rest[i + 1]) for i in range(0, len(rest), 2)]
    while len(ints) > 2:
        ints = [h(ints[i] + ints[i + 1]) for i in range(0, len(ints), 2)]
    return h(ints[0] + ints[1])


def block_id(blob, parts=None):
    """(id, previous id, miner output count, transaction ids); fills parts with
    the timestamp, header nonce, miner extra and paid sum when given."""
    p = 0
    fields = []
    for _ in range(3):
        v, p = varint(blob, p)
        fields.append(v)
    prev = blob[p:p + 32]
    if parts is not None:
        parts['timestamp'] = fields[2]
        parts['nonce'] = struct.unpack_from('<I', blob, p + 32)[0]
    p += 36
    header = blob[:p]
    miner_hash, nout, p = miner_tx(blob, p, parts)
    count, p = varint(blob, p)
    hashes = [blob[p + 32 * i:p + 32 * i + 32] for i in range(count)]
    if p + 32 * count != len(blob):
        raise ValueError('trailing bytes in a block')
    hb = header + tree_hash([miner_hash] + hashes) + enc_varint(count + 1)
    return h(enc_varint(len(hb)) + hb), prev, nout, hashes


def post(conn, path, body):
    conn.request('POST', path, body)
    r = conn.getresponse()
    data = r.read()
    if r.status != 200:
        raise ValueError('%s answered %d' % (path, r.status))
    return kv_reader(data).section()


def get_transactions(conn, ids, **flags):
    body = dict(txs_hashes=[i.hex() for i in ids], decode_as_json=False, **flags)
    conn.request('POST', '/gettransactions', json.dumps(body))
    r = conn.getresponse()
    data = r.read()
    if r.status != 200:
        raise ValueError('/gettransactions answered %d' % r.status)
    return json.loads(data)


def check_transactions(conn, seen):
    """Every form of "/gettransactions" against the pruned blobs and prunable
    hashes of the block replies."""
    ids = list(seen)
    whole = get_transactions(conn, ids)
    pruned = get_transactions(conn, ids, prune=True)
    split = get_transactions(conn, ids, split=True)
    for form in (whole, pruned, split):
        if form['status'] != 'OK' or len(form['txs']) != len(ids):
            return 'gettransactions answered %r' % form.get('status')
    for i, tid in enumerate(ids):
        blob, prunable_hash = seen[tid]
        w, pr, sp = whole['txs'][i], pruned['txs'][i], split['txs'][i]
        if not w['as_hex'] or w['tx_hash'] != tid.hex():
            return 'whole form of %s' % tid.hex()
        full = bytes.fromhex(w['as_hex'])
        rest = full[len(blob):]
        if full[:len(blob)] != blob or (rest and h(rest) != prunable_hash):
            return 'whole form of %s does not fit the pruned blob' % tid.hex()
        if bytes.fromhex(pr['pruned_as_hex']) != blob or bytes.fromhex(pr['prunable_hash']) != prunable_hash:
            return 'pruned form of %s' % tid.hex()
        if bytes.fromhex(sp['pruned_as_hex']) + bytes.fromhex(sp['prunable_as_hex']) != full:
            return 'split form of %s' % tid.hex()
    return None


def subsidy(height):
    """The block subsidy by height."""
    if height == 0:
        return 0
    if height <= 74375000:
        return 20000000000 >> ((height - 1) // 2125000)
    return 23375000 if height == 74375001 else 750000000


def check_rounds(blocks, fees):
    """Every block above the genesis a member of a full round: its record last
    in the miner extra, "VHTP" version 2, mask 7, algorithms 0, 1, 2 in order,
    one timestamp per round, transactions only in the last member, the
    coinbase the subsidy plus the member's fees."""
    if (len(blocks) - 1) % 3:
        return '%d blocks are no whole rounds' % len(blocks)
    last_time = blocks[0]['timestamp']
    for height in range(1, len(blocks)):
        b = blocks[height]
        algorithm = (height - 1) % 3
        extra = b['extra']
        if len(extra) < 29 or extra[-29] != 2 or extra[-28] != 27:
            return 'block %d ends its extra with no member record' % height
        record = extra[-27:]
        if record[:5] != b'VHTP\x02' or record[5] != 7 or record[6] != algorithm:
            return 'member record of block %d: %s' % (height, record[:7].hex())
        if b['nonce'] != 0:
            return 'block %d has a header nonce' % height
        if algorithm == 2 and struct.unpack_from('<Q', record, 19)[0] != 0:
            return 'RandomX member %d has an extra nonce' % height
        if algorithm == 0:
            if b['timestamp'] <= last_time:
                return 'round at %d is not later than the one before' % height
            last_time = b['timestamp']
        elif b['timestamp'] != last_time:
            return 'block %d leaves its round\'s timestamp' % height
        if algorithm != 2 and b['txs']:
            return 'member %d lists transactions' % height
        expected = subsidy(height) + sum(fees[t] for t in b['txs'])
        if b['paid'] != expected:
            return 'coinbase of block %d pays %d, not %d' % (height, b['paid'], expected)
    return None


def check_store(store, ids):
    """The store's own block table holds the same ids."""
    import lmdb
    env = lmdb.open(store, readonly=True, lock=False, max_dbs=64, subdir=True)
    try:
        table = env.open_db(b'blocks', create=False, integerkey=True)
        with env.begin(db=table) as txn:
            for height, bid in enumerate(ids):
                blob = txn.get(struct.pack('=Q', height))
                if blob is None or block_id(blob)[0] != bid:
                    return 'the store differs at height %d' % height
            if txn.stat(table)['entries'] != len(ids):
                return 'the store holds %d blocks' % txn.stat(table)['entries']
    finally:
        env.close()
    return None


def main():
    conn = http.client.HTTPConnection('127.0.0.1', int(sys.argv[1]), timeout=scaled(10))
    rounds = '--rounds' in sys.argv[2:]
    store = sys.argv[sys.argv.index('--store') + 1] if '--store' in sys.argv[2:] else None
    ids = []
    seen = {}
    parsed = []
    fees = {}
    for _ in range(1000):
        # The newest known id, then the genesis, as a wallet's history ends.
        known = ids[-1] + ids[0] if len(ids) > 1 else b''.join(ids)
        reply = post(conn, '/getblocks.bin', kv_write({'block_ids': (T_STR, known), 'start_height': (T_U64, 0),
                                                       'prune': (T_BOOL, True)}))
        if reply['status'] != b'OK':
            return 'status ' + reply['status'].decode()
        blocks, indices = reply['blocks'], reply['output_indices']
        if len(blocks) != len(indices):
            return 'blocks and output indices differ in length'
        if reply['start_height'] != max(len(ids) - 1, 0):
            return 'start height %d after %d blocks' % (reply['start_height'], len(ids))
        for n, (b, idx) in enumerate(zip(blocks, indices)):
            parts = {}
            bid, prev, nout, tx_hashes = block_id(b['block'], parts)
            count = len(tx_hashes)
            height = reply['start_height'] + n
            if height < len(ids):
                if ids[height] != bid:
                    return 'block %d changed' % height
                continue
            if ids and prev != ids[-1]:
                return 'block %d does not link' % height
            ids.append(bid)
            parts['txs'] = tx_hashes
            parsed.append(parts)
            lists = idx['indices']
            if len(lists) != 1 + count or len(lists[0]['indices']) != nout:
                return 'output indices of block %d do not fit' % height
            if len(b.get('txs', [])) != count:
                return 'transactions of block %d do not fit' % height
            for t, (entry, tid) in enumerate(zip(b.get('txs', []), tx_hashes)):
                tx_parts = {'fee': 0}
                prefix, base, tx_nout, rct_type = pruned_tx(entry['blob'], tx_parts)
                fees[tid] = tx_parts['fee']
                # Without RingCT data the id takes zeros for the prunable hash.
                if tx_id(prefix, base, entry['prunable_hash'] if rct_type else bytes(32)) != tid:
                    return 'transaction %d of block %d has another id' % (t, height)
                if len(lists[t + 1]['indices']) != tx_nout:
                    return 'output indices of transaction %d of block %d do not fit' % (t, height)
                seen[tid] = (entry['blob'], entry['prunable_hash'])
        if len(ids) >= reply['current_height']:
            break
    else:
        return 'no end to the batches'
    hashes = post(conn, '/gethashes.bin', kv_write({'block_ids': (T_STR, ids[0]), 'start_height': (T_U64, 0)}))
    got = hashes['m_block_ids']
    if [got[i:i + 32] for i in range(0, len(got), 32)] != ids:
        return 'gethashes differs'
    if seen:
        bad = check_transactions(conn, seen)
        if bad:
            return bad
    bad = (check_rounds(parsed, fees) if rounds else None) or (check_store(store, ids) if store else None)
    if bad:
        return bad
    return 'ok %d' % len(ids)


if __name__ == '__main__':
    try:
        print(main())
    except Exception as e:  # the test reads the line
        print('error: %r' % e)
