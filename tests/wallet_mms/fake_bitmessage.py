#!/usr/bin/env python3
"""A Bitmessage API stand-in for the transport tests: XML-RPC on 127.0.0.1,
Basic authentication, a shared inbox, deterministic chans.

Prints its port on the first line of standard output, then serves until
standard input closes. Every request body is kept in requests.log (one
JSON line each) inside the directory given as the first argument.

Modes (second argument): "normal", "status401", "status500", "nostring".
"passphrase SEED" prints the chan passphrase of a seed instead (Keccak of
the seed and "chan", by pycryptodome).
"""
import base64
import hashlib
import json
import os
import sys
import threading
import xmlrpc.client
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOGIN = b"alice:secret&pw"
STATE = {"inbox": [], "chans": set(), "next_id": 1}
LOCK = threading.Lock()


def b64(text):
    return base64.b64decode(text).decode("latin-1")


def chan_address(passphrase):
    return "BM-" + hashlib.sha256(passphrase.encode("latin-1")).hexdigest()[:32]


def call(method, params):
    if method == "sendMessage":
        to, frm, subject, message, encoding = params
        with LOCK:
            msgid = "%064x" % STATE["next_id"]
            STATE["next_id"] += 1
            STATE["inbox"].append({
                "encodingType": encoding, "toAddress": to, "read": 0, "msgid": msgid,
                # The service hands the body back Base64-encoded once more.
                "message": base64.b64encode(b64(message).encode("latin-1")).decode(),
                "fromAddress": frm, "receivedTime": "1700000000", "subject": subject})
        return msgid
    if method == "getAllInboxMessages":
        with LOCK:
            return json.dumps({"inboxMessages": STATE["inbox"]})
    if method == "trashMessage":
        (msgid,) = params
        with LOCK:
            STATE["inbox"] = [m for m in STATE["inbox"] if m["msgid"] != msgid]
        return "Trashed message (assuming message existed)."
    if method == "getDeterministicAddress":
        passphrase, version, stream = params
        if (version, stream) != (4, 1):
            return "API Error 0002: bad version or stream"
        return chan_address(b64(passphrase))
    if method == "joinChan":
        passphrase, address = params
        if chan_address(b64(passphrase)) != address:
            return "API Error 0018: Chan name does not match address."
        with LOCK:
            if address in STATE["chans"]:
                return "API Error 0021: Unexpected API Failure - chan already joined"
            STATE["chans"].add(address)
        return "success"
    if method == "leaveChan":
        (address,) = params
        with LOCK:
            if address not in STATE["chans"]:
                return "API Error 0013: Could not find this address in your keys.dat file."
            STATE["chans"].discard(address)
        return "success"
    return "API Error 0020: Invalid method: " + method


class Handler(BaseHTTPRequestHandler):
    mode = "normal"
    log_dir = "."

    def log_message(self, *args):
        pass

    def reply(self, status, body):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0"))).decode("utf-8")
        record = {"path": self.path, "auth": self.headers.get("Authorization"),
                  "content_type": self.headers.get("Content-Type"), "body": body}
        with LOCK, open(os.path.join(self.log_dir, "requests.log"), "a") as log:
            log.write(json.dumps(record) + "\n")
        expected = "Basic " + base64.b64encode(LOGIN).decode()
        if self.mode == "status401" or record["auth"] != expected:
            return self.reply(401, "Unauthorized")
        if self.mode == "status500":
            return self.reply(500, "<string>fine</string>")
        if self.path != "/" or record["content_type"] != "application/xml; charset=utf-8":
            return self.reply(400, "bad request")
        params, method = xmlrpc.client.loads(body)
        result = call(method, params)
        if self.mode == "nostring":
            return self.reply(200, "<methodResponse/>")
        self.reply(200, xmlrpc.client.dumps((result,), methodresponse=True))


def main():
    if sys.argv[1] == "passphrase":
        from Cryptodome.Hash import keccak
        print(keccak.new(digest_bits=256, data=sys.argv[2].encode() + b"chan").hexdigest())
        return
    Handler.log_dir = sys.argv[1]
    Handler.mode = sys.argv[2] if len(sys.argv) > 2 else "normal"
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
