#!/usr/bin/env python3
"""The refresh and rescan methods of vorn-wallet-rpc over Digest, against the
test node program, which mines and splits its chain on command. Loopback only."""
import secrets
import unittest

import wallet_methods_test as wm
import query_methods_test as qm


class RefreshMethods(wm.Service):
    def node_says(self, line):
        return " ".join(self.node_line(line))

    def reconnect(self, trusted=True):
        self.ok("set_daemon", {"address": "127.0.0.1:%d" % self.node_port, "trusted": trusted,
                               "ssl_support": "disabled"})

    def open_wallet(self):
        keys = qm.Keys()
        self.ok("generate_from_keys", {"filename": "", "address": keys.address(), "spendkey": keys.spend.hex(),
                                       "viewkey": keys.view.hex(), "password": "p"})

    def test_refresh_follows_the_chain_and_its_splits(self):
        self.start()
        # Only "refresh" reads the chain here, so each call's count is its own.
        self.ok("auto_refresh", {"enable": False})
        self.refused("refresh", {}, -13, "No wallet file")
        self.open_wallet()
        self.assertEqual(self.node_says("blocks 30"), "height 31")
        got = self.ok("refresh")
        self.assertEqual(got, {"blocks_fetched": 30, "received_money": False})
        self.assertEqual(self.ok("refresh", {"start_height": 0}), {"blocks_fetched": 0, "received_money": False})
        self.assertEqual(self.ok("get_height")["height"], 31)

        # The node drops ten blocks and mines fifteen others: the wallet follows.
        self.assertEqual(self.node_says("pop 21"), "height 21")
        self.assertEqual(self.node_says("blocks 15"), "height 36")
        self.assertGreater(self.ok("refresh")["blocks_fetched"], 0)
        self.assertEqual(self.ok("get_height")["height"], 36)

        self.assertEqual(self.ok("rescan_blockchain"), {})
        self.assertEqual(self.ok("get_height")["height"], 36)
        self.assertEqual(self.ok("rescan_blockchain", {"hard": True}), {})
        self.assertEqual(self.ok("get_height")["height"], 36)

    def test_auto_refresh_needs_no_wallet(self):
        self.start()
        for params in [{"enable": True}, {"enable": True, "period": 5}, {"enable": False, "period": 5}, {}, None]:
            self.assertEqual(self.ok("auto_refresh", params), {}, params)

    def test_scan_tx_and_rescan_spent_refusals(self):
        self.start()
        self.open_wallet()
        self.assertEqual(self.node_says("blocks 5"), "height 6")
        self.ok("refresh")
        good = secrets.token_bytes(32).hex()
        self.refused("scan_tx", {"txids": [good, good[2:]]}, -8, "TX ID has invalid format")
        self.refused("scan_tx", {"txids": ["xy" * 32]}, -8, "TX ID has invalid format")
        # An id the node does not know: it cannot give exactly what was asked.
        self.refused("scan_tx", {"txids": [good]}, -1, "Failed to get transaction from daemon")
        self.assertEqual(self.ok("scan_tx", {"txids": []}), {})

        self.reconnect(trusted=False)
        self.refused("rescan_spent", {}, -1, "This command requires a trusted daemon.")
        self.reconnect()
        self.assertEqual(self.ok("rescan_spent"), {})


if __name__ == "__main__":
    unittest.main(verbosity=2)
