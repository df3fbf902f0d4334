#!/usr/bin/env python3
"""The proof and signature methods of vorn-wallet-rpc over Digest, started
with the desktop wallet's arguments, against the test node program serving a
copy of the shared main-network core chain. One node and one service; the tests run in their
numbered order on the same wallets. Loopback only."""
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wallet_rpc_pay"))
import pay_methods_test as pm  # noqa: E402  (takes the binary, node and source arguments)

wm = pm.wm
qm = pm.qm
HEX64 = re.compile(r"^[0-9a-f]{64}$")
REF = os.path.join(wm.SOURCE, "tests", "crypto", "ref.py")
H = None


def ref_verify_tx_proof(proof, txid, message, view_pub, tx_pubs):
    """The reference model's answer for each pair of a tx proof to a main address."""
    line = " ".join([proof, txid, message.encode().hex() or "-", view_pub.hex(), "-"] + [p.hex() for p in tx_pubs])
    out = subprocess.run([sys.executable, REF, "verify_tx_proof"], input=line + "\n", capture_output=True,
                         text=True, timeout=60, check=True)
    return out.stdout.split()


def load_tests(loader, tests, pattern):
    return loader.loadTestsFromTestCase(ProofMethods)


def setUpModule():
    global H
    H = pm.Harness()
    H.setUp()
    H.alice = qm.Keys()
    H.bob = qm.Keys()
    words = H.node_line("mine %s 12" % H.alice.address())
    H.reward = int(words[3]) // 12
    H.node_line("blocks 70")
    H.start()
    pm.wm.drain(H.proc)
    H.ok("auto_refresh", {"enable": False})
    H.open("alice", H.alice)
    H.ok("set_log_level", {"level": 4})


def tearDownModule():
    H.tearDown()


class ProofMethods(unittest.TestCase):
    def test_1_payment_keys_and_tx_proofs(self):
        amount = H.reward // 3
        r = H.pay("transfer", {"destinations": [{"amount": amount, "address": H.bob.address()}],
                               "get_tx_key": True})
        H.node_line("mine_pool %s" % qm.Keys().address())
        H.refresh()
        txid = r["tx_hash"]
        key = H.keep(H.ok("get_tx_key", {"txid": txid.upper()}))["tx_key"]
        self.assertEqual(key, r["tx_key"])
        self.assertRegex(key, r"^([0-9a-f]{64})+$")
        checked = H.ok("check_tx_key", {"txid": txid, "tx_key": key, "address": H.bob.address()})
        self.assertEqual(checked["received"], amount)
        self.assertFalse(checked["in_pool"])
        H.refused("check_tx_key", {"txid": txid, "tx_key": key + key[:32], "address": H.bob.address()}, -25,
                  "Tx key has invalid format")

        out_proof = H.ok("get_tx_proof", {"txid": txid, "address": H.bob.address(), "message": "paid"})["signature"]
        self.assertTrue(out_proof.startswith("OutProofV2"))
        H.out_proof, H.txid, H.amount = out_proof, txid, amount
        # The transaction's public key is r*G for a payment to a main address.
        tx_pub = wm.pub(bytes.fromhex(key[:64]))
        self.assertEqual(ref_verify_tx_proof(out_proof, txid, "paid", H.bob.view_pub, [tx_pub]), ["ok", "good"])
        self.assertEqual(ref_verify_tx_proof(out_proof, txid, "other", H.bob.view_pub, [tx_pub]), ["ok", "fail"])

        # Bob, in the same service, checks it and makes the proof of receiving.
        H.open("bob", H.bob)
        good = H.ok("check_tx_proof", {"txid": txid, "address": H.bob.address(), "message": "paid",
                                       "signature": out_proof})
        self.assertTrue(good["good"])
        self.assertEqual(good["received"], amount)
        self.assertGreater(good["confirmations"], 0)
        other = H.ok("check_tx_proof", {"txid": txid, "address": H.bob.address(), "message": "another",
                                        "signature": out_proof})
        self.assertFalse(other["good"])
        # A text without the proof header is an error, not a proof that says no.
        for method, params in [("check_tx_proof", {"txid": txid, "address": H.bob.address(), "signature": "nope"}),
                               ("check_spend_proof", {"txid": txid, "signature": "nope"})]:
            result, error = H.call(method, params)
            self.assertIsNone(result, method)
            self.assertEqual(error[0], -1, method)
            self.assertTrue(error[1], method)
        in_proof = H.ok("get_tx_proof", {"txid": txid, "address": H.bob.address(), "message": "got"})["signature"]
        self.assertTrue(in_proof.startswith("InProofV2"))
        self.assertEqual(ref_verify_tx_proof(in_proof, txid, "got", H.bob.view_pub, [tx_pub]), ["ok", "good"])
        H.open("alice", H.alice)
        got = H.ok("check_tx_proof", {"txid": txid, "address": H.bob.address(), "message": "got",
                                      "signature": in_proof})
        self.assertTrue(got["good"])
        self.assertEqual(got["received"], amount)

    def test_2_spend_and_reserve_proofs(self):
        spend = H.ok("get_spend_proof", {"txid": H.txid, "message": "mine"})["signature"]
        self.assertTrue(spend.startswith("SpendProofV1"))
        H.open("bob", H.bob)
        self.assertTrue(H.ok("check_spend_proof", {"txid": H.txid, "message": "mine", "signature": spend})["good"])
        self.assertFalse(H.ok("check_spend_proof", {"txid": H.txid, "message": "yours", "signature": spend})["good"])
        H.open("alice", H.alice)
        reserve = H.ok("get_reserve_proof", {"all": True, "message": "r"})["signature"]
        unspent = H.ok("incoming_transfers", {"transfer_type": "available"}).get("transfers", [])
        total = sum(t["amount"] for t in unspent)
        H.open("bob", H.bob)
        checked = H.ok("check_reserve_proof", {"address": H.alice.address(), "message": "r", "signature": reserve})
        self.assertTrue(checked["good"])
        self.assertEqual(checked["total"], total)
        self.assertEqual(checked["spent"], 0)
        H.open("alice", H.alice)

    def test_3_message_signatures_with_both_keys(self):
        for kind in ("spend", "view"):
            signature = H.ok("sign", {"data": "hello " + kind, "signature_type": kind})["signature"]
            H.open("bob", H.bob)
            v = H.ok("verify", {"data": "hello " + kind, "address": H.alice.address(), "signature": signature})
            self.assertEqual(v, {"good": True, "version": 2, "old": False, "signature_type": kind})
            v = H.ok("verify", {"data": "bye", "address": H.alice.address(), "signature": signature})
            self.assertEqual(v, {"good": False, "version": 0, "old": False, "signature_type": "spend"})
            H.open("alice", H.alice)
        H.refused("sign", {"data": "x", "signature_type": "Spend"}, -47, "Invalid signature type requested")

    def test_4_curl_digest(self):
        body = '{"jsonrpc":"2.0","id":1,"method":"sign","params":{"data":"curl"}}'
        out = subprocess.run(["curl", "-s", "--digest", "-u", "%s:%s" % (H.auth.username, H.auth.password),
                              "-H", "Content-Type: application/json", "-d", body, H.url],
                             capture_output=True, text=True, timeout=60)
        self.assertEqual(out.returncode, 0, out.stderr)
        signature = re.search(r'"signature": "([^"]+)"', out.stdout).group(1)
        v = H.ok("verify", {"data": "curl", "address": H.alice.address(), "signature": signature})
        self.assertTrue(v["good"])

    def test_9_no_key_in_the_log(self):
        # A password the wallet refuses to use is still kept out of the log.
        password = "pw-" + os.urandom(8).hex()
        result, error = H.call("make_multisig", {"multisig_info": [], "threshold": 2, "password": password})
        self.assertIsNone(result)
        self.assertEqual(error[0], -1)
        H.secrets.append(password)
        H.ok("stop_wallet")
        H.proc.wait(30)
        with open(H.log_path, errors="replace") as f:
            log = f.read()
        self.assertTrue(H.secrets)
        for secret in H.secrets + [H.alice.spend.hex(), H.alice.view.hex(), H.bob.spend.hex()]:
            self.assertNotIn(secret, log)
            self.assertNotIn(secret[:64], log)


if __name__ == "__main__":
    unittest.main(verbosity=2)
