#!/usr/bin/env python3
"""The cold-signing chain of vorn-wallet-rpc over Digest: a watch-only copy
served against the test node program (a copy of the shared main-network
core chain) and a full copy in
a second service whose node port is closed, so it never reaches a node.
Outputs go from the watch-only copy to the full one, key images come back,
the watch-only copy prepares a transfer, the full copy describes and signs it,
and the watch-only copy submits it. The tests run in their numbered order on
the same wallets. Amounts are summed here from what the node was told to mine,
not from the service's code. Loopback only."""
import os
import re
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "wallet_rpc_server"))
sys.path.insert(0, os.path.join(HERE, "..", "wallet_rpc_pay"))
import wallet_methods_test as wm  # noqa: E402  (takes the binary, node and source arguments)
import query_methods_test as qm  # noqa: E402
import pay_methods_test as pm  # noqa: E402

HEX64 = re.compile(r"^[0-9a-f]{64}$")
HEX128 = re.compile(r"^[0-9a-f]{128}$")


class Offline(wm.Service):
    """The full copy: a service of its own whose node never answers."""

    def runTest(self):
        pass

    def start_offline(self):
        self.node.kill()
        self.node.wait(5)
        self.start(node_port=wm.free_port(), log_level="4")


H = None  # the watch-only copy, beside the node
C = None  # the full copy, offline


def setUpModule():
    global H, C
    H = pm.Harness()
    H.setUp()
    H.alice = qm.Keys()
    # Four rounds: twelve coinbases.
    words = H.node_line("mine %s 4" % H.alice.address())
    H.mined = int(words[3])
    H.node_line("blocks 70")
    H.start()
    wm.drain(H.proc)
    H.ok("auto_refresh", {"enable": False})
    H.open("watch", H.alice, spend=False)
    H.ok("set_log_level", {"level": 4})

    C = Offline()
    C.setUp()
    C.start_offline()
    wm.drain(C.proc)
    C.ok("generate_from_keys", {"filename": "cold", "address": H.alice.address(), "viewkey": H.alice.view.hex(),
                                "spendkey": H.alice.spend.hex(), "password": "cold-password"})
    C.ok("auto_refresh", {"enable": False})
    C.secrets = []


def tearDownModule():
    C.tearDown()
    H.tearDown()


def carry_outputs_and_images(all_outputs):
    """Outputs to the full copy, its key images back; the import's answer."""
    exported = H.ok("export_outputs", {"all": all_outputs})["outputs_data_hex"]
    imported = C.ok("import_outputs", {"outputs_data_hex": exported})["num_imported"]
    images = C.ok("export_key_images", {"all": True})
    return imported, images, H.ok("import_key_images", {"offset": images.get("offset", 0),
                                                        "signed_key_images": images.get("signed_key_images", [])})


class ColdChain(unittest.TestCase):
    def incoming(self):
        return H.ok("incoming_transfers", {"transfer_type": "all"}).get("transfers", [])

    def test_1_outputs_out_and_key_images_back(self):
        owned = self.incoming()
        self.assertEqual(len(owned), 12)
        self.assertEqual(sum(t["amount"] for t in owned), H.mined)
        # A watch-only wallet does not know its key images yet.
        self.assertEqual(H.ok("get_balance")["balance"], H.mined)

        # A signature that does not hold is refused before anything is taken in.
        exported = H.ok("export_outputs", {"all": True})["outputs_data_hex"]
        self.assertEqual(C.ok("import_outputs", {"outputs_data_hex": exported})["num_imported"], 12)
        bad = [dict(p) for p in C.ok("export_key_images", {"all": True})["signed_key_images"]]
        bad[3]["signature"] = bad[4]["signature"]
        result, error = H.call("import_key_images", {"offset": 0, "signed_key_images": bad})
        self.assertIsNone(result)
        self.assertEqual(error[0], -9, error)
        self.assertTrue(all(not t.get("key_image") for t in self.incoming()))

        imported, images, result = carry_outputs_and_images(True)
        self.assertEqual(imported, 12)
        self.assertEqual(images.get("offset", 0), 0)
        pairs = images["signed_key_images"]
        self.assertEqual(len(pairs), 12)
        for p in pairs:
            self.assertRegex(p["key_image"], HEX64)
            self.assertRegex(p["signature"], HEX128)
        self.assertEqual(len({p["key_image"] for p in pairs}), 12)
        self.assertEqual(result["spent"], 0)
        self.assertEqual(result["unspent"], H.mined)
        self.assertEqual(result["height"], max(t["block_height"] for t in owned))
        # The key images the watch-only copy shows are the full copy's.
        self.assertEqual(sorted(t["key_image"] for t in self.incoming()), sorted(p["key_image"] for p in pairs))

        # Upper-case hex is taken as well; the result is the same.
        upper = [{"key_image": p["key_image"].upper(), "signature": p["signature"].upper()} for p in pairs]
        again = H.ok("import_key_images", {"offset": 0, "signed_key_images": upper})
        self.assertEqual((again["spent"], again["unspent"]), (0, H.mined))

    def test_2_describe_sign_submit(self):
        reward = H.mined // 12
        payees = [(qm.Keys().address(), reward // 3), (qm.Keys().address(), reward // 5 + 7)]
        sent = H.sent()
        prepared = H.ok("transfer", {"destinations": [{"address": a, "amount": n} for a, n in payees]})
        self.assertEqual(H.sent(), sent)
        unsigned = prepared["unsigned_txset"]

        C.refused("describe_transfer", {}, -1, "no txset provided")
        described = C.ok("describe_transfer", {"unsigned_txset": unsigned, "multisig_txset": "not hex"})
        self.assertEqual(len(described["desc"]), 1)
        d = described["desc"][0]
        self.assertEqual({(r["address"], r["amount"]) for r in d["recipients"]}, set(payees))
        self.assertEqual(d["fee"], d["amount_in"] - d["amount_out"])
        self.assertEqual(d["amount_out"], sum(n for _, n in payees) + d["change_amount"])
        self.assertEqual(d["fee"], prepared["fee"])
        self.assertGreater(d["change_amount"], 0)
        self.assertEqual(d["change_address"], H.alice.address())
        self.assertEqual(d["amount_in"], sum(s["amount"] for s in d["sources"]))
        owned = {t["amount"] for t in self.incoming()}
        for s in d["sources"]:
            self.assertIn(s["amount"], owned)
            self.assertTrue(s["rct"])
            self.assertRegex(s["pubkey"], r"^[0-9a-f]{128}$")
        self.assertEqual(d["ring_size"], 16)
        summary = described["summary"]
        self.assertEqual((summary["amount_in"], summary["fee"], summary["change_address"]),
                         (d["amount_in"], d["fee"], d["change_address"]))

        # The watch-only copy cannot sign or describe.
        H.refused("sign_transfer", {"unsigned_txset": unsigned}, -29, "command not supported by watch-only wallet")
        H.refused("describe_transfer", {"unsigned_txset": unsigned}, -29, "command not supported by watch-only wallet")

        signed = C.ok("sign_transfer", {"unsigned_txset": unsigned, "export_raw": True, "get_tx_keys": True})
        C.secrets.extend(signed["tx_key_list"])
        self.assertEqual(len(signed["tx_hash_list"]), 1)
        self.assertRegex(signed["tx_hash_list"][0], HEX64)
        self.assertEqual(len(signed["tx_key_list"]), 1)
        self.assertRegex(signed["tx_key_list"][0], r"^([0-9a-f]{64})+$")
        self.assertTrue(bytes.fromhex(signed["signed_txset"]).startswith(b"Ostrel signed tx set"))
        plain = C.ok("sign_transfer", {"unsigned_txset": unsigned})
        self.assertNotIn("tx_key_list", plain)
        self.assertNotIn("tx_raw_list", plain)

        submitted = H.ok("submit_transfer", {"tx_data_hex": signed["signed_txset"]})
        self.assertEqual(submitted["tx_hash_list"], signed["tx_hash_list"])
        self.assertEqual(H.sent(), sent + 1)
        # The node (its signature checks on) took the raw transaction byte for byte.
        self.assertEqual(H.node_line("sent_blob %d" % sent), ["sent_blob", signed["tx_raw_list"][0]])
        pending = H.ok("get_transfers", {"pending": True}).get("pending", [])
        self.assertEqual([e["txid"] for e in pending], signed["tx_hash_list"])

        H.node_line("mine_pool %s" % qm.Keys().address())
        H.refresh()
        out = H.ok("get_transfers", {"out": True}).get("out", [])
        self.assertIn(signed["tx_hash_list"][0], [e["txid"] for e in out])

        # The change came back to the watch-only copy: it goes to the full copy,
        # key images come back, and both copies agree on what is left.
        imported, images, result = carry_outputs_and_images(False)
        self.assertEqual(imported, 13)
        spent_amounts = sum(s["amount"] for s in d["sources"])
        left = H.mined - spent_amounts + d["change_amount"]
        full = carry_outputs_and_images(True)[2]
        self.assertEqual((full["spent"], full["unspent"]), (spent_amounts, left))
        self.assertEqual(H.ok("get_balance")["balance"], left)
        self.assertEqual(C.ok("get_balance")["balance"], left)

    def test_3_second_of_three_refused_names_the_first(self):
        many = [{"amount": 1000000 + i, "address": qm.Keys().address()} for i in range(40)]
        prepared = H.ok("transfer_split", {"destinations": many})
        signed = C.ok("sign_transfer", {"unsigned_txset": prepared["unsigned_txset"], "export_raw": True,
                                        "get_tx_keys": True})
        C.secrets.extend(signed["tx_key_list"])
        hashes = signed["tx_hash_list"]
        self.assertEqual(len(hashes), 3)
        sent = H.sent()
        H.node_line("reject_send 2")
        result, error = H.call("submit_transfer", {"tx_data_hex": signed["signed_txset"]})
        self.assertIsNone(result)
        self.assertEqual(error[0], -41)
        self.assertTrue(error[1].startswith("Failed to submit signed tx: "), error[1])
        self.assertTrue(error[1].endswith(" Already sent: " + hashes[0]), error[1])
        # The node stores what it refuses too: the first and the second reached
        # it, the third never did.
        self.assertEqual(H.sent(), sent + 2)
        self.assertEqual(H.node_line("sent_blob %d" % sent), ["sent_blob", signed["tx_raw_list"][0]])
        self.assertEqual(H.node_line("sent_blob %d" % (sent + 1)), ["sent_blob", signed["tx_raw_list"][1]])
        self.assertEqual(H.node_line("sent_blob %d" % (sent + 2)), ["none"])
        pending = H.ok("get_transfers", {"pending": True}).get("pending", [])
        self.assertEqual([e["txid"] for e in pending], hashes[:1])

    def test_4_one_call_through_curl(self):
        out = subprocess.run(["curl", "-s", "--digest", "-u", "ostrel:" + H.auth.password, "-H",
                              "Content-Type: application/json", "-d",
                              '{"jsonrpc":"2.0","id":"c","method":"export_key_images","params":{"all":true}}', C.url],
                             capture_output=True, text=True, timeout=60, check=True).stdout
        # curl was given the other service's password: refused. Then its own.
        self.assertNotIn('"result"', out)
        out = subprocess.run(["curl", "-s", "--digest", "-u", "ostrel:" + C.auth.password, "-H",
                              "Content-Type: application/json", "-d",
                              '{"jsonrpc":"2.0","id":"c","method":"export_key_images","params":{"all":true}}', C.url],
                             capture_output=True, text=True, timeout=60, check=True).stdout
        # Signatures are made afresh each time; the key images are the same.
        reply = __import__("json").loads(out)["result"]
        again = C.ok("export_key_images", {"all": True})
        self.assertEqual(reply.get("offset", 0), again.get("offset", 0))
        self.assertEqual([p["key_image"] for p in reply["signed_key_images"]],
                         [p["key_image"] for p in again["signed_key_images"]])
        self.assertEqual(len(reply["signed_key_images"]), 13)

    def test_9_no_secret_in_either_log(self):
        H.ok("stop_wallet")
        C.ok("stop_wallet")
        H.proc.wait(30)
        C.proc.wait(30)
        self.assertGreaterEqual(len(C.secrets), 4)
        secrets = C.secrets + [H.alice.spend.hex(), "cold-password"]
        for path in (H.log_path, C.log_path):
            with open(path, errors="replace") as f:
                log = f.read()
            self.assertIn("sign_transfer", log)
            for secret in secrets:
                self.assertNotIn(secret, log, path)
                self.assertNotIn(secret[:64], log, path)


def load_tests(loader, tests, pattern):
    return loader.loadTestsFromTestCase(ColdChain)


if __name__ == "__main__":
    unittest.main(verbosity=2)
