#!/usr/bin/env python3
"""The wallet file and background-sync methods of vorn-wallet-rpc, driven as
the GUI drives them, against the test node. Loopback only.

Addresses and seed words are checked against models built here from
PyNaCl and PyCryptodome, not from the service's own code."""
import hashlib
import http.server
import json
import os
import re
import secrets
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

import nacl.bindings as nb
import requests
from Cryptodome.Hash import keccak
from requests.auth import HTTPDigestAuth

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from free_port import free_port  # noqa: E402
from tied import tied  # noqa: E402
from time_scale import scaled  # noqa: E402

BINARY = os.path.abspath(sys.argv.pop(1))
TEST_NODE = os.path.abspath(sys.argv.pop(1))
SOURCE = os.path.abspath(sys.argv.pop(1))

L = 2 ** 252 + 27742317777372353535851937790883648493
MAIN_PREFIX = 66
ALPHABET = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"
ENC_SIZES = [0, 2, 3, 5, 6, 7, 9, 10, 11]


def drain(proc):
    # At the higher log levels the service also writes to its console: keep
    # the pipes drained so that it never blocks on a full one.
    for pipe in (proc.stdout, proc.stderr):
        threading.Thread(target=pipe.read, daemon=True).start()


def keccak256(data):
    return keccak.new(digest_bits=256, data=data).digest()


def reduce32(b):
    return (int.from_bytes(b, "little") % L).to_bytes(32, "little")


def pub(sec):
    return nb.crypto_scalarmult_ed25519_base_noclamp(sec)


def b58encode(data):
    out = ""
    for i in range(0, len(data), 8):
        block = data[i:i + 8]
        n = int.from_bytes(block, "big")
        s = ""
        for _ in range(ENC_SIZES[len(block)]):
            n, r = divmod(n, 58)
            s = ALPHABET[r] + s
        out += s
    return out


def varint(n):
    out = bytearray()
    while True:
        b = n & 0x7F
        n >>= 7
        out.append(b | 0x80 if n else b)
        if not n:
            return bytes(out)


def main_address(spend_pub, view_pub):
    data = varint(MAIN_PREFIX) + spend_pub + view_pub
    return b58encode(data + keccak256(data)[:4])


def address_of_seed(seed32):
    spend = reduce32(seed32)
    view = reduce32(keccak256(spend))
    return main_address(pub(spend), pub(view))


def word_list(name):
    with open(os.path.join(SOURCE, "src", "mnemonics", "language_%s.cpp" % name), encoding="utf-8") as f:
        text = f.read()
    body = text[text.index("words[word_count] = {"):]
    return re.findall(r'"([^"]*)"', body[:body.index("};")])


def seed_words(seed32, words, prefix_len):
    n = len(words)
    out = []
    for i in range(0, 32, 4):
        x = int.from_bytes(seed32[i:i + 4], "little")
        w1 = x % n
        w2 = (x // n + w1) % n
        w3 = (x // n // n + w2) % n
        out += [words[w1], words[w2], words[w3]]
    crc = zlib.crc32("".join(w[:prefix_len] for w in out).encode())
    out.append(out[crc % len(out)])
    return " ".join(out)


class RecordingNode:
    """A node stand-in that records each request's path and headers."""

    def __init__(self, height=4321):
        self.requests = []
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
                outer.requests.append((self.path, self.headers.get("Content-Type"), body))
                reply = json.dumps({"status": "OK", "height": height, "untrusted": False, "hash": ""}).encode()
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(reply)))
                self.end_headers()
                self.wfile.write(reply)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Service(unittest.TestCase):
    log_level = "0"

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.cwd = self.tmp.name
        self.wallet_dir = os.path.join(self.cwd, "wallets")
        self.log_path = os.path.join(self.cwd, "rpc.log")
        self.procs = []
        self.node = subprocess.Popen(tied([TEST_NODE]), stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.procs.append(self.node)
        self.node_port = int(self.node.stdout.readline())

    def end_node(self):
        """Ends the node program by closing its input: killed, one serving a
        node core's chain would leave that chain's folder behind."""
        self.node.stdin.close()
        try:
            self.node.wait(30)
        except subprocess.TimeoutExpired:
            self.node.kill()
            self.node.wait(5)

    def serve(self, scenario_text):
        """Replaces the node with one serving the scenario file's chain."""
        self.end_node()
        scenario = os.path.join(self.cwd, "scenario")
        with open(scenario, "w") as f:
            f.write(scenario_text)
        self.node = subprocess.Popen(tied([TEST_NODE, scenario]), stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.procs.append(self.node)
        self.node_port = int(self.node.stdout.readline())

    def node_line(self, line):
        """One command to the node program and the words of its answer."""
        self.node.stdin.write(line + "\n")
        self.node.stdin.flush()
        return self.node.stdout.readline().split()

    def open(self, name, keys, spend=True):
        """Opens the named wallet, made from the keys the first time, and refreshes it."""
        if self.call("get_height")[1] is None:
            self.ok("close_wallet")
        params = {"filename": name, "address": keys.address(), "viewkey": keys.view.hex(), "password": "p"}
        if spend:
            params["spendkey"] = keys.spend.hex()
        if os.path.exists(os.path.join(self.wallet_dir, name + ".keys")):
            self.ok("open_wallet", {"filename": name, "password": "p"})
        else:
            self.ok("generate_from_keys", params)
        self.ok("refresh")

    def tearDown(self):
        if self.node.poll() is None:
            self.end_node()
        for p in self.procs:
            if p.poll() is None:
                p.kill()
                p.wait(5)
        self.tmp.cleanup()

    def start(self, node_port=None, log_level=None, port=None, env=None):
        port = port or free_port()
        args = [BINARY, "--wallet-dir", self.wallet_dir, "--rpc-bind-ip", "127.0.0.1", "--rpc-bind-port", str(port),
                "--daemon-address", "127.0.0.1:%d" % (node_port or self.node_port), "--rpc-ssl", "disabled",
                "--daemon-ssl", "disabled", "--allow-mismatched-daemon-version", "--log-file", self.log_path,
                "--log-level", log_level or self.log_level]
        proc = subprocess.Popen(tied(args), cwd=self.cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=env)
        self.procs.append(proc)
        login = os.path.join(self.cwd, "ostrel-wallet-rpc.%d.login" % port)
        deadline = time.time() + scaled(20)
        while not (os.path.exists(login) and os.path.getsize(login) == 31):
            if proc.poll() is not None:
                self.fail("exited %d: %r" % (proc.returncode, proc.communicate()))
            if time.time() > deadline:
                self.fail("no login file")
            time.sleep(0.05)
        with open(login) as f:
            password = f.read()[7:]
        self.proc = proc
        self.url = "http://127.0.0.1:%d/json_rpc" % port
        self.auth = HTTPDigestAuth("ostrel", password)
        return proc

    def raw(self, method, params=None):
        body = {"jsonrpc": "2.0", "id": 1, "method": method}
        if params is not None:
            body["params"] = params
        return requests.post(self.url, json=body, auth=self.auth, timeout=scaled(60))

    def call(self, method, params=None):
        reply = self.raw(method, params).json()
        if "error" in reply:
            return None, (reply["error"]["code"], reply["error"]["message"])
        return reply["result"], None

    def ok(self, method, params=None):
        result, error = self.call(method, params)
        self.assertIsNone(error, method)
        return result

    def refused(self, method, params, code, message):
        result, error = self.call(method, params)
        self.assertEqual(error, (code, message), method)

    def digests(self, names):
        """The wallet folder's files' digests, which a failure shows in a line."""
        found = {}
        for name in names:
            with open(os.path.join(self.wallet_dir, name), "rb") as f:
                found[name] = hashlib.sha256(f.read()).hexdigest()[:16]
        return found

    def wallet_files(self):
        if not os.path.isdir(self.wallet_dir):
            return {}
        return {n: os.stat(os.path.join(self.wallet_dir, n)).st_mtime_ns for n in os.listdir(self.wallet_dir)}


class FileMethods(Service):
    def test_version_and_languages(self):
        self.start()
        self.assertEqual(self.ok("get_version"), {"version": 65567, "release": False})
        r = self.raw("get_languages")
        langs = r.json()["result"]
        english = ["German", "English", "Spanish", "French", "Italian", "Dutch", "Portuguese", "Russian",
                   "Japanese", "Chinese (simplified)", "Esperanto", "Lojban"]
        local = ["Deutsch", "English", "Español", "Français", "Italiano", "Nederlands", "Português",
                 "русский язык", "日本語", "简体中文 (中国)", "Esperanto", "Lojban"]
        self.assertEqual(sorted(langs["languages"]), sorted(english))
        self.assertEqual(sorted(langs["languages_local"]), sorted(local))
        self.assertEqual(len(langs["languages"]), 12)
        for e, n in zip(langs["languages"], langs["languages_local"]):
            self.assertEqual(english.index(e), local.index(n))
        # The native names travel as UTF-8 bytes.
        self.assertIn("日本語".encode("utf-8"), r.content)

    def test_create_asks_the_node_height(self):
        node = RecordingNode()
        try:
            self.start(node.port)
            self.assertEqual(self.ok("create_wallet", {"filename": "w1", "password": "pw", "language": "English"}),
                             {})
            gets = [r for r in node.requests if r[0] == "/getheight"]
            self.assertEqual(len(gets), 1)
            self.assertEqual(gets[0][1], "application/json; charset=utf-8")
            self.assertTrue(os.path.exists(os.path.join(self.wallet_dir, "w1.keys")))
        finally:
            node.close()

    def test_create_with_the_node_down_still_succeeds_and_logs(self):
        dead = free_port()
        self.start(dead, log_level="net.http:INFO")
        self.assertEqual(self.ok("create_wallet", {"filename": "w", "password": "", "language": "English"}), {})
        self.assertTrue(os.path.exists(os.path.join(self.wallet_dir, "w.keys")))
        self.refused("create_wallet", {"filename": "x", "password": "", "language": ""}, -1, "Unknown language: ")
        self.refused("create_wallet", {"filename": "w", "password": "", "language": "English"}, -21,
                     "Cannot create wallet. Already exists.")
        self.ok("stop_wallet")
        self.proc.wait(10)
        with open(self.log_path, errors="replace") as f:
            self.assertIn("Failed to invoke http request to  /getheight", f.read())

    def test_names_and_directory_checks(self):
        self.start()
        self.ok("create_wallet", {"filename": "a", "password": "pa", "language": "English"})
        before = self.wallet_files()
        time.sleep(0.02)
        for name in ["../a", "a/b", "a\\b", "c:d"]:
            for method in ["create_wallet", "open_wallet", "restore_deterministic_wallet", "generate_from_keys"]:
                params = {"filename": name, "password": "pa", "language": "English", "seed": "x", "viewkey": "x",
                          "address": "x"}
                self.refused(method, params, -1, "Invalid filename")
        self.assertEqual(self.wallet_files(), before)

    def test_open_close_and_wrong_password(self):
        self.start()
        self.ok("create_wallet", {"filename": "a", "password": "pa", "language": "English"})
        self.ok("create_wallet", {"filename": "b", "password": "pb", "language": "English"})
        self.refused("open_wallet", {"filename": "a", "password": "wrong"}, -1,
                     "Failed to open wallet : Invalid password.")
        self.refused("open_wallet", {"filename": "missing", "password": "pa"}, -1,
                     "Failed to open wallet : file not found \"%s/missing.keys\"" % self.wallet_dir)
        # "b" is still open and can be stored.
        self.ok("store")
        self.ok("open_wallet", {"filename": "a", "password": "pa"})
        mtimes = self.wallet_files()
        time.sleep(0.05)
        # Without params the defaults apply: the open wallet is stored first.
        self.ok("open_wallet", {"filename": "b", "password": "pb", "autosave_current": False})
        self.assertEqual(self.wallet_files(), mtimes)
        self.ok("close_wallet", {"autosave_current": False})
        self.refused("store", None, -13, "No wallet file")
        self.refused("close_wallet", None, -13, "No wallet file")

    def test_positional_params_skip_the_autosave(self):
        self.start()
        self.ok("create_wallet", {"filename": "a", "password": "pa", "language": "English"})
        self.ok("store")
        mtimes = self.wallet_files()
        time.sleep(0.05)
        # Positional "params" leave every field at zero: no autosave, and the
        # empty name opens nothing, so the wallet stays open and unstored.
        result, error = self.call("open_wallet", ["a", "pa"])
        self.assertEqual(error[0], -1)
        self.assertTrue(error[1].startswith("Failed to open wallet : "), error)
        self.assertEqual(self.wallet_files(), mtimes)
        self.ok("store")

    def test_restore(self):
        self.start()
        english = word_list("english")
        seed = secrets.token_bytes(32)
        seed = reduce32(seed)
        words = seed_words(seed, english, 3)
        self.ok("create_wallet", {"filename": "taken", "password": "", "language": "English"})
        self.refused("restore_deterministic_wallet", {"filename": "taken", "seed": words}, -1,
                     "Wallet already exists.")
        self.refused("restore_deterministic_wallet", {"filename": "r", "seed": ""}, -1,
                     "field 'seed' is mandatory. Please provide a seed you want to restore from.")
        self.refused("restore_deterministic_wallet", {"filename": "r", "seed": "not words at all"}, -1,
                     "Electrum-style word list failed verification")
        got = self.ok("restore_deterministic_wallet", {"filename": "r", "seed": words, "password": "p",
                                                       "language": "Deutsch", "restore_height": 7})
        self.assertEqual(got, {"address": address_of_seed(seed), "seed": words,
                               "info": "Wallet has been restored successfully.", "was_deprecated": False})

        offset = self.ok("restore_deterministic_wallet", {"filename": "o", "seed": words, "seed_offset": "salt"})
        self.assertNotEqual(offset["seed"], words)
        self.assertNotEqual(offset["address"], got["address"])
        again = self.ok("restore_deterministic_wallet", {"filename": "o2", "seed": offset["seed"]})
        self.assertEqual(again["address"], offset["address"])
        self.assertEqual(again["seed"], offset["seed"])

        # Some words of the old list share their first four letters; such a
        # phrase reads back as other bytes, so pick a seed that avoids them.
        old_list = word_list("english_old")
        prefixes = [w[:4] for w in old_list]
        while True:
            old = seed_words(seed, old_list, 4)
            if all(prefixes.count(w[:4]) == 1 for w in old.split()):
                break
            seed = reduce32(secrets.token_bytes(32))
            words = seed_words(seed, english, 3)
        self.refused("restore_deterministic_wallet", {"filename": "old", "seed": old}, -1,
                     "Wallet was using the old seed language. You need to specify a new seed language.")
        self.refused("restore_deterministic_wallet", {"filename": "old", "seed": old, "language": "Klingon"}, -1,
                     "Wallet was using the old seed language, and the specified new seed language is invalid.")
        fixed = self.ok("restore_deterministic_wallet", {"filename": "old", "seed": old, "language": "English"})
        self.assertEqual(fixed["address"], address_of_seed(seed))
        self.assertEqual(fixed["seed"], words)
        self.assertTrue(fixed["was_deprecated"])

    def test_generate_from_keys(self):
        self.start()
        spend = reduce32(secrets.token_bytes(32))
        view = reduce32(secrets.token_bytes(32))
        address = main_address(pub(spend), pub(view))
        got = self.ok("generate_from_keys", {"filename": "k", "address": address, "spendkey": spend.hex(),
                                             "viewkey": view.hex(), "password": "p"})
        self.assertEqual(got, {"address": address, "info": "Wallet has been generated successfully."})
        self.refused("generate_from_keys", {"filename": "k2", "address": address, "viewkey": view.hex()[:63]}, -1,
                     "Failed to parse view key secret key")
        self.refused("generate_from_keys", {"filename": "k2", "address": address, "viewkey": view.hex(),
                                            "spendkey": "zz" * 32}, -1, "Failed to parse spend key secret key")
        self.refused("generate_from_keys", {"filename": "k2", "address": "nope", "viewkey": view.hex()}, -1,
                     "Failed to parse public address")
        self.refused("generate_from_keys", {"filename": "k2", "address": address}, -1,
                     "field 'viewkey' is mandatory. Please provide a view key you want to restore from.")
        watch = self.ok("generate_from_keys", {"filename": "w", "address": address, "viewkey": view.hex().upper()})
        self.assertEqual(watch, {"address": address, "info": "Watch-only wallet has been generated successfully."})

    def test_passwords_that_look_like_options(self):
        self.start()
        for i, password in enumerate(["-x", "--password-file=/etc/hostname"]):
            name = "p%d" % i
            self.ok("create_wallet", {"filename": name, "password": password, "language": "English"})
            self.ok("close_wallet")
            self.ok("open_wallet", {"filename": name, "password": password})
            self.refused("change_wallet_password", {"old_password": "other", "new_password": "n"}, -22,
                         "Invalid original password.")
            self.ok("change_wallet_password", {"old_password": password, "new_password": "-y"})
            self.ok("close_wallet")
            self.refused("open_wallet", {"filename": name, "password": password}, -1,
                         "Failed to open wallet : Invalid password.")
            self.ok("open_wallet", {"filename": name, "password": "-y"})

    def test_stop_wallet(self):
        self.start()
        self.refused("stop_wallet", None, -13, "No wallet file")
        self.assertIsNone(self.proc.poll())
        self.ok("create_wallet", {"filename": "s", "password": "", "language": "English"})
        before = self.wallet_files()
        time.sleep(0.02)
        self.ok("stop_wallet")
        self.assertEqual(self.proc.wait(2), 0)
        after = self.wallet_files()
        self.assertIn("s", after)
        self.assertGreaterEqual(after["s"], before.get("s", 0))

    def test_wallet_without_files(self):
        self.start()
        self.ok("create_wallet", {"filename": "", "password": "", "language": "English"})
        self.ok("store")
        self.ok("close_wallet")
        self.assertEqual(self.wallet_files(), {})


class BackgroundSync(Service):
    def test_background_sync(self):
        self.start()
        for method in ["setup_background_sync", "start_background_sync", "stop_background_sync"]:
            self.refused(method, {"background_sync_type": "off", "wallet_password": "p"}, -13, "No wallet file")

        spend = reduce32(secrets.token_bytes(32))
        view = reduce32(secrets.token_bytes(32))
        self.ok("generate_from_keys", {"filename": "watch", "address": main_address(pub(spend), pub(view)),
                                       "viewkey": view.hex(), "password": "p"})
        self.refused("setup_background_sync", {"background_sync_type": "off", "wallet_password": "p"}, -29,
                     "Watch-only wallet cannot enable background sync")
        self.refused("start_background_sync", None, -29, "Watch-only wallet cannot enable background sync")

        seed = reduce32(secrets.token_bytes(32))
        words = seed_words(seed, word_list("english"), 3)
        self.ok("restore_deterministic_wallet", {"filename": "bg", "seed": words, "seed_offset": "pepper",
                                                 "password": "p"})
        self.refused("setup_background_sync", {"background_sync_type": "Off", "wallet_password": "p"}, -1,
                     "Unknown background sync type")
        self.ok("setup_background_sync", {"background_sync_type": "reuse-wallet-password", "wallet_password": "p"})
        self.ok("start_background_sync")
        self.refused("change_wallet_password", {"old_password": "p", "new_password": "q"}, -52,
                     "This command is disabled while background syncing. Stop background syncing to use this command.")
        self.ok("store")
        self.refused("stop_background_sync", {"wallet_password": "wrong"}, -22, "Invalid password.")
        self.refused("stop_background_sync", {"wallet_password": "p", "seed": "not a seed"}, -1,
                     "Electrum-style word list failed verification")
        self.refused("change_wallet_password", {"old_password": "p", "new_password": "q"}, -52,
                     "This command is disabled while background syncing. Stop background syncing to use this command.")
        self.ok("stop_background_sync", {"wallet_password": "p", "seed": words, "seed_offset": "pepper"})
        self.ok("change_wallet_password", {"old_password": "p", "new_password": "q"})


class Logging(Service):
    log_level = "4"

    def test_no_secrets_in_the_log(self):
        # At this level the service logs to its console too, more the slower
        # it runs: a pipe left full would stall it in the middle of a call.
        drain(self.start())
        password = "pw-" + secrets.token_hex(8)
        seed = reduce32(secrets.token_bytes(32))
        words = seed_words(seed, word_list("english"), 3)
        view = reduce32(secrets.token_bytes(32))
        spend = reduce32(secrets.token_bytes(32))
        address = main_address(pub(spend), pub(view))
        self.ok("create_wallet", {"filename": "a", "password": password, "language": "English"})
        self.ok("change_wallet_password", {"old_password": password, "new_password": password + "2"})
        self.call("open_wallet", {"filename": "a", "password": password + "x"})
        restored = self.ok("restore_deterministic_wallet", {"filename": "r", "seed": words, "password": password,
                                                            "seed_offset": "offset-" + password})
        self.ok("generate_from_keys", {"filename": "k", "address": address, "spendkey": spend.hex(),
                                       "viewkey": view.hex(), "password": password})
        self.ok("stop_wallet")
        self.proc.wait(scaled(10))
        with open(self.log_path, "rb") as f:
            log = f.read()
        self.assertIn(b"Calling RPC method", log)
        phrases = [words, restored["seed"]]
        for phrase in phrases:
            w = phrase.split()
            for i in range(len(w) - 2):
                self.assertNotIn(" ".join(w[i:i + 3]).encode(), log)
        for secret in [password, spend.hex(), view.hex(), seed.hex(), "offset-" + password]:
            self.assertNotIn(secret.encode(), log, secret)


if __name__ == "__main__":
    unittest.main(verbosity=2)
