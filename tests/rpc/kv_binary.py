"""The binary key-value form, written here from its format description: a
nine-byte header, then sections of named, typed entries. Used by the fake
node to read the wallet's binary requests and to write its replies."""
import struct

HEADER = bytes([0x01, 0x11, 0x01, 0x01, 0x01, 0x01, 0x02, 0x01, 0x01])
FIXED = {1: "<q", 2: "<i", 3: "<h", 4: "<b", 5: "<Q", 6: "<I", 7: "<H", 8: "<B", 9: "<d"}
NAMES = {1: "i64", 2: "i32", 3: "i16", 4: "i8", 5: "u64", 6: "u32", 7: "u16", 8: "u8", 9: "f64"}
CODES = {v: k for k, v in NAMES.items()}


class Typed:
    """A number with its entry type, or an array of one type."""

    def __init__(self, kind, value):
        self.kind = kind
        self.value = value


def pack_varint(n):
    if n < 64:
        return struct.pack("<B", n << 2)
    if n < 16384:
        return struct.pack("<H", (n << 2) | 1)
    if n < 1 << 30:
        return struct.pack("<I", (n << 2) | 2)
    return struct.pack("<Q", (n << 2) | 3)


def _value(code, v):
    if code in FIXED:
        return struct.pack(FIXED[code], v)
    if code == 10:
        raw = v.encode("latin-1") if isinstance(v, str) else v
        return pack_varint(len(raw)) + raw
    if code == 11:
        return b"\x01" if v else b"\x00"
    if code == 12:
        return _section(v)
    raise ValueError(code)


def _code_of(v):
    if isinstance(v, Typed):
        return CODES[v.kind], v.value
    if isinstance(v, bool):
        return 11, v
    if isinstance(v, (str, bytes)):
        return 10, v
    if isinstance(v, dict):
        return 12, v
    raise ValueError(repr(v))


def _section(d):
    out = pack_varint(len(d))
    for name in sorted(d, key=lambda k: k.encode()):
        v = d[name]
        out += struct.pack("<B", len(name)) + name.encode()
        if isinstance(v, list) or (isinstance(v, Typed) and v.kind.startswith("arr_")):
            if isinstance(v, Typed):
                code, items = CODES[v.kind[4:]], v.value
            else:
                code, items = (_code_of(v[0])[0] if v else 12), v
            out += struct.pack("<B", 0x80 | code) + pack_varint(len(items))
            for item in items:
                out += _value(code, item.value if isinstance(item, Typed) else item)
        else:
            code, value = _code_of(v)
            out += struct.pack("<B", code) + _value(code, value)
    return out


def dumps(d):
    return HEADER + _section(d)


class Reader:
    def __init__(self, data):
        if data[:9] != HEADER:
            raise ValueError("header")
        self.data = data
        self.pos = 9

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("truncated")
        out = self.data[self.pos:self.pos + n]
        self.pos += n
        return out

    def varint(self):
        width = 1 << (self.data[self.pos] & 3)
        raw = self.take(width) + b"\x00" * (8 - width)
        return struct.unpack("<Q", raw)[0] >> 2

    def value(self, code):
        if code in FIXED:
            size = struct.calcsize(FIXED[code])
            return Typed(NAMES[code], struct.unpack(FIXED[code], self.take(size))[0])
        if code == 10:
            return self.take(self.varint())
        if code == 11:
            return self.take(1) != b"\x00"
        if code == 12:
            return self.section()
        raise ValueError("type %d" % code)

    def section(self):
        out = []
        for _ in range(self.varint()):
            name = self.take(self.take(1)[0]).decode("latin-1")
            code = self.take(1)[0]
            if code & 0x80:
                out.append((name, [self.value(code & 0x7F) for _ in range(self.varint())]))
            else:
                out.append((name, self.value(code)))
        return out


def loads(data):
    r = Reader(data)
    root = r.section()
    if r.pos != len(data):
        raise ValueError("trailing bytes")
    return root
