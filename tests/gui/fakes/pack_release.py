#!/usr/bin/env python3
"""Packs fake_vornd as a signed linux-x86_64 node release.

pack_release.py SEED OUTDIR VERSION SERIAL [BINARY_SHA256]
writes OUTDIR/VORN-Node-<v>-linux-x86_64.tar.gz (made by GNU tar) and
OUTDIR/manifest.json (the envelope, signed with the seed's key) and prints
{"archive", "filename", "bytes", "sha256", "binary_sha256"} as JSON."""
import base64
import hashlib
import json
import os
import subprocess
import sys
import time

import nacl.signing

GENESIS = "c0ffee0123456789abcdef0123456789abcdef0123456789abcdef0123456789"


def main(seed_path, out, version, serial, binary_sha256=None):
    top = "VORN-Node-%s" % version
    tree = os.path.join(out, "tree-" + version)
    os.makedirs(os.path.join(tree, top, "bin"), exist_ok=True)
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "fake_vornd")) as f:
        program = f.read().replace('VERSION = "0.0.0"', 'VERSION = "%s"' % version)
    binary = os.path.join(tree, top, "bin", "vornd")
    with open(binary, "w") as f:
        f.write(program)
    os.chmod(binary, 0o755)
    filename = "%s-linux-x86_64.tar.gz" % top
    archive = os.path.join(out, filename)
    subprocess.run(["/usr/bin/tar", "-czf", archive, "-C", tree, top], check=True)
    with open(archive, "rb") as f:
        data = f.read()
    now = int(time.time())
    asset = {"version": version, "filename": filename, "bytes": len(data),
             "sha256": hashlib.sha256(data).hexdigest(),
             "binary_sha256": binary_sha256 or hashlib.sha256(program.encode()).hexdigest()}
    payload = json.dumps({"schema": "vorn-node-updates-v1", "serial": int(serial), "published": now - 60,
                          "expires": now + 86400, "genesis": GENESIS, "compatible_with_existing_data": True,
                          "assets": {"linux-x86_64": asset}}).encode()
    with open(seed_path) as f:
        key = nacl.signing.SigningKey(bytes.fromhex(f.read().strip()))
    envelope = {"manifest": base64.b64encode(payload).decode(),
                "signature": base64.b64encode(key.sign(payload).signature).decode()}
    with open(os.path.join(out, "manifest.json"), "w") as f:
        json.dump(envelope, f)
    print(json.dumps(dict(asset, archive=archive)))


if __name__ == "__main__":
    main(*sys.argv[1:6])
