#!/usr/bin/env python3
"""Digest responses as an outside reference: one JSON object per input line
(user, password, realm, method, uri, nonce, nc, cnonce, qop, algorithm), one
lower-case hex response per output line."""
import hashlib
import json
import sys


def md5(text):
    return hashlib.md5(text.encode("latin-1")).hexdigest()


def response(d):
    ha1 = md5("%s:%s:%s" % (d["user"], d["realm"], d["password"]))
    if d.get("algorithm", "").lower().endswith("-sess"):
        ha1 = md5("%s:%s:%s" % (ha1, d["nonce"], d["cnonce"]))
    ha2 = md5("%s:%s" % (d["method"], d["uri"]))
    if d.get("qop"):
        return md5(":".join([ha1, d["nonce"], d["nc"], d["cnonce"], d["qop"], ha2]))
    return md5(":".join([ha1, d["nonce"], ha2]))


for line in sys.stdin:
    if line.strip():
        print(response(json.loads(line)))
