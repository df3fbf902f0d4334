#!/usr/bin/env python3
"""The address, key, address-book, URI, note and attribute methods of
vorn-wallet-rpc over Digest, with addresses checked against a model built
here from PyNaCl and PyCryptodome. Loopback only; no name is ever looked up."""
import os
import secrets
import struct
import sys
import time
import unittest

import nacl.bindings as nb

import wallet_methods_test as wm

PREFIXES = {"mainnet": 66, "testnet": 121, "stagenet": 124}


def encode(prefix, *parts):
    data = wm.varint(prefix) + b"".join(parts)
    return wm.b58encode(data + wm.keccak256(data)[:4])


def subaddress(spend_pub, view_sec, major, minor, net="mainnet"):
    m = wm.reduce32(wm.keccak256(b"SubAddr\x00" + view_sec + struct.pack("<II", major, minor)))
    d = nb.crypto_core_ed25519_add(spend_pub, wm.pub(m))
    c = nb.crypto_scalarmult_ed25519_noclamp(view_sec, d)
    return encode(PREFIXES[net] + 2, d, c)


class Keys:
    def __init__(self):
        self.spend = wm.reduce32(secrets.token_bytes(32))
        self.view = wm.reduce32(secrets.token_bytes(32))
        self.spend_pub = wm.pub(self.spend)
        self.view_pub = wm.pub(self.view)

    def address(self, net="mainnet"):
        return encode(PREFIXES[net], self.spend_pub, self.view_pub)

    def integrated(self, pid, net="mainnet"):
        return encode(PREFIXES[net] + 1, self.spend_pub, self.view_pub, pid)


class QueryMethods(wm.Service):
    def open_keys(self, keys=None):
        keys = keys or Keys()
        self.ok("generate_from_keys", {"filename": "", "address": keys.address(), "spendkey": keys.spend.hex(),
                                       "viewkey": keys.view.hex(), "password": "p"})
        return keys

    def test_addresses_and_keys_against_the_model(self):
        self.start()
        keys = self.open_keys()
        got = self.ok("get_address", {"account_index": 0})
        self.assertEqual(got["address"], keys.address())
        self.assertEqual(self.ok("query_key", {"key_type": "view_key"})["key"], keys.view.hex())
        self.assertEqual(self.ok("query_key", {"key_type": "spend_key"})["key"], keys.spend.hex())
        self.refused("query_key", {"key_type": "SPEND_KEY"}, -1, "key_type SPEND_KEY not found")

        made = self.ok("create_address", {"account_index": 0, "count": 3, "label": "l"})
        self.assertEqual(made["address_indices"], [1, 2, 3])
        self.assertEqual(made["addresses"], [subaddress(keys.spend_pub, keys.view, 0, i) for i in (1, 2, 3)])
        account = self.ok("create_account", {"label": "second"})
        self.assertEqual(account, {"account_index": 1, "address": subaddress(keys.spend_pub, keys.view, 1, 0)})

        # Created, inside the lookahead window, integrated, and foreign addresses.
        for major, minor in [(0, 2), (1, 0), (0, 40), (3, 7)]:
            index = self.ok("get_address_index", {"address": subaddress(keys.spend_pub, keys.view, major, minor)})
            self.assertEqual(index["index"], {"major": major, "minor": minor})
        pid = secrets.token_bytes(8)
        self.assertEqual(self.ok("get_address_index", {"address": keys.integrated(pid)})["index"],
                         {"major": 0, "minor": 0})
        self.refused("get_address_index", {"address": Keys().address()}, -2, "Address doesn't belong to the wallet")
        self.refused("get_address_index", {"address": keys.address("testnet")}, -2, "Invalid address")

    def test_validate_address_over_the_networks(self):
        self.start()
        other = Keys()
        pid = secrets.token_bytes(8)
        self.refused("validate_address", {"address": other.address()}, -13, "No wallet file")
        for net in PREFIXES:
            cases = [(other.address(net), False, False),
                     (other.integrated(pid, net), True, False),
                     (subaddress(other.spend_pub, other.view, 0, 5, net), False, True)]
            for text, integrated, sub in cases:
                got = self.ok("validate_address", {"address": text, "any_net_type": True})
                self.assertEqual(got, {"valid": True, "integrated": integrated, "subaddress": sub, "nettype": net,
                                       "openalias_address": ""})
        self.open_keys()
        self.assertTrue(self.ok("validate_address", {"address": other.address()})["valid"])
        for text in [other.address("testnet"), "garbage", other.address()[:-1]]:
            got = self.ok("validate_address", {"address": text})
            self.assertEqual(got, {"valid": False, "integrated": False, "subaddress": False, "nettype": "",
                                   "openalias_address": ""})

    def test_integrated_addresses(self):
        self.start()
        keys = self.open_keys()
        other = Keys()
        made = self.ok("make_integrated_address")
        self.assertEqual(made["integrated_address"], keys.integrated(bytes.fromhex(made["payment_id"])))
        upper = "ABCDEF0123456789"
        made = self.ok("make_integrated_address", {"standard_address": other.address(), "payment_id": upper})
        self.assertEqual(made, {"integrated_address": other.integrated(bytes.fromhex(upper)),
                                "payment_id": upper.lower()})
        for bad in ["0" * 15, "0" * 17, "g" * 16, "0" * 64]:
            self.refused("make_integrated_address", {"standard_address": "junk", "payment_id": bad}, -5,
                         "Invalid payment ID")
        pid = "00" * 8
        self.refused("make_integrated_address", {"standard_address": "junk", "payment_id": pid}, -2, "Invalid address")
        self.refused("make_integrated_address",
                     {"standard_address": subaddress(other.spend_pub, other.view, 0, 1), "payment_id": pid}, -2,
                     "Subaddress shouldn't be used")
        self.refused("make_integrated_address",
                     {"standard_address": other.integrated(b"\x01" * 8), "payment_id": pid}, -2,
                     "Already integrated address")

        split = self.ok("split_integrated_address", {"integrated_address": made["integrated_address"]})
        self.assertEqual(split, {"standard_address": other.address(), "payment_id": upper.lower(),
                                 "is_subaddress": False})
        self.refused("split_integrated_address", {"integrated_address": other.address()}, -2,
                     "Address is not an integrated address")
        self.refused("split_integrated_address", {"integrated_address": "x"}, -2, "Invalid address")

    def test_address_book(self):
        self.start()
        self.open_keys()
        a, b, c = Keys(), Keys(), Keys()
        pid = secrets.token_bytes(8)
        self.assertEqual(self.ok("get_address_book"), {})
        self.refused("get_address_book", {"entries": [0]}, -12, "Index out of range: 0")
        self.assertEqual(self.ok("add_address_book", {"address": a.address(), "description": "a"}), {"index": 0})
        self.assertEqual(self.ok("add_address_book", {"address": b.integrated(pid), "description": "b"}),
                         {"index": 1})
        sub_c = subaddress(c.spend_pub, c.view, 2, 3)
        self.assertEqual(self.ok("add_address_book", {"address": sub_c, "description": "c"}), {"index": 2})
        self.refused("add_address_book", {"address": a.address("testnet")}, -2,
                     "WALLET_RPC_ERROR_CODE_WRONG_ADDRESS: " + a.address("testnet"))
        book = self.ok("get_address_book", {"entries": [2, 1, 2]})["entries"]
        self.assertEqual(book, [{"index": 2, "address": sub_c, "description": "c"},
                                {"index": 1, "address": b.integrated(pid), "description": "b"},
                                {"index": 2, "address": sub_c, "description": "c"}])

        self.ok("edit_address_book", {"index": 1, "set_description": True, "description": "bb"})
        self.assertEqual(self.ok("get_address_book", {"entries": [1]})["entries"][0]["address"], b.integrated(pid))
        self.ok("edit_address_book", {"index": 1, "set_address": True, "address": b.address()})
        self.assertEqual(self.ok("get_address_book", {"entries": [1]})["entries"],
                         [{"index": 1, "address": b.address(), "description": "bb"}])
        self.refused("edit_address_book", {"index": 3, "set_description": True}, -12, "Index out of range: 3")
        self.refused("delete_address_book", {"index": 3}, -12, "Index out of range: 3")
        self.ok("delete_address_book", {"index": 1})
        self.assertEqual(self.ok("get_address_book")["entries"],
                         [{"index": 0, "address": a.address(), "description": "a"},
                          {"index": 1, "address": sub_c, "description": "c"}])

    def test_uris_notes_and_attributes(self):
        self.start()
        keys = self.open_keys()
        uri = self.ok("make_uri", {"address": keys.address(), "amount": 1500000000000,
                                   "tx_description": "tea & cake", "recipient_name": "Ann"})["uri"]
        self.assertTrue(uri.startswith("tavrin:" + keys.address()), uri)
        parsed = self.ok("parse_uri", {"uri": uri})
        self.assertEqual(parsed["uri"], {"address": keys.address(), "payment_id": "", "amount": 1500000000000,
                                         "tx_description": "tea & cake", "recipient_name": "Ann"})
        self.refused("make_uri", {"address": keys.address(), "payment_id": "00" * 8}, -11,
                     "Cannot make URI from supplied parameters: "
                     "Standalone payment id deprecated, use integrated address instead")
        self.refused("make_uri", {"address": "nope"}, -11,
                     "Cannot make URI from supplied parameters: wrong address: nope")
        _, error = self.call("parse_uri", {"uri": "other:" + keys.address()})
        self.assertEqual(error[0], -11)
        self.assertTrue(error[1].startswith("Error parsing URI: "), error)

        txid = secrets.token_bytes(32).hex()
        self.ok("set_tx_notes", {"txids": [txid], "notes": ["paid"]})
        self.assertEqual(self.ok("get_tx_notes", {"txids": [txid.upper(), "00" * 32]}), {"notes": ["paid", ""]})
        self.refused("get_attribute", {"key": "k"}, -45, "Attribute not found.")
        self.ok("set_attribute", {"key": "k", "value": "v"})
        self.assertEqual(self.ok("get_attribute", {"key": "k"}), {"value": "v"})

    def test_subaddress_lookahead(self):
        self.start()
        self.ok("create_wallet", {"filename": "la", "password": "pw", "language": "English"})
        keys_path = os.path.join(self.wallet_dir, "la.keys")
        spend_pub = bytes.fromhex(self.ok("query_key", {"key_type": "spend_key"})["key"])
        view = bytes.fromhex(self.ok("query_key", {"key_type": "view_key"})["key"])
        spend_pub = wm.pub(spend_pub)
        far = subaddress(spend_pub, view, 0, 250)
        self.refused("get_address_index", {"address": far}, -2, "Address doesn't belong to the wallet")
        with open(keys_path, "rb") as f:
            before = f.read()

        # The password is checked first, then the window, before anything grows or is written.
        for params, code, message in [
                ({"password": "wrong", "major_idx": 0, "minor_idx": 0}, -22, "Invalid password."),
                ({"password": "pw", "major_idx": 0, "minor_idx": 0}, -1, "Subaddress major lookahead may not be zero"),
                ({"password": "pw", "major_idx": 5, "minor_idx": 0}, -1, "Subaddress minor lookahead may not be zero"),
                ({"password": "pw", "major_idx": 1, "minor_idx": 4294967295}, -1,
                 "Subaddress lookahead window is too large"),
                ({"password": "pw", "major_idx": 4294967295, "minor_idx": 4294967295}, -1,
                 "Subaddress lookahead window is too large")]:
            started = time.time()
            self.refused("set_subaddress_lookahead", params, code, message)
            self.assertLess(time.time() - started, wm.scaled(5))
        with open(keys_path, "rb") as f:
            self.assertEqual(f.read(), before)
        self.refused("get_address_index", {"address": far}, -2, "Address doesn't belong to the wallet")

        self.assertEqual(self.ok("set_subaddress_lookahead", {"password": "pw", "major_idx": 2, "minor_idx": 300}), {})
        self.assertEqual(self.ok("get_address_index", {"address": far})["index"], {"major": 0, "minor": 250})
        with open(keys_path, "rb") as f:
            self.assertNotEqual(f.read(), before)
        self.ok("close_wallet")
        self.ok("open_wallet", {"filename": "la", "password": "pw"})
        self.assertEqual(self.ok("get_address_index", {"address": far})["index"], {"major": 0, "minor": 250})
        self.assertIsInstance(self.ok("get_height")["height"], int)


if __name__ == "__main__":
    unittest.main(verbosity=2)
