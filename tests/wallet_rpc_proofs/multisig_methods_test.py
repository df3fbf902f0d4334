#!/usr/bin/env python3
"""The multisig methods of vorn-wallet-rpc over Digest against the test node
program on a copy of the shared main-network core chain: three wallets of one service go 2-of-3 from "prepare_multisig" to a
spend the node accepts. The tests run in their numbered order on the same
wallet files. Loopback only."""
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wallet_rpc_pay"))
import pay_methods_test as pm  # noqa: E402  (takes the binary, node and source arguments)

qm = pm.qm
HEX64 = re.compile(r"^[0-9a-f]{64}$")
NAMES = ["m0", "m1", "m2"]
H = None


def load_tests(loader, tests, pattern):
    return loader.loadTestsFromTestCase(MultisigMethods)


def setUpModule():
    global H
    H = pm.Harness()
    H.setUp()
    H.node_line("mine %s 12" % qm.Keys().address())
    H.start()
    pm.wm.drain(H.proc)
    H.ok("auto_refresh", {"enable": False})
    H.keys = [qm.Keys() for _ in NAMES]


def tearDownModule():
    H.tearDown()


def others(items, i):
    return [x for j, x in enumerate(items) if j != i]


class MultisigMethods(unittest.TestCase):
    def use(self, i):
        H.open(NAMES[i], H.keys[i])

    def test_1_setup_to_one_address(self):
        first = []
        for i in range(3):
            self.use(i)
            self.assertEqual(H.ok("is_multisig"), {"multisig": False, "ready": False, "threshold": 0, "total": 0})
            first.append(H.ok("prepare_multisig", {"enable_multisig_experimental": True})["multisig_info"])
        messages = []
        for i in range(3):
            self.use(i)
            # The switch lives in memory until the wallet writes its keys: set
            # it again in the session that makes the wallet multisig.
            H.ok("prepare_multisig", {"enable_multisig_experimental": True})
            r = H.ok("make_multisig", {"multisig_info": others(first, i), "threshold": 2, "password": "p"})
            messages.append(r["multisig_info"])
            self.assertEqual(H.ok("is_multisig"), {"multisig": True, "ready": False, "threshold": 2, "total": 3})
        self.use(0)
        H.refused("exchange_multisig_keys", {"password": "p", "multisig_info": [messages[1]]}, -33,
                  "Needs multisig info from more participants")
        addresses = ["", "", ""]
        for _ in range(4):
            if addresses[0]:
                break
            following = []
            for i in range(3):
                self.use(i)
                r = H.ok("exchange_multisig_keys", {"password": "p", "multisig_info": others(messages, i)})
                following.append(r["multisig_info"])
                addresses[i] = r["address"]
            messages = following
        self.assertTrue(addresses[0])
        self.assertEqual(len(set(addresses)), 1)
        for i in range(3):
            self.use(i)
            self.assertEqual(H.ok("is_multisig"), {"multisig": True, "ready": True, "threshold": 2, "total": 3})
            self.assertEqual(H.ok("get_address")["address"], addresses[0])
        H.address = addresses[0]

    def test_2_receive_and_swap_infos(self):
        H.node_line("mine %s 2" % H.address)
        H.node_line("blocks 70")
        infos = []
        for i in range(3):
            self.use(i)
            H.refresh()
            info = H.ok("export_multisig_info")["info"]
            self.assertRegex(info, r"^([0-9a-f]{2})+$")
            infos.append(info)
        for i in range(3):
            self.use(i)
            n = H.ok("import_multisig_info", {"info": others(infos, i)})["n_outputs"]
            self.assertGreater(n, 0)
            self.assertGreater(H.ok("get_balance")["unlocked_balance"], 0)

    def test_3_build_sign_submit(self):
        self.use(0)
        balance = H.ok("get_balance")["balance"]
        to = qm.Keys().address()
        r = H.ok("transfer", {"destinations": [{"amount": balance // 4, "address": to}]})
        self.assertTrue(r["multisig_txset"])
        self.use(1)
        signed = H.ok("sign_multisig", {"tx_data_hex": r["multisig_txset"]})
        self.assertEqual(len(signed["tx_hash_list"]), 1)
        self.assertRegex(signed["tx_hash_list"][0], HEX64)
        sent = H.sent()
        submitted = H.ok("submit_multisig", {"tx_data_hex": signed["tx_data_hex"]})
        self.assertEqual(submitted["tx_hash_list"], signed["tx_hash_list"])
        self.assertEqual(H.sent(), sent + 1)
        H.node_line("mine_pool %s" % qm.Keys().address())
        txid = signed["tx_hash_list"][0]
        for i in range(3):
            self.use(i)
            H.refresh()
            out = H.ok("get_transfers", {"out": True}).get("out", [])
            self.assertIn(txid, [e["txid"] for e in out], NAMES[i])


if __name__ == "__main__":
    unittest.main(verbosity=2)
