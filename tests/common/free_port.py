"""A loopback port for a program under test to bind, from below the kernel's
ephemeral range: a port the kernel hands out may be the local end of another
test's connection by the time the program binds it."""
import random
import socket


def free_port():
    for _ in range(100):
        port = random.randrange(20000, 32000)
        with socket.socket() as s:
            try:
                s.bind(("127.0.0.1", port))
            except OSError:
                continue
            return port
    raise RuntimeError("no free port below the ephemeral range")
