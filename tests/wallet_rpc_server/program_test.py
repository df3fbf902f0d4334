#!/usr/bin/env python3
"""Drives vorn-wallet-rpc as the GUI does: exit codes, messages, login file,
Digest login, TLS modes and stop signals. Loopback only."""
import base64
import os
import resource
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time
import unittest

import requests
from requests.auth import HTTPDigestAuth

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from free_port import free_port  # noqa: E402
from tied import tied  # noqa: E402

BINARY = os.path.abspath(sys.argv.pop(1))
POLICY = b"VORN wallet RPC requires a loopback daemon and a dedicated wallet directory.\n"
BANNER = b"VORN Native 1.0.0 (mainnet)"
NOTICE = b"This is the RPC ostrel wallet. It needs to connect to a ostrel\ndaemon to work correctly.\n"
USAGE = (b"ostrel-wallet-rpc [--wallet-file=<file>|--generate-from-json=<file>|--wallet-dir=<directory>] "
         b"[--rpc-bind-port=<port>]")
MEMLOCK_WARNING = b"WARNING: You may not have a high enough lockable memory limit, see ulimit -l"


def gui_args(wallet_dir, port, **over):
    args = {
        "--wallet-dir": wallet_dir,
        "--rpc-bind-ip": "127.0.0.1",
        "--rpc-bind-port": str(port),
        "--daemon-address": "127.0.0.1:18081",
        "--rpc-ssl": "disabled",
        "--daemon-ssl": "disabled",
        "--allow-mismatched-daemon-version": None,
        "--log-file": "/dev/null",
        "--log-level": "0",
    }
    args.update(over)
    out = []
    for k, v in args.items():
        if v is False:
            continue
        out.append(k)
        if v is not None:
            out.append(v)
    return out


class Base(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.cwd = self.tmp.name
        self.wallet_dir = os.path.join(self.cwd, "wallets")
        self.procs = []

    def tearDown(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
                p.wait(5)
        self.tmp.cleanup()

    def run_once(self, args, stdin=subprocess.DEVNULL, cwd=None, timeout=20, env=None, preexec_fn=None):
        return subprocess.run(tied([BINARY] + args), cwd=cwd or self.cwd, stdin=stdin, capture_output=True,
                              timeout=timeout, env=env, preexec_fn=preexec_fn)

    def start(self, args, stdin=subprocess.DEVNULL, port=None, env=None, preexec_fn=None):
        p = subprocess.Popen(tied([BINARY] + args), cwd=self.cwd, stdin=stdin, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, env=env, preexec_fn=preexec_fn)
        self.procs.append(p)
        return p

    # Start-up with TLS makes an RSA-4096 key; on a loaded machine that can take
    # tens of seconds, so these waits are generous upper bounds.
    START_WAIT = 90

    def wait_login(self, port, proc):
        path = os.path.join(self.cwd, "ostrel-wallet-rpc.%s.login" % port)
        deadline = time.time() + self.START_WAIT
        while time.time() < deadline:
            if os.path.exists(path) and os.path.getsize(path) == 31:
                return path
            if proc.poll() is not None:
                self.fail("exited %d: %r" % (proc.returncode, proc.communicate()))
            time.sleep(0.05)
        self.fail("no login file")

    def wait_listening(self, port, proc):
        deadline = time.time() + self.START_WAIT
        while time.time() < deadline:
            if proc.poll() is not None:
                self.fail("exited %d: %r" % (proc.returncode, proc.communicate()))
            try:
                socket.create_connection(("127.0.0.1", port), 0.2).close()
                return
            except OSError:
                time.sleep(0.05)
        self.fail("not listening")

    def stop(self, proc, sig=signal.SIGTERM):
        proc.send_signal(sig)
        out, err = proc.communicate(timeout=15)
        return proc.returncode, out, err


class Policy(Base):
    def test_refusals(self):
        cases = [
            {"--daemon-address": False},
            {"--daemon-address": "127.0.0.1:"},
            {"--daemon-address": "127.0.0.1:18081x"},
            {"--daemon-address": "localhost:18081"},
            {"--daemon-address": "127.0.0.2:18081"},
            {"--testnet": None},
            {"--stagenet": None},
            {"--proxy": "127.0.0.1:9050"},
            {"--wallet-dir": False},
            {"--wallet-file": ""},
            {"--generate-from-json": "x.json"},
            {"--rpc-bind-ip": "0.0.0.0"},
            {"--rpc-bind-ip": "::1"},
            {"--rpc-use-ipv6": None},
            {"--install-service": None, "--testnet": None},
        ]
        for over in cases:
            with self.subTest(over=over):
                r = self.run_once(gui_args(self.wallet_dir, free_port(), **over))
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stderr, POLICY)
                self.assertEqual(os.listdir(self.cwd), [])

    def test_passing_texts_reach_the_server(self):
        for over in ({"--daemon-address": "127.0.0.1:99999"}, {"--daemon-address": "127.0.0.1:018081"},
                     {"--proxy": ""}, {"--non-interactive": None}, {"--rpc-bind-ipv6-address": "[::1]"},
                     {"--rpc-bind-ipv6-address": "127.0.0.1"}, {"--rpc-restricted-bind-ip": "8.8.8.8"}):
            with self.subTest(over=over):
                port = free_port()
                p = self.start(gui_args(self.wallet_dir, port, **over))
                self.wait_login(port, p)
                code, out, _ = self.stop(p)
                self.assertEqual(code, 0)

    def test_empty_wallet_dir(self):
        r = self.run_once(gui_args("", free_port()))
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"Must specify --wallet-file or --generate-from-json or --wallet-dir", r.stdout + r.stderr)

    def test_help_without_port(self):
        r = self.run_once(["--help"])
        self.assertEqual(r.returncode, 0)
        text = r.stdout.decode()
        text = text[text.index("Wallet options"):]
        order = ["--daemon-address", "--rpc-bind-port", "--disable-rpc-login", "--restricted-rpc", "--rpc-bind-ip",
                 "--rpc-ssl ", "--disable-rpc-ban", "--wallet-file", "--generate-from-json", "--wallet-dir",
                 "--rpc-max-connections-per-public-ip", "--rpc-response-soft-limit", "--install-service",
                 "--stop-service", "Hidden", "--run-as-service", "--non-interactive"]
        positions = [text.index(o) for o in order]
        self.assertEqual(positions, sorted(positions))
        self.assertNotIn("rpc-ssl-allow-any-cert", text)

    def test_missing_port(self):
        args = gui_args(self.wallet_dir, 1)
        i = args.index("--rpc-bind-port")
        del args[i:i + 2]
        self.assertEqual(self.run_once(args).returncode, 1)

    def test_service_verbs_fail(self):
        for verb in ("--install-service", "--uninstall-service", "--start-service", "--stop-service",
                     "--run-as-service"):
            with self.subTest(verb=verb):
                r = self.run_once(gui_args(self.wallet_dir, free_port(), **{verb: None}))
                self.assertEqual(r.returncode, 1)

    def test_config_file_loses_to_command_line(self):
        cfg = os.path.join(self.cwd, "w.conf")
        with open(cfg, "w") as f:
            f.write("rpc-max-connections=5\n")
        # A per-address limit of 6 only passes when the total is 7, not 5.
        port = free_port()
        p = self.start(gui_args(self.wallet_dir, port, **{"--config-file": cfg, "--rpc-max-connections": "7",
                                                          "--rpc-max-connections-per-private-ip": "6"}))
        self.wait_login(port, p)
        self.assertEqual(self.stop(p)[0], 0)
        r = self.run_once(gui_args(self.wallet_dir, free_port(),
                                   **{"--config-file": cfg, "--rpc-max-connections-per-private-ip": "6"}))
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"rpc-max-connections-per-private-ip is bigger than rpc-max-connections", r.stdout + r.stderr)

    def test_bad_fingerprint_reaches_main(self):
        r = self.run_once(gui_args(self.wallet_dir, free_port(),
                                   **{"--rpc-ssl-allowed-fingerprints": "a" * 63}))
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"Exception at [main], what=Invalid hexadecimal input length", r.stdout + r.stderr)

    def test_option_refusals_before_serving(self):
        cases = [
            ({"--rpc-ssl-allowed-fingerprints": "ab" * 31}, b"SHA-256 fingerprint should be 32 bytes long."),
            ({"--rpc-restricted-bind-ip": "nowhere"}, b"Invalid IP address given for --rpc-restricted-bind-ip"),
            ({"--rpc-restricted-bind-ipv6-address": "[localhost]"},
             b"Invalid IP address given for --rpc-restricted-bind-ipv6-address"),
            ({"--rpc-bind-ipv6-address": "::1]"}, b"Invalid IP address given for --rpc-bind-ipv6-address"),
            ({"--rpc-access-control-origins": "http://a"},
             b"--rpc-access-control-origins requires a login, given with --rpc-login or RPC_LOGIN"),
        ]
        for over, message in cases:
            with self.subTest(over=over):
                port = free_port()
                r = self.run_once(gui_args(self.wallet_dir, port, **over))
                self.assertEqual(r.returncode, 1)
                self.assertIn(message, r.stdout)
                self.assertIn(b"Failed to initialize wallet RPC server", r.stdout)
                self.assertFalse([n for n in os.listdir(self.cwd) if n.endswith(".login")])

    def test_password_file_with_wallet_dir(self):
        pw = os.path.join(self.cwd, "pw")
        with open(pw, "w") as f:
            f.write("secret\n")
        port = free_port()
        r = self.run_once(gui_args(self.wallet_dir, port, **{"--password-file": pw}))
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"--password-file is not allowed in combination with --wallet-dir", r.stdout)
        self.assertNotIn(b"Starting wallet RPC server", r.stdout)
        self.assertEqual(sorted(os.listdir(self.cwd)), ["pw"])


class Startup(Base):
    """Texts of the shared start-up, its exit codes and what it sets up."""

    def test_version_alone(self):
        r = self.run_once(["--version"])
        self.assertEqual((r.returncode, r.stdout, r.stderr), (0, BANNER + b"\n", b""))

    def test_help_wins_over_version(self):
        r = self.run_once(["--version", "--help", "--config-file", "/nonexistent/w.conf"])
        self.assertEqual(r.returncode, 0)
        head = (BANNER + b"\n\n" +
                b"This is the TWEM command line wallet. It needs to connect to an TWEM\ndaemon to work correctly.\n\n" +
                b"Usage:\n  " + USAGE + b"\n\nGeneral options:\n")
        self.assertEqual(r.stdout[:len(head)], head)
        self.assertEqual(r.stderr, b"")

    def test_parse_errors_list_all_options(self):
        for args, first in ((["--bogus"], b"Failed to parse arguments: unrecognised option '--bogus'"),
                            (gui_args(self.wallet_dir, 1, **{"--rpc-bind-port": False}),
                             b"Failed to parse arguments: the option '--rpc-bind-port' is required but missing")):
            with self.subTest(args=args):
                r = self.run_once(args)
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stderr.split(b"\n")[0], first)
                for option in (b"General options:", b"Wallet options:", b"--daemon-address", b"--log-file",
                               b"--max-concurrency", b"Hidden:", b"--run-as-service"):
                    self.assertIn(option, r.stderr)

    def test_missing_config_file_is_logged(self):
        missing = os.path.join(self.cwd, "absent.conf")
        r = self.run_once(gui_args(self.wallet_dir, free_port(), **{"--config-file": missing}))
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"Can't find config file " + missing.encode(), r.stdout)
        self.assertEqual(r.stderr, b"")

    def log_env(self, **extra):
        env = dict(os.environ)
        env.pop("OSTREL_LOGS", None)
        env["OSTREL_LOG_FORMAT"] = "%level|%logger|%msg"
        env.update(extra)
        return env

    def test_start_texts_log_lines_and_file_mask(self):
        log = os.path.join(self.cwd, "service.log")
        port = free_port()
        memlock = resource.getrlimit(resource.RLIMIT_MEMLOCK)[1]

        def start_state():
            os.umask(0o022)
            resource.setrlimit(resource.RLIMIT_MEMLOCK, (memlock, memlock))

        p = self.start(gui_args(self.wallet_dir, port, **{"--log-file": log, "--log-level": "1"}),
                       env=self.log_env(), preexec_fn=start_state)
        self.wait_login(port, p)
        code, out, err = self.stop(p, signal.SIGINT)
        self.assertEqual(code, 0)
        # The console also shows log records; the messages come in this order among them.
        text = out.decode()
        self.assertTrue(text.startswith(NOTICE.decode() + "\n"))
        positions = [text.index("\n" + m + "\n") for m in (BANNER.decode(), "Logging to " + log)]
        self.assertEqual(positions, sorted(positions))
        if memlock == resource.RLIM_INFINITY or memlock >= 1 << 20:
            self.assertNotIn(MEMLOCK_WARNING, out)
        with open(log) as f:
            logged = f.read().split("\n")
        self.assertIn("INFO|wallet.wallet2|Setting log level = 1", logged)
        self.assertIn("INFO|wallet.wallet2|Logging to: " + log, logged)
        runner = [line for line in logged if line.startswith("WARNING|wallet.rpc|")]
        self.assertEqual(runner[-4:], ["WARNING|wallet.rpc|" + t for t in (
            "Starting wallet RPC server", "Stopped wallet RPC server", "Saving wallet...", "Successfully saved")])
        # Files the service writes hold keys: none is readable by others.
        self.assertEqual(stat.S_IMODE(os.stat(log).st_mode), 0o600)

    def test_log_levels_line_without_a_level(self):
        log = os.path.join(self.cwd, "service.log")
        port = free_port()
        p = self.start(gui_args(self.wallet_dir, port, **{"--log-file": log, "--log-level": False}),
                       env=self.log_env(OSTREL_LOGS="wallet.wallet2:INFO"))
        self.wait_login(port, p)
        self.assertEqual(self.stop(p)[0], 0)
        with open(log) as f:
            self.assertIn("INFO|wallet.wallet2|Setting log levels = wallet.wallet2:INFO\n", f.read())

    def test_lockable_memory_warning(self):
        port = free_port()
        p = self.start(gui_args(self.wallet_dir, port),
                       preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_MEMLOCK,
                                                             (65536, resource.getrlimit(resource.RLIMIT_MEMLOCK)[1])))
        self.wait_login(port, p)
        code, out, _ = self.stop(p)
        self.assertEqual(code, 0)
        self.assertIn(b"Logging to /dev/null\n" + MEMLOCK_WARNING + b"\n", out)

    def test_translated_texts(self):
        env = dict(os.environ, LANG="de_DE.UTF-8")
        env.pop("LC_ALL", None)
        r = self.run_once(["--help"], env=env)
        self.assertEqual(r.returncode, 0)
        self.assertIn(b"Aufruf:\n  " + USAGE, r.stdout)
        # Help texts are fetched before the catalogue is loaded.
        self.assertIn(b"Produce help message", r.stdout)
        port = free_port()
        p = self.start(gui_args(self.wallet_dir, port), env=env)
        self.wait_login(port, p)
        code, out, _ = self.stop(p)
        self.assertEqual(code, 0)
        self.assertIn(b"Protokoll in /dev/null\n", out)


class Serving(Base):
    def test_port_in_use(self):
        with socket.socket() as holder:
            holder.bind(("127.0.0.1", 0))
            holder.listen(1)
            port = holder.getsockname()[1]
            r = self.run_once(gui_args(self.wallet_dir, port))
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"Failed to initialize wallet RPC server", r.stdout + r.stderr)
        self.assertFalse([n for n in os.listdir(self.cwd) if n.endswith(".login")])

    def test_unwritable_directory(self):
        if os.geteuid() == 0:
            # root writes anywhere: a directory in place of the file stops the write instead.
            port = free_port()
            os.mkdir(os.path.join(self.cwd, "ostrel-wallet-rpc.%d.login" % port))
            os.mkdir(os.path.join(self.cwd, "ostrel-wallet-rpc.%d.login" % port, "keep"))
        else:
            port = free_port()
            os.chmod(self.cwd, 0o500)
        try:
            r = self.run_once(gui_args(self.wallet_dir + "-x", port) if os.geteuid() == 0 else
                              gui_args(os.path.join(tempfile.gettempdir(), "w%d" % port), port))
        finally:
            os.chmod(self.cwd, 0o700)
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"Failed to create file ", r.stdout + r.stderr)

    def test_login_file_and_digest(self):
        port = free_port()
        p = self.start(gui_args(self.wallet_dir, port))
        path = self.wait_login(port, p)
        st = os.stat(path)
        self.assertEqual(stat.S_IMODE(st.st_mode), 0o400)
        with open(path, "rb") as f:
            content = f.read()
        self.assertEqual(len(content), 31)
        self.assertTrue(content.startswith(b"ostrel:"))
        password = content[7:].decode()
        self.assertEqual(len(base64.b64decode(password, validate=True)), 16)

        url = "http://127.0.0.1:%d/json_rpc" % port
        req = os.path.join(self.cwd, "req.json")
        with open(req, "w") as f:
            f.write('{"jsonrpc":"2.0","id":"book","method":"get_balance"}')
        curl = subprocess.run(["curl", "-s", "--digest", "-u", "ostrel:" + password, "--data-binary", "@" + req,
                               url], capture_output=True, timeout=10)
        self.assertEqual(curl.stdout, b'{\r\n  "error": {\r\n    "code": -13,\r\n    "message": "No wallet file"'
                                      b'\r\n  },\r\n  "id": "book",\r\n  "jsonrpc": "2.0"\r\n}')
        bad = subprocess.run(["curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--digest", "-u",
                              "ostrel:wrong", "--data-binary", "@" + req, url], capture_output=True, timeout=10)
        self.assertEqual(bad.stdout, b"401")

        auth = HTTPDigestAuth("ostrel", password)
        ids = [("book", '"book"'), (7, "7"), (-7, "-7"), (1.5, "1.5"), (True, "true"), ({}, "{}"), (None, None)]
        for value, text in ids:
            with self.subTest(id=value):
                body = {"jsonrpc": "2.0", "method": "get_version"}
                if value is not None:
                    body["id"] = value
                r = requests.post(url, json=body, auth=auth, timeout=10)
                self.assertEqual((r.status_code, r.reason), (200, "Ok"))
                self.assertEqual(r.headers["Content-Type"], "application/json")
                # Without an "id" the envelope reader's default, 0, is echoed.
                self.assertEqual(r.json(), {"result": {"version": 65567, "release": False},
                                            "id": value if value is not None else 0, "jsonrpc": "2.0"})
        r = requests.post(url, data=b"{nope", auth=auth, timeout=10)
        self.assertEqual(r.json()["error"], {"code": -32700, "message": "Parse error"})
        r = requests.post(url, data=b'{"method":1}', auth=auth, timeout=10)
        self.assertEqual((r.status_code, r.content), (500, b""))
        r = requests.post(url.replace("json_rpc", "other"), data=b"{}", auth=auth, timeout=10)
        self.assertEqual((r.status_code, r.reason, r.content), (404, "Not found", b""))

        code, out, err = self.stop(p)
        self.assertEqual(code, 0)
        self.assertFalse(os.path.exists(path))
        self.assertNotIn(password.encode(), out + err)

    def test_stop_signals(self):
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
            with self.subTest(sig=sig):
                port = free_port()
                p = self.start(gui_args(self.wallet_dir, port))
                self.wait_login(port, p)
                code, out, err = self.stop(p, sig)
                self.assertEqual(code, 0)
                lines = out.decode()
                positions = [lines.index(t) for t in ("Stopped wallet RPC server", "Saving wallet...",
                                                      "Successfully saved")]
                self.assertEqual(positions, sorted(positions))

    def test_rpc_login_prompt(self):
        port = free_port()
        p = self.start(gui_args(self.wallet_dir, port, **{"--rpc-login": "user"}), stdin=subprocess.PIPE)
        p.stdin.write(b"secret\n")
        p.stdin.close()
        p.stdin = None
        self.wait_listening(port, p)
        url = "http://127.0.0.1:%d/json_rpc" % port
        r = requests.post(url, json={"method": "x"}, auth=HTTPDigestAuth("user", "secret"), timeout=10)
        self.assertEqual(r.status_code, 200)
        self.assertFalse([n for n in os.listdir(self.cwd) if n.endswith(".login")])
        self.assertEqual(self.stop(p)[0], 0)

        r = self.run_once(gui_args(self.wallet_dir, free_port(), **{"--rpc-login": "user"}))
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"Failed to initialize wallet RPC server", r.stdout + r.stderr)

    def test_rpc_login_from_environment(self):
        port = free_port()
        p = self.start(gui_args(self.wallet_dir, port), env=dict(os.environ, RPC_LOGIN="envuser:envsecret"))
        self.wait_listening(port, p)
        url = "http://127.0.0.1:%d/json_rpc" % port
        r = requests.post(url, json={"method": "x"}, auth=HTTPDigestAuth("envuser", "envsecret"), timeout=10)
        self.assertEqual(r.status_code, 200)
        r = requests.post(url, json={"method": "x"}, auth=HTTPDigestAuth("envuser", "wrong"), timeout=10)
        self.assertEqual(r.status_code, 401)
        self.assertFalse([n for n in os.listdir(self.cwd) if n.endswith(".login")])
        self.assertEqual(self.stop(p)[0], 0)

    def test_rpc_login_prompt_on_terminal(self):
        import pty
        import select
        port = free_port()
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(self.cwd)
            os.execv(BINARY, [BINARY] + gui_args(self.wallet_dir, port, **{"--rpc-login": "user"}))
        try:
            # Answer every password prompt (entry and confirmation) until the port opens.
            seen = b""
            listening = False
            deadline = time.time() + self.START_WAIT
            while time.time() < deadline and not listening:
                ready, _, _ = select.select([fd], [], [], 0.2)
                if ready:
                    try:
                        seen += os.read(fd, 1024)
                    except OSError:
                        break
                    if seen.rstrip().endswith(b":"):
                        os.write(fd, b"secret\r")
                        seen = b""
                try:
                    socket.create_connection(("127.0.0.1", port), 0.2).close()
                    listening = True
                except OSError:
                    pass
            self.assertTrue(listening)
            r = requests.post("http://127.0.0.1:%d/json_rpc" % port, json={"method": "x"},
                              auth=HTTPDigestAuth("user", "secret"), timeout=10)
            self.assertEqual(r.status_code, 200)
        finally:
            os.kill(pid, signal.SIGTERM)
            deadline = time.time() + 15
            status = None
            while time.time() < deadline:
                done, status = os.waitpid(pid, os.WNOHANG)
                if done:
                    break
                select.select([fd], [], [], 0.1) and None
                try:
                    os.read(fd, 4096) if select.select([fd], [], [], 0)[0] else None
                except OSError:
                    pass
            else:
                os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)
            os.close(fd)
        self.assertEqual(os.waitstatus_to_exitcode(status), 0)


class Tls(Base):
    def make_cert(self, name):
        key = os.path.join(self.cwd, name + ".key")
        crt = os.path.join(self.cwd, name + ".crt")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", key, "-out", crt, "-days", "2", "-subj", "/CN=" + name],
                       check=True, capture_output=True, timeout=30)
        return key, crt

    def s_client(self, port, extra=()):
        r = subprocess.run(["openssl", "s_client", "-connect", "127.0.0.1:%d" % port, "-brief"] + list(extra),
                           input=b"", capture_output=True, timeout=20)
        return b"CONNECTION ESTABLISHED" in r.stdout + r.stderr

    def plain(self, port):
        r = subprocess.run(["curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "5",
                            "http://127.0.0.1:%d/json_rpc" % port, "--data-binary", "{}"],
                           capture_output=True, timeout=20)
        return r.stdout

    def test_modes(self):
        for mode, tls_ok, plain_ok in (("autodetect", True, True), ("enabled", True, False),
                                       ("disabled", False, True)):
            with self.subTest(mode=mode):
                port = free_port()
                p = self.start(gui_args(self.wallet_dir, port, **{"--rpc-ssl": mode}))
                self.wait_login(port, p)
                self.assertEqual(self.s_client(port), tls_ok)
                self.assertEqual(self.plain(port) == b"401", plain_ok)
                self.assertEqual(self.stop(p)[0], 0)

    def test_pinned_client_certificate(self):
        key, crt = self.make_cert("client")
        other_key, other_crt = self.make_cert("other")
        fp = subprocess.run(["openssl", "x509", "-noout", "-fingerprint", "-sha256", "-in", crt],
                            capture_output=True, check=True, timeout=10).stdout.decode().strip()
        # openssl prints a label before the digits; the option takes the digits alone.
        fp = fp.split("=", 1)[1]
        port = free_port()
        p = self.start(gui_args(self.wallet_dir, port, **{"--rpc-ssl": False,
                                                          "--rpc-ssl-allowed-fingerprints": fp}))
        self.wait_login(port, p)
        # TLS 1.2, so the server's verdict on the client certificate comes before the handshake ends.
        self.assertTrue(self.s_client(port, ["-tls1_2", "-cert", crt, "-key", key]))
        self.assertFalse(self.s_client(port, ["-tls1_2", "-cert", other_crt, "-key", other_key]))
        self.assertEqual(self.stop(p)[0], 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
