#!/usr/bin/env python3
"""Scripted HTTP server for the client tests, on 127.0.0.1 only.

Prints its port on the first line of standard output and serves until it is
terminated or its standard input closes. Paths:
  /fixture/<name>?mode=whole|split|bytes   a raw response from FIXTURES, sent
        at once, in pieces with pauses between them, or one byte at a time
  /digest/<anything>       200 "authorized" behind HTTP Digest (MD5, qop auth)
        for user "user" and password "secret", checked here with hashlib
  /big?size=N&mode=cl|chunked   N bytes of body
  /count                   the number of connections accepted so far
  /stop_mining             the node's answer to a JSON POST
  /echo                    200 with the request's head and body as the body
  /hostile?kind=header|chunk|last&size=N&mode=whole|split   a complete 200
        "ok" whose header block is N bytes long (header), whose chunk-size
        line has N leading zeros (chunk), or whose last chunk is followed by N
        CR bytes before its LF (last)
Every other path answers 404. Connections are kept open unless the fixture
closes them.
"""
import hashlib
import os
import socket
import socketserver
import sys
import threading
import time
import urllib.parse

CHUNK26 = b"abcdefghijklmnopqrstuvwxyz"


def with_length(status, body):
    return b"HTTP/1.1 %s\r\nContent-Length: %d\r\n\r\n%s" % (status, len(body), body)


FIXTURES = {
    # bodies that must match what curl stores
    "length": b"HTTP/1.1 200 OK\r\nContent-Length: 11\r\nContent-Type: text/plain\r\n\r\nhello world",
    "length_zero": b"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n",
    "chunked": b"HTTP/1.1 200 OK\r\nTransfer-Encoding:  Chunked \r\n\r\n"
               b"5\r\nhello\r\n1A\r\n" + CHUNK26 + b"\r\na\r\n0123456789\r\n0\r\n\r\n",
    "close": b"HTTP/1.1 200 OK\r\nConnection: Close\r\n\r\nbody until the server closes",
    "status_204": b"HTTP/1.1 204 No Content\r\nServer: fixture\r\n\r\n",
    "status_304": b"HTTP/1.1 304 Not Modified\r\nETag: \"x\"\r\n\r\n",
    "status_404": b"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found",
    "status_500": b"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\n\r\noops",
    "gzip": b"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 20\r\n\r\n"
            b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xcbH\xcd\xc9\xc9\x07\x00\x86\xa6\x10\x36",
    "informational": b"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
    # refused by the reader
    "length_12a": b"HTTP/1.1 200 OK\r\nContent-Length: 12a\r\n\r\nhello world!",
    "length_negative": b"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nx",
    "gzip_chunked": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n",
    "chunk_extension": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;name=v\r\nhello\r\n0\r\n\r\n",
    "trailer": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\nX-Sum: 1\r\n\r\n",
    "multipart": b"HTTP/1.1 206 Partial Content\r\nContent-Type: multipart/byteranges; boundary=3d6b6a416f9b5\r\n\r\n"
                 b"--3d6b6a416f9b5--\r\n",
    "no_rule": b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nsomething",
    "status_99": b"HTTP/1.1 99 Low\r\nContent-Length: 0\r\n\r\n",
    "status_1000": b"HTTP/1.1 1000 High\r\nContent-Length: 0\r\n\r\n",
    "continued_line": b"HTTP/1.1 200 OK\r\nX-Long: one\r\n two\r\nContent-Length: 0\r\n\r\n",
    "no_minor": b"HTTP/2 200 OK\r\nContent-Length: 0\r\n\r\n",
    # a server that sends more than it announced
    "overlong": b"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloHTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nbad",
    # JSON answers for the invocation tests
    "json_ok": with_length(b"200 OK", b'{"status": "OK", "untrusted": false}'),
    "json_busy": with_length(b"200 OK", b'{"status": "BUSY", "untrusted": true}'),
    "json_not_json": with_length(b"200 OK", b"not json!"),
    "rpc_ok": with_length(b"200 OK", b'{"jsonrpc": "2.0", "id": "7", "result": {"status": "OK", "count": 5}}'),
    "rpc_error": with_length(b"200 OK",
                             b'{"jsonrpc": "2.0", "id": "7", "error": {"code": -1, "message": "Core is busy"}}'),
}

CLOSING = {"close"}
USER, PASSWORD, REALM = "user", "secret", "fixture-realm"

lock = threading.Lock()
connections = 0
nonces = set()


def md5(text):
    return hashlib.md5(text.encode()).hexdigest()


def digest_params(value):
    """Parameters of a Digest value written as the client writes them."""
    if not value.startswith("Digest "):
        return None
    params = {}
    for part in value[len("Digest "):].split(","):
        name, _, raw = part.partition("=")
        params[name.strip()] = raw.strip().strip('"')
    return params


class Handler(socketserver.BaseRequestHandler):
    def setup(self):
        global connections
        with lock:
            connections += 1
        self.request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.request.settimeout(30)
        self.buffer = b""

    def read_request(self):
        while b"\r\n\r\n" not in self.buffer:
            data = self.request.recv(65536)
            if not data:
                return None
            self.buffer += data
        head, _, rest = self.buffer.partition(b"\r\n\r\n")
        lines = head.decode("latin-1").split("\r\n")
        fields = {}
        for line in lines[1:]:
            name, _, value = line.partition(":")
            fields[name.strip().lower()] = value.strip()
        length = int(fields.get("content-length", "0"))
        while len(rest) < length:
            data = self.request.recv(65536)
            if not data:
                return None
            rest += data
        self.buffer = rest[length:]
        return lines[0], fields, head + b"\r\n\r\n", rest[:length]

    def send(self, data, mode):
        if mode == "bytes":
            for i in range(len(data)):
                self.request.sendall(data[i:i + 1])
                time.sleep(0.002)
        elif mode == "split":
            step = max(1, len(data) // 5)
            for i in range(0, len(data), step):
                self.request.sendall(data[i:i + step])
                time.sleep(0.02)
        else:
            self.request.sendall(data)

    def handle(self):
        try:
            self.serve()
        except OSError:
            pass

    def serve(self):
        while True:
            request = self.read_request()
            if request is None:
                return
            line, fields, head, body = request
            method, target, _ = line.split(" ", 2)
            url = urllib.parse.urlsplit(target)
            query = dict(urllib.parse.parse_qsl(url.query))
            path = url.path
            if path.startswith("/fixture/"):
                name = path[len("/fixture/"):]
                self.send(FIXTURES[name], query.get("mode", "whole"))
                if name in CLOSING:
                    return
            elif path.startswith("/digest/"):
                self.digest(method, target, fields)
            elif path == "/big":
                self.big(int(query.get("size", "0")), query.get("mode", "cl"))
            elif path == "/stop_mining":
                if method == "POST" and fields.get("content-type") == "application/json; charset=utf-8":
                    self.request.sendall(FIXTURES["json_ok"])
                else:
                    self.request.sendall(b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n")
            elif path == "/hostile":
                self.send(hostile(query["kind"], int(query["size"])), query.get("mode", "whole"))
            elif path == "/count":
                with lock:
                    text = str(connections).encode()
                self.request.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n%s" % (len(text), text))
            elif path == "/echo":
                text = head + body
                self.request.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n%s" % (len(text), text))
            else:
                self.request.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")

    def digest(self, method, target, fields):
        params = digest_params(fields.get("authorization", ""))
        if params is not None:
            ha1 = md5("%s:%s:%s" % (params.get("username"), REALM, PASSWORD))
            ha2 = md5("%s:%s" % (method, params.get("uri")))
            expected = md5("%s:%s:%s:%s:auth:%s" % (ha1, params.get("nonce"), params.get("nc"),
                                                   params.get("cnonce"), ha2))
            with lock:
                known = params.get("nonce") in nonces
            if (known and params.get("username") == USER and params.get("uri") == target
                    and params.get("response") == expected and params.get("algorithm") == "MD5"
                    and params.get("qop") == "auth"):
                self.request.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nauthorized")
                return
        nonce = os.urandom(12).hex()
        with lock:
            nonces.add(nonce)
        challenge = ('Digest qop="auth",algorithm=MD5,realm="%s",nonce="%s",stale=false' % (REALM, nonce))
        self.request.sendall(("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n"
                              "WWW-Authenticate: %s\r\nContent-Length: 0\r\n\r\n" % challenge).encode())

    def big(self, size, mode):
        block = bytes(range(256)) * 256
        if mode == "chunked":
            self.request.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
            sent = 0
            while sent < size:
                piece = block[:min(len(block), size - sent)]
                self.request.sendall(b"%x\r\n%s\r\n" % (len(piece), piece))
                sent += len(piece)
            self.request.sendall(b"0\r\n\r\n")
        else:
            self.request.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % size)
            sent = 0
            while sent < size:
                piece = block[:min(len(block), size - sent)]
                self.request.sendall(piece)
                sent += len(piece)


def hostile(kind, size):
    if kind == "header":
        head = b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-Pad: "
        return head + b"a" * (size - len(head) - 4) + b"\r\n\r\nok"
    chunked = b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
    if kind == "chunk":
        return chunked + b"0" * size + b"2\r\nok\r\n0\r\n\r\n"
    return chunked + b"2\r\nok\r\n0\r\n" + b"\r" * size + b"\n"


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
