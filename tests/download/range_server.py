"""A small HTTP server for answers nginx would not give: prints its port and
serves until its standard input closes.

  /wrong206  206 with a Content-Range for offset 0 whatever was asked
  /wrong200  200 with a Content-Range that does not match the request
  /slow      a long body trickled out in small pieces
  /close     a body without length, ended by closing the connection
"""
import http.server
import sys
import threading
import time

BODY = bytes((i * 7 + 3) % 251 for i in range(5000))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        if self.path == "/slow":
            self.send_response(200)
            self.send_header("Content-Length", str(100 * 1000))
            self.end_headers()
            try:
                for _ in range(1000):
                    self.wfile.write(b"x" * 100)
                    self.wfile.flush()
                    time.sleep(0.05)
            except OSError:
                pass
            return
        if self.path == "/close":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(BODY)
            self.close_connection = True
            return
        status = 206 if self.path == "/wrong206" else 200
        self.send_response(status)
        self.send_header("Content-Range", "bytes 0-%d/%d" % (len(BODY) - 1, len(BODY)))
        self.send_header("Content-Length", str(len(BODY)))
        self.end_headers()
        self.wfile.write(BODY)

    def log_message(self, *args):
        pass


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
