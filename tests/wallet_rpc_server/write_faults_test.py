#!/usr/bin/env python3
"""The wallet file methods of vorn-wallet-rpc on a disk that fills up: a shim
preloaded into one service fails every write, sync and rename in the wallet
folder from the n-th one of a call on, for each n the call reaches. Once the
space is back the wallet stores, closes and opens with the password the call
left in force, and only with it, keeping what it held. Then calls that count
as done although their cache could not move in, on a device whose renames
onto the wallet's cache fail, followed by more failures and a kill; the
names a new wallet may not take; wallets copied in whose caches have the
names another wallet writes, which no call of that wallet writes over; and
the service taking its port back after a stop. Loopback only."""
import hashlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import requests

import wallet_methods_test as wm
import query_methods_test as qm
from tied import tied  # noqa: E402

SHIM = os.path.abspath(sys.argv.pop(1))
MESSAGE_STORE_SETUP = os.path.abspath(sys.argv.pop(1))
NO_SPACE = "No space left on device"
IO_ERROR = "Input/output error"
# One template wallet for the whole run, copied for each use: making one
# costs its key derivations and its subaddress table.
TEMPLATES = tempfile.TemporaryDirectory()


def closing_on(port):
    """Whether a connection the local port had still waits to be closed
    (FIN-WAIT while the client keeps its end, then TIME-WAIT)."""
    with open("/proc/net/tcp") as f:
        rows = [line.split() for line in f.readlines()[1:]]
    return any(int(r[1].split(":")[1], 16) == port and r[3] in ("04", "05", "06") for r in rows)


class FaultShim(wm.Service):
    template = None

    def setUp(self):
        super().setUp()
        self.control = os.path.join(self.cwd, "faults")
        self.generation = 0
        self.arm(0)
        # (wallet, password, keys file bytes) found refused.
        self.refused_keys = set()

    def arm(self, first, onto=None, only_writes=False, unread=None):
        """Faults from the first-th operation of the wallet folder on (0:
        none), counting writes alone when only_writes; renames onto the
        folder's file onto fail with EIO whatever first is, and reads of the
        file unread once a rename onto its name went through."""
        self.generation += 1
        words = ["%d %d" % (self.generation, first)]
        if onto:
            words.append("onto=" + onto)
        if unread:
            words.append("unread=" + unread)
        if only_writes:
            words.append("only=write")
        with open(self.control + ".tmp", "w") as f:
            f.write(" ".join(words))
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

    def killed(self):
        """SIGKILL of the service, as a power cut; a new one, faults off."""
        self.proc.kill()
        self.proc.wait(10)
        self.arm(0)
        self.start_shimmed()

    def leftovers(self):
        return sorted(n for n in os.listdir(self.wallet_dir) if n.endswith(".new"))

    def address_file(self, name):
        with open(os.path.join(self.wallet_dir, name + ".address.txt")) as f:
            return f.read()

    def files_of(self, name):
        return sorted(n for n in os.listdir(self.wallet_dir) if n == name or n.startswith(name + "."))

    def fill(self):
        """What the cache alone holds, set on the open wallet."""
        self.ok("set_attribute", {"key": "colour", "value": "blue"})
        self.ok("add_address_book", {"address": self.friend.address(), "description": "friend"})

    def finds_fill(self, name):
        self.assertEqual(self.ok("get_attribute", {"key": "colour"})["value"], "blue", name)
        book = self.ok("get_address_book")["entries"]
        self.assertEqual([(e["address"], e["description"]) for e in book], [(self.friend.address(), "friend")], name)

    def refuses(self, name, bad):
        """The bad password does not open the wallet. That depends on the keys
        file alone: asked once for each of its contents."""
        with open(os.path.join(self.wallet_dir, name + ".keys"), "rb") as f:
            seen = (name, bad, f.read())
        if seen not in self.refused_keys:
            self.assertIsNotNone(self.call("open_wallet", {"filename": name, "password": bad})[1], (name, bad))
            self.refused_keys.add(seen)

    def holds(self, name, good, bad=None):
        """Stores, closes and opens the wallet again with the good password,
        not with the bad one, and finds what fill() set; it stays open."""
        if self.call("get_height")[1] is None:
            self.ok("store")
            self.ok("close_wallet")
        self.assertEqual(self.leftovers(), [], name)
        if bad is not None:
            self.refuses(name, bad)
        self.ok("open_wallet", {"filename": name, "password": good})
        self.finds_fill(name)

    def make_template(self):
        """The template wallet, filled and closed, made in this test's service
        the first time; its keys, its friend and its seed words."""
        if FaultShim.template is None:
            keys = qm.Keys()
            # A view key derived from the spend key makes the wallet's seed words.
            keys.view = wm.reduce32(wm.keccak256(keys.spend))
            keys.view_pub = wm.pub(keys.view)
            self.friend = qm.Keys()
            self.ok("generate_from_keys", {"filename": "template", "address": keys.address(),
                                           "spendkey": keys.spend.hex(), "viewkey": keys.view.hex(), "password": "p",
                                           "language": "English"})
            self.fill()
            seed = self.ok("query_key", {"key_type": "mnemonic"})["key"]
            self.ok("close_wallet")
            for suffix in ("", ".keys"):
                shutil.copy(os.path.join(self.wallet_dir, "template" + suffix), TEMPLATES.name)
            FaultShim.template = (keys, self.friend, seed)
        keys, self.friend, seed = FaultShim.template
        return keys, seed

    def copy_of_template(self, name):
        """A copy of the template, open with the password "p"."""
        self.make_template()
        for suffix in ("", ".keys"):
            shutil.copy(os.path.join(TEMPLATES.name, "template" + suffix), os.path.join(self.wallet_dir, name + suffix))
        if self.call("get_height")[1] is None:
            self.ok("close_wallet")
        self.ok("open_wallet", {"filename": name, "password": "p"})


class WriteFaults(FaultShim):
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
        keys, seed = self.make_template()

        # One wallet for the password, and one for the other calls on an
        # existing wallet, open from one fault point to the next.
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
            self.holds("calls", "p")
            return error

        def close():
            error = self.faulted("close_wallet")
            self.assertEqual(self.leftovers(), [], self.point)
            self.holds("calls", "p")
            return error

        def lookahead():
            error = self.faulted("set_subaddress_lookahead", {"major_idx": 2 + self.point % 2, "minor_idx": 7,
                                                              "password": "p"})
            self.assertEqual(self.leftovers(), [], self.point)
            self.holds("calls", "p")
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
                self.current = name
                return error
            return run

        self.recovered = 0
        self.copy_of_template("password")
        self.each_fault("password", change_password)
        # A change whose cache did not move in is finished by the next open.
        self.assertGreater(self.recovered, 0)
        self.copy_of_template("calls")
        for label, run in [("store", store), ("close", close), ("lookahead", lookahead)]:
            self.each_fault(label, run)
        for name, method, params in [
                ("create", "create_wallet", {"language": "English"}),
                ("restore", "restore_deterministic_wallet", {"seed": seed, "restore_height": 0,
                                                             "autosave_current": False}),
                ("keys", "generate_from_keys", {"address": keys.address(), "viewkey": keys.view.hex(),
                                                "spendkey": keys.spend.hex(), "autosave_current": False})]:
            self.each_fault(name, made(name, method, params))

        # A failed store and a kill with the disk still full: the last good
        # store's cache opens.
        self.ok("set_attribute", {"key": "colour", "value": "red"})
        self.arm(1)
        self.assertIn(NO_SPACE, self.call("store")[1][1])
        self.proc.kill()
        self.proc.wait(10)
        self.start_shimmed()
        self.ok("open_wallet", {"filename": self.current, "password": "p"})
        self.assertEqual(self.ok("get_attribute", {"key": "colour"})["value"], "blue")
        self.arm(0)

class DoneCalls(FaultShim):
    """Calls that count as done while their new cache could not move in:
    the keys file changed, and the cache waits in ".new" until a store or an
    open moves it in; no store writes over it or removes it."""

    def store_fails_on_the_move(self, name):
        """The store a user makes, whose move of the waiting cache fails as
        the first move did: nothing of it changes."""
        self.assertEqual(self.leftovers(), [name + ".new"])
        self.assertIn(IO_ERROR, self.call("store")[1][1])
        self.assertEqual(self.leftovers(), [name + ".new"])

    def quit_fails_on_the_write(self):
        """The quit's store, whose write fails; then a power cut."""
        self.arm(1, only_writes=True)
        self.assertIn(NO_SPACE, self.call("close_wallet")[1][1])
        self.killed()

    def test_a_changed_password_keeps_its_cache_through_failed_stores_and_kills(self):
        self.start_shimmed()
        self.copy_of_template("w")
        # A keys file that could not be written leaves the change undone, even
        # when the new password (the same one here) opens the file as it is.
        self.arm(0, onto="w.keys")
        _, error = self.call("change_wallet_password", {"old_password": "p", "new_password": "p"})
        self.assertIsNotNone(error, "a change whose keys file was not written")
        self.assertIn(IO_ERROR, error[1])
        self.assertEqual(self.leftovers(), [])

        self.arm(0, onto="w")
        self.ok("change_wallet_password", {"old_password": "p", "new_password": "q"})
        self.store_fails_on_the_move("w")
        self.killed()
        self.refused("open_wallet", {"filename": "w", "password": "p"}, -1, "Failed to open wallet : Invalid password.")
        # An open that takes the waiting cache but cannot move it in leaves it
        # waiting for the next store in the same way.
        self.arm(0, onto="w")
        self.ok("open_wallet", {"filename": "w", "password": "q"})
        self.store_fails_on_the_move("w")
        self.quit_fails_on_the_write()
        self.refused("open_wallet", {"filename": "w", "password": "p"}, -1, "Failed to open wallet : Invalid password.")
        self.ok("open_wallet", {"filename": "w", "password": "q"})
        self.finds_fill("w")
        self.assertEqual(self.leftovers(), [])

    def test_a_done_call_on_a_wallet_opened_without_its_cache_keeps_what_it_set(self):
        """The cache deleted to scan again, or only the keys file copied: what
        the open wallet then sets lives only in the cache the call leaves
        waiting, which the open after a kill takes. A keys file whose read-back
        fails once replaced still counts the call as done."""
        self.start_shimmed()
        infos = []
        for name in ("m1", "m2"):
            self.ok("create_wallet", {"filename": name, "password": "p", "language": "English"})
            infos.append(self.ok("prepare_multisig", {"enable_multisig_experimental": True})["multisig_info"])
        self.copy_of_template("multisig")
        self.ok("prepare_multisig", {"enable_multisig_experimental": True})
        self.ok("set_subaddress_lookahead", {"major_idx": 1, "minor_idx": 2, "password": "p"})
        friend = [(self.friend.address(), "friend")]
        for name, method, params, password, book, unread, cacheless in [
                ("password", "change_wallet_password", {"old_password": "p", "new_password": "q"}, "q", friend,
                 None, True),
                # The conversion empties the address book.
                ("multisig", "make_multisig", {"multisig_info": infos, "threshold": 2, "password": "p"}, "p", [],
                 None, True),
                ("readback", "change_wallet_password", {"old_password": "p", "new_password": "q"}, "q", friend,
                 "readback.keys", False)]:
            if name != "multisig":
                self.copy_of_template(name)
            self.ok("close_wallet")
            if cacheless:
                os.remove(os.path.join(self.wallet_dir, name))
            self.ok("open_wallet", {"filename": name, "password": "p"})
            # The template's cache holds the fill already.
            if cacheless:
                self.fill()
            with open(os.path.join(self.wallet_dir, name + ".address.txt"), "w") as f:
                f.write(self.ok("get_address")["address"])
            self.arm(0, onto=name, unread=unread)
            self.ok(method, params)
            self.assertEqual(self.leftovers(), [name + ".new"], name)
            address = self.ok("get_address")["address"]
            self.assertEqual(self.address_file(name), address, name)
            self.killed()
            for step in ("open", "store, close and open"):
                if step != "open":
                    self.ok("store")
                    self.ok("close_wallet")
                self.ok("open_wallet", {"filename": name, "password": password})
                self.assertEqual(self.leftovers(), [], (name, step))
                self.assertEqual(self.ok("get_attribute", {"key": "colour"})["value"], "blue", (name, step))
                entries = self.ok("get_address_book").get("entries", [])
                self.assertEqual([(e["address"], e["description"]) for e in entries], book, (name, step))
                self.assertEqual(self.ok("get_address")["address"], address, (name, step))

    def test_multisig_steps_that_count_as_done_keep_their_cache_and_the_own_address(self):
        """A 2-of-3 group: the member in the shimmed service goes through the
        round that sets the group's key and the verification round with the
        moves onto its cache failing, and a kill after each."""
        self.start_shimmed()
        own = (self.proc, self.url, self.auth)
        self.copy_of_template("m0")
        with open(os.path.join(self.wallet_dir, "m0.address.txt"), "w") as f:
            f.write(self.ok("get_address")["address"])
        others = []
        for name in ("m1", "m2"):
            self.start()
            others.append((self.proc, self.url, self.auth))
            self.ok("create_wallet", {"filename": name, "password": "p", "language": "English"})

        def on(member, method, params=None):
            self.proc, self.url, self.auth = member
            return self.ok(method, params)

        infos = []
        for m in [own] + others:
            infos.append(on(m, "prepare_multisig", {"enable_multisig_experimental": True})["multisig_info"])
            # Each subaddress table a step makes stays small.
            on(m, "set_subaddress_lookahead", {"major_idx": 1, "minor_idx": 2, "password": "p"})
        # A refused step leaves the wallet as it was and no file of its own.
        files = self.files_of("m0")
        self.proc, self.url, self.auth = own
        _, error = self.call("make_multisig", {"multisig_info": infos[1:], "threshold": 2, "password": "wrong"})
        self.assertIsNotNone(error)
        self.assertEqual(self.files_of("m0"), files)
        self.assertFalse(self.ok("is_multisig")["multisig"])

        members = [own] + others
        messages = [on(m, "make_multisig", {"multisig_info": infos[:i] + infos[i + 1:], "threshold": 2,
                                            "password": "p"})["multisig_info"] for i, m in enumerate(members)]
        # The conversion empties the address book; what the cache holds from here on.
        self.proc, self.url, self.auth = own
        self.fill()
        self.ok("store")

        def round_of_others():
            return [on(m, "exchange_multisig_keys", {"multisig_info": messages[:i] + messages[i + 1:],
                                                     "password": "p"})["multisig_info"]
                    for i, m in enumerate(members) if i > 0]

        def own_round():
            self.proc, self.url, self.auth = own
            self.arm(0, onto="m0")
            return self.ok("exchange_multisig_keys", {"multisig_info": messages[1:], "password": "p"})

        def reopened():
            self.ok("open_wallet", {"filename": "m0", "password": "p"})
            self.finds_fill("m0")
            address = self.ok("get_address")["address"]
            self.assertEqual(self.ok("get_address_index", {"address": address})["index"], {"major": 0, "minor": 0})
            return address

        # The round that sets the group's key, then failed stores and a kill.
        later = round_of_others()
        mine = own_round()["multisig_info"]
        # The address file follows the keys file in force.
        self.assertEqual(self.address_file("m0"), self.ok("get_address")["address"])
        self.store_fails_on_the_move("m0")
        self.quit_fails_on_the_write()
        own = (self.proc, self.url, self.auth)
        group_address = reopened()
        self.assertEqual(self.ok("is_multisig")["ready"], False)
        self.assertEqual(self.leftovers(), [])
        messages = [mine] + later

        # The verification round, and a kill at once.
        round_of_others()
        self.assertEqual(own_round()["address"], group_address)
        self.killed()
        own = (self.proc, self.url, self.auth)
        self.assertEqual(reopened(), group_address)
        self.assertEqual(self.ok("is_multisig")["ready"], True)

    def test_a_new_wallet_takes_no_file_of_another(self):
        self.start_shimmed()
        keys, seed = self.make_template()
        for name in ("a", "b", "d.mms", "e.new"):
            for suffix in ("", ".keys"):
                shutil.copy(os.path.join(TEMPLATES.name, "template" + suffix),
                            os.path.join(self.wallet_dir, name + suffix))
        before = self.wallet_files()
        clash = 'Invalid filename: the new wallet\'s %s "%s" is the %s of wallet "%s"'
        for name, refusal in [
                ("a.new", clash % ("cache", "a.new", "temporary cache file", "a")),
                ("b.keys.new", clash % ("cache", "b.keys.new", "temporary keys file", "b")),
                ("a.mms", clash % ("cache", "a.mms", "message store", "a")),
                ("a.address.txt", clash % ("cache", "a.address.txt", "address file", "a")),
                ("a.background", clash % ("keys file", "a.background.keys", "background keys file", "a")),
                ("d", clash % ("message store", "d.mms", "cache", "d.mms")),
                ("e", clash % ("temporary cache file", "e.new", "cache", "e.new")),
                ("x.new", 'Invalid filename: "x.new" ends in ".new", as a wallet\'s temporary files do'),
                ("x.new.keys", 'Invalid filename: "x.new" ends in ".new", as a wallet\'s temporary files do')]:
            for method, params in [("create_wallet", {"language": "English"}),
                                   ("restore_deterministic_wallet", {"seed": seed, "restore_height": 0}),
                                   ("generate_from_keys", {"address": keys.address(), "viewkey": keys.view.hex()})]:
                self.refused(method, dict(params, filename=name, password="p"), -1, refusal)
        self.assertEqual(self.wallet_files(), before)
        # A wallet of such a name made before still opens.
        self.ok("open_wallet", {"filename": "e.new", "password": "p"})
        self.finds_fill("e.new")


class FilesOfOtherWallets(FaultShim):
    """Wallets made before the rule on new names, or copied in from a backup,
    whose caches have the names another wallet writes as its temporary or
    address file: the other wallet's calls that would write them fail, naming
    the clash, and leave them byte for byte."""

    clash = 'Wallet "%s" cannot write its %s "%s": it is the cache of wallet "%s". Rename one of the two wallets'

    def copied_in(self, *names):
        """Copies of the template under the names, as a user restores them."""
        self.make_template()
        for name in names:
            for suffix in ("", ".keys"):
                shutil.copy(os.path.join(TEMPLATES.name, "template" + suffix),
                            os.path.join(self.wallet_dir, name + suffix))

    def opened(self, name):
        """The wallet open, the one before closed without its store."""
        if self.call("get_height")[1] is None:
            self.ok("close_wallet", {"autosave_current": False})
        self.ok("open_wallet", {"filename": name, "password": "p"})

    def test_no_call_writes_over_another_wallets_cache(self):
        self.start()
        self.copied_in("e", "e.new", "x", "x.keys.new", "f", "f.new")
        # The cache of f.new is one f could take for its own, of the same
        # account, when its own does not decipher.
        with open(os.path.join(self.wallet_dir, "f"), "r+b") as f:
            cache = bytearray(f.read())
            cache[len(cache) // 2:] = bytes(b ^ 0xFF for b in cache[len(cache) // 2:])
            f.seek(0)
            f.write(cache)
        theirs = ["e.new", "e.new.keys", "x.keys.new", "x.keys.new.keys", "f.new", "f.new.keys"]
        before = self.digests(theirs)
        self.assertIsNotNone(self.call("open_wallet", {"filename": "f", "password": "p"})[1])
        self.assertEqual(self.digests(theirs), before)
        of_e = self.clash % ("e", "temporary cache file", "e.new", "e.new")
        of_x = self.clash % ("x", "temporary keys file", "x.keys.new", "x.keys.new")
        new_password = {"old_password": "p", "new_password": "q"}
        lookahead = {"major_idx": 1, "minor_idx": 3, "password": "p"}
        for name, method, params, refusal in [
                ("e", "store", None, of_e),
                ("e", "close_wallet", None, of_e),
                ("e", "open_wallet", {"filename": "x", "password": "p"}, of_e),
                ("e", "stop_wallet", None, of_e),
                ("e", "change_wallet_password", new_password, of_e),
                ("x", "change_wallet_password", new_password, of_x),
                ("x", "set_subaddress_lookahead", lookahead, of_x),
                ("x", "store", None, None),
                ("x", "close_wallet", None, None)]:
            self.opened(name)
            _, error = self.call(method, params)
            self.assertEqual(error, None if refusal is None else (-1, refusal), (name, method))
            self.assertEqual(self.digests(theirs), before, (name, method))
        # The quit's store.
        self.opened("e")
        self.proc.send_signal(signal.SIGTERM)
        self.assertNotEqual(self.proc.wait(wm.scaled(30)), 0)
        with open(self.log_path, errors="replace") as f:
            self.assertIn(of_e, f.read())
        self.assertEqual(self.digests(theirs), before)

        # Each opens as before, with the password it had, and the copied
        # ones store as before.
        self.start()
        for name in ("e", "e.new", "x", "x.keys.new", "f.new"):
            self.opened(name)
            self.finds_fill(name)
            self.ok("close_wallet", {"autosave_current": name != "e"})
            self.refuses(name, "q")

    def test_a_long_name_is_made_or_refused_as_too_long(self):
        self.start()
        self.make_template()
        # A name of 230 characters gives its background address file 253.
        self.assertEqual(os.pathconf(self.wallet_dir, "PC_NAME_MAX"), 255)
        made = "n" * 230
        self.ok("create_wallet", {"filename": made, "password": "p", "language": "English"})
        self.fill()
        self.ok("change_wallet_password", {"old_password": "p", "new_password": "q"})
        self.ok("close_wallet")
        self.ok("open_wallet", {"filename": made, "password": "q"})
        self.finds_fill(made)
        too_long = "n" * 240
        self.refused("create_wallet", {"filename": too_long, "password": "p", "language": "English"}, -1,
                     'Invalid filename: the new wallet\'s background keys file "%s" is too long for the file system'
                     % (too_long + ".background.keys"))

    def test_no_multisig_step_writes_over_another_wallets_cache(self):
        self.start()
        # The cache of m.address.txt is, by its name, m's address file too.
        self.copied_in("m", "m.address.txt")
        theirs = ["m.address.txt", "m.address.txt.keys"]
        before = self.digests(theirs)
        other = qm.Keys()
        self.ok("generate_from_keys", {"filename": "", "address": other.address(), "spendkey": other.spend.hex(),
                                       "viewkey": other.view.hex(), "password": "p"})
        info = self.ok("prepare_multisig", {"enable_multisig_experimental": True})["multisig_info"]
        self.opened("m")
        self.ok("prepare_multisig", {"enable_multisig_experimental": True})
        self.refused("make_multisig", {"multisig_info": [info], "threshold": 2, "password": "p"}, -1,
                     self.clash % ("m", "address file", "m.address.txt", "m.address.txt"))
        self.assertFalse(self.ok("is_multisig")["multisig"])
        self.ok("close_wallet")
        self.assertEqual(self.digests(theirs), before)
        self.opened("m.address.txt")
        self.finds_fill("m.address.txt")

    def test_a_wallet_whose_own_files_end_as_another_role_keeps_storing(self):
        """A name whose cache ends in ".keys" (or as another file of a
        wallet) is the writing wallet's own: it stores, changes its password,
        closes and opens with what it was given."""
        self.start()
        self.make_template()
        for name in ("k.keys.keys", "a.address.txt", "s.mms", "b.background", "u.unportable"):
            self.ok("create_wallet", {"filename": name, "password": "p", "language": "English"})
            self.fill()
            self.ok("store")
            self.ok("close_wallet")
            self.ok("open_wallet", {"filename": name, "password": "p"})
            self.finds_fill(name)
            self.ok("set_attribute", {"key": "shade", "value": "dark"})
            self.ok("change_wallet_password", {"old_password": "p", "new_password": "q"})
            self.ok("close_wallet")
            self.ok("open_wallet", {"filename": name, "password": "q"})
            self.finds_fill(name)
            self.assertEqual(self.ok("get_attribute", {"key": "shade"})["value"], "dark", name)
            self.ok("close_wallet")
            self.assertEqual(sorted(n for n in os.listdir(self.wallet_dir) if n.endswith(".new")), [], name)

    def test_no_temporary_file_is_written_through_a_link(self):
        """A leftover at a temporary name that leads to another wallet's file,
        in the folder or elsewhere, is never written through: the name is
        made anew, and the other wallet keeps its files byte for byte."""
        self.start()
        self.make_template()
        elsewhere = os.path.join(self.cwd, "elsewhere")
        os.mkdir(elsewhere)
        for suffix in ("", ".keys"):
            shutil.copy(os.path.join(TEMPLATES.name, "template" + suffix), os.path.join(elsewhere, "q" + suffix))
        # o is an account of its own: a cache of p written into it no longer
        # corresponds to its keys.
        self.ok("create_wallet", {"filename": "o", "password": "p", "language": "English"})
        self.fill()
        self.ok("close_wallet")
        theirs = [os.path.join(self.wallet_dir, n) for n in ("o", "o.keys")] + \
                 [os.path.join(elsewhere, n) for n in ("q", "q.keys")]

        def digests():
            found = {}
            for path in theirs:
                with open(path, "rb") as f:
                    found[path] = hashlib.sha256(f.read()).hexdigest()[:16]
            return found

        before = digests()
        self.copied_in("p")
        p = os.path.join(self.wallet_dir, "p")
        password = ["p"]

        def change_password():
            self.ok("change_wallet_password", {"old_password": password[0], "new_password": password[0] + "x"})
            password[0] += "x"

        for temporary, target, link, call in [
                (p + ".new", theirs[0], os.symlink, lambda: self.ok("store")),
                (p + ".new", theirs[2], os.symlink, lambda: self.ok("close_wallet")),
                (p + ".new", theirs[0], os.link, lambda: self.ok("store")),
                (p + ".new", os.path.join(self.wallet_dir, "gone"), os.symlink, lambda: self.ok("store")),
                (p + ".keys.new", theirs[1], os.symlink, change_password),
                (p + ".keys.new", theirs[3], os.symlink, change_password),
                (p + ".keys.new", theirs[1], os.link, change_password)]:
            case = (os.path.basename(temporary), target, link.__name__)
            if self.call("get_height")[1] is None:
                self.ok("close_wallet")
            self.ok("open_wallet", {"filename": "p", "password": password[0]})
            link(target, temporary)
            call()
            self.assertEqual(digests(), before, case)
            self.assertFalse(os.path.lexists(temporary), case)
            self.assertFalse(os.path.lexists(os.path.join(self.wallet_dir, "gone")), case)
        # The message store's temporary name, once p has a store of its own.
        self.ok("close_wallet")
        subprocess.run([MESSAGE_STORE_SETUP, p, password[0]], check=True, stdout=subprocess.DEVNULL)
        for target, link, call in [(theirs[0], os.symlink, "store"), (theirs[2], os.symlink, "close_wallet"),
                                   (theirs[0], os.link, "store")]:
            case = ("p.mms.new", target, link.__name__)
            if self.call("get_height")[1] is None:
                self.ok("close_wallet")
            self.ok("open_wallet", {"filename": "p", "password": password[0]})
            with open(p + ".mms", "rb") as f:
                store = f.read()
            link(target, p + ".mms.new")
            self.ok(call)
            self.assertEqual(digests(), before, case)
            self.assertFalse(os.path.lexists(p + ".mms.new"), case)
            with open(p + ".mms", "rb") as f:
                self.assertNotEqual(f.read(), store, case)
        if self.call("get_height")[1] is None:
            self.ok("close_wallet")
        self.ok("open_wallet", {"filename": "p", "password": password[0]})
        self.finds_fill("p")
        self.ok("close_wallet")
        self.ok("open_wallet", {"filename": "o", "password": "p"})
        self.finds_fill("o")


class ServicePort(wm.Service):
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
