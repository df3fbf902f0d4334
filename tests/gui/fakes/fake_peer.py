#!/usr/bin/python3
"""A community peer that misbehaves on demand, or the public wallet-node
endpoint. Usage: fake_peer.py CONTROL_DIR. It writes its port to
CONTROL_DIR/port, logs every request to CONTROL_DIR/log.jsonl and re-reads
CONTROL_DIR/script.json per request:

  "answers": {action: answer}, "default": answer  (action "" for the endpoint)
  an answer: "status" (200), "body" (object, sent as compact JSON),
    "raw" (text sent in place of the body), "size" (pad the body with a "pad" member to exactly that many bytes),
    "headers" {name: value}, "delay" (seconds before answering),
    "fingerprint" (true: put the SHA-256 of the posted blob as
    "tx_fingerprint" into body["result"])
  "upstream": [url, ...], "switch_after": n  forward to the first upstream
    peer until n "round" answers were forwarded, then to the second."""
import hashlib
import json
import os
import sys
import threading
import time
import urllib.error
import urllib.parse
import urllib.request
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

CONTROL = sys.argv[1]
ROUNDS = [0]
LOCK = threading.Lock()


def script():
    try:
        with open(os.path.join(CONTROL, "script.json")) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def log(entry):
    with LOCK, open(os.path.join(CONTROL, "log.jsonl"), "a") as f:
        f.write(json.dumps(entry) + "\n")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.answer(b"")

    def do_POST(self):
        self.answer(self.rfile.read(int(self.headers.get("Content-Length", "0") or 0)))

    def answer(self, body):
        s = script()
        query = urllib.parse.parse_qsl(urllib.parse.urlsplit(self.path).query, keep_blank_values=True)
        action = dict(query).get("action", "")
        log({"method": self.command, "path": self.path, "query": query, "body": body.decode("latin-1")})
        if "upstream" in s:
            return self.forward(s, action, body)
        a = s.get("answers", {}).get(action, s.get("default", {}))
        time.sleep(a.get("delay", 0))
        obj = json.loads(json.dumps(a.get("body", {})))
        if a.get("fingerprint") and body:
            blob = json.loads(body).get("tx_as_hex", "")
            obj.setdefault("result", {})["tx_fingerprint"] = hashlib.sha256(bytes.fromhex(blob)).hexdigest()
        data = json.dumps(obj, separators=(",", ":")).encode()
        if "size" in a:
            obj["pad"] = ""
            short = a["size"] - len(json.dumps(obj, separators=(",", ":")).encode())
            obj["pad"] = "x" * short
            data = json.dumps(obj, separators=(",", ":")).encode()
        if "raw" in a:
            data = a["raw"].encode()
        self.send(a.get("status", 200), data, a.get("headers", {}))

    def forward(self, s, action, body):
        with LOCK:
            switched = ROUNDS[0] >= s.get("switch_after", 1 << 30)
            if action == "round":
                ROUNDS[0] += 1
        base = s["upstream"][1 if switched else 0]
        url = base + "?" + urllib.parse.urlsplit(self.path).query
        request = urllib.request.Request(url, data=body or None, method=self.command,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=20) as r:
                status, data = r.status, r.read()
        except urllib.error.HTTPError as e:
            status, data = e.code, e.read()
        except OSError:
            status, data = 502, b"{}"
        self.send(status, data, {})

    def send(self, status, data, headers):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers.items():
            self.send_header(name, value)
        self.end_headers()
        try:
            self.wfile.write(data)
        except OSError:
            pass


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    with open(os.path.join(CONTROL, "port.tmp"), "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(os.path.join(CONTROL, "port.tmp"), os.path.join(CONTROL, "port"))
    server.serve_forever()


if __name__ == "__main__":
    main()
