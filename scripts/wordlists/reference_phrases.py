#!/usr/bin/env python3
"""Encodes secrets into seed phrases with Python's own zlib CRC-32, reading
the word lists from the generated units; the seed tests hold its output as
an outside check of the C++ encoder.

usage: reference_phrases.py LANGUAGE_KEY HEX_SECRET...
"""

import os
import re
import sys
import zlib

N = 1626


def word_list(key):
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "..", "..", "src", "mnemonics", "language_%s.cpp" % key)
    text = open(path, encoding="utf-8").read()
    prefix_length = int(re.search(r'Base\("[^"]*", "[^"]*", \{\}, (\d+)\)', text).group(1))
    body = text[text.index("words[word_count] = {"):]
    return re.findall(r'"([^"]*)",', body[:body.index("};")]), prefix_length


def encode(words, prefix_length, secret):
    data = []
    for i in range(0, len(secret), 4):
        x = int.from_bytes(secret[i:i + 4], "little")
        w1 = x % N
        w2 = (x // N + w1) % N
        w3 = (x // N // N + w2) % N
        data += [words[w1], words[w2], words[w3]]
    prefixes = "".join(w[:prefix_length] for w in data).encode()
    return " ".join(data + [data[zlib.crc32(prefixes) % len(data)]])


def main():
    words, prefix_length = word_list(sys.argv[1])
    for hex_secret in sys.argv[2:]:
        print(encode(words, prefix_length, bytes.fromhex(hex_secret)))


if __name__ == "__main__":
    main()
