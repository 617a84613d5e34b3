"""A disk that stops answering, as a hung network share or removable media that went to sleep does.

stalled_fs.py MOUNTPOINT HOLD_FILE [OWNER_PID [RECORD_FILE]] mounts a FUSE file system holding the file
"doc.txt" and the folders "folder" and "icons". While HOLD_FILE exists, every look past the root (a
stat, a listing, an open, a read) waits until it is gone; the root itself always answers, so the mount
is made at once. Given OWNER_PID, only that process and those it started wait: the mount is seen by
every process of the machine, and others that look at every mount (a trash lister run by a test
beside) are answered at once. Given RECORD_FILE, every request of the owner's processes is written to
it as one line, "<thread id> <process id> <request> <path>", as it arrives (before it waits): a
request's thread id is the asking thread's, and a process's first thread has the process's id. The
kernel keeps no answer of it (no attribute, entry or page cache), so every look of a program reaches
the record. Runs in the foreground until unmounted.
"""
import errno
import os
import stat
import sys
import threading
import time

from fusepy import FUSE, FuseOSError, Operations, fuse_get_context

mountpoint, hold = sys.argv[1], sys.argv[2]
owner = int(sys.argv[3]) if len(sys.argv) > 3 else 0
record = sys.argv[4] if len(sys.argv) > 4 else ""
record_lock = threading.Lock()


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


def asked(request, path):
    """Records the request and waits while the disk is held; only the owner's requests are held."""
    task = fuse_get_context()[2]
    if owner and not owners(task):
        return
    if record:
        line = "%d %d %s %s\n" % (task, status_field(task, "Tgid"), request, path)
        with record_lock, open(record, "a") as out:
            out.write(line)
    if path == "/":
        return
    while os.path.exists(hold):
        time.sleep(0.05)


class Stalled(Operations):
    def getattr(self, path, fh=None):
        asked("getattr", path)
        if path == "/":
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2)
        if path == "/doc.txt":
            return dict(st_mode=stat.S_IFREG | 0o644, st_nlink=1, st_size=4)
        if path in ("/folder", "/icons"):
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2)
        raise FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        asked("readdir", path)
        return [".", ".."] + (["doc.txt", "folder", "icons"] if path == "/" else [])

    def open(self, path, flags):
        asked("open", path)
        return 0

    def read(self, path, size, offset, fh):
        asked("read", path)
        return b"text"[offset:offset + size]

    def access(self, path, amode):
        asked("access", path)
        return 0

    def listxattr(self, path):
        asked("listxattr", path)
        return []

    def getxattr(self, path, name, position=0):
        asked("getxattr", path)
        raise FuseOSError(errno.ENODATA)


FUSE(Stalled(), mountpoint, foreground=True, nothreads=False, entry_timeout="0", attr_timeout="0",
     negative_timeout="0", direct_io=True)
