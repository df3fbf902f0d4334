#!/usr/bin/python3
"""Makes payment-demo.json beside this script: the test-network account's demo
ledger. Its address comes from a throwaway seed that is never written; the
chain identifier is the build's (DevWallet::chainId).
Usage: make_payment_demo.py [folder]"""
import base64
import hashlib
import json
import os
import sys

from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey
from cryptography.hazmat.primitives.serialization import Encoding, PublicFormat

CHAIN_ID = "b942d2756e0173c1e400c1b16da390e05dd406729cf83ec8ba7bf91ace661790"


def address(seed, chain_id=CHAIN_ID):
    public = Ed25519PrivateKey.from_private_bytes(seed).public_key().public_bytes(Encoding.Raw, PublicFormat.Raw)
    body = base64.b32encode(public).decode().lower().rstrip("=")
    text = json.dumps(["VORN-dev-address-v1", [chain_id, body]], separators=(",", ":"))
    return "vtd1" + body + hashlib.sha256(text.encode()).hexdigest()[:8]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    ids = [os.urandom(32).hex() for _ in range(3)]
    demo = {
        "chain_id": CHAIN_ID, "tip": ids[0], "height": 18, "round": 6, "address": address(os.urandom(32)),
        "spendable_atoms": 1124990000, "confirmed_atoms": 1124990000,
        "outputs": [{"outpoint": ids[1] + ":1", "atoms": 1124990000, "available_round": 7}],
        "history": [
            {"txid": ids[1], "kind": "transfer", "delta_atoms": -125010000, "height": 16, "round": 6},
            {"txid": ids[2], "kind": "transfer", "delta_atoms": 1250000000, "height": 13, "round": 5},
        ],
    }
    with open(os.path.join(out, "payment-demo.json"), "w", encoding="utf-8") as f:
        json.dump(demo, f, separators=(",", ":"))


if __name__ == "__main__":
    main()
