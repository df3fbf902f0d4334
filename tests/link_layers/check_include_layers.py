#!/usr/bin/env python3
"""Fails when a file of one library includes a header of a library it does not link.

The link graph says which libraries stand below which; this reads the tree's
own files and holds their includes to the same order. A header belongs to the
library that compiles the source of the same name beside it, or else to the
libraries of the nearest folder that has any (support-library headers under
include/ go by the name of their source). A quoted include that names a header
of the tree must belong to the including file's library or to one it links,
directly or through others. Prints every such include as
"FILE: includes HEADER of LIB, which LIBRARY does not link" and exits 1.

Usage: check_include_layers.py GRAPH LIBRARY_FILES ROOT
LIBRARY_FILES holds a line per library: name, source folder, then its sources
and headers, separated by tabs (written at configure time); lines named
"program" list files that programs compile, which stand above every library.
"""
import os
import re
import sys

from check_link_layers import read_lines, reachable

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
SOURCE_ENDINGS = (".cpp", ".cc", ".c")
HEADER_ENDINGS = (".h", ".hpp", ".inl")


def read_libraries(path, root):
    """The libraries by name, and the files that programs compile; relative
    folders are taken from the root."""
    libraries, programs = {}, set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.rstrip("\n").split("\t")
            if len(words) >= 2:
                name, folder, sources = words[0], os.path.join(root, words[1]), words[2:]
                files = {os.path.normpath(s if os.path.isabs(s) else os.path.join(folder, s)) for s in sources if s}
                if name == "program":
                    programs |= files
                else:
                    libraries[name] = (os.path.normpath(folder), files)
    return libraries, programs


class Owners:
    def __init__(self, libraries, programs, root):
        self.root = root
        self.programs = programs
        self.of_file, self.of_folder, self.by_stem = {}, {}, {}
        for name, (folder, files) in libraries.items():
            self.of_folder.setdefault(folder, set()).add(name)
            for f in files:
                self.of_file.setdefault(f, set()).add(name)
                stem = os.path.splitext(os.path.basename(f))[0]
                self.by_stem.setdefault(stem, set()).add(name)
        self.support_include = os.path.join(root, "contrib", "hoxa", "include")

    def __call__(self, path):
        if path in self.of_file:
            return self.of_file[path]
        if path in self.programs:
            return set()
        base, _ = os.path.splitext(path)
        for ending in SOURCE_ENDINGS:
            if base + ending in self.of_file:
                return self.of_file[base + ending]
        if path.startswith(self.support_include + os.sep):
            stem = os.path.basename(base)
            if stem in self.by_stem and all(n.startswith("hoxa") for n in self.by_stem[stem]):
                return self.by_stem[stem]
        folder = os.path.dirname(path)
        while folder.startswith(self.root) and folder != self.root:
            if folder in self.of_folder:
                return self.of_folder[folder]
            folder = os.path.dirname(folder)
        return set()


def tree_files(root):
    for top in ("src", "contrib"):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if name.endswith(SOURCE_ENDINGS + HEADER_ENDINGS):
                    yield os.path.join(folder, name)


def resolve(root, including, name):
    for base in (os.path.dirname(including), os.path.join(root, "src"),
                 os.path.join(root, "contrib", "hoxa", "include")):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(candidate):
            return candidate
    return None


def upward_includes(graph, libraries, programs, root):
    owners = Owners(libraries, programs, root)
    found = []
    for path in sorted(tree_files(root)):
        mine = owners(path) & set(libraries)
        if not mine:
            continue
        allowed = set(mine)
        for lib in mine:
            allowed |= reachable(graph, lib)
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for name in INCLUDE.findall(text):
            target = resolve(root, path, name)
            if not target:
                continue
            theirs = owners(target)
            if theirs and not theirs & allowed:
                found.append((os.path.relpath(path, root), name, sorted(theirs), sorted(mine)))
    return found


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip().splitlines()[-4], file=sys.stderr)
        return 2
    graph = read_lines(argv[1])
    root = os.path.normpath(os.path.abspath(argv[3]))
    libraries, programs = read_libraries(argv[2], root)
    found = upward_includes(graph, libraries, programs, root)
    for path, name, theirs, mine in found:
        print(f"{path}: includes {name} of {' '.join(theirs)}, which {' '.join(mine)} does not link")
    if found:
        return 1
    print(f"{len(libraries)} libraries include only headers of what they link")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
