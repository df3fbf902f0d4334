"""A stand-in for the node on 127.0.0.1, until a test node exists: it
records each request's raw body and answers from a fixed table. GET /_last
describes the last request: its path, Content-Type and body as read by
Python's json module or by kv_binary. The port goes to stdout; the server
ends when stdin closes."""
import http.server
import json
import os
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kv_binary  # noqa: E402
from kv_binary import Typed  # noqa: E402

last = {"text": "none"}


def describe(v):
    """One text for a value of either form: strings quoted when printable,
    otherwise hex; JSON objects keep their key order."""
    if isinstance(v, Typed):
        return "%s:%s" % (v.kind, v.value)
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, (str, bytes)):
        raw = v.encode("latin-1") if isinstance(v, str) else v
        if all(0x20 <= b < 0x7F for b in raw):
            return "'" + raw.decode() + "'"
        return "0x" + raw.hex()
    if isinstance(v, int):
        return "int:%d" % v
    if isinstance(v, list) and v and isinstance(v[0], tuple):
        return "{" + ",".join(k + "=" + describe(x) for k, x in v) + "}"
    if isinstance(v, list):
        if not v:
            return "[]"
        return "[" + ",".join(describe(x) for x in v) + "]"
    if v is None:
        return "null"
    raise ValueError(repr(v))


class Obj(list):
    """A JSON object as its pairs, in the order of the text."""


def json_pairs(text):
    return json.loads(text, object_pairs_hook=Obj)


def describe_json(v):
    if isinstance(v, Obj):
        return "{" + ",".join(k + "=" + describe_json(x) for k, x in v) + "}"
    if isinstance(v, list):
        return "[" + ",".join(describe_json(x) for x in v) + "]"
    if isinstance(v, str):
        return "str:" + describe(v)
    return describe(v)


def raw_json(obj):
    """JSON text whose strings carry their latin-1 characters as raw bytes."""
    return json.dumps(obj, ensure_ascii=False).encode("latin-1")


def u64le(*values):
    return b"".join(v.to_bytes(8, "little") for v in values).decode("latin-1")


# Words whose every byte is printable or high, so no JSON escape is needed.
BACKLOG = u64le(0x2141424344454647, 0xE0E1E2E3E4E5E6E7, 0x3030303030303030,
                0x2222222322222222, 0xFFFEFDFCFBFAF9F8, 0x2020202020202020)
HASH_A = ("\xaa" * 31) + "A"
HASH_B = ("\xbb" * 31) + "B"

RPC = {
    "get_version": {"status": "OK", "untrusted": False, "version": 196613, "release": True,
                    "hard_forks": [{"hf_version": 1, "height": 0}, {"hf_version": 2, "height": 100}]},
    "get_fee_estimate": {"status": "OK", "credits": 7, "fee": 1000, "fees": [1, 2, 3]},
    "get_txpool_backlog": {"status": "OK", "backlog": BACKLOG},
    "hard_fork_info": {"status": "OK", "version": 16, "enabled": True, "earliest_height": 1000},
    "get_info": {"status": "OK", "height": 500, "target_height": 510, "block_size_limit": 600000,
                 "adjusted_time": 1700000000},
    "getblockheaderbyheight": {"status": "OK", "block_header": {"height": 42, "reward": 600, "htp_algorithm": "htp-1",
                                                                "hash": "ab" * 32}},
    "get_output_distribution": {"status": "OK", "distributions": [
        {"amount": 0, "start_height": 3, "binary": True, "compress": False, "base": 0,
         "distribution": u64le(0x2122232425262728, 0x8081828384858687)}]},
}

JSON_ROUTES = {
    "/get_transaction_pool_hashes.bin": {"status": "OK", "tx_hashes": HASH_A + HASH_B},
    "/sendrawtransaction": {"status": "Failed", "reason": "double spend", "double_spend": True},
    "/gettransactions": {"status": "OK", "txs": [
        {"tx_hash": "aa", "in_pool": True, "block_height": 5, "relayed": True, "received_timestamp": 9},
        {"tx_hash": "bb", "in_pool": False, "block_height": 5, "received_timestamp": 9, "output_indices": [1, 2]}]},
    "/get_public_nodes": {"status": "OK", "white": [{"host": "127.0.0.1", "rpc_port": 18081, "last_seen": 4}]},
    "/is_key_image_spent": {"status": "OK", "spent_status": [0, 1, 2]},
    "/fixture/emptyobj": {},
    "/fixture/code0": {"error": {"code": 0, "message": "x"}},
}


def blocks_reply():
    return kv_binary.dumps({
        "status": "OK", "untrusted": False, "credits": Typed("u64", 0), "top_hash": "",
        "blocks": [{"block": b"\x01B", "txs": [b"t1", b"t2"]},
                   {"pruned": True, "block": b"C", "block_weight": Typed("u64", 77),
                    "txs": [{"blob": b"p1", "prunable_hash": b"\x05" * 32}]}],
        "start_height": Typed("u64", 10), "current_height": Typed("u64", 12),
        "output_indices": [{"indices": [{"indices": Typed("arr_u64", [1, 2])}]}],
        "daemon_time": Typed("u64", 1234), "pool_info_extent": Typed("u8", 1),
        "added_pool_txs": [{"tx_hash": b"\x07" * 32, "tx_blob": b"pool", "double_spend_seen": True}],
        "remaining_added_pool_txids": b"\x08" * 33, "removed_pool_txids": b"\x09" * 32,
    })


BIN_ROUTES = {
    "/getblocks.bin": blocks_reply,
    "/get_output_distribution.bin": lambda: kv_binary.dumps({"status": "OK", "distributions": [
        {"amount": Typed("u64", 0), "start_height": Typed("u64", 1), "binary": True, "compress": True,
         "compressed_data": b"\x01\x02\x03\x80\x01", "base": Typed("u64", 0)}]}),
    "/gethashes.bin": lambda: kv_binary.dumps({"status": "OK", "m_block_ids": b"\x03" * 32 + b"\x04" * 32,
                                               "start_height": Typed("u64", 5), "current_height": Typed("u64", 9)}),
    "/get_outs.bin": lambda: kv_binary.dumps({"status": "OK", "credits": Typed("u64", 3), "outs": [
        {"key": b"\x01" * 32, "mask": b"\x02" * 32, "unlocked": True, "height": Typed("u64", 44),
         "txid": b"\x03" * 32}]}),
    "/getblocks_by_height.bin": lambda: kv_binary.dumps({"status": "OK", "blocks": [{"block": b"H1"}, {"block": b"H2"}]}),
    "/fixture/busy.bin": lambda: kv_binary.dumps({"status": "BUSY"}),
    # One string more than the reader's limit.
    "/fixture/manystrings.bin": lambda: kv_binary.HEADER + kv_binary.pack_varint(1) + b"\x01x\x8a" +
    kv_binary.pack_varint(196609) + b"\x00" * 196609,
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, ctype="application/json"):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path == "/_last":
            self.reply(200, last["text"].encode(), "text/plain")
        else:
            self.reply(404, b"")

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        ctype = self.headers.get("Content-Type", "none")
        try:
            if ctype.startswith("application/json"):
                parsed = "json=" + describe_json(json_pairs(body.decode("latin-1")))
            else:
                parsed = "bin=" + describe(kv_binary.loads(body))
        except ValueError as e:
            parsed = "unreadable: %s" % e
        with lock:
            last["text"] = "%s\nctype=%s\n%s" % (self.path, ctype, parsed)
        path = self.path
        if path == "/fixture/404":
            self.reply(404, b"not here")
        elif path == "/fixture/500rpc":
            self.reply(500, raw_json({"jsonrpc": "2.0", "id": "0", "error": {"code": -5, "message": "bad"}}))
        elif path == "/fixture/notjson":
            self.reply(200, b"<html>not json</html>", "text/html")
        elif path == "/fixture/empty":
            self.reply(200, b"")
        elif path == "/fixture/close":
            self.close_connection = True
        elif path == "/json_rpc":
            request = json.loads(body.decode("latin-1"))
            method = request.get("method")
            if method in RPC:
                answer = {"jsonrpc": "2.0", "id": request.get("id"), "result": RPC[method]}
            else:
                answer = {"jsonrpc": "2.0", "id": request.get("id"),
                          "error": {"code": -32601, "message": "Method not found"}}
            self.reply(200, raw_json(answer))
        elif path in JSON_ROUTES:
            self.reply(200, raw_json(JSON_ROUTES[path]))
        elif path in BIN_ROUTES:
            self.reply(200, BIN_ROUTES[path](), "application/octet-stream")
        else:
            self.reply(404, b"")


lock = threading.Lock()


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
