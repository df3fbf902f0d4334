#!/usr/bin/python3
"""Makes devnet-summary.json beside this script: the test network's height and
rounds with a digest of those two figures.  Usage: make_devnet_summary.py [folder]"""
import hashlib
import json
import os
import sys

HEIGHT = 41
ROUNDS = 14


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    digest = hashlib.sha256(("vorn-devnet:%d:%d" % (HEIGHT, ROUNDS)).encode()).hexdigest()
    with open(os.path.join(out, "devnet-summary.json"), "w", encoding="utf-8") as f:
        json.dump({"height": HEIGHT, "rounds": ROUNDS, "sha256": digest}, f, separators=(",", ":"))


if __name__ == "__main__":
    main()
