#!/usr/bin/env python3
"""The payment, relay, estimate and staking methods of vorn-wallet-rpc over
Digest, started with the desktop wallet's arguments, against the test node
program serving a copy of the shared main-network chain of a real node core
past the staking fork (VORN_STAKING_CHAIN). The node and the service are
made once; the tests run in their numbered order on the same wallets.
Loopback only.

Rewards and payouts are computed here from the staking term table, not from
the service's code; every node call the service made must be listed in
tests/rpc/node_calls.txt."""
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wallet_rpc_server"))
import wallet_methods_test as wm  # noqa: E402  (takes the binary, node and source arguments)
import query_methods_test as qm  # noqa: E402

NODE_CALLS = os.path.join(wm.SOURCE, "tests", "rpc", "node_calls.txt")
STAKING_CHAIN = os.environ.get("VORN_STAKING_CHAIN", "")
RATES = {10: 33, 30: 100, 90: 300, 180: 500, 365: 1000}
HEX64 = re.compile(r"^[0-9a-f]{64}$")


def copy_store(source, target):
    """Each closed store under source copied by mdb_copy to the same place under target."""
    copied = 0
    for folder, _, files in os.walk(source):
        if "data.mdb" in files:
            into = os.path.join(target, os.path.relpath(folder, source))
            os.makedirs(into, exist_ok=True)
            subprocess.run(["mdb_copy", folder, into], check=True, timeout=300)
            copied += 1
    if not copied:
        raise RuntimeError("no chain store in %r" % source)


def stake_reward(amount, term_days):
    rate = RATES[term_days]
    return rate * (amount // 10000) + rate * (amount % 10000) // 10000


class Harness(wm.Service):
    """One node and one service for the whole program."""

    log_level = "0"

    def runTest(self):
        pass

    def setUp(self):
        super().setUp()
        store = os.path.join(self.cwd, "chain")
        copy_store(STAKING_CHAIN, store)
        self.serve("network main\nstore %s\n" % store)
        self.secrets = []

    def raw(self, method, params=None):
        # The desktop wallet's own time-outs: the first refresh reads the whole
        # chain. A sanitizer build's service is slower by the build's factor.
        body = {"jsonrpc": "2.0", "id": "book", "method": method}
        if params is not None:
            body["params"] = params
        timeout = 600 if method in ("transfer", "transfer_split") else 180 if method == "refresh" else 60
        return wm.requests.post(self.url, json=body, auth=self.auth, timeout=wm.scaled(timeout))

    def reconnect(self):
        self.ok("set_daemon", {"address": "127.0.0.1:%d" % self.node_port, "trusted": True,
                               "ssl_support": "disabled"})

    def node_down(self):
        self.ok("set_daemon", {"address": "127.0.0.1:1", "ssl_support": "disabled"})

    def sent(self):
        return int(self.node_line("sent")[1])

    def keep(self, result):
        """Remembers the secrets a result carries, for the log check."""
        for name in ("tx_key", "tx_metadata"):
            if result.get(name):
                self.secrets.append(result[name])
        for name in ("tx_key_list", "tx_metadata_list"):
            self.secrets.extend(result.get(name, []))
        return result

    def pay(self, method, params):
        return self.keep(self.ok(method, params))

    def refresh(self):
        self.ok("refresh")


H = None


def two_wallet_harness(harness_class):
    """One harness for a whole program, with Alice's and Bob's keys."""
    h = harness_class()
    h.setUp()
    h.alice = qm.Keys()
    h.bob = qm.Keys()
    return h


def load_tests(loader, tests, pattern):
    return loader.loadTestsFromTestCase(PayMethods)


def setUpModule():
    global H
    H = two_wallet_harness(Harness)
    # Twelve rounds to Alice, past their coinbases' 60-block lock. The unit
    # paid around is three quarters of a member's coinbase: the node's own
    # sender pays it from one, and one and a half of it takes two.
    words = H.node_line("mine %s 12" % H.alice.address())
    H.reward = int(words[3]) * 3 // (4 * 36)
    H.node_line("blocks 70")
    H.start()
    wm.drain(H.proc)
    # Only "refresh" reads the chain here.
    H.ok("auto_refresh", {"enable": False})
    H.open("alice", H.alice)
    # Every level from here on, for the log check; the first sync of ten
    # thousand blocks would write for minutes at this level.
    H.ok("set_log_level", {"level": 4})


def tearDownModule():
    H.tearDown()


class PayMethods(unittest.TestCase):
    def balance(self):
        b = H.ok("get_balance")
        return b["balance"], b["unlocked_balance"]

    def history(self):
        return H.ok("get_transfers", {"in": True, "out": True, "pending": True, "pool": True})

    def test_1_unrelayed_transfer_then_relay(self):
        before, history, sent = self.balance(), self.history(), H.sent()
        to = qm.Keys().address()
        r = H.pay("transfer", {"destinations": [{"amount": H.reward * 3 // 2, "address": to}],
                               "do_not_relay": True, "get_tx_metadata": True, "get_tx_key": True})
        self.assertRegex(r["tx_hash"], HEX64)
        self.assertTrue(r["tx_metadata"])
        self.assertEqual(r["amount"], H.reward * 3 // 2)
        self.assertEqual(r["amounts_by_dest"], {"amounts": [H.reward * 3 // 2]})
        self.assertGreater(r["fee"], 0)
        self.assertEqual(len(r["tx_key"]), 64)
        images = r["spent_key_images"]["key_images"]
        self.assertGreaterEqual(len(images), 2)
        for a, b in zip(images, images[1:]):
            self.assertGreater(bytes.fromhex(a), bytes.fromhex(b))
        self.assertEqual((self.balance(), self.history(), H.sent()), (before, history, sent))

        relayed = H.ok("relay_tx", {"hex": r["tx_metadata"]})
        self.assertEqual(relayed, {"tx_hash": r["tx_hash"]})
        self.assertEqual(H.sent(), sent + 1)
        pending = self.history().get("pending", [])
        self.assertEqual([e["txid"] for e in pending], [r["tx_hash"]])
        H.node_line("mine_pool %s" % qm.Keys().address())
        H.refresh()
        out = self.history().get("out", [])
        self.assertIn(r["tx_hash"], [e["txid"] for e in out])

    def test_2_two_transactions(self):
        many = [{"amount": 1000000 + i, "address": qm.Keys().address()} for i in range(20)]
        sent = H.sent()
        H.refused("transfer", {"destinations": many}, -18, "Transaction would be too large.  try /transfer_split.")
        self.assertEqual(H.sent(), sent)
        r = H.pay("transfer_split", {"destinations": many, "get_tx_keys": True, "get_tx_hex": True,
                                     "get_tx_metadata": True})
        for name in ("tx_hash_list", "tx_key_list", "amount_list", "amounts_by_dest_list", "fee_list",
                     "weight_list", "tx_blob_list", "tx_metadata_list", "spent_key_images_list"):
            self.assertEqual(len(r[name]), 2, name)
        self.assertEqual(sum(r["amount_list"]), sum(d["amount"] for d in many))
        self.assertEqual(H.sent(), sent + 2)
        H.node_line("mine_pool %s" % qm.Keys().address())
        H.refresh()

    def test_3_split_with_the_second_rejected_names_the_first(self):
        many = [{"amount": 2000000 + i, "address": qm.Keys().address()} for i in range(20)]
        H.node_line("reject_send 2")
        result, error = H.call("transfer_split", {"destinations": many})
        self.assertIsNone(result)
        self.assertEqual(error[0], -4)
        m = re.search(r" Already sent: ([0-9a-f]{64})$", error[1])
        self.assertIsNotNone(m, error[1])
        pending = [e["txid"] for e in H.ok("get_transfers", {"pending": True}).get("pending", [])]
        self.assertEqual(pending, [m.group(1)])
        H.node_line("mine_pool %s" % qm.Keys().address())
        H.refresh()

    def test_4_sweep_dust_with_nothing_to_sweep(self):
        sent = H.sent()
        nothing = {"multisig_txset": "", "unsigned_txset": ""}
        self.assertEqual(H.ok("sweep_dust"), nothing)
        self.assertEqual(H.ok("sweep_unmixable", {"do_not_relay": True}), nothing)
        self.assertEqual(H.sent(), sent)

    def test_5_relay_refusals(self):
        meta = H.pay("transfer", {"destinations": [{"amount": H.reward // 10, "address": qm.Keys().address()}],
                                  "do_not_relay": True, "get_tx_metadata": True})["tx_metadata"]
        for hex_text, code, message in [("abc", -26, "Failed to parse hex."), ("g", -26, "Failed to parse hex."),
                                        ("0g", -26, "Failed to parse hex."),
                                        ("", -27, "Failed to parse tx metadata."),
                                        (meta + "00", -27, "Failed to parse tx metadata.")]:
            H.refused("relay_tx", {"hex": hex_text}, code, message)
        before, history = self.balance(), self.history()
        H.node_down()
        H.refused("relay_tx", {"hex": meta}, -4, "Failed to commit tx.")
        H.reconnect()
        self.assertEqual((self.balance(), self.history()), (before, history))

        # Bob's payment relayed through Alice's wallet: its indexes name Alice's outputs.
        words = H.node_line("send %s %d" % (H.bob.address(), H.reward))
        self.assertEqual(words[0], "height", words)
        H.node_line("blocks 12")
        H.open("bob", H.bob)
        # Bob's one output, paid whole to a subaddress and an address with the
        # fee taken from both: two outputs and no change, so two additional keys.
        half = H.reward // 2
        foreign = H.pay("transfer", {"destinations": [{"amount": half, "address": qm.Keys().address()},
                                                      {"amount": H.reward - half,
                                                       "address": qm.subaddress(H.alice.spend_pub, H.alice.view,
                                                                                0, 1)}],
                                     "subtract_fee_from_outputs": [0, 1], "do_not_relay": True,
                                     "get_tx_metadata": True, "get_tx_key": True})
        self.assertEqual(len(foreign["tx_key"]), 192)
        self.assertEqual(sum(foreign["amounts_by_dest"]["amounts"]) + foreign["fee"], H.reward)
        H.open("alice", H.alice)
        before, history, sent = self.balance(), self.history(), H.sent()
        H.refused("relay_tx", {"hex": foreign["tx_metadata"]}, -4, "Failed to commit tx.")
        self.assertEqual((self.balance(), self.history(), H.sent()), (before, history, sent))

    def test_6_estimates_and_priority(self):
        def est(**p):
            return H.call("estimate_tx_size_and_weight", p)

        one, two = est(n_inputs=2, n_outputs=1)[0], est(n_inputs=2, n_outputs=2)[0]
        self.assertEqual(one, two)
        self.assertEqual(est(n_inputs=2, n_outputs=2, ring_size=0)[0], est(n_inputs=2, n_outputs=2, ring_size=16)[0])
        self.assertEqual(est(n_inputs=2, n_outputs=2)[0], est(n_inputs=2, n_outputs=2, rct=True)[0])
        self.assertNotEqual(est(n_inputs=2, n_outputs=2, rct=False)[0], two)
        for bad in [dict(n_inputs=0, n_outputs=2), dict(n_inputs=2147483648, n_outputs=2),
                    dict(n_inputs=2, n_outputs=2147483648), dict(n_inputs=2, n_outputs=2, ring_size=2147483648)]:
            self.assertEqual(est(**bad)[1], (-1, "Failed to determine size and weight"), bad)
        self.assertEqual(H.ok("get_default_fee_priority"), {"priority": 1})
        # The same answer through curl's own Digest.
        password = H.auth.password
        out = subprocess.run(["curl", "-s", "--digest", "-u", "ostrel:" + password, "-H",
                              "Content-Type: application/json", "-d",
                              '{"jsonrpc":"2.0","id":"c","method":"estimate_tx_size_and_weight",'
                              '"params":{"n_inputs":2,"n_outputs":2}}', H.url],
                             capture_output=True, text=True, timeout=60, check=True).stdout
        self.assertEqual(__import__("json").loads(out)["result"], two)

    def test_7_staking(self):
        self.assertEqual(H.ok("vorn_stakes"), {"active": True})
        for amount, term in [(H.reward, 0), (H.reward, 7), (H.reward, 400), (0, 30)]:
            H.refused("vorn_prepare_stake", {"amount": amount, "term_days": term}, -4,
                      "The amount or staking term is invalid.")
        principal = H.reward // 4
        deposits = []
        for term in (10, 30):
            prepared = H.keep(H.ok("vorn_prepare_stake", {"amount": principal, "term_days": term}))
            self.assertRegex(prepared["tx_hash"], HEX64)
            self.assertGreater(prepared["fee"], 0)
            self.assertEqual(H.ok("relay_tx", {"hex": prepared["tx_metadata"]}), {"tx_hash": prepared["tx_hash"]})
            deposits.append(prepared["tx_hash"])
            H.node_line("mine_pool %s" % qm.Keys().address())
            H.refresh()
        stakes = H.ok("vorn_stakes")
        self.assertTrue(stakes["active"])
        positions = stakes["positions"]
        self.assertEqual([p["deposit_txid"] for p in positions], deposits[::-1])
        for p, term in zip(positions, (30, 10)):
            self.assertEqual((p["principal"], p["term_days"]), (principal, term))
            self.assertNotIn("withdrawal_txid", p)

        H.refused("vorn_prepare_withdrawal", {"deposit_txid": deposits[0].upper(), "output_index":
                                             positions[1]["output_index"]}, -4,
                  "Deposit is not owned by this wallet.")

        # The 30-day deposit before its term: the principal back; the 10-day
        # one after it, with the chain's clock moved on: principal and reward.
        withdrawn = {}
        for position, late in [(positions[0], False), (positions[1], True)]:
            if late:
                # The chain's clock is the median of its newest 60 timestamps:
                # eleven rounds past the jump carry it past the term.
                H.node_line("advance %d" % (10 * 86400))
                H.node_line("blocks 33")
                H.refresh()
            before = self.balance()[0]
            w = H.keep(H.ok("vorn_prepare_withdrawal", {"deposit_txid": position["deposit_txid"],
                                                         "output_index": position["output_index"]}))
            self.assertEqual(H.ok("relay_tx", {"hex": w["tx_metadata"]}), {"tx_hash": w["tx_hash"]})
            H.node_line("mine_pool %s" % qm.Keys().address())
            H.refresh()
            payout = principal + (stake_reward(principal, position["term_days"]) if late else 0) - w["fee"]
            self.assertEqual(self.balance()[0] - before, payout)
            withdrawn[position["deposit_txid"]] = w["tx_hash"]
        for p in H.ok("vorn_stakes")["positions"]:
            self.assertEqual(p["withdrawal_txid"], withdrawn[p["deposit_txid"]])
        H.refused("vorn_prepare_withdrawal", {"deposit_txid": deposits[0], "output_index":
                                             positions[1]["output_index"]}, -4, "This deposit was already withdrawn.")

        H.node_down()
        H.refused("vorn_stakes", {}, -4, "Could not read staking activation from the node.")
        H.reconnect()

        H.ok("close_wallet")
        watch = H.alice
        H.ok("generate_from_keys", {"filename": "", "address": watch.address(), "viewkey": watch.view.hex(),
                                    "password": "p"})
        for method, params in [("vorn_prepare_stake", {"amount": principal, "term_days": 30}),
                               ("vorn_prepare_withdrawal", {"deposit_txid": deposits[0], "output_index": 0})]:
            H.refused(method, params, -4, "Opening or withdrawing a stake requires a full software signing wallet.")
        # A watch-only payment is an unsigned set for the offline signer, never sent.
        H.refresh()
        sent = H.sent()
        result = H.ok("transfer", {"destinations": [{"amount": H.reward // 10, "address": qm.Keys().address()}]})
        self.assertTrue(bytes.fromhex(result["unsigned_txset"]).startswith(b"Ostrel unsigned tx set"))
        self.assertEqual(H.sent(), sent)
        H.ok("close_wallet")
        for method in ("vorn_stakes", "vorn_prepare_stake", "vorn_prepare_withdrawal"):
            H.refused(method, {}, -13, "No wallet file")
        H.open("alice", H.alice)

    def test_9_no_secret_in_the_log_and_every_node_call_listed(self):
        H.ok("stop_wallet")
        H.proc.wait(30)
        with open(H.log_path, errors="replace") as f:
            log = f.read()
        self.assertGreater(len(H.secrets), 5)
        for secret in H.secrets:
            self.assertNotIn(secret, log)
            self.assertNotIn(secret[:64], log)

        with open(NODE_CALLS) as f:
            listed = {line.strip() for line in f if line.strip() and not line.startswith("#")}
        routes = H.node_line("routes")[1:]
        used = {r[len("json_rpc:"):] if r.startswith("json_rpc:") else r for r in routes}
        self.assertIn("get_twem_stake", used)
        self.assertEqual(sorted(used - listed), [], "node calls missing from tests/rpc/node_calls.txt")


if __name__ == "__main__":
    unittest.main(verbosity=2)
