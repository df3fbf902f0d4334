#!/usr/bin/env python3
"""Ed25519 pair of the manifest tests, made at build time so no private key
is ever committed.

release_key.py make OUT_CPP OUT_SEED   writes the public key as the tests'
                                       vorn_node::publisher_key and the seed
release_key.py sign SEED IN OUT        signs each hex payload of the JSON list
                                       IN; OUT gets the hex signatures, and
                                       OUT.pem the key for openssl
"""
import base64
import json
import sys

import nacl.signing


def make(out_cpp, out_seed):
    key = nacl.signing.SigningKey.generate()
    with open(out_seed, "w") as f:
        f.write(bytes(key).hex())
    with open(out_cpp, "w") as f:
        f.write('// Generated at build time by tests/gui/release_key.py.\n'
                '#include "gui/common/vorn_endpoints.h"\n\n'
                'namespace vorn_node\n{\nconst char publisher_key[] = "%s";\n}  // namespace vorn_node\n'
                % bytes(key.verify_key).hex())


def sign(seed_path, in_path, out_path):
    with open(seed_path) as f:
        seed = bytes.fromhex(f.read().strip())
    key = nacl.signing.SigningKey(seed)
    with open(in_path) as f:
        payloads = json.load(f)
    with open(out_path, "w") as f:
        json.dump([key.sign(bytes.fromhex(p)).signature.hex() for p in payloads], f)
    # PKCS#8 of an Ed25519 seed: a fixed prefix, then the 32 bytes.
    der = bytes.fromhex("302e020100300506032b657004220420") + seed
    with open(out_path + ".pem", "w") as f:
        f.write("-----BEGIN PRIVATE KEY-----\n%s\n-----END PRIVATE KEY-----\n" % base64.b64encode(der).decode())


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
    else:
        sign(sys.argv[2], sys.argv[3], sys.argv[4])
