#!/usr/bin/env python3
"""Fails when a file of one library includes a header of a library it does not link.

The link graph says which libraries stand below which; this reads the tree's
own files and holds their includes to the same order. A header belongs to the
library that names it or compiles the source of the same name beside it, or
else to the libraries of the nearest folder that has any (support-library
headers under include/ go by the name of their source). An include, quoted or
in angle brackets, that names a header of the tree must belong to the
including file's library or to one it links, directly or through others.
Prints every such include as
"FILE: includes HEADER of LIB, which LIBRARY does not link" and exits 1.

A header that the folder rule would give to two libraries, or one under the
support library's include/ that nothing claims, would pass for whichever its
includer links: it must be named by a library, or the check prints
"FILE: no library names it, and its folder holds LIB LIB" or
"FILE: no library names it, and it stands under contrib/hoxa/include".

Usage: check_include_layers.py GRAPH LIBRARY_FILES ROOT
LIBRARY_FILES holds a line per library: name, source folder, then its sources
and headers, separated by tabs (written at configure time); lines named
"program" list files that programs compile, which stand above every library.
"""
import os
import re
import sys

from check_link_layers import read_lines, reachable

# A quoted name is looked for beside the including file first; one in angle
# brackets only on the include path, where the system's headers are not found.
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)', re.MULTILINE)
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

    def in_support_include(self, path):
        return path.startswith(self.support_include + os.sep)

    def claimed(self, path):
        """The owners that name the file or compile its source; None when only
        its folder would say."""
        if path in self.of_file:
            return self.of_file[path]
        if path in self.programs:
            return set()
        base, _ = os.path.splitext(path)
        for ending in SOURCE_ENDINGS:
            if base + ending in self.of_file:
                return self.of_file[base + ending]
        if self.in_support_include(path):
            stem = os.path.basename(base)
            if stem in self.by_stem and all(n.startswith("hoxa") for n in self.by_stem[stem]):
                return self.by_stem[stem]
        return None

    def of_its_folder(self, path):
        folder = os.path.dirname(path)
        while folder.startswith(self.root) and folder != self.root:
            if folder in self.of_folder:
                return self.of_folder[folder]
            folder = os.path.dirname(folder)
        return set()

    def __call__(self, path):
        claimed = self.claimed(path)
        return claimed if claimed is not None else self.of_its_folder(path)

    def unnamed(self, path):
        """Why a header needs a library to name it, or None."""
        if not path.endswith(HEADER_ENDINGS) or self.claimed(path) is not None:
            return None
        if self.in_support_include(path):
            return "no library names it, and it stands under contrib/hoxa/include"
        folder = self.of_its_folder(path)
        if len(folder) > 1:
            return f"no library names it, and its folder holds {' '.join(sorted(folder))}"
        return None


def tree_files(root):
    for top in ("src", "contrib"):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if name.endswith(SOURCE_ENDINGS + HEADER_ENDINGS):
                    yield os.path.join(folder, name)


def resolve(root, including, name, quoted):
    bases = [os.path.join(root, "src"), os.path.join(root, "contrib", "hoxa", "include")]
    if quoted:
        bases.insert(0, os.path.dirname(including))
    for base in bases:
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(candidate):
            return candidate
    return None


def faults(graph, libraries, programs, root):
    """Every unnamed header and upward include, as the lines to print."""
    owners = Owners(libraries, programs, root)
    found = []
    for path in sorted(tree_files(root)):
        shown = os.path.relpath(path, root)
        why = owners.unnamed(path)
        if why:
            found.append(f"{shown}: {why}")
        mine = owners(path) & set(libraries)
        if not mine:
            continue
        allowed = set(mine)
        for lib in mine:
            allowed |= reachable(graph, lib)
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for quoted, angled in INCLUDE.findall(text):
            name = quoted or angled
            target = resolve(root, path, name, bool(quoted))
            if not target:
                continue
            theirs = owners(target)
            if theirs and not theirs & allowed:
                found.append(f"{shown}: includes {name} of {' '.join(sorted(theirs))}, "
                             f"which {' '.join(sorted(mine))} does not link")
    return found


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip().splitlines()[-4], file=sys.stderr)
        return 2
    graph = read_lines(argv[1])
    root = os.path.normpath(os.path.abspath(argv[3]))
    libraries, programs = read_libraries(argv[2], root)
    found = faults(graph, libraries, programs, root)
    for line in found:
        print(line)
    if found:
        return 1
    print(f"{len(libraries)} libraries include only headers of what they link")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
