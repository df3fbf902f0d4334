#!/usr/bin/env python3
"""Changes the test_node program's chain while a client keeps its connection
open: the kept connection and a new one both see the new height. Prints "ok"
or the first mismatch."""
import http.client
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
from tied import tied  # noqa: E402
from time_scale import scaled  # noqa: E402


def height(conn):
    conn.request('GET', '/getheight')
    return json.loads(conn.getresponse().read())['height']


def main():
    node = subprocess.Popen(tied([sys.argv[1], sys.argv[2]]), stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        port = int(node.stdout.readline())

        def say(line):
            node.stdin.write(line + '\n')
            node.stdin.flush()
            return node.stdout.readline().strip()

        kept = http.client.HTTPConnection('127.0.0.1', port, timeout=scaled(10))
        before = height(kept)
        for command, grown in (('blocks 2', 2), ('pop %d' % before, 0)):
            if not say(command).startswith('height'):
                return 'no answer to ' + command
            try:
                got = height(kept)
            except (OSError, http.client.HTTPException) as e:
                return 'kept connection lost after %s: %s' % (command, e)
            if got != before + grown:
                return 'kept connection: height %d after %s' % (got, command)
            try:
                got = height(http.client.HTTPConnection('127.0.0.1', port, timeout=scaled(10)))
            except OSError as e:
                return 'no new connection after %s: %s' % (command, e)
            if got != before + grown:
                return 'new connection: height %d after %s' % (got, command)
        return 'ok'
    finally:
        node.stdin.close()
        node.wait(timeout=scaled(20))


if __name__ == '__main__':
    try:
        print(main())
    except Exception as e:  # the test reads the line
        print('error: %r' % e)
