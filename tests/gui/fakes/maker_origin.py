#!/usr/bin/env python3
"""A loopback origin standing in for the maker's servers (the public
wallet-node endpoint, the release files) or for a node's RPC port.

Usage: maker_origin.py --script FILE --log FILE [--port N] [--cert PEM --key PEM]

It prints "PORT <n>" once listening. Every request is answered by the rule
the script file (JSON, re-read for each request) gives for its key, and is
appended to the log file as one JSON line.

The key of a request is the "route" query item when there is one, else the
path without its leading "/"; for JSON-RPC the method is tried first as
"<key>:<method>". Script: {"rules": {key: rule}, "default": rule,
"headers": {name: value}} where the top-level headers go on every reply.
A rule may hold:
  status    HTTP status (200)
  body      reply text; "echo" answers the request's path, type and length
  size      reply body of this many bytes of "v" instead of body
  result    JSON-RPC result object, wrapped in a reply envelope
  file      reply with this file's bytes; "append" adds text, "cut" drops
            that many bytes from the end
  headers   extra reply headers; a null value drops a top-level header
  length    Content-Length to announce instead of the body's
  delay     seconds to wait before answering
  stall     true: hold the connection without answering
  trickle   seconds between single body bytes
  redirect  a Location to answer 302 with
  endless   true: a 200 reply of "v" bytes that never ends
  voice     true: act as the voice service, keeping registrations and
            uploads in memory ("register", "key", "upload", "index",
            "inbox"; "formats" the list "key" offers)
  forward   a loopback port: the request goes on to "/<key>" there and its
            status and body are answered
A rule may also be a list: one entry per request, the last repeated (a new
script starts every list again). For a
JSON body with "action" (the voice and chat services), "<key>:<action>" is
tried first as for JSON-RPC methods.
"""
import argparse
import http.client
import json
import os
import socket
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def load(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "origin"
    sys_version = ""

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.answer(b"")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or 0)
        self.answer(self.rfile.read(length) if length else b"")

    def answer(self, body):
        parsed = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(parsed.query)
        key = query["route"][0] if "route" in query else parsed.path.lstrip("/")
        method = ""
        try:
            doc = json.loads(body)
            if isinstance(doc, dict) and isinstance(doc.get("method"), str):
                method = doc["method"]
            elif isinstance(doc, dict) and isinstance(doc.get("action"), str):
                method = doc["action"]
        except ValueError:
            pass
        script = load(self.server.script)
        rules = script.get("rules", {})
        rule = rules.get(key + ":" + method) if method else None
        if rule is None:
            rule = rules.get(key, script.get("default", {}))
        with self.server.lock:
            if script != self.server.last_script:
                # A new script starts its lists from the top.
                self.server.last_script = script
                self.server.turns = {}
            if isinstance(rule, list):
                turn = self.server.turns.get(key + ":" + method, 0)
                self.server.turns[key + ":" + method] = turn + 1
                rule = rule[min(turn, len(rule) - 1)] if rule else {}
            if rule.get("voice"):
                rule = voice_service(self.server, rule, body)
            with open(self.server.log, "a", encoding="utf-8") as log:
                log.write(json.dumps({"path": parsed.path, "query": parsed.query, "key": key, "method": method,
                                      "verb": self.command,
                                      "type": self.headers.get("Content-Type", ""),
                                      "cache": self.headers.get("Cache-Control", ""),
                                      "body": body.decode("latin-1")}) + "\n")
        if rule.get("endless"):
            self.send_response_only(200)
            self.send_header("Content-Type", "application/json")
            self.end_headers()
            chunk = b"v" * 65536
            try:
                while True:
                    self.wfile.write(chunk)
            except OSError:
                pass
            self.close_connection = True
            return
        if rule.get("stall"):
            time.sleep(3600)
            return
        time.sleep(rule.get("delay", 0))
        status = 302 if "redirect" in rule else rule.get("status", 200)
        if "forward" in rule:
            node = http.client.HTTPConnection("127.0.0.1", rule["forward"], timeout=120)
            node.request("POST", "/" + key, body, {"Content-Type": self.headers.get("Content-Type", "")})
            answer = node.getresponse()
            status, reply = answer.status, answer.read()
        elif "file" in rule:
            with open(rule["file"], "rb") as f:
                reply = f.read()
            reply = reply[:len(reply) - rule.get("cut", 0)] + rule.get("append", "").encode()
        elif "result" in rule:
            reply = json.dumps({"jsonrpc": "2.0", "id": "0", "result": rule["result"]}).encode()
        elif "size" in rule:
            reply = self.server.filler[:rule["size"]] if rule["size"] <= len(self.server.filler) \
                else b"v" * rule["size"]
        elif rule.get("body") == "echo":
            reply = json.dumps({"path": parsed.path, "type": self.headers.get("Content-Type", ""),
                                "length": len(body)}, separators=(",", ":")).encode()
        else:
            reply = rule.get("body", "").encode("latin-1")
        headers = dict(script.get("headers", {}))
        headers.update(rule.get("headers", {}))
        self.send_response_only(status)
        if "redirect" in rule:
            self.send_header("Location", rule["redirect"])
        for name, value in headers.items():
            if value is not None:
                self.send_header(name, value)
        self.send_header("Content-Length", str(rule.get("length", len(reply))))
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            if "trickle" in rule:
                for i in range(len(reply)):
                    self.wfile.write(reply[i:i + 1])
                    self.wfile.flush()
                    time.sleep(rule["trickle"])
            else:
                self.wfile.write(reply)
        except OSError:
            pass
        self.close_connection = True


def voice_service(server, rule, body):
    """The voice service's bookkeeping; it checks no signature (the wallet
    service's "verify" on the sender's side is what the tests exercise)."""
    try:
        doc = json.loads(body)
    except ValueError:
        return {"status": 400, "body": '{"ok":false}'}
    action = doc.get("action")
    state = server.voice
    answer = {"ok": True}
    if action == "register":
        state["keys"][doc.get("address")] = {"key": doc.get("key"), "signature": doc.get("signature")}
    elif action == "key":
        known = state["keys"].get(doc.get("address"))
        if known is None:
            return {"status": 404, "body": '{"ok":false,"error":"not_registered"}'}
        answer.update(known)
        answer["formats"] = rule.get("formats", ["payment-v1", "ogg", "m4a", "mp3"])
    elif action == "upload":
        record = {k: doc.get(k) for k in ("format", "ciphertext", "proof", "from")}
        state["uploads"][(doc.get("to"), doc.get("id"))] = record
    elif action == "index":
        answer["ids"] = sorted(i for (to, i) in state["uploads"] if to == doc.get("address"))
    elif action == "inbox":
        record = state["uploads"].get((doc.get("address"), doc.get("id")))
        if record is None:
            return {"status": 404, "body": '{"ok":false}'}
        answer.update(record)
    else:
        return {"status": 400, "body": '{"ok":false}'}
    return {"body": json.dumps(answer, separators=(",", ":"))}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--script", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()

    class Server(ThreadingHTTPServer):
        daemon_threads = True
        allow_reuse_address = True
        request_queue_size = 64

    server = Server(("127.0.0.1", args.port), Handler)
    server.script = os.path.abspath(args.script)
    server.log = os.path.abspath(args.log)
    server.lock = threading.Lock()
    server.turns = {}
    server.last_script = None
    server.voice = {"keys": {}, "uploads": {}}
    server.filler = b"v" * (16 * 1024 * 1024 + 16)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    server.socket.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
