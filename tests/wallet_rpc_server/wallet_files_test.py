#!/usr/bin/env python3
"""Every call of vorn-wallet-rpc that writes, moves or removes a wallet's
files, on wallets whose own names end as another file of a wallet, and on a
wallet with neighbours: a wallet copied in under its name plus one of its
files' suffixes, links at its file names to another wallet's cache, or a
folder at a temporary name; and at the background names: a wallet restored
there while custom background sync is on, a wallet whose keys file is a link
into another folder, or the wallet's own background files of an earlier
background password after its keys file was put back from a backup. In
every cell the wallet opens again under the name it was opened by, with what
it held, leaves no file under a name not its own, every neighbour keeps its
files byte for byte (and what a link leads to, its bytes), and an answer is
success only where the call did all it says. A store that wrote the wallet
is done for every call that stores on its way: only one that wrote nothing
refuses a close. Two rows follow the user who moves the files at the
background names aside: a custom set-up whose main keys write fails (from
a shim preloaded into the service) leaves the background password in force
with its files, and SIGTERM while syncing in the background, once another
wallet's files are at those names, stores nothing and exits with a failure.
One service for the run (stop_wallet's and the SIGTERM rows start it again);
the wallets are copies of templates made once. Then the causes a set-up
names for a wallet name too long to leave room for the background names,
and for a link to nothing at them. Loopback only."""
import os
import shutil
import signal
import subprocess
import tempfile
import unittest

import wallet_methods_test as wm
import query_methods_test as qm
import write_faults_test as wf

TEMPLATES = tempfile.TemporaryDirectory()
CLASH = "Rename one of the two wallets"
# What the service logs when SIGTERM's store failed.
NOT_SAVED = "Failed to save wallet: "
# The refusal of files at the background names that no key of the wallet opens.
NOT_OWN = ('no background key of this wallet opens its background keys file "%s". It and "%s" are another '
           'wallet\'s, or this wallet\'s own from an earlier background password. Move "%s" and "%s" aside, or set '
           'up background sync again with the earlier background password')
# The earlier background password of the third kind at the background names.
EARLIER = "b"


def names_of(opened):
    """The keys file and cache of a wallet opened by the name."""
    if opened.endswith(".keys"):
        return opened, opened[:-len(".keys")]
    return opened + ".keys", opened


def own_files(opened):
    keys, cache = names_of(opened)
    # A copy of an unportable cache keeps any earlier one at its name.
    return {keys, cache, opened + ".mms", cache + ".address.txt", cache + ".unportable", cache + ".unportable.1",
            cache + ".background", cache + ".background.keys", cache + ".background.address.txt"}


# (the wallet's name, the name it is opened by, whether it has a message
# store, what sits beside it: ("wallet", suffixes) copied in under the
# wallet's name plus a suffix, ("link", suffixes) to the cache of wallet o,
# or ("folder", suffixes); or at its background names ("restored", []) wallet
# o restored over them while the wallet syncs in the background under its own
# password, ("linked", []) wallet o with its keys file linked in from another
# folder, ("older", []) the wallet's own background files of the password
# EARLIER, its keys file put back from a backup made before). Links refuse
# only a set-up, at the background keys file's name: one column holds them
# all.
COLUMNS = [("k.keys", "k.keys.keys", False, None),
           ("z.keys.keys", "z.keys.keys.keys", False, None),
           ("w", "w.keys", True, None)] + \
          [("p", "p", suffix == ".mms.new", ("wallet", [suffix]))
           for suffix in (".new", ".keys.new", ".mms.new", ".address.txt", ".unportable", ".background")] + \
          [("p", "p", True, ("link", [".new", ".keys.new", ".mms.new", ".address.txt", ".unportable", ".background",
                                      ".background.keys", ".background.keys.new"]))] + \
          [("p", "p", suffix == ".mms.new", ("folder", [suffix])) for suffix in (".keys.new", ".mms.new")] + \
          [("p", "p", False, (kind, [])) for kind in ("restored", "linked", "older")]
BACKGROUND_KINDS = ("restored", "linked", "older")
# The other background password of the two rows that move the files at the
# background names aside.
OTHER = "c"
# The set-ups that an own older background file refuses, and the one it takes.
OLDER_REFUSED = ("setup_background_sync reuse", "setup_background_sync custom of another password")
# Rows tried only beside some kinds: elsewhere the rows after them do the same.
ONLY_BESIDE = {"setup_background_sync custom of another password": BACKGROUND_KINDS}

PASSWORD = object()
# The name the column's wallet is opened by.
OPENED = object()


class WalletFiles(wf.FaultShim):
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
        self.start_shimmed()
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
        # t syncing in the background under the password EARLIER: its keys
        # file and its background files.
        self.copy("t", "tb")
        self.ok("open_wallet", {"filename": "tb", "password": "p"})
        self.ok("setup_background_sync", {"background_sync_type": "custom-background-password",
                                          "wallet_password": "p", "background_cache_password": EARLIER})
        self.ok("close_wallet")
        for suffix in ("", ".keys", ".background", ".background.keys"):
            shutil.move(os.path.join(self.wallet_dir, "tb" + suffix), os.path.join(TEMPLATES.name, "tb" + suffix))
        self.group = infos
        self.words = wm.seed_words(wm.reduce32(os.urandom(32)), wm.word_list("english"), 3)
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
                  "background_cache_password": EARLIER}
        back = ("open_wallet", {"filename": OPENED, "password": PASSWORD})
        other = qm.Keys()
        prepare = ("prepare_multisig", {"enable_multisig_experimental": True})
        make = ("make_multisig", {"multisig_info": self.group, "threshold": 2, "password": PASSWORD})
        return [
            ("store", [("store", None)]),
            ("close_wallet", [("close_wallet", None)]),
            # Each stores the open wallet before it takes another's place.
            ("open_wallet, create_wallet, restore and generate_from_keys of another",
             [("create_wallet", {"filename": "", "password": "p", "language": "English"}), back,
              ("restore_deterministic_wallet", {"filename": "", "seed": self.words, "password": "p"}), back,
              ("generate_from_keys", {"filename": "g", "address": other.address(), "viewkey": other.view.hex(),
                                      "password": "p"}), back, ("forget", ["g", "g.keys"])]),
            ("set_subaddress_lookahead", [("set_subaddress_lookahead",
                                           {"major_idx": 1, "minor_idx": 3, "password": PASSWORD})]),
            ("setup_background_sync reuse", [("setup_background_sync",
                                              {"background_sync_type": "reuse-wallet-password",
                                               "wallet_password": PASSWORD})]),
            ("setup_background_sync custom of another password",
             [("setup_background_sync", dict(custom, background_cache_password="c"))]),
            ("setup_background_sync custom", [("setup_background_sync", custom)]),
            ("stop_background_sync", [("setup_background_sync", custom), ("start_background_sync", None),
                                      ("stop_background_sync", {"wallet_password": PASSWORD})]),
            ("setup_background_sync off", [("setup_background_sync",
                                            {"background_sync_type": "off", "wallet_password": PASSWORD})]),
            ("open_wallet of a damaged cache", [("damage", None)]),
            ("stop_wallet", [("stop_wallet", None)]),
            ("SIGTERM", [("SIGTERM", None)]),
            # The key in force is EARLIER's when the faulted set-up starts.
            ("failed custom set-up", [("aside", None), ("setup_background_sync", custom),
                                      ("failing", dict(custom, background_cache_password=OTHER)), ("reopen", None),
                                      ("setup_background_sync", custom), ("back", None)]),
            ("SIGTERM while syncing", [("aside", None),
                                       ("setup_background_sync", dict(custom, background_cache_password=OTHER)),
                                       ("start_background_sync", None), ("arrives", None),
                                       ("SIGTERM", "stores nothing"), ("reopen", None), ("clear", None)]),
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
        elsewhere = os.path.join(self.cwd, "elsewhere")
        self.aside_dir = os.path.join(self.cwd, "aside")
        for folder in (self.wallet_dir, elsewhere, self.aside_dir):
            os.makedirs(folder, exist_ok=True)
            for name in os.listdir(folder):
                path = os.path.join(folder, name)
                shutil.rmtree(path) if os.path.isdir(path) and not os.path.islink(path) else os.remove(path)
        keys, _ = names_of(opened)
        kind, suffixes = beside or (None, [])
        background, background_keys = cache + ".background", cache + ".background.keys"
        self.copy("tb" if kind == "restored" else "t", cache, keys)
        if has_store:
            subprocess.run([wf.MESSAGE_STORE_SETUP, os.path.join(self.wallet_dir, opened), "p"], check=True,
                           stdout=subprocess.DEVNULL)
        self.copy("o", "o")
        theirs = ["o", "o.keys"]
        # The wallets beside it, by the name they open by, and their template.
        wallets = {"o": "o"}
        extra = set()
        for suffix in suffixes:
            if kind == "wallet":
                self.copy("t", cache + suffix)
                theirs += [cache + suffix, cache + suffix + ".keys"]
                wallets[cache + suffix] = "t"
            elif kind == "link":
                os.symlink(os.path.join(self.wallet_dir, "o"), os.path.join(self.wallet_dir, cache + suffix))
            else:
                os.mkdir(os.path.join(self.wallet_dir, cache + suffix))
            if kind != "wallet":
                extra.add(cache + suffix)
        if kind == "restored":
            self.copy("o", background)
            theirs += [background, background_keys]
            wallets[background] = "o"
        elif kind == "linked":
            target = os.path.join(elsewhere, background_keys)
            shutil.copy(os.path.join(TEMPLATES.name, "o"), os.path.join(self.wallet_dir, background))
            shutil.copy(os.path.join(TEMPLATES.name, "o.keys"), target)
            os.symlink(target, os.path.join(self.wallet_dir, background_keys))
            theirs += [background, os.path.relpath(target, self.wallet_dir)]
            wallets[background] = "o"
            extra.add(background_keys)
        elif kind == "older":
            for suffix in (".background", ".background.keys"):
                shutil.copy(os.path.join(TEMPLATES.name, "tb" + suffix), os.path.join(self.wallet_dir, cache + suffix))
        before = self.digests(theirs)
        # The own older files stay as they are until the set-up with their password.
        older = self.digests([background, background_keys]) if kind == "older" else None
        # Whether what stands at the background names is not the wallet's own.
        self.at_background = kind in BACKGROUND_KINDS or kind in ("wallet", "link") and bool(
            {".background", ".background.keys"} & set(suffixes))
        # What the user moved aside from those names, and what arrived there
        # in a row with its digests.
        self.moved, self.arrived = [], {}
        # The mode the column started in, which the last background row puts back.
        start_mode = {"background_sync_type": "custom-background-password", "wallet_password": PASSWORD,
                      "background_cache_password": EARLIER} if kind == "restored" else \
            {"background_sync_type": "off", "wallet_password": PASSWORD}

        def filled(params):
            """The params with the password in force and the name opened by."""
            return {k: self.password if v is PASSWORD else opened if v is OPENED else v
                    for k, v in (params or {}).items()}

        self.password = "p"
        self.ok("open_wallet", {"filename": opened, "password": "p"})
        for row, calls in rows:
            if kind not in ONLY_BESIDE.get(row, (kind,)):
                continue
            case = (opened, beside, row)
            # What only this row's store keeps.
            self.ok("set_attribute", {"key": "shade", "value": row})
            refused = False
            for method, params in calls:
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
                if method == "SIGTERM":
                    own = self.digests([keys, cache])
                    logged = os.path.getsize(self.log_path)
                    self.proc.send_signal(signal.SIGTERM)
                    stored = self.proc.wait(wm.scaled(30)) == 0
                    if params == "stores nothing":
                        # Syncing writes only the background files, which are another wallet's now.
                        self.assertFalse(stored, case)
                        self.assertEqual(self.digests([keys, cache]), own, case)
                        with open(self.log_path, errors="replace") as f:
                            f.seek(logged)
                            self.assertIn(NOT_SAVED, f.read(), case)
                    elif not stored:
                        # The service stores the wallet on its way down; a
                        # store that wrote nothing ends it with a failure.
                        self.assertIn(kind, ("wallet", "folder"), case)
                        refused = True
                    self.start_shimmed()
                    continue
                if method == "forget":
                    # The other wallet made in the row goes.
                    for name in params:
                        os.remove(os.path.join(self.wallet_dir, name))
                    continue
                if method == "aside":
                    self.move_aside(cache, case)
                    continue
                if method == "back" or method == "arrives" and self.moved:
                    self.move_back(case)
                    continue
                if method == "arrives":
                    # Another wallet restored at the background names.
                    self.copy("o", background)
                    self.arrived = self.digests([background, background_keys])
                    self.at_background = True
                    continue
                if method == "reopen":
                    if self.call("get_height")[1] is None:
                        refused = self.closed(beside, cache, case) or refused
                    self.ok("open_wallet", {"filename": opened, "password": self.password})
                    continue
                if method == "clear":
                    # The user moves them aside again and puts the column's mode back.
                    self.move_aside(cache, case)
                    self.ok("setup_background_sync", filled(start_mode))
                    if self.arrived:
                        self.moved, self.arrived = [], {}
                    else:
                        self.move_back(case)
                    continue
                if method == "failing":
                    # The main keys file's write fails with an I/O error.
                    self.arm(0, onto=keys)
                    _, error = self.call("setup_background_sync", filled(params))
                    self.arm(0)
                    self.assertIsNotNone(error, case)
                    self.assertIn(keys, error[1], case)
                    self.assertIn(wf.IO_ERROR, error[1], case)
                    continue
                # The rounds go on from a conversion done in the row before.
                if method in ("prepare_multisig", "make_multisig") and self.ok("is_multisig")["multisig"]:
                    continue
                _, error = self.call(method, filled(params) or None)
                if method == "stop_wallet" and error is None:
                    self.proc.wait(wm.scaled(30))
                    self.start_shimmed()
                if error is not None:
                    self.refusal(error, beside, cache, case)
                    refused = True
                    break
                if method == "change_wallet_password":
                    self.password = "q"
            if self.call("get_height")[1] is None:
                refused = self.closed(beside, cache, case) or refused
            if kind == "older" and row.startswith("setup_background_sync"):
                self.assertEqual(refused, row in OLDER_REFUSED, case)
            if row == "setup_background_sync custom":
                older = None
            if older is not None:
                self.assertEqual(self.digests([background, background_keys]), older, case)
            # A row broken off before it put back what the user moved aside.
            if self.moved:
                self.move_back(case)
            if self.arrived:
                self.assertEqual(self.digests(list(self.arrived)), self.arrived, case)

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
            if kind == "linked":
                self.assertEqual(os.readlink(os.path.join(self.wallet_dir, background_keys)), target, case)
        self.closed(beside, cache, column)
        # Byte for byte the templates' copies, they open as the templates did;
        # each is closed as it was found.
        for name, template in wallets.items():
            self.ok("open_wallet", {"filename": name, "password": "p"})
            self.finds_marks(template, (column, name))
            self.ok("close_wallet", {"autosave_current": False})

    def move_aside(self, cache, case):
        """The user moves what stands at the background names, not the
        wallet's own, out of the wallet folder."""
        if not self.at_background:
            return
        if self.arrived:
            self.assertEqual(self.digests(list(self.arrived)), self.arrived, case)
        for name in (cache + ".background", cache + ".background.keys"):
            if os.path.lexists(os.path.join(self.wallet_dir, name)):
                os.rename(os.path.join(self.wallet_dir, name), os.path.join(self.aside_dir, name))
                self.moved.append(name)
        self.at_background = False

    def move_back(self, case):
        """Puts back what the user moved aside, over the wallet's own files
        at those names."""
        for name in self.moved:
            os.replace(os.path.join(self.aside_dir, name), os.path.join(self.wallet_dir, name))
        self.moved = []
        self.at_background = True

    def closed(self, beside, cache, case):
        """Closes the wallet with its store, which is refused only where it
        wrote nothing; one refused closes without it. Whether the store was
        refused."""
        _, error = self.call("close_wallet")
        if error is None:
            return False
        self.refusal(error, beside, cache, case, background=False)
        self.ok("close_wallet", {"autosave_current": False})
        return True

    def refusal(self, error, beside, cache, case, background=True):
        """A call may be refused only for what stands beside the wallet, and
        its answer names the file in the way; files at the background names
        are named with the ways out, and refuse no store."""
        kind, suffixes = beside or (None, [])
        names = (cache + ".background.keys", cache + ".background")
        if background and self.at_background and NOT_OWN % (names + names) in error[1]:
            return
        self.assertIn(kind, ("wallet", "folder"), (case, error))
        if kind == "wallet":
            self.assertIn(CLASH, error[1], case)
        else:
            self.assertIn('%s": Is a directory' % (cache + suffixes[0]), error[1], case)


class BackgroundCauses(wm.Service):
    def test_a_set_up_names_what_is_at_the_background_names(self):
        """A wallet name that leaves no room for the background names refuses
        only the set-up that writes background files; a link to nothing
        there is named as one by every set-up, and the wallet closes with
        its store."""
        self.start()
        custom = {"background_sync_type": "custom-background-password", "wallet_password": "p",
                  "background_cache_password": "b"}
        # A wallet copied in under a name of 245 bytes: its own files fit in
        # 255, "NAME.background.keys" does not.
        name = "n" * 245
        self.ok("create_wallet", {"filename": "s", "password": "p", "language": "English"})
        self.ok("close_wallet")
        for suffix in ("", ".keys"):
            os.rename(os.path.join(self.wallet_dir, "s" + suffix), os.path.join(self.wallet_dir, name + suffix))
        self.ok("open_wallet", {"filename": name, "password": "p"})
        for mode in ("reuse-wallet-password", "off"):
            self.ok("setup_background_sync", {"background_sync_type": mode, "wallet_password": "p"})
        self.refused("setup_background_sync", custom, -1,
                     'Wallet "%s" cannot set up background sync: there is no room for its background files: the name '
                     'of its background keys file "%s.background.keys" is too long for the file system. Rename the '
                     'wallet to a shorter name to give them room' % (name, name))
        self.ok("close_wallet")
        self.ok("open_wallet", {"filename": name, "password": "p"})

        self.ok("create_wallet", {"filename": "d", "password": "p", "language": "English"})
        gone = os.path.join(self.cwd, "gone")
        os.symlink(gone, os.path.join(self.wallet_dir, "d.background.keys"))
        for params in (custom, {"background_sync_type": "reuse-wallet-password", "wallet_password": "p"}):
            self.refused("setup_background_sync", params, -1,
                         'Wallet "d" cannot set up background sync: its background keys file "d.background.keys" is '
                         'a link to "%s", where nothing is. Put back what it links to, or remove the link' % gone)
        self.ok("close_wallet")
        self.assertEqual(os.readlink(os.path.join(self.wallet_dir, "d.background.keys")), gone)


if __name__ == "__main__":
    unittest.main(verbosity=2)
