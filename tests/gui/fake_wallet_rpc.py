#!@VORN_PYTHON@
"""A fake wallet service for the desktop wallet's tests, installed beside the
test program as "vorn-wallet-rpc", where the controller looks for the service.

It keeps the real service's contract: it takes the controller's arguments,
writes "ostrel-wallet-rpc.<port>.login" in its working directory and serves
Digest-protected JSON-RPC on "/json_rpc" at 127.0.0.1 and the given port.

The test steers it through the folder named by FAKE_RPC_DIR: "scenario.json"
(read again at every request, so a test may change it while the fake runs)
and "log.jsonl", where the fake appends its arguments, working directory,
requests and signals, one JSON object a line; before each "relay_tx" it logs
the relay journal of the wallet folder as it finds it ("journal": its mode,
and its content when it loads as JSON).

Scenario keys (all optional):
  login          text written to the login file (default "fake:" and 24 hex digits)
  login_delay_ms wait before writing the login file
  login_symlink  true: the login file is a symbolic link to the written one
  password       password the Digest check accepts (default: the login's)
  exit_before_login  exit with this code instead of writing a login
  exit_before_login_starts  only the first this many starts exit so (default: all)
  ignore_sigterm true: SIGTERM is logged and ignored
  sigterm_exit   the code SIGTERM ends it with; by default 1 while "store"
                 answers with an error (the service's save as it ends fails
                 as its store does), else 0
  exit_after_ms  exit with code 0 this long after the login was written
  lighttpd       true: run lighttpd serving "/json_rpc" through a CGI program
                 behind its Digest login (the password file made with
                 hashlib.md5), and write the login once it answers
  methods        method name -> answer or list of answers (one per call, the
                 last repeated). An answer is {"result": ...}, {"error": ...},
                 {"status": n, "headers": {...}, "body": text}, optionally with
                 "delay_ms", or {"stall": true}: headers and a few bytes, then
                 silence. Without an answer here, "set_attribute" and
                 "get_attribute" keep attributes for the life of the fake.
  keys_file      text that "create_wallet" and "restore_deterministic_wallet"
                 write as "vorn.keys" in the wallet folder
"""
import hashlib
import json
import os
import secrets
import signal
import socket
import subprocess
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, "@PROJECT_SOURCE_DIR@/tests/common")
from tied import tied  # noqa: E402

CONTROL = os.environ.get("FAKE_RPC_DIR", ".")
# Reentrant: the parent-death SIGTERM comes once per reparenting (to another
# thread of a dying parent, then to init), so a second one can interrupt the
# first one's handler while it logs.
LOG_LOCK = threading.RLock()
REALM = "wallet-rpc"
NONCES = set()
COUNTS = {}

DEFAULTS = {
    "open_wallet": {"result": {}},
    "create_wallet": {"result": {}},
    "restore_deterministic_wallet": {"result": {}},
    "get_address": {"result": {"address": "C" + "1" * 94}},
    "get_height": {"result": {"height": 100}},
    "refresh": {"result": {"blocks_fetched": 0, "received_money": False}},
    "get_balance": {"result": {"balance": 0, "unlocked_balance": 0}},
    "get_transfers": {"result": {}},
    "store": {"result": {}},
    "incoming_transfers": {"result": {}},
}
ATTRIBUTES = {}


def attribute(params, method):
    """Wallet attributes kept for the life of the fake, unless the scenario answers."""
    key = params.get("key", "")
    if method == "set_attribute":
        ATTRIBUTES[key] = params.get("value", "")
        return {"result": {}}
    if key not in ATTRIBUTES:
        return {"error": {"code": -45, "message": "Attribute not found."}}
    return {"result": {"value": ATTRIBUTES[key]}}


def log(entry):
    entry["time"] = time.time()
    with LOG_LOCK, open(os.path.join(CONTROL, "log.jsonl"), "a") as f:
        f.write(json.dumps(entry) + "\n")


def scenario():
    try:
        with open(os.path.join(CONTROL, "scenario.json")) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def journal_state():
    """The relay journal as the service finds it when asked to relay."""
    path = os.path.join(arg("--wallet-dir") or ".", "relay.json")
    try:
        mode = os.stat(path).st_mode & 0o777
        with open(path) as f:
            content = json.load(f)
    except (OSError, ValueError):
        return {"mode": -1, "content": None}
    return {"mode": mode, "content": content}


def arg(name):
    args = sys.argv[1:]
    return args[args.index(name) + 1] if name in args else None


def md5(text):
    return hashlib.md5(text.encode()).hexdigest()


def digest_fields(header):
    fields = {}
    for part in header[len("Digest "):].split(","):
        if "=" in part:
            k, v = part.strip().split("=", 1)
            fields[k.strip()] = v.strip().strip('"')
    return fields


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Head and body leave in one write: split, they meet the peer's delayed
    # acknowledgement and every reply waits 40 ms.
    wbufsize = 65536
    user = ""
    password = ""

    def log_message(self, *args):
        pass

    def authorized(self):
        header = self.headers.get("Authorization", "")
        if not header.startswith("Digest "):
            return False
        f = digest_fields(header)
        if f.get("username") != self.user or f.get("nonce") not in NONCES:
            return False
        password = scenario().get("password", self.password)
        ha1 = md5("%s:%s:%s" % (self.user, REALM, password))
        ha2 = md5("%s:%s" % (self.command, f.get("uri", "")))
        if "qop" in f:
            expected = md5(":".join([ha1, f["nonce"], f.get("nc", ""), f.get("cnonce", ""), f["qop"], ha2]))
        else:
            expected = md5(":".join([ha1, f["nonce"], ha2]))
        return f.get("response") == expected

    def send(self, status, body, headers=None):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        for k, v in (headers or {}).items():
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        auth = self.authorized()
        try:
            method = json.loads(body).get("method", "")
        except ValueError:
            method = ""
        if auth and method == "relay_tx":
            log({"event": "journal", **journal_state()})
        log({"event": "request", "path": self.path, "auth": auth, "method": method,
             "authorization": "Authorization" in self.headers,
             "body": body.decode("utf-8", "replace"), "port": self.server.server_address[1],
             "content_type": self.headers.get("Content-Type", "")})
        if not auth:
            nonce = secrets.token_hex(16)
            NONCES.add(nonce)
            self.send(401, "", {"WWW-Authenticate": 'Digest qop="auth",algorithm=MD5,realm="%s",nonce="%s",stale=false'
                                % (REALM, nonce)})
            return
        if method in ("create_wallet", "restore_deterministic_wallet") and "keys_file" in scenario():
            with open(os.path.join(arg("--wallet-dir") or ".", "vorn.keys"), "w") as f:
                f.write(scenario()["keys_file"])
        answers = scenario().get("methods", {}).get(method)
        if answers is None and method in ("get_attribute", "set_attribute"):
            answers = attribute(json.loads(body).get("params", {}), method)
        if answers is None:
            answers = DEFAULTS.get(method)
        if answers is None:
            answers = {"error": {"code": -32601, "message": "Method not found"}}
        if isinstance(answers, list):
            n = COUNTS.get(method, 0)
            COUNTS[method] = n + 1
            answer = answers[min(n, len(answers) - 1)]
        else:
            answer = answers
        time.sleep(answer.get("delay_ms", 0) / 1000.0)
        if answer.get("stall"):
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b'{"id":"book",')
            self.wfile.flush()
            time.sleep(3600)
            return
        if "status" in answer:
            self.send(answer["status"], answer.get("body", ""), answer.get("headers"))
            return
        reply = {"id": "book", "jsonrpc": "2.0"}
        for key in ("result", "error"):
            if key in answer:
                reply[key] = answer[key]
        self.send(200, json.dumps(reply), {"Content-Type": "application/json"})


CGI = """#!%s
import json, os, sys
body = sys.stdin.read(int(os.environ.get("CONTENT_LENGTH") or 0))
method = json.loads(body).get("method", "")
answers = {"get_address": {"address": "C" + "1" * 94}, "get_height": {"height": 42}}
reply = {"id": "book", "jsonrpc": "2.0"}
if method in answers or method.endswith("_wallet"):
    reply["result"] = answers.get(method, {})
else:
    reply["error"] = {"code": -32601, "message": "Method not found"}
sys.stdout.write("Content-Type: application/json\\r\\n\\r\\n" + json.dumps(reply))
"""


def serve_lighttpd(port, user, password):
    root = os.path.join(os.getcwd(), "www")
    os.mkdir(root)
    with open(os.path.join(root, "json_rpc"), "w") as f:
        f.write(CGI % sys.executable)
    os.chmod(os.path.join(root, "json_rpc"), 0o700)
    with open(os.path.join(os.getcwd(), "htdigest"), "w") as f:
        f.write("%s:%s:%s\n" % (user, REALM, md5("%s:%s:%s" % (user, REALM, password))))
    conf = os.path.join(os.getcwd(), "lighttpd.conf")
    with open(conf, "w") as f:
        f.write("\n".join([
            'server.modules = ("mod_auth", "mod_authn_file", "mod_cgi")',
            'server.bind = "127.0.0.1"',
            'server.port = %d' % port,
            'server.document-root = "%s"' % root,
            'server.errorlog = "%s"' % os.path.join(CONTROL, "lighttpd.log"),
            'auth.backend = "htdigest"',
            'auth.backend.htdigest.userfile = "%s"' % os.path.join(os.getcwd(), "htdigest"),
            'auth.require = ("/json_rpc" => ("method" => "digest", "realm" => "%s", "require" => "valid-user"))' % REALM,
            'cgi.assign = ("/json_rpc" => "")',
            '']))
    server = subprocess.Popen(tied(["lighttpd", "-D", "-f", conf]))
    signal.signal(signal.SIGTERM, lambda signum, frame: (log({"event": "SIGTERM"}), server.terminate(),
                                                          server.wait(), os._exit(0)))
    # The login appears once lighttpd answers on the port.
    while True:
        try:
            socket.create_connection(("127.0.0.1", port), 0.2).close()
            break
        except OSError:
            time.sleep(0.02)
    with open("ostrel-wallet-rpc.%d.login" % port, "w") as f:
        f.write("%s:%s" % (user, password))
    log({"event": "lighttpd"})
    sys.exit(server.wait())


def starts_logged():
    try:
        with open(os.path.join(CONTROL, "log.jsonl")) as f:
            return sum(json.loads(line).get("event") == "start" for line in f if line.strip())
    except OSError:
        return 0


def main():
    s = scenario()
    earlier_starts = starts_logged()
    log({"event": "start", "argv": sys.argv[1:], "cwd": os.getcwd(), "pid": os.getpid()})

    def on_term(signum, frame):
        log({"event": "SIGTERM"})
        now = scenario()
        if not now.get("ignore_sigterm"):
            store = now.get("methods", {}).get("store")
            if isinstance(store, list):
                store = store[-1] if store else None
            os._exit(now.get("sigterm_exit", 1 if isinstance(store, dict) and "error" in store else 0))

    signal.signal(signal.SIGTERM, on_term)
    if "exit_before_login" in s and earlier_starts < s.get("exit_before_login_starts", earlier_starts + 1):
        time.sleep(s.get("login_delay_ms", 0) / 1000.0)
        log({"event": "exit", "code": s["exit_before_login"]})
        sys.exit(s["exit_before_login"])

    port = int(arg("--rpc-bind-port"))
    if s.get("lighttpd"):
        serve_lighttpd(port, "fake", secrets.token_hex(12))
    ThreadingHTTPServer.allow_reuse_address = True
    server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.daemon_threads = True
    login = s.get("login", "fake:" + secrets.token_hex(12))
    user, _, password = login.strip().partition(":")
    Handler.user = user
    Handler.password = password
    time.sleep(s.get("login_delay_ms", 0) / 1000.0)
    name = "ostrel-wallet-rpc.%d.login" % port
    with open("elsewhere.login" if s.get("login_symlink") else name, "w") as f:
        f.write(login)
    if s.get("login_symlink"):
        os.symlink("elsewhere.login", name)
    log({"event": "login", "port": port})
    if "exit_after_ms" in s:
        def leave():
            time.sleep(s["exit_after_ms"] / 1000.0)
            log({"event": "exit", "code": 0})
            os._exit(0)
        threading.Thread(target=leave, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
