#!/usr/bin/env python3
"""A stand-in for a USB stick's FAT file system, for the save dialog's tests
where no vfat can be mounted (no vfat in the kernel, no mkfs.vfat): a FUSE
file system over a folder that refuses, as vfat does, a name holding one of
the signs FAT takes in no name (EINVAL), and holds at most CAPACITY bytes of
files, a write past them failing with ENOSPC as on a full stick. Replaced by
a FAT image wherever one can be mounted. With NAMEMAX it takes names of at
most that many bytes (eCryptfs home folders: 143), a longer one refused with
ENAMETOOLONG, and says so to statfs.

  stick_fs.py BACKING MOUNTPOINT CAPACITY [NAMEMAX]

It prints "mounted" once the mount point answers, and unmounts at SIGTERM.
"""
import errno
import os
import signal
import subprocess
import sys
import threading
import time

from fusepy import FUSE, FuseOSError, Operations

# What FAT refuses in a name, beside the control characters.
REFUSED = set('"*:<>?\\|')


def refused(path):
    name = os.path.basename(path)
    return any(c in REFUSED or ord(c) < 0x20 for c in name)


class Stick(Operations):
    def __init__(self, backing, capacity, namemax=255):
        self.backing = backing
        self.capacity = capacity
        self.namemax = namemax

    def __call__(self, op, path, *args):
        # Every call on a path, a look-up too, meets the name limit first.
        for named in (path,) + (args[:1] if op in ("rename", "symlink", "link") else ()):
            if isinstance(named, str) and len(os.fsencode(os.path.basename(named))) > self.namemax:
                raise FuseOSError(errno.ENAMETOOLONG)
        return super().__call__(op, path, *args)

    def real(self, path):
        return os.path.join(self.backing, path.lstrip("/"))

    def used(self):
        total = 0
        for folder, _, files in os.walk(self.backing):
            for name in files:
                total += os.lstat(os.path.join(folder, name)).st_size
        return total

    def getattr(self, path, fh=None):
        st = os.lstat(self.real(path))
        return {key: getattr(st, key) for key in ("st_atime", "st_ctime", "st_gid", "st_mode", "st_mtime",
                                                  "st_nlink", "st_size", "st_uid")}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self.real(path))

    def access(self, path, mode):
        if not os.access(self.real(path), mode):
            raise FuseOSError(errno.EACCES)

    def statfs(self, path):
        block = 4096
        free = max(0, self.capacity - self.used()) // block
        return {"f_bsize": block, "f_frsize": block, "f_blocks": self.capacity // block, "f_bfree": free,
                "f_bavail": free, "f_files": 65536, "f_ffree": 65536, "f_namemax": self.namemax}

    def mkdir(self, path, mode):
        if refused(path):
            raise FuseOSError(errno.EINVAL)
        os.mkdir(self.real(path), mode)

    def rmdir(self, path):
        os.rmdir(self.real(path))

    def create(self, path, mode, fi=None):
        if refused(path):
            raise FuseOSError(errno.EINVAL)
        return os.open(self.real(path), os.O_WRONLY | os.O_CREAT | os.O_EXCL, mode)

    def open(self, path, flags):
        return os.open(self.real(path), flags & ~(os.O_CREAT | os.O_EXCL))

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        grows = max(0, offset + len(data) - os.fstat(fh).st_size)
        if grows and self.used() + grows > self.capacity:
            raise FuseOSError(errno.ENOSPC)
        return os.pwrite(fh, data, offset)

    def truncate(self, path, length, fh=None):
        os.truncate(self.real(path), length)

    def flush(self, path, fh):
        return 0

    def fsync(self, path, datasync, fh):
        os.fsync(fh)

    def release(self, path, fh):
        os.close(fh)

    def unlink(self, path):
        os.unlink(self.real(path))

    def rename(self, old, new):
        if refused(new):
            raise FuseOSError(errno.EINVAL)
        os.rename(self.real(old), self.real(new))

    def chmod(self, path, mode):
        os.chmod(self.real(path), mode)

    def chown(self, path, uid, gid):
        os.chown(self.real(path), uid, gid)

    def utimens(self, path, times=None):
        os.utime(self.real(path), times)

    # FAT keeps no links.
    def symlink(self, target, source):
        raise FuseOSError(errno.EPERM)

    def link(self, target, source):
        raise FuseOSError(errno.EPERM)


def main():
    backing, mountpoint, capacity = sys.argv[1], sys.argv[2], int(sys.argv[3])
    namemax = int(sys.argv[4]) if len(sys.argv) > 4 else 255

    def announce():
        for _ in range(500):
            try:
                if os.stat(mountpoint).st_dev != os.stat(os.path.dirname(os.path.abspath(mountpoint))).st_dev:
                    print("mounted", flush=True)
                    return
            except OSError:
                pass
            time.sleep(0.02)

    def stop(*_):
        # libfuse leaves its loop at the unmount.
        if subprocess.call(["umount", mountpoint], stderr=subprocess.DEVNULL) != 0:
            subprocess.call(["fusermount3", "-u", mountpoint], stderr=subprocess.DEVNULL)

    signal.signal(signal.SIGTERM, stop)
    threading.Thread(target=announce, daemon=True).start()
    FUSE(Stick(backing, capacity, namemax), mountpoint, foreground=True, nothreads=True, allow_other=False)


if __name__ == "__main__":
    main()
