#!/usr/bin/env python3
"""The wallet-node endpoint of a local chain on a loopback port, for a desktop
wallet built with VORN_GATEWAY pointing here:

    python3 scripts/local_gateway.py NODE_PORT [PORT]

A POST to /vorn/mainnet/wallet-node.php?route=ROUTE goes to the node on
127.0.0.1:NODE_PORT as a POST to /ROUTE, under the node's spelling of the
route. Every answer carries the identity headers of the node behind it: its
block 0 hash, rules version and staking height, read once at start. It prints
its port (PORT, or one the system picks) once it listens."""
import http.client
import json
import re
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

PATH = "/vorn/mainnet/wallet-node.php"
# The test node answers only the older spelling of these routes; a full node
# answers both.
SPELLINGS = {"get_height": "getheight", "get_transactions": "gettransactions", "getinfo": "get_info",
             "get_blocks.bin": "getblocks.bin", "get_blocks_by_height.bin": "getblocks_by_height.bin",
             "get_hashes.bin": "gethashes.bin", "send_raw_transaction": "sendrawtransaction"}
MAX_BODY = 2097152


def post(port, path, body, content_type="application/json"):
    node = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
    try:
        node.request("POST", path, body, {"Content-Type": content_type})
        answer = node.getresponse()
        return answer.status, answer.getheader("Content-Type", "application/json"), answer.read()
    finally:
        node.close()


def rpc(port, method, params):
    status, _, data = post(port, "/json_rpc",
                           json.dumps({"jsonrpc": "2.0", "id": "0", "method": method, "params": params}))
    result = json.loads(data).get("result") if status == 200 else None
    if not isinstance(result, dict) or result.get("status") != "OK":
        raise SystemExit("local_gateway: the node on port %d did not answer %s" % (port, method))
    return result


def identity(port):
    info = rpc(port, "get_info", {})
    genesis = rpc(port, "getblockheaderbyheight", {"height": 0})["block_header"]["hash"]
    return {"X-VORN-Genesis": genesis, "X-VORN-Rules": str(info["vorn_rules_version"]),
            "X-VORN-Staking-Height": str(info["vorn_staking_activation_height"])}


def handler(node_port, headers):
    class Gateway(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        disable_nagle_algorithm = True

        def log_message(self, *args):
            pass

        def do_POST(self):
            url = urlsplit(self.path)
            routes = parse_qs(url.query).get("route", [])
            length = self.headers.get("Content-Length", "")
            if url.path != PATH or len(routes) != 1 or not re.fullmatch(r"[a-z0-9_]+(\.bin)?", routes[0]):
                return self.answer(404, "application/json", b"")
            if not length.isdigit() or int(length) > MAX_BODY:
                return self.answer(413, "application/json", b"")
            body = self.rfile.read(int(length))
            route = SPELLINGS.get(routes[0], routes[0])
            try:
                status, content_type, data = post(node_port, "/" + route, body,
                                                  self.headers.get("Content-Type", "application/json"))
            except OSError:
                return self.answer(502, "application/json", b"")
            self.answer(status, content_type, data)

        def answer(self, status, content_type, data):
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(data)))
            for name, value in headers.items():
                self.send_header(name, value)
            self.end_headers()
            self.wfile.write(data)

    return Gateway


def main():
    if len(sys.argv) not in (2, 3):
        raise SystemExit(__doc__)
    node_port = int(sys.argv[1])
    port = int(sys.argv[2]) if len(sys.argv) == 3 else 0
    headers = identity(node_port)
    try:
        server = ThreadingHTTPServer(("127.0.0.1", port), handler(node_port, headers))
    except OSError as error:
        raise SystemExit("local_gateway: port %d: %s" % (port, error.strerror))
    server.daemon_threads = True
    # One write: a reader never meets part of the number.
    sys.stdout.write("%d\n" % server.server_address[1])
    sys.stdout.flush()
    server.serve_forever()


if __name__ == "__main__":
    main()
