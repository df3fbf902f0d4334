#!/usr/bin/env python3
"""Drives the test_node program through its standard input: injects a fault,
sees it on the next call, clears it. Prints "ok" or the first mismatch."""
import http.client
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from tied import tied  # noqa: E402
from time_scale import scaled  # noqa: E402


def rpc(port, method):
    conn = http.client.HTTPConnection('127.0.0.1', port, timeout=scaled(10))
    conn.request('POST', '/json_rpc', json.dumps({'jsonrpc': '2.0', 'id': '0', 'method': method, 'params': {}}))
    r = conn.getresponse()
    return r.status, r.read()


def main():
    node = subprocess.Popen(tied([sys.argv[1], sys.argv[2]]), stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        port = int(node.stdout.readline())

        def say(line):
            node.stdin.write(line + '\n')
            node.stdin.flush()
            return node.stdout.readline().strip()

        if say('fault json_rpc:get_info status 2 BUSY') != 'ok':
            return 'fault not taken'
        for _ in range(2):
            status, body = rpc(port, 'get_info')
            if status != 200 or json.loads(body)['result']['status'] != 'BUSY':
                return 'no BUSY status: %r' % body
        if json.loads(rpc(port, 'get_info')[1])['result']['status'] != 'OK':
            return 'fault outlived its count'
        if say('fault json_rpc:get_info rpc_error 1 Not enough credits') != 'ok':
            return 'fault not taken'
        if json.loads(rpc(port, 'get_info')[1])['error']['message'] != 'Not enough credits':
            return 'no error object'
        if say('fault /getheight server_error') != 'ok' or say('clear') != 'ok':
            return 'fault not cleared'
        conn = http.client.HTTPConnection('127.0.0.1', port, timeout=scaled(10))
        conn.request('GET', '/getheight')
        if conn.getresponse().status != 200:
            return 'cleared fault still served'
        if say('fault /getheight no_such_kind') != 'bad fault':
            return 'unknown kind taken'
        if say('version 99') != 'ok' or json.loads(rpc(port, 'hard_fork_info')[1])['result']['version'] != 99:
            return 'reported version not taken'
        if say('sent') != 'sent 0':
            return 'sent count'
        return 'ok'
    finally:
        node.stdin.close()
        node.wait(timeout=scaled(20))


if __name__ == '__main__':
    try:
        print(main())
    except Exception as e:  # the test reads the line
        print('error: %r' % e)
