#!/usr/bin/env python3
"""Balances and history of vorn-wallet-rpc over Digest against the test node:
"refresh" fetches a main-network chain with blocks mined to the wallet, "get_balance" equals the sum the chain builder reports, the
history lists the coinbase payments, and a reorganisation is followed.
Loopback only."""
import unittest

import query_methods_test as qm
import wallet_methods_test as wm



class BalanceMethods(wm.Service):
    def setUp(self):
        super().setUp()
        # A node whose blocks carry the present time: a wallet made from keys
        # skips blocks older than its keys.
        self.serve("network main\nclock now\n")

    def node_says(self, line):
        return self.node_line(line)

    def mine(self, address, n):
        words = self.node_says("mine %s %d" % (address, n))
        self.assertEqual(words[0], "height", words)
        return int(words[1]), int(words[3])

    def refresh_to(self, height):
        fetched = self.ok("refresh")
        self.assertGreater(fetched["blocks_fetched"], 0)
        self.assertEqual(self.ok("get_height")["height"], height)
        return fetched

    def test_refresh_balance_history_and_reorg(self):
        keys = qm.Keys()
        _, first = self.mine(keys.address(), 1)
        _, later = self.mine(keys.address(), 3)
        sent = 5 * 10 ** 9
        words = self.node_says("send %s %d" % (keys.address(), sent))
        self.assertEqual(words[0], "height", words)
        sent_txid = words[3].strip("<>")
        height = int(self.node_says("blocks 12")[1])
        self.start()
        # Only "refresh" fetches blocks here.
        self.ok("auto_refresh", {"enable": False})
        self.ok("generate_from_keys", {"filename": "bal", "address": keys.address(), "spendkey": keys.spend.hex(),
                                       "viewkey": keys.view.hex(), "password": "p"})
        self.assertTrue(self.refresh_to(height)["received_money"])

        total = first + later + sent
        balance = self.ok("get_balance", {"account_index": 0})
        self.assertEqual(balance["balance"], total)
        self.assertEqual(len(balance["per_subaddress"]), 1)
        self.assertEqual(balance["per_subaddress"][0]["address"], keys.address())
        self.assertEqual(self.ok("get_accounts")["total_balance"], total)

        history = self.ok("get_transfers", {"in": True, "out": True})
        entries = history["in"]
        self.assertEqual(len(entries), 5)
        self.assertEqual(sorted(e["type"] for e in entries), ["block"] * 4 + ["in"])
        self.assertEqual(sum(e["amount"] for e in entries), total)
        received = [e for e in entries if e["type"] == "in"][0]
        self.assertEqual((received["txid"], received["amount"]), (sent_txid, sent))
        self.assertEqual(self.ok("get_transfer_by_txid", {"txid": sent_txid})["transfer"], received)
        for e in entries:
            self.assertEqual(e["confirmations"], height - e["height"])
            self.assertEqual(e["address"], keys.address())
            self.assertEqual(e["payment_id"], "0" * 16)
        self.assertEqual(sorted(e["height"] for e in entries if e["type"] == "block"), [1, 2, 3, 4])
        filtered = self.ok("get_transfers", {"in": True, "filter_by_height": True, "min_height": 1,
                                             "max_height": 3})["in"]
        self.assertEqual(sorted(e["height"] for e in filtered), [2, 3])

        # Blocks 2 to 4 leave the chain; the wallet keeps only the first. The
        # wallet is closed while the node restarts, so that no connection of
        # its own holds the node's port.
        self.ok("close_wallet")
        self.node_says("pop 2")
        height = int(self.node_says("blocks 20")[1])
        self.ok("open_wallet", {"filename": "bal", "password": "p"})
        self.refresh_to(height)
        self.assertEqual(self.ok("get_balance")["balance"], first)
        entries = self.ok("get_transfers", {"in": True})["in"]
        self.assertEqual([e["height"] for e in entries], [1])

        # A lookup by id refreshes the pool; with the node gone that fails
        # with a code a client can see, never as success.
        txid = entries[0]["txid"]
        self.node.kill()
        self.node.wait(5)
        _, error = self.call("get_transfer_by_txid", {"txid": txid})
        self.assertIsNotNone(error)
        self.assertEqual(error[0], -1)
        self.assertTrue(error[1])
        self.assertEqual(self.ok("get_balance")["balance"], first)


if __name__ == "__main__":
    unittest.main(verbosity=2)
