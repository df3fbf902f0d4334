"""Outside checks for the archive tests.

varint: lines of "<decimal value> <hex bytes>"; each must match the protobuf
varint encoder and decoder. Prints "ok <count>" or the first mismatch.
json_keys: JSON documents separated by lines "----"; prints the key order of
every object, one object per line as "<path>: key,key,...", depth first, and
"----" after each document.
"""
import json
import sys


def check_varints():
    from google.protobuf.internal import decoder, encoder

    count = 0
    for line in sys.stdin:
        if not line.strip():
            continue
        value_text, hex_text = line.split()
        value = int(value_text)
        raw = bytes.fromhex(hex_text)
        encoded = encoder._VarintBytes(value)
        decoded, end = decoder._DecodeVarint(raw, 0)
        if encoded != raw or decoded != value or end != len(raw):
            print("mismatch %d %s %s %d" % (value, hex_text, encoded.hex(), decoded))
            return
        count += 1
    print("ok %d" % count)


def walk(node, path, out):
    if isinstance(node, list) and node and isinstance(node[0], tuple):
        out.append("%s: %s" % (path, ",".join(k for k, _ in node)))
        for k, v in node:
            walk(v, path + "/" + k, out)
    elif isinstance(node, list):
        for i, v in enumerate(node):
            walk(v, "%s[%d]" % (path, i), out)


def json_keys():
    for text in sys.stdin.read().split("\n----\n"):
        if not text.strip():
            continue
        out = []
        walk(json.loads(text, object_pairs_hook=lambda pairs: pairs), "", out)
        print("\n".join(out))
        print("----")


if __name__ == "__main__":
    {"varint": check_varints, "json_keys": json_keys}[sys.argv[1]]()
