# Outside reading of a wallet's background files, with pycryptodome and the
# keys-file reader beside it: from the file keys of the wallet and background
# passwords, derive the background keys, decipher the three files and check
# what they hold.
import json
import sys

from Cryptodome.Cipher import ChaCha20
from Cryptodome.Hash import keccak

# The keys file's outer record and key-value reader.
from keys_file_ref import kv_section, split


def k256(data):
    return keccak.new(digest_bits=256, data=data).digest()


def open_file(path, key):
    iv, enc = split(open(path, "rb").read())
    return ChaCha20.new(key=key, nonce=iv).decrypt(enc)


def main():
    wallet, main_key, background_password_key = sys.argv[1], bytes.fromhex(sys.argv[2]), bytes.fromhex(sys.argv[3])
    # The stream key of the in-file secrets needs the slow hash, which the caller gives.
    stream_key = bytes.fromhex(sys.argv[4])
    custom = k256(background_password_key + b"\x8f")

    main_json = dict(json.loads(open_file(wallet + ".keys", main_key).decode("latin-1")))
    assert main_json["custom_background_key"].encode("latin-1") == custom, "custom key in the main keys file"
    assert main_json["background_sync_type"] == 2, "mode"

    bg_json = dict(json.loads(open_file(wallet + ".background.keys", custom).decode("latin-1")))
    assert "custom_background_key" not in bg_json, "no custom key in the background keys file"
    keys = kv_section(bg_json["key_data"].encode("latin-1"), 9)[0]["m_keys"]
    stream = ChaCha20.new(key=stream_key, nonce=keys["m_encryption_iv"]).encrypt(bytes(32))
    assert keys["m_spend_secret_key"] == stream, "spend key zero under the key stream"

    body = open_file(wallet + ".background", k256(custom + b"\x8e"))
    assert body.startswith(b"ostrel wallet cache"), "cache magic"
    print("ok")


main()
