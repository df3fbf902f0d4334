#!/usr/bin/env python3
"""Fails when targets link in a cycle.

Reads the link graph written at configure time (one line per target: the
target, then the targets it links) or, with --dot, the output of
`cmake --graphviz=deps.dot`. Prints every cycle it finds as
"link cycle: a -> b -> a" and exits 1; exits 0 when the targets stand in layers.
"""
import re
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


def main(argv):
    if len(argv) == 3 and argv[1] == "--dot":
        graph = read_dot(argv[2])
    elif len(argv) == 2:
        graph = read_lines(argv[1])
    else:
        print("usage: check_link_layers.py GRAPH | --dot DEPS.dot", file=sys.stderr)
        return 2
    cycles = strongly_connected(graph)
    for component in cycles:
        print("link cycle: " + " -> ".join(one_cycle(graph, component)))
        print("  (together: " + " ".join(component) + ")")
    if cycles:
        return 1
    print(f"{len(graph)} targets, no link cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
