"""What a process and its children cost, read from /proc and the kernel's task statistics, and the
working machine's load beside them."""

import collections
import os
import shutil
import socket
import struct
import subprocess
import sys
import threading
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")

NETLINK_GENERIC = 16
GENL_ID_CTRL = 0x10
TASKSTATS_STATS, TASKSTATS_AGGR_PID = 3, 4
# Offsets in the kernel's struct taskstats (linux/taskstats.h), which only ever grows at its end.
STATS_OFFSETS = {"version": 0, "cpu_run_real_total": 64, "comm": 80, "ppid": 132, "nvcsw": 272,
                 "nivcsw": 280, "tgid": 368}


def _attribute(kind, data):
    length = 4 + len(data)
    return struct.pack("HH", length, kind) + data + b"\0" * ((4 - length % 4) % 4)


def _attributes(data):
    found, i = {}, 0
    while i + 4 <= len(data):
        length, kind = struct.unpack_from("HH", data, i)
        if length < 4:
            break
        found.setdefault(kind & 0x3FFF, []).append(data[i + 4:i + length])
        i += (length + 3) & ~3
    return found


def process_times(pid):
    """User and system time of a process, in clock ticks."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


class ExitListener(threading.Thread):
    """The kernel's statistics of every task that ends on the given processors, as its taskstats
    interface sends them to listeners: a thread's voluntary and involuntary switches and time on a
    processor, so that threads that end during a count keep what they did. Needs root; `works` is
    false where the kernel refuses."""

    def __init__(self, cpus):
        super().__init__(daemon=True)
        self.records, self.works = [], False
        self.halt = threading.Event()
        try:
            self.socket = socket.socket(socket.AF_NETLINK, socket.SOCK_RAW, NETLINK_GENERIC)
            self.socket.bind((0, 0))
            try:
                self.socket.setsockopt(socket.SOL_SOCKET, 33, 16 << 20)  # SO_RCVBUFFORCE
            except OSError:
                self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 16 << 20)
            family = self.request(GENL_ID_CTRL, 3, _attribute(2, b"TASKSTATS\0"))  # CTRL_CMD_GETFAMILY
            self.family = struct.unpack("H", _attributes(family)[1][0][:2])[0]
            mask = ",".join(str(c) for c in sorted(cpus)).encode() + b"\0"
            self.request(self.family, 1, _attribute(3, mask), ack=True)  # REGISTER_CPUMASK
            self.socket.settimeout(0.2)
            self.works = True
        except (OSError, KeyError, struct.error):
            self.works = False

    def request(self, family, command, attributes, ack=False):
        payload = struct.pack("BBH", command, 1, 0) + attributes
        flags = 1 | (4 if ack else 0)  # NLM_F_REQUEST, NLM_F_ACK
        self.socket.send(struct.pack("IHHII", 16 + len(payload), family, flags, 1, 0) + payload)
        data = self.socket.recv(65536)
        length, kind = struct.unpack_from("IH", data)
        if kind == 2:  # NLMSG_ERROR
            error = struct.unpack_from("i", data, 16)[0]
            if error:
                raise OSError(-error, os.strerror(-error))
            return b""
        return data[20:length]

    def run(self):
        while not self.halt.is_set():
            try:
                data = self.socket.recv(1 << 20)
            except socket.timeout:
                continue
            except OSError:
                # Messages were dropped for want of room: the counts of some ended tasks are lost.
                self.records.append(None)
                continue
            at = 0
            while at + 16 <= len(data):
                length = struct.unpack_from("I", data, at)[0]
                if length < 16:
                    break
                for nested in _attributes(data[at + 20:at + length]).get(TASKSTATS_AGGR_PID, []):
                    stats = _attributes(nested).get(TASKSTATS_STATS)
                    if stats:
                        self.records.append(self.read(stats[0]))
                at += (length + 3) & ~3

    @staticmethod
    def read(stats):
        o = STATS_OFFSETS
        version = struct.unpack_from("H", stats, o["version"])[0]
        tid = struct.unpack_from("I", stats, 128)[0]
        return {"tid": tid, "tgid": struct.unpack_from("I", stats, o["tgid"])[0] if version >= 11 else None,
                "ppid": struct.unpack_from("I", stats, o["ppid"])[0],
                "name": stats[o["comm"]:o["comm"] + 32].split(b"\0")[0].decode(errors="replace"),
                "voluntary": struct.unpack_from("Q", stats, o["nvcsw"])[0],
                "involuntary": struct.unpack_from("Q", stats, o["nivcsw"])[0],
                "cpu_ns": struct.unpack_from("Q", stats, o["cpu_run_real_total"])[0]}

    def stop(self):
        self.halt.set()
        self.join(2)
        self.socket.close()


def process_tree(pid):
    """The process and its descendants: pid -> (parent, name)."""
    parents = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                text = f.read()
        except (FileNotFoundError, ProcessLookupError):
            continue
        parents[int(entry)] = (int(text.rsplit(")", 1)[1].split()[1]), text[text.index("(") + 1:text.rindex(")")])
    tree, queue = {pid: parents.get(pid, (0, "?"))}, [pid]
    while queue:
        parent = queue.pop()
        for child, (ppid, name) in parents.items():
            if ppid == parent and child not in tree:
                tree[child] = (ppid, name)
                queue.append(child)
    return tree


def live_tasks(pid):
    """(process, tid) -> {name, process name, voluntary, involuntary, cpu_ns} of every live thread of
    the process and of its descendants."""
    tasks = {}
    for tgid, (_, process) in process_tree(pid).items():
        try:
            tids = os.listdir(f"/proc/{tgid}/task")
        except (FileNotFoundError, ProcessLookupError):
            continue
        for tid in tids:
            try:
                with open(f"/proc/{tgid}/task/{tid}/status") as f:
                    status = dict(line.split(":", 1) for line in f if ":" in line)
                with open(f"/proc/{tgid}/task/{tid}/schedstat") as f:
                    cpu_ns = int(f.read().split()[0])
            except (FileNotFoundError, ProcessLookupError, ValueError):
                continue
            tasks[(tgid, int(tid))] = {"name": status["Name"].strip(), "process": process,
                                       "voluntary": int(status["voluntary_ctxt_switches"]),
                                       "involuntary": int(status["nonvoluntary_ctxt_switches"]),
                                       "cpu_ns": cpu_ns}
    return tasks


class TaskCounts:
    """What every task of a process and of its descendants did over a span: live threads read from
    /proc at the start and the end, threads and processes that ended in between from the kernel's
    statistics of their end (or, without them, from /proc read ten times a second)."""

    def __init__(self, pid, cpus):
        self.pid, self.cpus = pid, cpus
        self.listener = None
        self.poller = None

    def start(self):
        self.listener = ExitListener(self.cpus)
        if self.listener.works:
            self.listener.start()
        else:
            self.listener = None
            self.seen, self.halt = {}, threading.Event()
            self.poller = threading.Thread(target=self.poll, daemon=True)
            self.poller.start()
        self.first = live_tasks(self.pid)
        self.started = time.monotonic()

    def poll(self):
        while not self.halt.wait(0.1):
            self.seen.update(live_tasks(self.pid))

    def stop(self):
        last = live_tasks(self.pid)
        self.elapsed = time.monotonic() - self.started
        ended, lost = {}, False
        if self.listener:
            self.listener.stop()
            known = {tgid for tgid, _ in self.first} | {tgid for tgid, _ in last} | {self.pid}
            records = [r for r in self.listener.records if r is not None]
            lost = len(records) != len(self.listener.records)
            # A process that started and ended within the span belongs if its parent does.
            grown = True
            while grown:
                grown = False
                for r in records:
                    if r["tgid"] is not None and r["tgid"] not in known and r["ppid"] in known:
                        known.add(r["tgid"])
                        grown = True
            names = {tgid: name for (tgid, _), t in {**self.first, **last}.items() for name in [t["process"]]}
            for r in records:
                if r["tgid"] in known and (r["tgid"], r["tid"]) not in last:
                    ended[(r["tgid"], r["tid"])] = dict(r, process=names.get(r["tgid"], r["name"]))
        else:
            self.halt.set()
            self.poller.join()
            ended = {key: task for key, task in self.seen.items() if key not in last}
        tasks = []
        for key, end in list(last.items()) + list(ended.items()):
            begin = self.first.get(key, {"voluntary": 0, "involuntary": 0, "cpu_ns": 0})
            tasks.append({"tgid": key[0], "tid": key[1], "name": end["name"], "process": end["process"],
                          "voluntary": (end["voluntary"] - begin["voluntary"]) / self.elapsed,
                          "involuntary": (end["involuntary"] - begin["involuntary"]) / self.elapsed,
                          "cpu": 100.0 * (end["cpu_ns"] - begin["cpu_ns"]) / 1e9 / self.elapsed,
                          "cpu_seconds": (end["cpu_ns"] - begin["cpu_ns"]) / 1e9,
                          "ended": key in ended})
        tasks.sort(key=lambda t: -t["voluntary"])
        main = next((t for t in tasks if t["tid"] == self.pid), None)
        return {
            "seconds": round(self.elapsed, 2),
            "cpu": sum(t["cpu"] for t in tasks),
            "wakeups": sum(t["voluntary"] for t in tasks),
            "involuntary": sum(t["involuntary"] for t in tasks),
            "main_cpu_seconds": main["cpu_seconds"] if main else 0,
            "main_wakeups": main["voluntary"] if main else 0,
            "pooled": sum(t["voluntary"] for t in tasks if t["name"] == "Thread (pooled)"),
            "busiest": tasks,
            "ended": sum(1 for t in tasks if t["ended"]),
            "exits": "taskstats" if self.listener else "polled" + (", some lost" if lost else ""),
        }


class MachineLoad:
    """How busy the whole machine was over a span: its processors' busy share (/proc/stat) and
    load average."""

    def __init__(self):
        self.first = self.read()

    @staticmethod
    def read():
        with open("/proc/stat") as f:
            fields = [int(v) for v in f.readline().split()[1:]]
        idle = fields[3] + fields[4]
        return sum(fields), idle

    def done(self):
        total, idle = self.read()
        busy = 1 - (idle - self.first[1]) / max(total - self.first[0], 1)
        return {"busy": 100 * busy, "load": os.getloadavg()[0]}


class WorkingLoad:
    """A load on other processors that changes every second, as a desktop's programs do: on each
    processor a worker busy for a share of every 10 ms that steps through 10, 70, 30, 90, 20, 60, 40
    and 80 %, so that gauges move. The machine the program's CPU gauges read is this load: a /proc/stat
    of the workers' own time on their processors, written four times a second to a file that the
    program sees in its place (`wrap`), so that the gauges follow the load and not whatever else a
    shared machine runs."""

    SHARES = (0.1, 0.7, 0.3, 0.9, 0.2, 0.6, 0.4, 0.8)
    WORKER = """
import os, sys, time
os.sched_setaffinity(0, {int(sys.argv[1])})
shares = [float(v) for v in sys.argv[2].split(",")]
start = time.monotonic()
while True:
    now = time.monotonic()
    share = shares[int(now - start) % len(shares)]
    end = now + 0.01 * share
    while time.monotonic() < end:
        pass
    time.sleep(max(0.0, 0.01 * (1 - share)))
"""

    def __init__(self, cpus, home):
        self.cpus = sorted(cpus)
        self.workers = [subprocess.Popen([sys.executable, "-c", self.WORKER, str(cpu),
                                          ",".join(str(s) for s in self.SHARES)]) for cpu in self.cpus]
        self.stat = os.path.join(home, "stat")
        self.since = time.monotonic()
        self.halt = threading.Event()
        self.write()
        self.writer = threading.Thread(target=self.keep_writing, daemon=True)
        self.writer.start()

    def write(self):
        busy = []
        for worker in self.workers:
            try:
                busy.append(process_times(worker.pid))
            except (FileNotFoundError, ProcessLookupError):
                busy.append(0)
        span = int((time.monotonic() - self.since) * CLOCK_TICKS)
        rows = [[b, 0, 0, max(span - b, 0), 0, 0, 0, 0, 0, 0] for b in busy]
        total = [sum(column) for column in zip(*rows)]
        # Fixed widths: each rewrite is as long as the last, so that a reader never sees a stale tail.
        text = "cpu  " + " ".join(f"{v:>14}" for v in total) + "\n"
        text += "".join(f"cpu{i:<4}" + " ".join(f"{v:>14}" for v in row) + "\n" for i, row in enumerate(rows))
        fd = os.open(self.stat, os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            os.pwrite(fd, text.encode(), 0)
        finally:
            os.close(fd)

    def keep_writing(self):
        while not self.halt.wait(0.25):
            self.write()

    def wrap(self, command):
        """The command with the load's /proc/stat in place of the machine's (root only)."""
        if os.geteuid() != 0 or not shutil.which("unshare"):
            return command, False
        return ["unshare", "--mount", "--", "sh", "-c", 'mount --bind "$0" /proc/stat && exec "$@"',
                self.stat] + command, True

    def stop(self):
        self.halt.set()
        self.writer.join()
        for worker in self.workers:
            worker.kill()
            worker.wait()


HEAVY = {
    "browser engine": ("libQt6WebEngine", "QtWebEngineProcess", "libQt6WebChannel"),
    "Qt Quick": ("libQt6Quick", "libQt6Qml"),
    "OpenGL driver": ("libLLVM", "/dri/", "libgallium", "swrast"),
    "multimedia": ("libQt6Multimedia", "libpulse", "libgst", "libavcodec", "libsndfile"),
    "PDF": ("libQt6Pdf",),
}


def weight(pid):
    """Memory, threads, libraries and children of the process now."""
    with open(f"/proc/{pid}/status") as f:
        status = dict(line.split(":", 1) for line in f if ":" in line)
    kilobytes = lambda key: int(status.get(key, "0 kB").split()[0])
    libraries = set()
    with open(f"/proc/{pid}/maps") as f:
        for line in f:
            parts = line.split(None, 5)
            if len(parts) == 6 and ".so" in parts[5]:
                libraries.add(parts[5].strip())
    heavy = {kind: sorted(os.path.basename(l) for l in libraries if any(p in l for p in patterns))
             for kind, patterns in HEAVY.items()}
    names = collections.Counter(t["name"] for (tgid, _), t in live_tasks(pid).items() if tgid == pid)
    return {
        "rss": kilobytes("VmRSS") / 1024, "anon": kilobytes("RssAnon") / 1024,
        "file": kilobytes("RssFile") / 1024, "threads": int(status["Threads"]),
        "thread_names": names, "libraries": len(libraries), "heavy": {k: v for k, v in heavy.items() if v},
        "children": [name for child, (_, name) in process_tree(pid).items() if child != pid],
    }
