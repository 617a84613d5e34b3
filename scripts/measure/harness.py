"""One run of a case: the program (or Plank) started on a desktop of its own with a private home, left
to settle, given the case's actions, and counted over the case's span."""

import json
import os
import shutil
import signal
import subprocess
import tempfile
import time

from .cases import case_named, read_log
from .desktop import (Desktop, PaintCounter, changed_pixels, client_windows, differing_share, grab, read_png,
                      wait_until, write_png)
from .docks import plank_launchers, plank_settings
from .sound import SoundServer
from .tasks import TaskCounts, MachineLoad, WorkingLoad, weight


class Run:
    """One start of the program for a case."""

    def __init__(self, desktop, home, titles):
        self.desktop, self.home, self.titles = desktop, home, titles
        self.bars, self.notes, self.sound, self.recorder, self.started = [], [], None, None, None
        self.panel, self.log_mark, self.starts = None, 0, []


def measure(desktop, pid, seconds, cpus, during=None):
    """What the process and its children did over `seconds`, with `during` running meanwhile, and
    how often it painted into its windows."""
    counts = TaskCounts(pid, cpus)
    machine = MachineLoad()
    paints = PaintCounter(desktop.name, client_windows(desktop, pid))
    paints.start()
    counts.start()
    if during:
        during.start()
    time.sleep(seconds)
    if during:
        during.stop()
    result = counts.stop()
    paints.stop()
    result["machine"] = machine.done()
    result["moves"] = during.moves / result["seconds"] if during and hasattr(during, "moves") else 0
    result["paints"] = paints.paints / result["seconds"] if paints.works else None
    result["painted_rectangles"] = paints.rectangles / result["seconds"] if paints.works else None
    return result


def private_home():
    home = tempfile.mkdtemp(prefix="wharfside-measure-", dir=os.environ.get("TMPDIR") or None)
    for folder in ("config", "data", "state", "cache", "runtime"):
        os.makedirs(os.path.join(home, folder), mode=0o700)
    return home


def home_env(desktop, home):
    return dict(desktop.env, HOME=home, XDG_CONFIG_HOME=f"{home}/config", XDG_DATA_HOME=f"{home}/data",
                XDG_STATE_HOME=f"{home}/state", XDG_CACHE_HOME=f"{home}/cache",
                XDG_RUNTIME_DIR=f"{home}/runtime", QT_QPA_PLATFORM="xcb")


def stop(process):
    if process and process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(15)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def write_profile(home, docks, extra):
    # A profile that has been through the welcome window and opens no manager window at launch:
    # either would cover the docks and cost what a user who closed them does not pay.
    os.makedirs(f"{home}/config/Wharfside")
    with open(f"{home}/config/Wharfside/defaults.json", "w") as f:
        json.dump(dict({"appSettingsVersion": 1, "hasSeenV4Onboarding": True, "respectDockSpaceMigrated": True,
                        "showManagementWindowOnLaunch": False}, **extra), f)
    os.makedirs(f"{home}/data/Wharfside", exist_ok=True)
    with open(f"{home}/data/Wharfside/dockState.json", "w") as f:
        json.dump({"docks": docks, "globalSettings": {"animationSpeed": 1, "defaultIconSize": 45},
                   "version": 5}, f, indent=2)


def pinned(cpus):
    return (lambda: os.sched_setaffinity(0, cpus)) if cpus else None


def measured_pid(process):
    """The program's pid once the tools before it (unshare, sh) have handed their process to it."""
    def named():
        try:
            with open(f"/proc/{process.pid}/comm") as f:
                return f.read().strip().startswith("wharfside")
        except FileNotFoundError:
            return False
    wait_until(named, 10)
    return process.pid


def run_case(name, compositor, args):
    case = case_named(name)
    seconds = case.seconds or args.seconds
    home = private_home()
    desktop = Desktop(compositor, home, case.screen, case.monitors)
    program = sound = load = None
    try:
        env = home_env(desktop, home)
        docks = case.docks(home)
        write_profile(home, docks, case.defaults(home) if case.defaults else {})
        titles = [d["metadata"]["name"] for d in docks]
        run = Run(desktop, home, titles)
        if case.sound:
            sound = run.sound = SoundServer(home)
            env["PULSE_SERVER"] = sound.address
        command = [args.program]
        if case.offline:
            if os.geteuid() == 0 and shutil.which("unshare"):
                command = ["unshare", "--net", "--"] + command
            else:
                run.notes.append("not offline: unshare --net needs root")
        desktop.park_pointer()
        if args.working:
            load = WorkingLoad(args.load_cpus, home)
            command, seen = load.wrap(command)
            if not seen:
                run.notes.append("the gauges read the whole machine: showing them the load alone needs root")
        log = open(os.path.join(home, "program.log"), "w")
        program = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT,
                                   preexec_fn=pinned(args.program_cpus))
        # A dock that hides itself may be hidden again before it is seen.
        if not wait_until(lambda: all(desktop.window_rect(t, viewable=not case.hides) for t in titles), 30):
            raise RuntimeError(f"{name}: the docks did not show")
        time.sleep(args.settle)
        run.bars = [desktop.window_rect(t, viewable=False) for t in titles]
        if case.act:
            case.act(run)
        run.log_mark = len(read_log(run))
        pid = measured_pid(program)
        result = measure(desktop, pid, seconds, args.program_cpus or os.sched_getaffinity(0),
                         case.during(run) if case.during else None)
        result.update(weight(pid))
        if case.after:
            case.after(run, result)
        result["changed"] = None
        bar = desktop.window_rect(titles[0])
        if bar and case.grab_above:
            bar = (bar[0], bar[1] - case.grab_above, bar[2], bar[3] + case.grab_above)
        if case.gap is not None and bar:
            first = grab(desktop.display, bar, case.screen)
            time.sleep(case.gap)
            second = grab(desktop.display, bar, case.screen)
            result["changed"] = changed_pixels(first, second)
            if args.screenshots and first:
                os.makedirs(args.screenshots, exist_ok=True)
                stem = os.path.join(args.screenshots, f"{name.replace(':', '-')}-{'xcompmgr' if compositor else 'plain'}")
                write_png(stem + "-1.png", first)
                write_png(stem + "-2.png", second)
            if args.compare_screenshots and first:
                stem = f"{name.replace(':', '-')}-{'xcompmgr' if compositor else 'plain'}-1.png"
                theirs = read_png(os.path.join(args.compare_screenshots, stem))
                result["differs"] = differing_share(first, theirs) if theirs else None
        result["alive"] = program.poll() is None
        result["notes"] = run.notes
        if case.plank:
            result["plank"] = plank_figures(args, seconds, compositor, case)
        if case.after_exit:
            stop(program)
            case.after_exit(run, result)
        return result
    finally:
        stop(program)
        if load:
            load.stop()
        if sound:
            sound.close()
        desktop.close()
        shutil.rmtree(home, ignore_errors=True)


def plank_figures(args, seconds, compositor, case):
    """Plank, the Linux dock, on a desktop like ours with the same ten items (zooming them as the case
    asks), under the same load and on the same processors, given the case's pointer moves over its
    own bar: the yardstick."""
    if not shutil.which("plank"):
        return None
    home = private_home()
    desktop = Desktop(compositor, home)
    plank = load = None
    try:
        plank_launchers(home)
        plank_settings(home, case.plank_zoom)
        desktop.park_pointer()
        if args.working:
            load = WorkingLoad(args.load_cpus, home)
        env = dict(home_env(desktop, home), GSETTINGS_BACKEND="keyfile")
        plank = subprocess.Popen(["plank"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 preexec_fn=pinned(args.program_cpus))
        if not wait_until(lambda: desktop.class_rect("plank"), 30):
            return None
        time.sleep(args.settle)
        run = Run(desktop, home, [])
        run.bars = [plank_bar(desktop)]
        result = measure(desktop, plank.pid, seconds, args.program_cpus or os.sched_getaffinity(0),
                         case.during(run) if case.during else None)
        result.update(weight(plank.pid))
        result["items"] = len(os.listdir(f"{home}/config/plank/dock1/launchers"))
        result["zoom"] = case.plank_zoom
        return result
    finally:
        stop(plank)
        if load:
            load.stop()
        desktop.close()
        shutil.rmtree(home, ignore_errors=True)


def plank_bar(desktop):
    """Where Plank's icons are: what its window paints other than the colour of its top-left corner,
    in the room it keeps above them, which shows what lies below (black, or a compositing manager's
    grey; under one its window also spans the screen's width)."""
    rect = desktop.class_rect("plank")
    rows = grab(desktop.display, rect, desktop.screen) or []
    if not rows:
        return rect
    below = rows[0][:3]
    painted = [i for i, row in enumerate(rows) if row != below * (len(row) // 3)]
    if not painted:
        return rect
    columns = [x for x in range(len(rows[0]) // 3)
               if any(rows[y][3 * x:3 * x + 3] != below for y in range(painted[0], painted[-1] + 1, 2))]
    return (rect[0] + columns[0], rect[1] + painted[0], columns[-1] - columns[0] + 1,
            painted[-1] - painted[0] + 1)
