#!/usr/bin/env python3
"""Raw-socket client of the node bridge tests.

Usage: bridge_client.py PORT CASES RESULTS
CASES is a JSON list of {"send": [hex pieces], "pause": seconds between
pieces, "wait": seconds to read}; every case runs on its own connection, all
at once. RESULTS gets, per case, {"reply": hex of everything read, "closed":
seconds until the bridge closed the connection, or null while it stayed open}.
"""
import json
import socket
import sys
import threading
import time


def run(port, case, out):
    started = time.monotonic()
    s = socket.create_connection(("127.0.0.1", port))
    reply = b""
    closed = None
    try:
        for i, piece in enumerate(case["send"]):
            if i:
                time.sleep(case.get("pause", 0.2))
            s.sendall(bytes.fromhex(piece))
        s.settimeout(0.1)
        deadline = started + case.get("wait", 10)
        while time.monotonic() < deadline:
            try:
                data = s.recv(65536)
            except socket.timeout:
                continue
            if not data:
                closed = time.monotonic() - started
                break
            reply += data
    except OSError:
        closed = time.monotonic() - started
    finally:
        s.close()
    out.update(reply=reply.hex(), closed=closed)


def main():
    port = int(sys.argv[1])
    with open(sys.argv[2]) as f:
        cases = json.load(f)
    results = [{} for _ in cases]
    threads = [threading.Thread(target=run, args=(port, c, r)) for c, r in zip(cases, results)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    with open(sys.argv[3], "w") as f:
        json.dump(results, f)


if __name__ == "__main__":
    main()
