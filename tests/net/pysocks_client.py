"""Connects once through a SOCKS proxy with PySocks, the outside reference for
the bytes our client sends.

usage: pysocks_client.py PROXY_PORT VERSION(4|5) DEST DEST_PORT [USER PASS]
"""
import sys

import socks


def main():
    port, version, dest, dport = int(sys.argv[1]), sys.argv[2], sys.argv[3], int(sys.argv[4])
    user = sys.argv[5] if len(sys.argv) > 5 else None
    password = sys.argv[6] if len(sys.argv) > 6 else None
    kind = socks.SOCKS5 if version == "5" else socks.SOCKS4
    s = socks.socksocket()
    s.settimeout(5)
    s.set_proxy(kind, "127.0.0.1", port, rdns=True, username=user, password=password)
    try:
        s.connect((dest, dport))
    finally:
        s.close()


if __name__ == "__main__":
    main()
