#!/usr/bin/env python3
"""Reads the test node the way a wallet does, with readers of its own: the
binary key-value form, blocks and miner transactions. Recomputes every block
id and checks the links, "/gethashes.bin" and the output index lists.
Prints "ok" or the first mismatch."""
import http.client
import struct
import sys

from Cryptodome.Hash import keccak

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


def miner_tx(d, p):
    """Returns (transaction hash, output count, end offset)."""
    start = p
    version, p = varint(d, p)
    _, p = varint(d, p)  # unlock time
    nin, p = varint(d, p)
    for _ in range(nin):
        if d[p] != 0xff:
            raise ValueError('miner input is not a generation input')
        _, p = varint(d, p + 1)
    nout, p = varint(d, p)
    for _ in range(nout):
        _, p = varint(d, p)
        tag = d[p]
        p += 1 + 32 + (1 if tag == 0x03 else 0)
        if tag not in (0x02, 0x03):
            raise ValueError('unexpected miner output tag %d' % tag)
    n, p = varint(d, p)
    p += n
    if version == 1:
        return h(d[start:p]), nout, p
    prefix_end = p
    if d[p] != 0:
        raise ValueError('miner transaction with RingCT data')
    p += 1
    return h(h(d[start:prefix_end]) + h(d[prefix_end:p]) + bytes(32)), nout, p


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


def block_id(blob):
    p = 0
    for _ in range(3):
        _, p = varint(blob, p)
    prev = blob[p:p + 32]
    p += 36
    header = blob[:p]
    miner_hash, nout, p = miner_tx(blob, p)
    count, p = varint(blob, p)
    hashes = [blob[p + 32 * i:p + 32 * i + 32] for i in range(count)]
    if p + 32 * count != len(blob):
        raise ValueError('trailing bytes in a block')
    hb = header + tree_hash([miner_hash] + hashes) + enc_varint(count + 1)
    return h(enc_varint(len(hb)) + hb), prev, nout, count


def post(conn, path, body):
    conn.request('POST', path, body)
    r = conn.getresponse()
    data = r.read()
    if r.status != 200:
        raise ValueError('%s answered %d' % (path, r.status))
    return kv_reader(data).section()


def main():
    conn = http.client.HTTPConnection('127.0.0.1', int(sys.argv[1]), timeout=10)
    ids = []
    for _ in range(1000):
        known = ids[-1] if ids else b''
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
            bid, prev, nout, count = block_id(b['block'])
            height = reply['start_height'] + n
            if height < len(ids):
                if ids[height] != bid:
                    return 'block %d changed' % height
                continue
            if ids and prev != ids[-1]:
                return 'block %d does not link' % height
            ids.append(bid)
            lists = idx['indices']
            if len(lists) != 1 + count or len(lists[0]['indices']) != nout:
                return 'output indices of block %d do not fit' % height
            if len(b.get('txs', [])) != count:
                return 'transactions of block %d do not fit' % height
        if len(ids) >= reply['current_height']:
            break
    else:
        return 'no end to the batches'
    hashes = post(conn, '/gethashes.bin', kv_write({'block_ids': (T_STR, ids[0]), 'start_height': (T_U64, 0)}))
    got = hashes['m_block_ids']
    if [got[i:i + 32] for i in range(0, len(got), 32)] != ids:
        return 'gethashes differs'
    return 'ok %d' % len(ids)


if __name__ == '__main__':
    try:
        print(main())
    except Exception as e:  # the test reads the line
        print('error: %r' % e)
