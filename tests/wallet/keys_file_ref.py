# Outside reading and writing of keys files for the wallet tests, with
# pycryptodome and pynacl only.
import json
import struct
import sys

from Cryptodome.Cipher import ChaCha20
import nacl.bindings as nb

ORDER = [
    "key_data", "seed_language", "key_on_device", "watch_only", "multisig", "multisig_threshold",
    "multisig_signers", "multisig_derivations", "multisig_rounds_passed", "always_confirm_transfers",
    "print_ring_members", "store_tx_info", "default_mixin", "default_priority", "auto_refresh",
    "refresh_type", "refresh_height", "skip_to_height", "confirm_non_default_ring_size", "ask_password",
    "max_reorg_depth", "min_output_count", "min_output_value", "default_decimal_point",
    "merge_destinations", "confirm_backlog", "confirm_backlog_threshold", "confirm_export_overwrite",
    "auto_low_priority", "nettype", "segregate_pre_fork_outputs", "key_reuse_mitigation2",
    "segregation_height", "ignore_fractional_outputs", "ignore_outputs_above",
    "ignore_outputs_above_explicit", "ignore_outputs_below", "track_uses", "background_sync_type",
    "show_wallet_name_when_locked", "inactivity_lock_timeout", "setup_background_mining",
    "subaddress_lookahead_major", "subaddress_lookahead_minor", "original_keys_available",
    "export_format", "load_deprecated_formats", "encrypted_secret_keys", "device_name",
    "device_derivation_path", "original_address", "original_view_secret_key",
    "persistent_rpc_client_id", "auto_mine_for_rpc_payment", "credits_target", "enable_multisig",
    "custom_background_key",
]
SOMETIMES = {"seed_language", "multisig_signers", "multisig_derivations", "multisig_rounds_passed",
             "original_address", "original_view_secret_key", "custom_background_key"}
FLAGS = {"watch_only", "multisig", "always_confirm_transfers", "print_ring_members", "store_tx_info",
         "auto_refresh", "confirm_non_default_ring_size", "merge_destinations", "confirm_backlog",
         "confirm_export_overwrite", "auto_low_priority", "segregate_pre_fork_outputs",
         "key_reuse_mitigation2", "ignore_fractional_outputs", "ignore_outputs_above_explicit",
         "track_uses", "show_wallet_name_when_locked", "original_keys_available",
         "load_deprecated_formats", "persistent_rpc_client_id", "enable_multisig"}


def rotl(v, c):
    return ((v << c) & 0xffffffff) | (v >> (32 - c))


def chacha8(key, iv, data):
    # The original 64-bit-nonce ChaCha with 8 rounds; pycryptodome has only 20.
    const = b"expand 32-byte k"
    out = bytearray()
    for block in range((len(data) + 63) // 64):
        st = list(struct.unpack("<4I", const)) + list(struct.unpack("<8I", key)) + \
            [block & 0xffffffff, block >> 32] + list(struct.unpack("<2I", iv))
        x = st[:]
        for _ in range(4):
            for a, b, c, d in ((0, 4, 8, 12), (1, 5, 9, 13), (2, 6, 10, 14), (3, 7, 11, 15),
                               (0, 5, 10, 15), (1, 6, 11, 12), (2, 7, 8, 13), (3, 4, 9, 14)):
                x[a] = (x[a] + x[b]) & 0xffffffff; x[d] = rotl(x[d] ^ x[a], 16)
                x[c] = (x[c] + x[d]) & 0xffffffff; x[b] = rotl(x[b] ^ x[c], 12)
                x[a] = (x[a] + x[b]) & 0xffffffff; x[d] = rotl(x[d] ^ x[a], 8)
                x[c] = (x[c] + x[d]) & 0xffffffff; x[b] = rotl(x[b] ^ x[c], 7)
        out += struct.pack("<16I", *((x[i] + st[i]) & 0xffffffff for i in range(16)))
    return bytes(a ^ b for a, b in zip(data, out))


def varint(n):
    out = bytearray()
    while True:
        b = n & 0x7f
        n >>= 7
        out.append(b | (0x80 if n else 0))
        if not n:
            return bytes(out)


def split(raw):
    iv = raw[:8]
    n, shift, i = 0, 0, 8
    while True:
        b = raw[i]
        i += 1
        n |= (b & 0x7f) << shift
        shift += 7
        if not b & 0x80:
            break
    body = raw[i:i + n]
    assert len(body) == n and i + n == len(raw), "outer record length"
    return iv, body


def kv_varint(b, i):
    mark = b[i] & 3
    size = 1 << mark
    return int.from_bytes(b[i:i + size], "little") >> 2, i + size


def kv_section(b, i):
    count, i = kv_varint(b, i)
    out = {}
    for _ in range(count):
        ln = b[i]
        name = b[i + 1:i + 1 + ln].decode()
        i += 1 + ln
        t = b[i]
        i += 1
        if t == 12:
            out[name], i = kv_section(b, i)
        elif t == 10:
            ln, i = kv_varint(b, i)
            out[name] = b[i:i + ln]
            i += ln
        elif t == 5:
            out[name] = int.from_bytes(b[i:i + 8], "little")
            i += 8
        else:
            raise SystemExit("kv type %d" % t)
    return out, i


def kv(b):
    assert b[:9] == bytes.fromhex("011101010101020101"), "kv header"
    return kv_section(b, 9)[0]


def inspect(path, key, stream_key):
    iv, enc = split(open(path, "rb").read())
    body = ChaCha20.new(key=key, nonce=iv).decrypt(enc)
    members = json.loads(body.decode("latin-1"), object_pairs_hook=list)
    names = [k for k, _ in members]
    assert names == [n for n in ORDER if n in names], "member order"
    for n in ORDER:
        assert n in SOMETIMES or n in names, "missing " + n
    values = dict(members)
    for n in FLAGS:
        assert type(values[n]) is int and values[n] in (0, 1), "flag " + n
    assert type(values["encrypted_secret_keys"]) is int and values["encrypted_secret_keys"] == 1
    rec = kv(values["key_data"].encode("latin-1"))
    keys = rec["m_keys"]
    n_ms = len(keys.get("m_multisig_keys", b"")) // 32
    stream = ChaCha20.new(key=stream_key, nonce=keys["m_encryption_iv"]).encrypt(bytes(64 + 32 * n_ms))
    view = bytes(a ^ b for a, b in zip(keys["m_view_secret_key"], stream[32:64]))
    spend = bytes(a ^ b for a, b in zip(keys["m_spend_secret_key"], stream[:32]))
    assert nb.crypto_scalarmult_ed25519_base_noclamp(view) == keys["m_account_address"]["m_view_public_key"], \
        "view key"
    print(",".join(names) + ";spend=" + spend.hex() + ";multisig=%d" % n_ms)


def make(key, iv, cipher, body):
    enc = ChaCha20.new(key=key, nonce=iv).encrypt(body) if cipher == "20" else chacha8(key, iv, body)
    return iv + varint(len(enc)) + enc


def main():
    cmd = sys.argv[1]
    if cmd == "inspect":
        inspect(sys.argv[2], bytes.fromhex(sys.argv[3]), bytes.fromhex(sys.argv[4]))
    elif cmd == "chacha8-zero":
        print(chacha8(bytes(32), bytes(8), bytes(8)).hex())
    elif cmd == "key-data":
        # The account record of a file, as hex.
        iv, enc = split(open(sys.argv[2], "rb").read())
        body = ChaCha20.new(key=bytes.fromhex(sys.argv[3]), nonce=iv).decrypt(enc)
        print(dict(json.loads(body.decode("latin-1"), object_pairs_hook=list))["key_data"].encode("latin-1").hex())
    elif cmd == "make":
        # key, cipher (20 or 8), body hex; writes the file at the given path.
        key, cipher, body, path = bytes.fromhex(sys.argv[2]), sys.argv[3], bytes.fromhex(sys.argv[4]), sys.argv[5]
        open(path, "wb").write(make(key, bytes(range(1, 9)), cipher, body))
    elif cmd == "json-body":
        # key_data hex and the text of further members: a JSON body as hex.
        kd = bytes.fromhex(sys.argv[2]).decode("latin-1")
        extra = sys.argv[3] if len(sys.argv) > 3 else ""
        text = '{"key_data":' + json.dumps(kd, ensure_ascii=False) + extra + "}"
        print(text.encode("latin-1").hex())
    else:
        raise SystemExit("unknown command " + cmd)


if __name__ == "__main__":
    main()
