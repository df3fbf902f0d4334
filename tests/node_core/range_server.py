#!/usr/bin/env python3
"""Serves the files of a folder over HTTP on a free loopback port, honouring
"Range: bytes=N-" requests. A file whose name starts with "slow" is sent in
two halves a little apart. Usage: range_server.py FOLDER PORT_FILE LOG_FILE;
each request is logged as "<path> <range header or ->"."""
import http.server
import os
import sys
import time

folder, port_file, log_file = sys.argv[1:4]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(log_file, "a") as log:
            log.write("%s %s\n" % (self.path, self.headers.get("Range", "-")))
        name = os.path.join(folder, os.path.basename(self.path))
        try:
            with open(name, "rb") as f:
                data = f.read()
        except OSError:
            self.send_error(404)
            return
        start = 0
        rng = self.headers.get("Range")
        if rng and rng.startswith("bytes=") and rng.endswith("-"):
            start = int(rng[6:-1])
            self.send_response(206)
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(data) - 1, len(data)))
        else:
            self.send_response(200)
        body = data[start:]
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if os.path.basename(name).startswith("slow"):
            half = len(body) // 2
            self.wfile.write(body[:half])
            self.wfile.flush()
            time.sleep(1.5)
            self.wfile.write(body[half:])
        else:
            self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(port_file + ".part", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + ".part", port_file)
server.serve_forever()
