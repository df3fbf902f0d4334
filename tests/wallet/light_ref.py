#!/usr/bin/env python3
"""Outside reference for the light-wallet tests: a stand-in light-wallet
server on the loopback (http.server), request checks with the json module,
curve arithmetic from PyNaCl's libsodium bindings, Keccak from pycryptodome."""
import http.server
import json
import re
import os
import sys

import nacl.bindings as nb
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from cn_ref import derivation, fast_hash, scalar, varint  # noqa: E402


def shared_scalar(view_secret, tx_pub, index):
    return scalar(derivation(view_secret, tx_pub) + varint(index))


def serve(scenario_path, log_path):
    """Answers each route from the scenario {route: [[code, body], ...]} in
    order (the last answer repeats) and appends every request to the log as
    one JSON line; prints the port it listens on."""
    with open(scenario_path) as f:
        scenario = json.load(f)
    served = {}

    class Handler(http.server.BaseHTTPRequestHandler):
        # Keeps the connection, as a server behind a wallet would.
        protocol_version = 'HTTP/1.1'

        def do_POST(self):
            body = self.rfile.read(int(self.headers.get('Content-Length', 0))).decode('latin-1')
            with open(log_path, 'a') as log:
                log.write(json.dumps({'route': self.path, 'type': self.headers.get('Content-Type'),
                                      'body': body}) + '\n')
            answers = scenario.get(self.path, [[404, '']])
            n = served.get(self.path, 0)
            served[self.path] = n + 1
            code, text = answers[min(n, len(answers) - 1)]
            data = text.encode()
            self.send_response(code)
            self.send_header('Content-Type', 'application/json')
            self.send_header('Content-Length', str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def log_message(self, *args):
            pass

    server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


IDENTITY = ['address', 'view_key']
FIELDS = {
    '/login': ['address', 'create_account', 'view_key'],
    '/get_address_info': IDENTITY,
    '/get_address_txs': IDENTITY,
    '/import_wallet_request': IDENTITY,
    '/get_unspent_outs': ['address', 'amount', 'dust_threshold', 'mixin', 'use_dust', 'view_key'],
    '/get_random_outs': ['amounts', 'count'],
}


def check_requests(log_path, address, view_key):
    """One line per logged request: the route, then "ok" with what varies or
    "bad" with the first fault found."""
    for line in open(log_path):
        entry = json.loads(line)
        route = entry['route']
        pairs = json.loads(entry['body'], object_pairs_hook=list)
        keys = [k for k, _ in pairs]
        values = dict(pairs)

        def bad(why):
            print(route, 'bad', why)

        if entry['type'] != 'application/json; charset=utf-8':
            bad('content type ' + str(entry['type']))
        elif keys != sorted(keys, key=lambda k: k.encode()):
            bad('order ' + ','.join(keys))
        elif keys != FIELDS.get(route):
            bad('fields ' + ','.join(keys))
        elif route != '/get_random_outs' and (values['address'] != address or values['view_key'] != view_key
                                              or not re.fullmatch('[0-9a-f]{64}', values['view_key'])):
            bad('identity')
        elif route == '/login' and values['create_account'] is not True:
            bad('create_account')
        elif route == '/get_unspent_outs' and not (
                values['amount'] == '0' and type(values['mixin']) is int and values['mixin'] == 0
                and values['use_dust'] is True and values['dust_threshold'] == '200000'):
            bad('unspent fields')
        elif route == '/get_random_outs':
            amounts = values['amounts']
            if type(values['count']) is not int or not all(type(a) is str and a.isdigit() for a in amounts):
                bad('random fields')
            else:
                print(route, 'ok', values['count'], ','.join(amounts))
        else:
            print(route, 'ok')


def rct():
    """Lines "commitment mask tx_pub view_secret index": the rct text a
    server sends, the mask encrypted with Hs of the shared scalar."""
    for line in sys.stdin:
        commitment, mask, tx_pub, view, index = line.split()
        s = shared_scalar(bytes.fromhex(view), bytes.fromhex(tx_pub), int(index))
        encrypted = nb.crypto_core_ed25519_scalar_add(bytes.fromhex(mask), scalar(s))
        print(commitment + encrypted.hex() + '00' * 32)


def check_commit(h_hex):
    """Lines "mask amount commitment": ok when mask G + amount H is it."""
    h = bytes.fromhex(h_hex)
    for line in sys.stdin:
        mask, amount, commitment = line.split()
        point = nb.crypto_scalarmult_ed25519_base_noclamp(bytes.fromhex(mask))
        if int(amount):
            point = nb.crypto_core_ed25519_add(point, nb.crypto_scalarmult_ed25519_noclamp(
                int(amount).to_bytes(32, 'little'), h))
        print('ok' if point.hex() == commitment else 'bad')


def check_owned():
    """Lines "view_secret spend_public tx_pub index key": ok when key is
    Hs(8 a R || i) G + B."""
    for line in sys.stdin:
        view, spend, tx_pub, index, key = line.split()
        hs = shared_scalar(bytes.fromhex(view), bytes.fromhex(tx_pub), int(index))
        point = nb.crypto_core_ed25519_add(nb.crypto_scalarmult_ed25519_base_noclamp(hs), bytes.fromhex(spend))
        print('ok' if point.hex() == key else 'bad')


COMMANDS = {'serve': serve, 'check-requests': check_requests, 'rct': rct, 'check-commit': check_commit,
            'check-owned': check_owned}

if __name__ == '__main__':
    COMMANDS[sys.argv[1]](*sys.argv[2:])
