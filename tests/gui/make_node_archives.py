#!/usr/bin/env python3
"""Writes the node archives of the runtime tests into OUTDIR: one made by
GNU tar from a real tree, the rest by Python's tarfile with members a real
release never holds. Prints nothing; each archive is OUTDIR/<name>.tar.gz."""
import io
import os
import subprocess
import sys
import tarfile


def member(tar, name, kind=tarfile.REGTYPE, data=b"x", link=""):
    info = tarfile.TarInfo(name)
    info.type = kind
    info.mode = 0o755 if kind == tarfile.DIRTYPE else 0o644
    info.linkname = link
    if kind == tarfile.REGTYPE:
        info.size = len(data)
        tar.addfile(info, io.BytesIO(data))
    else:
        tar.addfile(info)


def python_archive(path, members):
    with tarfile.open(path, "w:gz", format=tarfile.PAX_FORMAT) as tar:
        for m in members:
            member(tar, *m) if isinstance(m, tuple) else member(tar, m)


def long_name(length):
    # Folders of 200 characters, then a file name making up the length.
    name = "VORN-Node-1.4.2"
    while length - len(name) > 201:
        name += "/" + "d" * 200
    return name + "/" + "f" * (length - len(name) - 1)


def main(out):
    tree = os.path.join(out, "tree", "VORN-Node-1.4.2")
    os.makedirs(os.path.join(tree, "bin"), exist_ok=True)
    with open(os.path.join(tree, "bin", "vornd"), "w") as f:
        f.write("#!/bin/sh\n")
    with open(os.path.join(tree, "README"), "w") as f:
        f.write("node\n")
    subprocess.run(["/usr/bin/tar", "-czf", os.path.join(out, "gnu.tar.gz"), "-C", os.path.join(out, "tree"),
                    "VORN-Node-1.4.2"], check=True)
    top = "VORN-Node-1.4.2"
    base = [(top, tarfile.DIRTYPE), (top + "/bin", tarfile.DIRTYPE), top + "/bin/vornd"]
    archives = {
        "plain": base,
        "symlink": base + [(top + "/bin/link", tarfile.SYMTYPE, b"", "vornd")],
        "hardlink": base + [(top + "/bin/hard", tarfile.LNKTYPE, b"", top + "/bin/vornd")],
        "parent": base + ["../x"],
        "inner-parent": base + [top + "/../x"],
        "dot": base + ["./" + top + "/y"],
        "two-tops": base + ["other/x"],
        "backslash": base + [top + "/a\\b"],
        "colon": base + [top + "/C:x"],
        "absolute": base + ["/" + top + "/x"],
        "path-1024": base + [long_name(1024)],
        "path-1025": base + [long_name(1025)],
        "members-4096": [(top, tarfile.DIRTYPE)] + ["%s/f%04d" % (top, i) for i in range(4095)],
        "members-4097": [(top, tarfile.DIRTYPE)] + ["%s/f%04d" % (top, i) for i in range(4096)],
        "fifo": base + [(top + "/pipe", tarfile.FIFOTYPE)],
    }
    for name, members in archives.items():
        python_archive(os.path.join(out, name + ".tar.gz"), members)


if __name__ == "__main__":
    main(sys.argv[1])
