#!/usr/bin/env python3
"""Writes the seed requests of wallet_rpc_entry_fuzz into the folder named on
the command line: every method of the service's table with empty parameters,
a few with typical ones, and envelopes the entry must refuse."""
import json
import pathlib
import re
import sys

out = pathlib.Path(sys.argv[1])
source = pathlib.Path(sys.argv[2]).read_text()
table = source[source.index("k_method_names[] = {"):]
table = table[:table.index("};")]
methods = re.findall(r'"([a-z_]+)"', table)
out.mkdir(parents=True, exist_ok=True)


def request(method, params, rid=1):
    return json.dumps({"jsonrpc": "2.0", "id": rid, "method": method, "params": params}).encode()


seeds = {f"m_{m}": request(m, {}) for m in methods}
seeds.update({
    "get_balance_all": request("get_balance", {"account_index": 0, "all_accounts": True, "strict": True}),
    "get_address_indices": request("get_address", {"account_index": 0, "address_index": [0, 1, 4294967295]}),
    "create_address_count": request("create_address", {"account_index": 0, "count": 3, "label": "x"}),
    "label_account": request("label_account", {"account_index": 7, "label": "y"}),
    "get_transfers_all": request("get_transfers", {"in": True, "out": True, "pending": True, "failed": True,
                                                   "pool": True, "filter_by_height": True, "min_height": 0,
                                                   "max_height": 18446744073709551615}),
    "incoming_available": request("incoming_transfers", {"transfer_type": "available"}),
    "set_attribute": request("set_attribute", {"key": "k", "value": "v"}),
    "get_attribute": request("get_attribute", {"key": "k"}),
    "sign": request("sign", {"data": "hello", "account_index": 0, "address_index": 0}),
    "make_uri": request("make_uri", {"address": "x", "amount": 1, "tx_description": "t"}),
    "parse_uri": request("parse_uri", {"uri": "vorn:abc?tx_amount=1.5&recipient_name=a"}),
    "restore_bad_utf8": b'{"jsonrpc":"2.0","id":2,"method":"restore_deterministic_wallet","params":'
                        b'{"filename":"r","password":"","seed":"\x80abc def"}}',
    "open_held": request("open_wallet", {"filename": "held", "password": "pw", "autosave_current": False}),
    "open_missing": request("open_wallet", {"filename": "nope", "password": "pw"}),
    "create_dotdot": request("create_wallet", {"filename": "..", "password": "", "language": "English"}),
    "store": request("store", {}),
    "string_id": request("get_height", {}, "abc"),
    "null_id": request("get_height", {}, None),
    "method_number": b'{"jsonrpc":"2.0","id":1,"method":5,"params":{}}',
    "no_method": b'{"jsonrpc":"2.0","id":1,"params":{}}',
    "no_params": b'{"jsonrpc":"2.0","id":1,"method":"get_height"}',
    "params_array": b'{"jsonrpc":"2.0","id":1,"method":"get_height","params":[1,2]}',
    "jsonrpc_number": b'{"jsonrpc":2,"id":1,"method":"get_height","params":{}}',
    "batch": b'[{"jsonrpc":"2.0","id":1,"method":"get_height"}]',
    "not_json": b'{"jsonrpc":"2.0",',
    "unknown_method": request("no_such_method", {}),
})
for name, data in seeds.items():
    (out / name).write_bytes(data)
