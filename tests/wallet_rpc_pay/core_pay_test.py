#!/usr/bin/env python3
"""Alice pays Bob through vorn-wallet-rpc, every call over curl's own Digest,
against the test node program serving a main-network chain of a real node
core grown by full rounds: Bob sees the payment in the pool, the next round
mines it and it leaves the pool, both balances follow, and the payment proof
checks. One node (its chain built once) and one service; the steps run in
their numbered order. Loopback only."""
import json
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wallet_rpc_server"))
import wallet_methods_test as wm  # noqa: E402  (takes the binary, node and source arguments)
import query_methods_test as qm  # noqa: E402
import pay_methods_test as pm  # noqa: E402

NODE_CLIENT = os.path.join(wm.SOURCE, "tests", "test_node", "node_client.py")
H = None


class Harness(wm.Service):
    def runTest(self):
        pass

    def setUp(self):
        super().setUp()
        self.serve("network main\nchain core\n")

    def call(self, method, params=None):
        body = {"jsonrpc": "2.0", "id": "c", "method": method}
        if params is not None:
            body["params"] = params
        out = subprocess.run(["curl", "-s", "--max-time", "300", "--digest", "-u", "ostrel:" + self.auth.password,
                              "-H", "Content-Type: application/json", "--data-binary", "@-", self.url],
                             input=json.dumps(body), capture_output=True, text=True, timeout=320)
        self.assertEqual(out.returncode, 0, (method, out.stderr))
        reply = json.loads(out.stdout)
        if "error" in reply:
            return None, (reply["error"]["code"], reply["error"]["message"])
        return reply["result"], None

    def balance(self):
        b = self.ok("get_balance")
        return b["balance"], b["unlocked_balance"]


def load_tests(loader, tests, pattern):
    return loader.loadTestsFromTestCase(PaidOnCore)


def setUpModule():
    global H
    H = pm.two_wallet_harness(Harness)
    # Two rounds to Alice, then the 60 blocks her coinbases stay locked and
    # enough more for rings of unlocked outputs.
    words = H.node_line("mine %s 2" % H.alice.address())
    H.mined = int(words[3])
    H.node_line("blocks 81")
    H.start()
    wm.drain(H.proc)
    H.ok("auto_refresh", {"enable": False})


def tearDownModule():
    H.tearDown()


class PaidOnCore(unittest.TestCase):
    def test_1_paid_and_seen_in_the_pool(self):
        H.open("alice", H.alice)
        self.assertEqual(H.balance(), (H.mined, H.mined))
        H.amount = H.mined // 4
        r = H.ok("transfer", {"destinations": [{"amount": H.amount, "address": H.bob.address()}]})
        H.txid, H.fee = r["tx_hash"], r["fee"]
        self.assertEqual(H.node_line("sent"), ["sent", "1"])

        H.open("bob", H.bob)
        pool = H.ok("get_transfers", {"pool": True}).get("pool", [])
        self.assertEqual([(e["txid"], e["amount"]) for e in pool], [(H.txid, H.amount)])
        # Counted in the balance, not yet spendable.
        self.assertEqual(H.balance(), (H.amount, 0))

    def test_2_mined_by_the_next_round(self):
        before = int(H.node_line("height")[1])
        words = H.node_line("mine_pool %s" % qm.Keys().address())
        self.assertEqual(words, ["height", str(before + 3), "txs", "1"])
        H.ok("refresh")
        got = H.ok("get_transfers", {"in": True, "pool": True})
        self.assertNotIn("pool", got)
        # Only the round's last member lists transactions.
        self.assertEqual([(e["txid"], e["amount"], e["height"]) for e in got["in"]], [(H.txid, H.amount, before + 2)])
        self.assertEqual(H.balance()[0], H.amount)
        H.open("alice", H.alice)
        self.assertEqual(H.balance()[0], H.mined - H.amount - H.fee)

        # An outside reader checks every round the node serves, the new one too.
        out = subprocess.run([sys.executable, NODE_CLIENT, str(H.node_port), "--rounds"], capture_output=True,
                             text=True, timeout=120)
        self.assertEqual(out.stdout.split(), ["ok", str(before + 3)], out.stderr)

    def test_3_payment_proof(self):
        proof = H.ok("get_tx_proof", {"txid": H.txid, "address": H.bob.address(), "message": "paid"})["signature"]
        self.assertTrue(proof.startswith("OutProofV2"))
        H.open("bob", H.bob)
        good = H.ok("check_tx_proof", {"txid": H.txid, "address": H.bob.address(), "message": "paid",
                                       "signature": proof})
        self.assertEqual((good["good"], good["received"], good["in_pool"]), (True, H.amount, False))
        self.assertEqual(good["confirmations"], 1)
        other = H.ok("check_tx_proof", {"txid": H.txid, "address": H.bob.address(), "message": "another",
                                        "signature": proof})
        self.assertFalse(other["good"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
