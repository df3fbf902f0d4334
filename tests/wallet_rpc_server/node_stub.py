#!/usr/bin/env python3
"""A node that answers a few plain JSON routes from a script and records
every request it gets, one JSON line each: path, Content-Type and body.

    node_stub.py RECORD_FILE SCRIPT

SCRIPT maps a route to {"reply": <JSON value>, "delay": <seconds>}; a route
not in it answers 404. Listens on 127.0.0.1 only, prints its port on the
first line, and exits when its standard input closes."""
import http.server
import json
import sys
import threading
import time


def main():
    record_path, script = sys.argv[1], json.loads(sys.argv[2])
    lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_POST(self):
            body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
            with lock, open(record_path, "a") as f:
                f.write(json.dumps({"path": self.path, "content_type": self.headers.get("Content-Type", ""),
                                    "body": body.decode("latin-1")}) + "\n")
            step = script.get(self.path)
            if step is None:
                self.send_error(404)
                return
            time.sleep(step.get("delay", 0))
            out = json.dumps(step["reply"]).encode()
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(out)))
            self.end_headers()
            try:
                self.wfile.write(out)
            except OSError:
                pass

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()


if __name__ == "__main__":
    main()
