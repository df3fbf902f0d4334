#!/usr/bin/env python3
"""Every call of vorn-wallet-rpc that writes, moves or removes a wallet's
files, on wallets whose own names end as another file of a wallet, and on a
wallet with neighbours: a wallet copied in under its name plus one of its
files' suffixes, links at its file names to another wallet's cache, or a
folder at a temporary name. In every cell the wallet opens again under the
name it was opened by, with what it held, leaves no file under a name not
its own, and every neighbour keeps its files byte for byte. One service for
the run (stop_wallet's row starts it again); the wallets are copies of
templates made once. Loopback only."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import wallet_methods_test as wm
import query_methods_test as qm

MESSAGE_STORE_SETUP = os.path.abspath(sys.argv.pop(1))
TEMPLATES = tempfile.TemporaryDirectory()
CLASH = "Rename one of the two wallets"


def names_of(opened):
    """The keys file and cache of a wallet opened by the name."""
    if opened.endswith(".keys"):
        return opened, opened[:-len(".keys")]
    return opened + ".keys", opened


def own_files(opened):
    keys, cache = names_of(opened)
    return {keys, cache, opened + ".mms", cache + ".address.txt", cache + ".unportable", cache + ".background",
            cache + ".background.keys", cache + ".background.address.txt"}


# (the wallet's name, the name it is opened by, whether it has a message
# store, what sits beside it: ("wallet", suffixes) copied in under the
# wallet's name plus a suffix, ("link", suffixes) to the cache of wallet o,
# or ("folder", suffixes)). Links never refuse a call: one column holds them
# all.
COLUMNS = [("k.keys", "k.keys.keys", False, None),
           ("z.keys.keys", "z.keys.keys.keys", False, None),
           ("w", "w.keys", True, None)] + \
          [("p", "p", suffix == ".mms.new", ("wallet", [suffix]))
           for suffix in (".new", ".keys.new", ".mms.new", ".address.txt", ".unportable", ".background")] + \
          [("p", "p", True, ("link", [".new", ".keys.new", ".mms.new", ".address.txt", ".unportable", ".background",
                                      ".background.keys", ".background.keys.new"]))] + \
          [("p", "p", suffix == ".mms.new", ("folder", [suffix])) for suffix in (".keys.new", ".mms.new")]

PASSWORD = object()


class WalletFiles(wm.Service):
    def template(self, name, keys):
        """A wallet from the keys with the marks and small subaddress
        tables, closed and kept as a template; its first multisig message."""
        self.ok("generate_from_keys", {"filename": name, "address": keys.address(), "spendkey": keys.spend.hex(),
                                       "viewkey": keys.view.hex(), "password": "p", "language": "English"})
        self.ok("set_subaddress_lookahead", {"major_idx": 1, "minor_idx": 2, "password": "p"})
        info = self.ok("prepare_multisig", {"enable_multisig_experimental": True})["multisig_info"]
        # Without its cache it opens with the small table alone, cheap to open
        # for every cell.
        self.ok("close_wallet", {"autosave_current": False})
        os.remove(os.path.join(self.wallet_dir, name))
        self.ok("open_wallet", {"filename": name, "password": "p"})
        self.ok("set_attribute", {"key": "colour", "value": name})
        self.ok("add_address_book", {"address": self.friend.address(), "description": name})
        self.ok("close_wallet")
        for suffix in ("", ".keys"):
            shutil.move(os.path.join(self.wallet_dir, name + suffix), os.path.join(TEMPLATES.name, name + suffix))
        return info

    def copy(self, template, cache, keys=None):
        shutil.copy(os.path.join(TEMPLATES.name, template), os.path.join(self.wallet_dir, cache))
        shutil.copy(os.path.join(TEMPLATES.name, template + ".keys"),
                    os.path.join(self.wallet_dir, keys or cache + ".keys"))

    def finds_marks(self, template, case):
        self.assertEqual(self.ok("get_attribute", {"key": "colour"})["value"], template, case)
        entries = self.ok("get_address_book").get("entries", [])
        self.assertEqual([e["description"] for e in entries], [template], case)

    def setUp(self):
        super().setUp()
        self.start()
        self.friend = qm.Keys()
        os.makedirs(self.wallet_dir, exist_ok=True)
        # The others of a 2-of-3 group, their first messages and, after the
        # template's, their second: every wallet tried is the template's copy.
        infos = []
        for name in ("m1", "m2"):
            self.ok("create_wallet", {"filename": name, "password": "p", "language": "English"})
            self.ok("set_subaddress_lookahead", {"major_idx": 1, "minor_idx": 2, "password": "p"})
            infos.append(self.ok("prepare_multisig", {"enable_multisig_experimental": True})["multisig_info"])
            self.ok("close_wallet")
        own = self.template("t", qm.Keys())
        self.template("o", qm.Keys())
        self.group = infos
        self.second = []
        for i, name in enumerate(("m1", "m2")):
            self.ok("open_wallet", {"filename": name, "password": "p"})
            self.second.append(self.ok("make_multisig", {"multisig_info": [own, infos[1 - i]], "threshold": 2,
                                                         "password": "p"})["multisig_info"])
            self.ok("close_wallet")
        for name in os.listdir(self.wallet_dir):
            os.remove(os.path.join(self.wallet_dir, name))

    def rows(self):
        """Each row: the calls a client makes, one after the other on the same
        wallet, each on what the rows before left."""
        custom = {"background_sync_type": "custom-background-password", "wallet_password": PASSWORD,
                  "background_cache_password": "b"}
        prepare = ("prepare_multisig", {"enable_multisig_experimental": True})
        make = ("make_multisig", {"multisig_info": self.group, "threshold": 2, "password": PASSWORD})
        return [
            ("store", [("store", None)]),
            ("close_wallet", [("close_wallet", None)]),
            ("set_subaddress_lookahead", [("set_subaddress_lookahead",
                                           {"major_idx": 1, "minor_idx": 3, "password": PASSWORD})]),
            ("setup_background_sync reuse", [("setup_background_sync",
                                              {"background_sync_type": "reuse-wallet-password",
                                               "wallet_password": PASSWORD})]),
            ("setup_background_sync custom", [("setup_background_sync", custom)]),
            ("stop_background_sync", [("setup_background_sync", custom), ("start_background_sync", None),
                                      ("stop_background_sync", {"wallet_password": PASSWORD})]),
            ("setup_background_sync off", [("setup_background_sync",
                                            {"background_sync_type": "off", "wallet_password": PASSWORD})]),
            ("open_wallet of a damaged cache", [("damage", None)]),
            ("stop_wallet", [("stop_wallet", None)]),
            ("change_wallet_password", [("change_wallet_password",
                                         {"old_password": PASSWORD, "new_password": "q"})]),
            ("make_multisig", [prepare, make]),
            ("exchange_multisig_keys", [prepare, make, ("exchange_multisig_keys",
                                                        {"multisig_info": self.second, "password": PASSWORD})]),
        ]

    def test_every_call_keeps_the_own_names_and_the_neighbours_files(self):
        rows = self.rows()
        for column in COLUMNS:
            with self.subTest(column=column):
                self.column(column, rows)

    def column(self, column, rows):
        cache, opened, has_store, beside = column
        # A failed column may have left its wallet open.
        if self.call("get_height")[1] is None:
            self.call("close_wallet", {"autosave_current": False})
        for name in os.listdir(self.wallet_dir):
            path = os.path.join(self.wallet_dir, name)
            shutil.rmtree(path) if os.path.isdir(path) and not os.path.islink(path) else os.remove(path)
        keys, _ = names_of(opened)
        self.copy("t", cache, keys)
        if has_store:
            subprocess.run([MESSAGE_STORE_SETUP, os.path.join(self.wallet_dir, opened), "p"], check=True,
                           stdout=subprocess.DEVNULL)
        self.copy("o", "o")
        theirs = ["o", "o.keys"]
        extra = set()
        kind, suffixes = beside or (None, [])
        for suffix in suffixes:
            if kind == "wallet":
                self.copy("t", cache + suffix)
                theirs += [cache + suffix, cache + suffix + ".keys"]
            elif kind == "link":
                os.symlink(os.path.join(self.wallet_dir, "o"), os.path.join(self.wallet_dir, cache + suffix))
            else:
                os.mkdir(os.path.join(self.wallet_dir, cache + suffix))
            if kind != "wallet":
                extra.add(cache + suffix)
        before = self.digests(theirs)

        self.password = "p"
        self.ok("open_wallet", {"filename": opened, "password": "p"})
        for row, calls in rows:
            case = (opened, beside, row)
            # What only this row's store keeps.
            self.ok("set_attribute", {"key": "shade", "value": row})
            refused = False
            for method, params in calls:
                params = {k: self.password if v is PASSWORD else v for k, v in (params or {}).items()} or None
                if method == "damage":
                    refused = self.closed(beside, cache, case) or refused
                    path = os.path.join(self.wallet_dir, cache)
                    with open(path, "rb") as f:
                        stored = f.read()
                    damaged = bytearray(stored)
                    damaged[len(damaged) // 2:] = bytes(b ^ 0xFF for b in damaged[len(damaged) // 2:])
                    with open(path, "wb") as f:
                        f.write(damaged)
                    self.assertIsNotNone(self.call("open_wallet", {"filename": opened, "password": self.password})[1],
                                         case)
                    # The user puts the cache back from a backup.
                    with open(path, "wb") as f:
                        f.write(stored)
                    continue
                # The rounds go on from a conversion done in the row before.
                if method in ("prepare_multisig", "make_multisig") and self.ok("is_multisig")["multisig"]:
                    continue
                _, error = self.call(method, params)
                if method == "stop_wallet" and error is None:
                    self.proc.wait(wm.scaled(30))
                    self.start()
                if error is not None:
                    self.refusal(error, beside, cache, case)
                    refused = True
                    break
                if method == "change_wallet_password":
                    self.password = "q"
            if self.call("get_height")[1] is None:
                refused = self.closed(beside, cache, case) or refused

            self.ok("open_wallet", {"filename": opened, "password": self.password})
            self.assertEqual(self.ok("get_attribute", {"key": "colour"})["value"], "t", case)
            if not refused:
                self.assertEqual(self.ok("get_attribute", {"key": "shade"})["value"], row, case)
            # The multisig conversion empties the address book.
            if not self.ok("is_multisig")["multisig"]:
                self.assertEqual([e["description"] for e in self.ok("get_address_book").get("entries", [])], ["t"],
                                 case)
            self.assertEqual(self.digests(theirs), before, case)
            left = set(os.listdir(self.wallet_dir)) - own_files(opened) - set(theirs) - extra
            self.assertEqual(left, set(), case)
            if kind == "folder":
                self.assertTrue(os.path.isdir(os.path.join(self.wallet_dir, cache + suffixes[0])), case)
        self.ok("close_wallet", {"autosave_current": False})
        # Byte for byte the templates' copies, they open as the templates did.
        for name in theirs[::2]:
            self.ok("open_wallet", {"filename": name, "password": "p"})
            self.finds_marks("o" if name == "o" else "t", (column, name))
            self.ok("close_wallet", {"autosave_current": False})

    def closed(self, beside, cache, case):
        """Closes the wallet with its store; one refused closes without it.
        Whether the store was refused."""
        _, error = self.call("close_wallet")
        if error is None:
            return False
        self.refusal(error, beside, cache, case)
        self.ok("close_wallet", {"autosave_current": False})
        return True

    def refusal(self, error, beside, cache, case):
        """A call may be refused only for what stands beside the wallet, and
        its answer names the file in the way."""
        kind, suffixes = beside or (None, [])
        self.assertIn(kind, ("wallet", "folder"), (case, error))
        if kind == "wallet":
            self.assertIn(CLASH, error[1], case)
        else:
            self.assertIn('%s": Is a directory' % (cache + suffixes[0]), error[1], case)


if __name__ == "__main__":
    unittest.main(verbosity=2)
