#!/usr/bin/env python3
"""What the desktop wallet's entries leave behind, looked for once they have
all run: CTest runs "mark" before the first of them and "check" after the last.

  leftovers.py mark MARKER
  leftovers.py check MARKER HOME TEMP BUILD SOURCE

"check" fails on a process that outlived its entry (no running CTest above it)
whose command line names the desktop tests' build folder BUILD/tests/gui or
their source folder SOURCE/tests/gui (the stand-ins among them), and on what
the desktop programs, their libraries and the audio client made after the mark
in the user's own HOME or in the system's temporary folder TEMP (the entries
run under homes of their own in the build folder, cmake/VornTestHomes.cmake). What is in the home or the temporary
folder fails the check under CI, which has the machine to itself; elsewhere it
is only shown: a run of another build folder at the same time, one that
predates those homes, writes there too.
"""
import fnmatch
import os
import sys

# Where the desktop wallet's programs and the libraries they load write in a
# home that is the user's: settings (their organisation's name, Qt's default,
# the audio cookie), the shared ring database, caches named after the program
# or its organisation, QtTest's own folders.
HOME_NAMES = [".config/VORN*", ".config/Orvane Coin*", ".config/Unknown Organization", ".config/pulse",
              ".config/autostart", ".local/share/.shared-ringdb", ".local/share/VORN*",
              ".local/share/Orvane Coin*", ".cache/VORN*", ".cache/Orvane Coin*", ".cache/gui_*",
              ".cache/gstreamer-1.0", ".qttest"]
# The audio client's runtime folders made where no runtime folder is set.
TEMP_NAMES = ["pulse-*"]


def newer(path, mark):
    try:
        return os.lstat(path).st_mtime > mark
    except OSError:
        return False


def made_after(root, names, mark):
    found = []
    for name in names:
        folder, pattern = os.path.split(name)
        try:
            entries = os.listdir(os.path.join(root, folder))
        except OSError:
            continue
        for entry in entries:
            path = os.path.join(root, folder, entry)
            if fnmatch.fnmatch(entry, pattern) and newer(path, mark):
                found.append(path)
    return found


def processes(marks):
    """Processes whose command line names one of the marks and that no running
    CTest started: what an entry still runs is its own business, what outlived
    its entry has been handed to another parent."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue
        table[int(entry)] = (int(fields[1]), fields[0], command)

    def under_ctest(pid):
        seen = set()
        while pid in table and pid not in seen:
            seen.add(pid)
            parent, _, command = table[pid]
            if os.path.basename(command.split(" ", 1)[0]) == "ctest":
                return True
            pid = parent
        return False

    return ["%d %s" % (pid, command) for pid, (_, state, command) in sorted(table.items())
            if state != "Z" and any(m in command for m in marks) and not under_ctest(pid)]


def main():
    if sys.argv[1] == "mark":
        with open(sys.argv[2], "w"):
            pass
        return 0
    marker, home, temp, build, source = sys.argv[2:7]
    mark = os.stat(marker).st_mtime
    left = ["process " + p for p in processes([build + "/tests/gui/", source + "/tests/gui/"])]
    made = (made_after(home, HOME_NAMES, mark) if home else []) + made_after(temp, TEMP_NAMES, mark)
    alone = bool(os.environ.get("CI"))
    for line in left:
        print("left behind:", line)
    for line in made:
        print("left behind:" if alone else "made since the first desktop entry (by this run or another):", line)
    if alone:
        left += made
    print("%d things left behind by the desktop wallet's entries" % len(left))
    return 1 if left else 0


if __name__ == "__main__":
    sys.exit(main())
