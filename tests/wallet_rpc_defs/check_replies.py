"""Checks reply texts of the wallet service, separated by NUL bytes on stdin.

Each must parse with Python's json module, list the keys of every object in
ascending byte order without repeats, hold no empty array and none of the
optional keys at its default, and pass jq -e. Prints the first complaint, or
nothing."""
import json
import subprocess
import sys

# Optional keys, by a key that marks the object they belong to: a history
# entry has "txid", an owned output "global_index". "confirmations" of a
# transaction key check is no optional key.
OPTIONAL_DEFAULTS = {
    "confirmations": ("txid", 0),
    "suggested_confirmations_threshold": ("txid", 0),
    "vorn_mana": ("global_index", False),
}


def hook(pairs):
    keys = [k.encode("utf-8") for k, _ in pairs]
    if keys != sorted(keys):
        raise ValueError("keys out of order: %r" % [k for k, _ in pairs])
    if len(set(keys)) != len(keys):
        raise ValueError("repeated key")
    present = {k for k, _ in pairs}
    for k, v in pairs:
        if isinstance(v, list) and not v:
            raise ValueError("empty array under %r" % k)
        if k in OPTIONAL_DEFAULTS:
            marker, default = OPTIONAL_DEFAULTS[k]
            if marker in present and v == default and type(v) is type(default):
                raise ValueError("optional key %r at its default" % k)
    return dict(pairs)


def main():
    data = sys.stdin.buffer.read().split(b"\0")
    for raw in data[:-1]:
        text = raw.decode("utf-8")
        try:
            reply = json.loads(text, object_pairs_hook=hook)
        except ValueError as e:
            print("%s in %r" % (e, text))
            return
        if reply.get("jsonrpc") != "2.0":
            print("no jsonrpc 2.0 in %r" % text)
            return
        if ("result" in reply) == ("error" in reply):
            print("result and error both or neither in %r" % text)
            return
    # jq reads the replies as one stream of documents.
    jq = subprocess.run(["jq", "-e", "."], input=b"\n".join(data[:-1]), stdout=subprocess.DEVNULL,
                        stderr=subprocess.PIPE)
    if jq.returncode != 0:
        print("jq refused a reply: %s" % jq.stderr.decode())


main()
