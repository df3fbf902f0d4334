#!/usr/bin/env python3
"""Outside reference for the message store tests: pycryptodome's Keccak and
ChaCha20 (8-byte nonce), libsodium through PyNaCl.

  decode FILE KEYHEX   prints every field of a store file, one "name value"
                       line each, and the signer checksum of its list
  message              reads "v R iv content hash signature sender_view key"
                       (hex) lines; prints "hash_ok sig_ok derivation plain"
  token TOKEN          prints "check_ok secret public" of an auto-config token
"""
import os
import sys

import nacl.bindings as nb
from Cryptodome.Cipher import ChaCha20

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from cn_ref import derive, fast_hash, scalar  # noqa: E402


class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("short")
        out = self.data[self.pos:self.pos + n]
        self.pos += n
        return out

    def varint(self):
        value, shift = 0, 0
        while True:
            b = self.take(1)[0]
            value |= (b & 0x7F) << shift
            shift += 7
            if not b & 0x80:
                return value

    def string(self):
        return self.take(self.varint())

    def boolean(self):
        return self.take(1)[0] != 0

    def done(self):
        if self.pos != len(self.data):
            raise ValueError("trailing bytes")


def chacha20(key, iv, data):
    return ChaCha20.new(key=key, nonce=iv).decrypt(data)


def cmd_decode(path, key_hex):
    outer = Reader(open(path, "rb").read())
    print("magic", outer.string().decode())
    print("file_version", int.from_bytes(outer.take(4), "little"))
    iv = outer.take(8)
    store = Reader(chacha20(bytes.fromhex(key_hex), iv, outer.string()))
    outer.done()
    print("version", store.varint())
    print("active", int(store.boolean()))
    num_signers = store.varint()
    print("num_authorized_signers", num_signers)
    print("nettype", store.varint())
    required = store.varint()
    print("num_required_signers", required)
    checksum_parts = [fast_hash(num_signers.to_bytes(4, "little")), fast_hash(required.to_bytes(4, "little"))]
    for i in range(store.varint()):
        p = "signer%d." % i
        store.varint()
        print(p + "label", store.string().hex())
        transport = store.string()
        print(p + "transport_address", transport.hex())
        known = store.boolean()
        print(p + "ostrel_address_known", int(known))
        spend, view = store.take(32), store.take(32)
        print(p + "ostrel_address", (spend + view).hex())
        print(p + "me", int(store.boolean()))
        print(p + "index", store.varint())
        print(p + "auto_config_token", store.string().hex())
        print(p + "auto_config_public_key", store.take(32).hex())
        print(p + "auto_config_secret_key", store.take(32).hex())
        print(p + "auto_config_transport_address", store.string().hex())
        print(p + "auto_config_running", int(store.boolean()))
        if i < num_signers:
            checksum_parts.append(fast_hash(transport))
            if known:
                checksum_parts += [fast_hash(spend), fast_hash(view)]
    for i in range(store.varint()):
        p = "message%d." % i
        store.varint()
        for name in ("id", "type", "direction"):
            print(p + name, store.varint())
        print(p + "content", store.string().hex())
        for name in ("created", "modified", "sent", "signer_index"):
            print(p + name, store.varint())
        print(p + "hash", store.take(32).hex())
        for name in ("state", "transfer_count", "round", "signature_count"):
            print(p + name, store.varint())
        print(p + "transport_id", store.string().hex())
    print("next_message_id", store.varint())
    print("auto_send", int(store.boolean()))
    store.done()
    return checksum_parts


def cmd_checksum(parts):
    total = bytearray(32)
    for h in parts:
        for i in range(32):
            total[i] = (total[i] + h[i]) % 256
    print("checksum", bytes(total[:4]).hex())


def check_signature(prefix_hash, pub, sig):
    c, r = sig[:32], sig[32:]
    try:
        point = nb.crypto_core_ed25519_add(nb.crypto_scalarmult_ed25519_base_noclamp(r),
                                           nb.crypto_scalarmult_ed25519_noclamp(c, pub))
    except Exception:
        return False
    return scalar(prefix_hash + pub + point) == c


def cmd_message():
    for line in sys.stdin:
        v, big_r, iv, content, hash_, sig, sender_view, key = (bytes.fromhex(x) for x in line.split())
        d = derive(v, big_r)
        print(int(fast_hash(content) == hash_), int(check_signature(hash_, sender_view, sig)),
              d.hex() if d else "-", chacha20(key, iv, content).hex())


def cmd_token(token):
    raw = bytes.fromhex(token[3:])
    secret = scalar(token.encode())
    print(int(token.startswith("mms") and fast_hash(raw[:4])[0] == raw[4]), secret.hex(),
          nb.crypto_scalarmult_ed25519_base_noclamp(secret).hex())


def main():
    cmd = sys.argv[1]
    if cmd == "decode":
        parts = cmd_decode(sys.argv[2], sys.argv[3])
        cmd_checksum(parts)
    elif cmd == "message":
        cmd_message()
    elif cmd == "token":
        cmd_token(sys.argv[2])


if __name__ == "__main__":
    main()
