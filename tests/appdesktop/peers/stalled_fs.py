"""A disk that stops answering, as a hung network share or removable media that went to sleep does.

stalled_fs.py MOUNTPOINT HOLD_FILE [OWNER_PID] mounts a FUSE file system holding the file "doc.txt"
and the folders "folder" and "icons". While HOLD_FILE exists, every look past the root (a stat, a
listing, an open, a read) waits until it is gone; the root itself always answers, so the mount is made
at once. Given OWNER_PID, only that process and those it started wait: the mount is seen by every
process of the machine, and others that look at every mount (a trash lister run by a test beside)
are answered at once. Runs in the foreground until unmounted.
"""
import errno
import os
import stat
import sys
import time

from fusepy import FUSE, FuseOSError, Operations, fuse_get_context

mountpoint, hold = sys.argv[1], sys.argv[2]
owner = int(sys.argv[3]) if len(sys.argv) > 3 else 0


def status_field(task, name):
    try:
        with open("/proc/%d/status" % task) as status:
            for line in status:
                if line.startswith(name + ":"):
                    return int(line.split()[1])
    except (OSError, ValueError):
        pass
    return 0


def owners(task):
    """Whether the asking thread belongs to the owner or to a process it started."""
    seen = 0
    while task > 1 and seen < 64:
        if status_field(task, "Tgid") == owner:
            return True
        task = status_field(task, "PPid")
        seen += 1
    return False


def held():
    if owner and not owners(fuse_get_context()[2]):
        return
    while os.path.exists(hold):
        time.sleep(0.05)


class Stalled(Operations):
    def getattr(self, path, fh=None):
        if path == "/":
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2)
        held()
        if path == "/doc.txt":
            return dict(st_mode=stat.S_IFREG | 0o644, st_nlink=1, st_size=4)
        if path in ("/folder", "/icons"):
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2)
        raise FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        held()
        return [".", ".."] + (["doc.txt", "folder", "icons"] if path == "/" else [])

    def open(self, path, flags):
        held()
        return 0

    def read(self, path, size, offset, fh):
        held()
        return b"text"[offset:offset + size]


FUSE(Stalled(), mountpoint, foreground=True, nothreads=False)
