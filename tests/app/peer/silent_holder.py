#!/usr/bin/env python3
"""Another user on this computer, holding connections to every new TCP listener on 127.0.0.1 of the
program under test, as anyone who reads /proc/net/tcp can.

    silent_holder.py PID [COUNT [BYTES]]

It watches /proc/net/tcp for listening sockets of PID (their inodes among PID's open files) that
appear after it starts, connects to each COUNT times (once by default), sends BYTES (hexadecimal,
nothing by default) on each connection and then nothing more; it writes "ready" once it watches and
"holding PORT" once it holds the connections to a listener. Started as root, it connects as the user "nobody" (a
second process does, the first reads PID's files): the program's listeners see another user. Only
the program's own listeners are touched, never another program's. It runs until it is ended.
"""
import encodings.idna  # noqa: F401 -- loaded while its files can still be read
import os
import pwd
import resource
import socket
import sys
import threading
import time


def listening():
    """The listening sockets on 127.0.0.1 by inode, with their ports."""
    found = {}
    with open("/proc/net/tcp") as table:
        next(table)
        for line in table:
            fields = line.split()
            address, port = fields[1].split(":")
            if fields[3] == "0A" and address == "0100007F":
                found[fields[9]] = int(port, 16)
    return found


def sockets_of(pid):
    inodes = set()
    try:
        for fd in os.listdir(f"/proc/{pid}/fd"):
            try:
                link = os.readlink(f"/proc/{pid}/fd/{fd}")
            except OSError:
                continue
            if link.startswith("socket:["):
                inodes.add(link[8:-1])
    except OSError:
        pass
    return inodes


def hold(ports_in, count, payload):
    held = []

    def connect(port):
        taken = 0
        for _ in range(count):
            try:
                connection = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                connection.settimeout(2)
                connection.connect((b"127.0.0.1", port))
                if payload:
                    connection.sendall(payload)
                held.append(connection)
                taken += 1
            except OSError:
                pass
        if taken:
            print("holding", port, flush=True)

    for line in ports_in:
        threading.Thread(target=connect, args=(int(line),), daemon=True).start()


def main():
    pid = int(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    payload = bytes.fromhex(sys.argv[3]) if len(sys.argv) > 3 else b""
    seen = set(listening())
    # A descriptor for each connection held, to every listener a run opens.
    _, most = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (most, most))
    if os.geteuid() == 0:
        reading, writing = os.pipe()
        if os.fork() == 0:
            os.close(writing)
            nobody = pwd.getpwnam("nobody")
            os.setgroups([])
            os.setgid(nobody.pw_gid)
            os.setuid(nobody.pw_uid)
            hold(os.fdopen(reading), count, payload)
            os._exit(0)
        os.close(reading)
        out = os.fdopen(writing, "w")
    else:
        reading, writing = os.pipe()
        out = os.fdopen(writing, "w")
        threading.Thread(target=hold, args=(os.fdopen(reading), count, payload), daemon=True).start()
    print("ready", flush=True)
    # The program's own files are read only when a listener appears that was not there before.
    while True:
        for inode, port in listening().items():
            if inode in seen:
                continue
            seen.add(inode)
            if inode in sockets_of(pid):
                out.write(f"{port}\n")
                out.flush()
        time.sleep(0.001)


if __name__ == "__main__":
    main()
