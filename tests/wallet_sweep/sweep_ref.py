#!/usr/bin/env python3
"""Outside reference for the sweep tests: SciPy's chi-square test and the
standard library's JSON reader."""
import json
import sys

from scipy.stats import chisquare


def chisq(*counts):
    """Prints the p-value of the counts against a uniform distribution."""
    print(chisquare([int(c) for c in counts]).pvalue)


def params():
    """The parameters of a recorded JSON-RPC request body on standard input,
    one "name value" line each, the value in JSON."""
    doc = json.loads(sys.stdin.read())
    for k in sorted(doc['params']):
        print(k, json.dumps(doc['params'][k]))


COMMANDS = {'chisq': chisq, 'params': params}

if __name__ == '__main__':
    COMMANDS[sys.argv[1]](*sys.argv[2:])
