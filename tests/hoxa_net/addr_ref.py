"""Reference answers for the address tests from Python's standard library.

Reads one query per line on standard input and writes one answer per line:
  v6 TEXT           the canonical text of an IPv6 address (socket.inet_ntop)
  v4 TEXT           the dotted text of an IPv4 address (socket.inet_ntop)
  in CIDR ADDRESS   1 when the address lies in the network, else 0
  net CIDR          the network's own text (host bits cleared)
  uuid HEX          the standard text form of a 16-byte identifier
"""
import ipaddress
import socket
import sys
import uuid

for line in sys.stdin:
    parts = line.split()
    if not parts:
        continue
    kind = parts[0]
    if kind == "v6":
        print(socket.inet_ntop(socket.AF_INET6, socket.inet_pton(socket.AF_INET6, parts[1])))
    elif kind == "v4":
        print(socket.inet_ntop(socket.AF_INET, socket.inet_pton(socket.AF_INET, parts[1])))
    elif kind == "in":
        net = ipaddress.ip_network(parts[1], strict=False)
        print(1 if ipaddress.ip_address(parts[2]) in net else 0)
    elif kind == "net":
        print(ipaddress.ip_network(parts[1], strict=False).with_prefixlen)
    elif kind == "uuid":
        print(str(uuid.UUID(hex=parts[1])))
    else:
        sys.exit("unknown query " + kind)
