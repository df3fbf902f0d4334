#!/usr/bin/env python3
"""The wallet file methods of vorn-wallet-rpc on a disk that fills up: a shim
preloaded into one service fails every write, sync and rename in the wallet
folder from the n-th one of a call on, for each n the call reaches. Once the
space is back the wallet stores, closes and opens with the password the call
left in force, and only with it, keeping what it held. Then the service
taking its port back after a stop. Loopback only."""
import os
import shutil
import signal
import subprocess
import sys
import time
import unittest

import requests

import wallet_methods_test as wm
import query_methods_test as qm
from tied import tied  # noqa: E402

SHIM = os.path.abspath(sys.argv.pop(1))
NO_SPACE = "No space left on device"


def closing_on(port):
    """Whether a connection the local port had still waits to be closed
    (FIN-WAIT while the client keeps its end, then TIME-WAIT)."""
    with open("/proc/net/tcp") as f:
        rows = [line.split() for line in f.readlines()[1:]]
    return any(int(r[1].split(":")[1], 16) == port and r[3] in ("04", "05", "06") for r in rows)


class WriteFaults(wm.Service):
    def setUp(self):
        super().setUp()
        self.control = os.path.join(self.cwd, "faults")
        self.generation = 0
        self.arm(0)

    def arm(self, first):
        """Faults from the first-th operation of the wallet folder on; 0: none."""
        self.generation += 1
        with open(self.control + ".tmp", "w") as f:
            f.write("%d %d" % (self.generation, first))
        os.replace(self.control + ".tmp", self.control)

    def fired(self):
        try:
            with open(self.control + ".fired") as f:
                return f.read() == str(self.generation)
        except FileNotFoundError:
            return False

    def start_shimmed(self):
        env = dict(os.environ, LD_PRELOAD=SHIM, VORN_FAULT_DIR=self.wallet_dir, VORN_FAULT_CONTROL=self.control)
        # AddressSanitizer's runtime would otherwise insist on coming first.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS", ""), "verify_asan_link_order=0"]))
        proc = self.start(env=env)
        # Each failed write is also told on the console.
        wm.drain(proc)
        return proc

    def leftovers(self):
        return sorted(n for n in os.listdir(self.wallet_dir) if n.endswith(".new"))

    def files_of(self, name):
        return sorted(n for n in os.listdir(self.wallet_dir) if n == name or n.startswith(name + "."))

    def fill(self):
        """What the cache alone holds, set on the open wallet."""
        self.ok("set_attribute", {"key": "colour", "value": "blue"})
        self.ok("add_address_book", {"address": self.friend.address(), "description": "friend"})

    def holds(self, name, good, bad=None):
        """Stores, closes and opens the wallet again with the good password,
        not with the bad one, and finds what fill() set; it stays open."""
        if self.call("get_height")[1] is None:
            self.ok("store")
            self.ok("close_wallet")
        self.assertEqual(self.leftovers(), [], name)
        if bad is not None:
            self.assertIsNotNone(self.call("open_wallet", {"filename": name, "password": bad})[1], (name, bad))
        self.ok("open_wallet", {"filename": name, "password": good})
        self.assertEqual(self.ok("get_attribute", {"key": "colour"})["value"], "blue", name)
        book = self.ok("get_address_book")["entries"]
        self.assertEqual([(e["address"], e["description"]) for e in book], [(self.friend.address(), "friend")], name)

    def copy_of_template(self, name):
        for suffix in ("", ".keys"):
            shutil.copy(os.path.join(self.wallet_dir, "template" + suffix), os.path.join(self.wallet_dir, name + suffix))
        if self.call("get_height")[1] is None:
            self.ok("close_wallet")
        self.ok("open_wallet", {"filename": name, "password": "p"})

    def faulted(self, method, params=None):
        """The call with faults from the current point on; then the space is back."""
        self.arm(self.point)
        _, error = self.call(method, params)
        self.reached = self.fired()
        self.arm(0)
        if error is not None:
            self.assertIn(NO_SPACE, error[1], (method, self.point))
        return error

    def each_fault(self, label, run):
        """run(), which makes one faulted() call and checks what it left, for
        each fault point until the call reaches none."""
        self.point = 1
        while True:
            self.reached = False
            error = run()
            if not self.reached:
                self.assertIsNone(error, (label, self.point))
                break
            self.point += 1
        # The call writes at least its file, syncs it and moves it.
        self.assertGreater(self.point, 3, label)

    def test_every_fault_of_every_call_leaves_a_sound_wallet(self):
        self.start_shimmed()
        keys = qm.Keys()
        # A view key derived from the spend key makes the wallet's seed words.
        keys.view = wm.reduce32(wm.keccak256(keys.spend))
        keys.view_pub = wm.pub(keys.view)
        self.friend = qm.Keys()
        self.ok("generate_from_keys", {"filename": "template", "address": keys.address(), "spendkey": keys.spend.hex(),
                                       "viewkey": keys.view.hex(), "password": "p", "language": "English"})
        self.fill()
        seed = self.ok("query_key", {"key_type": "mnemonic"})["key"]
        self.ok("close_wallet")

        # One wallet for each call on an existing wallet, open from one fault
        # point to the next.
        passwords = ["p", "q"]

        def change_password():
            error = self.faulted("change_wallet_password", {"old_password": passwords[0],
                                                            "new_password": passwords[1]})
            if error is None:
                passwords.reverse()
            # Only a change that took place may leave its cache for the next open.
            self.assertIn(self.leftovers(), [[]] if error else [[], ["password.new"]], self.point)
            if self.leftovers():
                self.recovered += 1
                self.ok("close_wallet", {"autosave_current": False})
                self.ok("open_wallet", {"filename": "password", "password": passwords[0]})
                self.assertEqual(self.leftovers(), [], self.point)
            self.holds("password", passwords[0], passwords[1])
            return error

        def store():
            error = self.faulted("store")
            self.assertEqual(self.leftovers(), [], self.point)
            self.holds("store", "p")
            return error

        def close():
            error = self.faulted("close_wallet")
            self.assertEqual(self.leftovers(), [], self.point)
            self.holds("close", "p")
            return error

        def lookahead():
            error = self.faulted("set_subaddress_lookahead", {"major_idx": 2 + self.point % 2, "minor_idx": 7,
                                                              "password": "p"})
            self.assertEqual(self.leftovers(), [], self.point)
            self.holds("lookahead", "p")
            return error

        def made(label, method, params):
            # Each point makes the wallet the last one failed to: a failed
            # call leaves nothing of it, so the next point's call is that call
            # once space is back. create_wallet also stores the wallet open
            # before it; the others are told not to.
            made_count = [0]

            def run():
                name = "%s%d" % (label, made_count[0])
                before = self.ok("get_attribute", {"key": "colour"})
                error = self.faulted(method, dict(params, filename=name, password="p"))
                self.assertEqual(self.leftovers(), [], (name, self.point))
                if error:
                    self.assertEqual(self.files_of(name), [], (name, self.point))
                    self.assertEqual(self.ok("get_attribute", {"key": "colour"}), before, (name, self.point))
                    return error
                made_count[0] += 1
                self.fill()
                self.holds(name, "p")
                return error
            return run

        self.recovered = 0
        for label, run in [("password", change_password), ("store", store), ("close", close),
                           ("lookahead", lookahead)]:
            self.copy_of_template(label)
            self.each_fault(label, run)
        # A change whose cache did not move in is finished by the next open.
        self.assertGreater(self.recovered, 0)
        self.copy_of_template("before")
        for name, method, params in [
                ("create", "create_wallet", {"language": "English"}),
                ("restore", "restore_deterministic_wallet", {"seed": seed, "restore_height": 0,
                                                             "autosave_current": False}),
                ("keys", "generate_from_keys", {"address": keys.address(), "viewkey": keys.view.hex(),
                                                "spendkey": keys.spend.hex(), "autosave_current": False})]:
            self.each_fault(name, made(name, method, params))

        # A failed store and a kill with the disk still full: the last good
        # store's cache opens.
        self.copy_of_template("killed")
        self.ok("set_attribute", {"key": "colour", "value": "red"})
        self.arm(1)
        self.assertIn(NO_SPACE, self.call("store")[1][1])
        self.proc.kill()
        self.proc.wait(10)
        self.start_shimmed()
        self.ok("open_wallet", {"filename": "killed", "password": "p"})
        self.assertEqual(self.ok("get_attribute", {"key": "colour"})["value"], "blue")
        self.arm(0)

    def test_a_stopped_service_takes_its_port_back_at_once(self):
        proc = self.start()
        port = int(self.url.split(":")[2].split("/")[0])
        session = requests.Session()
        body = {"jsonrpc": "2.0", "id": 1, "method": "get_version"}
        self.assertIn("result", session.post(self.url, json=body, auth=self.auth, timeout=wm.scaled(30)).json())
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(proc.wait(wm.scaled(30)), 0)
        # The service closed the kept connection, whose end still waits.
        self.assertTrue(closing_on(port))
        login = os.path.join(self.cwd, "ostrel-wallet-rpc.%d.login" % port)
        if os.path.exists(login):
            os.remove(login)
        self.start(port=port)
        self.assertEqual(self.ok("get_version")["release"], False)
        session.close()

    def test_a_port_a_live_service_holds_is_refused(self):
        self.start()
        port = int(self.url.split(":")[2].split("/")[0])
        second = subprocess.run(tied(
            [wm.BINARY, "--wallet-dir", self.wallet_dir, "--rpc-bind-ip", "127.0.0.1", "--rpc-bind-port", str(port),
             "--daemon-address", "127.0.0.1:%d" % self.node_port, "--rpc-ssl", "disabled", "--daemon-ssl", "disabled",
             "--log-file", os.path.join(self.cwd, "second.log")]),
            cwd=self.cwd, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=wm.scaled(30))
        self.assertNotEqual(second.returncode, 0)
        self.assertIn("Failed to bind IPv4 (set to required)", second.stdout + second.stderr)
        self.assertEqual(self.ok("get_version")["release"], False)


if __name__ == "__main__":
    unittest.main(verbosity=2)
