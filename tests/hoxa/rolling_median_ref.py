#!/usr/bin/env python3
"""The median of a sliding window, kept as a sorted list with bisect.insort.

Argument: the window's capacity. Standard input: one value a line. Prints
the median after each insertion: the middle value, or for an even count the
mean of the middle two rounded down (the C++ adds the halves first, which
gives the same integer).
"""
import bisect
import collections
import sys


def main():
    capacity = int(sys.argv[1])
    window = collections.deque()
    ordered = []
    out = []
    for line in sys.stdin:
        v = int(line)
        window.append(v)
        bisect.insort(ordered, v)
        if len(window) > capacity:
            old = window.popleft()
            del ordered[bisect.bisect_left(ordered, old)]
        n = len(ordered)
        if n % 2:
            out.append(ordered[n // 2])
        else:
            out.append((ordered[n // 2 - 1] + ordered[n // 2]) // 2)
    sys.stdout.write("\n".join(map(str, out)) + "\n")


if __name__ == "__main__":
    main()
