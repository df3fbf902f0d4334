#!/usr/bin/env python3
"""Fails when targets link in a cycle, or a library uses a symbol of one it does not link.

Reads the link graph written at configure time (one line per target: the
target, then the targets it links) or, with --dot, the output of
`cmake --graphviz=deps.dot`. Prints every cycle it finds as
"link cycle: a -> b -> a" and exits 1; exits 0 when the targets stand in layers.

With --nm NM --archives LIB=ARCHIVE..., also reads each archive's symbols: a symbol a
library needs that only a library outside its links defines is a hidden link
upwards (the programs link both, so nothing else would notice), reported as
"LIB uses SYMBOL of OTHER, which it does not link".
"""
import argparse
import re
import subprocess
import sys


def read_lines(path):
    graph = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if words:
                graph.setdefault(words[0], set()).update(words[1:])
    return graph


def read_dot(path):
    names = {}
    graph = {}
    node = re.compile(r'^\s*"([^"]+)"\s*\[\s*label\s*=\s*"([^"]*)"')
    edge = re.compile(r'^\s*"([^"]+)"\s*->\s*"([^"]+)"')
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = node.match(line)
            if m:
                names[m.group(1)] = m.group(2)
                continue
            m = edge.match(line)
            if m:
                graph.setdefault(m.group(1), set()).add(m.group(2))
    return {names.get(a, a): {names.get(b, b) for b in bs} for a, bs in graph.items()}


def strongly_connected(graph):
    """Tarjan's components, iterative so deep graphs need no recursion."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    nodes = set(graph) | {b for bs in graph.values() for b in bs}
    for root in sorted(nodes):
        if root in index:
            continue
        work = [(root, iter(sorted(graph.get(root, ()))))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            v, children = work[-1]
            w = next(children, None)
            if w is not None:
                if w not in index:
                    index[w] = low[w] = counter
                    counter += 1
                    stack.append(w)
                    on_stack.add(w)
                    work.append((w, iter(sorted(graph.get(w, ())))))
                elif w in on_stack:
                    low[v] = min(low[v], index[w])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[v])
            if low[v] == index[v]:
                component = []
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    component.append(w)
                    if w == v:
                        break
                if len(component) > 1 or v in graph.get(v, ()):
                    found.append(sorted(component))
    return found


def one_cycle(graph, component):
    """A shortest way from the component's first member back to itself."""
    members = set(component)
    start = component[0]
    previous = {}
    frontier = [start]
    while frontier:
        following = []
        for v in frontier:
            for w in sorted(graph.get(v, ())):
                if w not in members:
                    continue
                if w == start:
                    path = [v]
                    while path[-1] != start:
                        path.append(previous[path[-1]])
                    return [start] + path[::-1][1:] + [start]
                if w not in previous:
                    previous[w] = v
                    following.append(w)
        frontier = following
    return component


def reachable(graph, start):
    seen, todo = set(), [start]
    while todo:
        for w in graph.get(todo.pop(), ()):
            if w not in seen:
                seen.add(w)
                todo.append(w)
    return seen


def hidden_links(graph, nm, archives):
    """Symbols a library needs that only libraries outside its links define."""
    defined, needed = {}, {}
    line_form = re.compile(r"^[^:]+:[^:]+:\s*(?:[0-9a-f]+)?\s+([A-Za-z])\s+(\S+)$")
    for lib, path in archives.items():
        out = subprocess.run([nm, "-A", path], capture_output=True, text=True, check=True).stdout
        for line in out.splitlines():
            m = line_form.match(line)
            if not m:
                continue
            kind, symbol = m.groups()
            if kind == "U":
                needed.setdefault(lib, set()).add(symbol)
            elif kind in "TDBRVWui":
                defined.setdefault(symbol, set()).add(lib)
    found = []
    for lib in sorted(archives):
        linked = reachable(graph, lib) | {lib}
        for symbol in sorted(needed.get(lib, ())):
            owners = defined.get(symbol)
            if owners and not owners & linked:
                found.append((lib, symbol, sorted(owners)))
    return found


def main(argv):
    parser = argparse.ArgumentParser(description="Fails when targets link in a cycle.")
    parser.add_argument("graph", nargs="?", help="link graph written at configure time")
    parser.add_argument("--dot", help="graph from cmake --graphviz instead")
    parser.add_argument("--nm", help="nm program, to read the archives")
    parser.add_argument("--archives", nargs="+", default=[], metavar="LIB=ARCHIVE")
    args = parser.parse_args(argv[1:])
    if bool(args.graph) == bool(args.dot) or bool(args.archives) != bool(args.nm):
        parser.print_usage(sys.stderr)
        return 2
    graph = read_dot(args.dot) if args.dot else read_lines(args.graph)
    status = 0
    cycles = strongly_connected(graph)
    for component in cycles:
        print("link cycle: " + " -> ".join(one_cycle(graph, component)))
        print("  (together: " + " ".join(component) + ")")
        status = 1
    if args.nm:
        archives = dict(a.split("=", 1) for a in args.archives)
        hidden = hidden_links(graph, args.nm, archives)
        for lib, symbol, owners in hidden:
            readable = subprocess.run(["c++filt", symbol], capture_output=True, text=True).stdout.strip() or symbol
            print(f"{lib} uses {readable} of {' '.join(owners)}, which it does not link")
            status = 1
        if not hidden:
            print(f"{len(archives)} libraries use only symbols of what they link")
    if not cycles:
        print(f"{len(graph)} targets, no link cycle")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
