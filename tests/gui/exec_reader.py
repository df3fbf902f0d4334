#!/usr/bin/python3
"""Prints the argument list of a desktop entry's Exec value, read by the
Desktop Entry rules: string escapes, field codes, then the quoting rule.
Usage: exec_reader.py ENTRY"""
import re, sys


def arguments(value):
    args, i = [], 0
    while i < len(value):
        if value[i] == " ":
            i += 1
        elif value[i] == '"':
            arg, i = "", i + 1
            while value[i] != '"':
                if value[i] == "\\":
                    assert value[i + 1] in '"`$\\'
                    i += 1
                arg += value[i]
                i += 1
            args.append(arg)
            i += 1
        else:
            end = value.find(" ", i)
            end = len(value) if end < 0 else end
            args.append(value[i:end])
            i = end
    return args


for line in open(sys.argv[1], encoding="utf-8"):
    if line.startswith("Exec="):
        value = re.sub(r"\\(.)", lambda m: {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}[m.group(1)],
                       line[5:].rstrip("\n"))
        print(repr(arguments(value.replace("%%", "%"))))
