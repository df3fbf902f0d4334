#!/usr/bin/env python3
"""The QML modules the desktop wallet loads at run time, against the install script.

From the imports of the wallet's QML module, every module it reaches is followed
through Qt's QML folder: the imports of the module's qmldir and of its own QML
files (file-selector variants included: which one loads depends on the style in
use), and the dialog implementation Qt's dialogs load from C++. Each module
folder is mapped to its Debian package by dpkg (the package owning its qmldir),
and that package must be one scripts/install-deps.sh installs. The program's
start-up check (src/gui/app/qml_modules.cpp) must name every module the wallet
and Qt's dialog implementation import directly, each with the package dpkg
names for it, so the line it prints on a machine without one is true.

usage: qml_packages.py <src/gui> <scripts/install-deps.sh> <Qt's QML folder>
"""
import pathlib
import re
import subprocess
import sys

IMPORT = re.compile(r"^\s*(?:\.import|import)\s+([A-Za-z_][\w.]*)(?:\s+\d[\d.]*)?(?:\s+as\s+\w+)?\s*;?\s*$")
QMLDIR = re.compile(r"^\s*(default\s+import|optional\s+import|import|depends)\s+([A-Za-z_][\w.]*)")
# Registered by the QML engine itself (libQt6Qml), with no folder of their own.
BUILT_IN = {"QtQml", "QtQml.Models", "QtQml.WorkerScript.impl"}
# Loaded from C++ rather than imported: a FileDialog of QtQuick.Dialogs
# without a native dialog builds its window from QtQuick.Dialogs.quickimpl.
LOADED_BY = {"QtQuick.Dialogs": ["QtQuick.Dialogs.quickimpl"]}
DIALOG_IMPLEMENTATION = "QtQuick.Dialogs.quickimpl"


def file_imports(path):
    found = set()
    for line in path.read_text(encoding="utf-8", errors="replace").splitlines():
        m = IMPORT.match(line)
        if m:
            found.add(m.group(1))
    return found


def module_files(folder):
    """The QML and JavaScript files of a module: its folder and subfolders
    that are not modules of their own. "designer" holds Qt Creator's property
    panes, which no program loads."""
    files = []
    stack = [folder]
    while stack:
        current = stack.pop()
        for entry in sorted(current.iterdir()):
            if entry.is_dir():
                if not (entry / "qmldir").exists() and entry.name != "designer":
                    stack.append(entry)
            elif entry.suffix in (".qml", ".js", ".mjs"):
                files.append(entry)
    return files


def qmldir_imports(folder):
    found = set()
    for line in (folder / "qmldir").read_text(encoding="utf-8").splitlines():
        m = QMLDIR.match(line)
        # Optional imports are the styles Qt picks from the environment; the
        # ones that load are reached through the files that import them.
        if m and not m.group(1).startswith("optional"):
            found.add(m.group(2))
    return found


def installed_packages(script):
    text = script.read_text(encoding="utf-8")
    m = re.search(r"^PACKAGES=\((.*?)^\)", text, re.S | re.M)
    if not m:
        sys.exit(f"{script}: no PACKAGES=( ... ) list")
    packages = set()
    for line in m.group(1).splitlines():
        packages.update(line.split("#", 1)[0].split())
    return packages


def owners(paths):
    """The package owning each path, by one dpkg run ("package:arch: path" lines)."""
    run = subprocess.run(["dpkg", "-S"] + [str(p) for p in paths], capture_output=True, text=True)
    found = {}
    for line in run.stdout.splitlines():
        package, _, path = line.partition(": ")
        found[path.strip()] = package.split(":", 1)[0].strip()
    return found


def startup_modules(source):
    text = source.read_text(encoding="utf-8")
    return dict(re.findall(r'\{\s*"([\w.]+)"\s*,\s*"([\w.+-]+)"\s*\}', text))


def main():
    gui, script, qml_root = (pathlib.Path(a) for a in sys.argv[1:4])
    own = set()
    for path in module_files(gui / "qml" / "VornWallet"):
        own |= file_imports(path)

    failures = []
    folders = {}
    direct = {}  # module -> what imports it, for the modules imported directly
    pending = sorted(own)
    for module in own:
        direct[module] = "the wallet's QML"
    seen = set()
    while pending:
        module = pending.pop()
        if module in seen:
            continue
        seen.add(module)
        if module in BUILT_IN:
            continue
        folder = qml_root.joinpath(*module.split("."))
        if not (folder / "qmldir").exists():
            failures.append(f'QML module "{module}" is not installed: {folder}/qmldir is missing')
            continue
        folders[module] = folder
        reached = qmldir_imports(folder) | set(LOADED_BY.get(module, []))
        for path in module_files(folder):
            imports = file_imports(path)
            reached |= imports
            # The dialog implementation's own files, not their style variants.
            if module == DIALOG_IMPLEMENTATION and not any(p.startswith("+") for p in path.relative_to(folder).parts):
                for name in imports:
                    direct.setdefault(name, "Qt's dialog implementation")
        pending.extend(sorted(reached - seen))

    packages = installed_packages(script)
    owned = owners(folder / "qmldir" for folder in folders.values()) if folders else {}
    package_of = {}
    for module, folder in sorted(folders.items()):
        package = owned.get(str(folder / "qmldir"))
        package_of[module] = package
        if package is None:
            failures.append(f'QML module "{module}": dpkg knows no package owning {folder}/qmldir')
        elif package not in packages:
            failures.append(f'QML module "{module}" comes from {package}, which {script.name} does not install')

    named = startup_modules(gui / "app" / "qml_modules.cpp")
    for module, by in sorted(direct.items()):
        if module in BUILT_IN:
            continue
        if module not in named:
            failures.append(f'"{module}", imported by {by}, is not in the start-up check (qml_modules.cpp)')
    for module, package in sorted(named.items()):
        if package_of.get(module) not in (None, package):
            failures.append(f'the start-up check names {package} for "{module}", dpkg names {package_of[module]}')
        if module not in seen:
            failures.append(f'the start-up check names "{module}", which nothing the wallet loads imports')

    for module in sorted(folders):
        print(f"{module}: {package_of.get(module)}")
    if failures:
        print("\n".join(failures), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
