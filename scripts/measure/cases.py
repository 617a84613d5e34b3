"""The cases of the shared performance profile: what each starts with, does and checks. A case is a
`Case` in the table at the end; what it does is made of the small actions above it."""

import collections
import os
import subprocess
import threading
import time

from .desktop import SCREEN, PointerMover, circle_around, sweep_along, tool, wait_until
from .docks import (bottom_dock, dock, every_widget_docks, folder_dock, hidden_dock, item, kickoff_soon,
                    magnifying, plain_ten_docks, ten_items, three_items, two_monitor_docks, watched_folder,
                    widget, widget_dock)
from .sound import Recorder, click_onsets


class Case:
    """docks: the docks to start with, made in the case's home folder; seconds: the span counted
    (None: --seconds); act: what happens after the docks settled and before the count, given the
    run; during: a background action over the count (the pointer's moves, wheel steps, new files),
    made from the run; after: what is checked once the count ends; gap: seconds between the two
    grabs of the bar (None: no grabs); defaults: settings the case adds, made in its home folder;
    offline: no network at all; sound: a private sound server; plank: Plank measured beside with the
    same ten items (and, where the case moves the pointer, the same moves over its dock);
    plank_zoom: Plank's icons grow to this many % under the pointer; beside: the case whose wake-ups
    this one is compared with; hides: its docks may hide before they are seen; screen and monitors:
    the X server's screen and the monitors on it; after_exit: what is read once the program has
    ended (its log, written out whole); grab_above: rows above the bar the grabs take in too (where
    icons grow out of it)."""

    def __init__(self, docks, seconds=None, act=None, during=None, after=None, gap=None, defaults=None,
                 offline=False, sound=False, plank=False, plank_zoom=None, beside=None, hides=False,
                 screen=SCREEN, monitors=(), after_exit=None, grab_above=0):
        self.docks, self.seconds, self.act, self.during, self.after = docks, seconds, act, during, after
        self.grab_above = grab_above
        self.after_exit = after_exit
        self.gap, self.defaults, self.offline, self.sound = gap, defaults, offline, sound
        self.plank, self.plank_zoom, self.beside = plank or bool(plank_zoom), plank_zoom, beside
        self.hides, self.screen, self.monitors = hides, screen, monitors


def centre(rect):
    return (rect[0] + rect[2] // 2, rect[1] + rect[3] // 2)


# ---- Before the count ----


def rest_on_fifth_icon(run):
    """The pointer rests on the fifth icon of the ten-item dock once it shows."""
    run.desktop.park_pointer((450, 350))
    time.sleep(2)


def rest_on_bar(share):
    """The pointer rests at `share` of the first bar's width, halfway up it, until all it shows is
    still."""
    def act(run):
        x, y, w, h = run.bars[0]
        run.desktop.park_pointer((x + round(w * share), y + h // 2))
        time.sleep(2)
    return act


def visible_windows(desktop):
    return set(tool("xdotool", "search", "--onlyvisible", "--name", ".", env=desktop.env).split())


def open_only_item(run):
    """Clicks the middle of a dock of one item (it opens its panel), then parks the pointer again."""
    before = visible_windows(run.desktop)
    run.desktop.click(centre(run.bars[0]))
    run.desktop.park_pointer()
    opened = wait_until(lambda: visible_windows(run.desktop) - before, 10)
    run.notes.append("panel open" if opened else "no panel opened")
    run.panel = run.desktop.first_rect(sorted(opened), True) if opened else None
    time.sleep(3)


def open_terminals(run):
    """Two terminals of another application, whose windows Space Awareness shows."""
    for _ in range(2):
        run.desktop.children.append(subprocess.Popen(["xterm"], env=run.desktop.env, stdout=subprocess.DEVNULL,
                                                     stderr=subprocess.DEVNULL))
    time.sleep(3)
    run.desktop.park_pointer()


def start_metronome(run):
    run.recorder = Recorder(run.sound)
    time.sleep(1)
    run.started = run.desktop.click(centre(run.bars[0]))
    run.desktop.park_pointer()


def start_recording(run):
    run.recorder = Recorder(run.sound)
    time.sleep(1)


# ---- Over the count ----


class Background(threading.Thread):
    """Does `step` every `every` seconds, `count` times, from the start of the count."""

    def __init__(self, step, every, count):
        super().__init__(daemon=True)
        self.step, self.every, self.count = step, every, count
        self.halt = threading.Event()
        self.done = 0

    def run(self):
        while self.done < self.count and not self.halt.wait(self.every if self.done else 0.2):
            self.step(self.done)
            self.done += 1

    def stop(self):
        self.halt.set()
        self.join()


def moving_pointer(run):
    return PointerMover(run.desktop.name, circle_around((1500, 300)))


def sweeping_pointer(rate):
    """Left to right along the first bar and back at `rate` moves a second, a pass each way every two
    seconds whatever the rate."""
    return lambda run: PointerMover(run.desktop.name, sweep_along(run.bars[0], 2 * rate), rate)


def wheel_steps(run):
    """Thirty wheel steps down over the open panel, one every 0.3 s."""
    at = centre(run.panel) if run.panel else (SCREEN[0] // 2, SCREEN[1] // 2)
    return Background(lambda _: run.desktop.wheel(at), 0.3, 30)


def to_the_end(run):
    """The open panel's scroll bar dragged from its top to its end over two seconds, then ten wheel
    steps down there, one every 0.3 s: every row of the folder passes by on the way."""
    panel = run.panel or (SCREEN[0] // 4, SCREEN[1] // 4, SCREEN[0] // 2, SCREEN[1] // 2)

    def step(n):
        if n == 0:
            bar = run.desktop.scroll_bar(panel)
            if not bar:
                run.notes.append("no scroll bar found in the panel")
                return
            x, thumb, end = bar
            run.desktop.drag((x, thumb), (x, end + 40), seconds=2.0)
            run.notes.append(f"scroll bar's thumb at ({x}, {thumb}) dragged past its end at {end}")
        else:
            run.desktop.wheel(centre(panel))
    return Background(step, 0.3, 11)


def new_files(run):
    """A new file in the watched folder every two seconds."""
    return Background(lambda n: open(f"{run.home}/Drop/new {n:02d}.txt", "w").close(), 2.0, 1000)


METRONOME_STARTS = 20


def metronome_starts(every):
    """Starts the metronome, stops it again before its second click, and waits till `every` seconds
    after the start: twenty times, each start's time kept."""
    def during(run):
        run.starts = []
        at = centre(run.bars[0])

        def step(n):
            run.starts.append(run.desktop.click(at))
            time.sleep(0.3)
            run.desktop.click(at)
            run.desktop.park_pointer()
        return Background(step, every, METRONOME_STARTS)
    return during


# ---- After the count ----


def reveal_at_edge(run, result):
    """Moves the pointer to the middle of the bottom edge: the hidden dock must come up."""
    title = run.titles[0]
    hidden = run.desktop.window_rect(title, viewable=False)
    run.desktop.park_pointer((SCREEN[0] // 2, SCREEN[1] - 1))
    shown = wait_until(lambda: (lambda r: r if r and r[1] + r[3] <= SCREEN[1] + 1 and r != hidden else None)(
        run.desktop.window_rect(title)), 3)
    run.notes.append(f"the edge reveals it ({hidden} -> {shown})" if shown
                     else f"the edge did not reveal it ({hidden})")


def metronome_timing(run, result):
    samples = run.recorder.stop()
    onsets = click_onsets(samples)
    if len(onsets) < 2:
        run.notes.append(f"{len(onsets)} clicks heard")
        return
    rate = Recorder.RATE
    signed = [((f - onsets[0]) / rate - k * 0.5) * 1000 for k, f in enumerate(onsets)]
    errors = [abs(e) for e in signed]
    if os.environ.get("MEASURE_DEBUG"):
        print("onset errors (ms):", " ".join(f"{e:+.3f}" for e in signed))
    first = (run.recorder.played(onsets[0]) - run.started) * 1000
    result["clicks"] = {"count": len(onsets), "max_error_ms": max(errors),
                        "mean_error_ms": sum(errors) / len(errors), "first_ms": first}
    run.notes.append(f"{len(onsets)} clicks, off their beat by {sum(errors) / len(errors):.3f} ms on "
                     f"average and {max(errors):.3f} ms at most, the first {first:.1f} ms after the click")


def first_clicks(run, result):
    """How long after each start its first click was played: the first onset heard after the start."""
    samples = run.recorder.stop()
    played = [run.recorder.played(onset) for onset in click_onsets(samples)]
    delays = []
    for start in run.starts:
        after = [at for at in played if at is not None and at >= start - 0.005]
        if after and min(after) - start < 0.25:
            delays.append((min(after) - start) * 1000)
    result["first_clicks_ms"] = delays
    if not delays:
        run.notes.append(f"no first click heard after {len(run.starts)} starts")
        return
    late = sum(1 for d in delays if d > 20)
    run.notes.append(f"{len(run.starts)} starts, {len(delays)} first clicks heard: {min(delays):.1f} to "
                     f"{max(delays):.1f} ms after the click (median {sorted(delays)[len(delays) // 2]:.1f}), "
                     f"{late} later than 20 ms: " + " ".join(f"{d:.1f}" for d in delays))


DECODE_LINE = "Drew the theme's icon"


def count_decodes(run, result):
    """The icons the program drew from the theme, by name and size: all of its run, and while the count
    ran (the wheel steps)."""
    lines = read_log(run)
    drawn = collections.Counter(line.split(DECODE_LINE, 1)[1].strip() for line in lines if DECODE_LINE in line)
    during = sum(1 for line in lines[run.log_mark:] if DECODE_LINE in line)
    result["decodes"] = dict(drawn)
    twice = {k: v for k, v in drawn.items() if v > 1}
    run.notes.append(f"{sum(drawn.values())} icons drawn from the theme in all ({len(drawn)} names and sizes"
                     + (f"; more than once: {twice}" if twice else ", each once") + f"), {during} while counting")


def read_log(run):
    lines = []
    for folder, _, files in os.walk(f"{run.home}/state"):
        for name in sorted(files):
            if name.startswith("wharfside.log"):
                with open(os.path.join(folder, name), errors="replace") as f:
                    lines += f.read().splitlines()
    return lines


# ---- The table ----


MONITORS = (("MEASURE-1", 0, 0, 1920, 1080), ("MEASURE-2", 1920, 0, 1920, 1080))
SWEEP_RATES = (60, 120, 240, 500, 1000)


def metronome_dock(home):
    return [dock("Metronome", 200, 700, [widget("metronome", {"bpm": 120, "volume": 1})])]


CASES = {
    "plain": Case(plain_ten_docks, plank=True),
    "every-widget": Case(every_widget_docks, offline=True),
    "cpu-gauge": Case(lambda home: widget_dock("Gauge", widget("cpu", {"refreshInterval": 2})), gap=2.5),
    "three-items": Case(lambda home: [dock("Three", 200, 700, three_items())]),
    "clock-seconds": Case(lambda home: widget_dock("Clock", widget("clock")), gap=1.5, beside="three-items"),
    "snow": Case(lambda home: [dock("Snow", 200, 700, ten_items(), snowEffectEnabled=True)], gap=0.5),
    "aurora": Case(lambda home: [dock("Aurora", 200, 700, ten_items(), auroraEffectEnabled=True)], gap=0.5),
    "fireworks": Case(lambda home: [dock("Fireworks", 200, 700, ten_items(), fireworksEffectEnabled=True)],
                      gap=0.5),
    "snow-full-width": Case(lambda home: [bottom_dock("Snow", ten_items(), True, snowEffectEnabled=True)],
                            gap=0.5),
    "aurora-full-width": Case(lambda home: [bottom_dock("Aurora", ten_items(), True, auroraEffectEnabled=True)],
                              gap=0.5),
    "fireworks-full-width": Case(
        lambda home: [bottom_dock("Fireworks", ten_items(), True, fireworksEffectEnabled=True)], gap=0.5),
    # The pointer moves far from a dock that autohide hid at the bottom edge.
    "hidden-moving": Case(hidden_dock, during=moving_pointer, after=reveal_at_edge, hides=True),
    "resting-on-dock": Case(lambda home: [dock("Resting", 200, 700, ten_items())], act=rest_on_fifth_icon),
    "folder-panel": Case(folder_dock, seconds=12, act=open_only_item, during=wheel_steps, after_exit=count_decodes),
    "folder-panel-end": Case(folder_dock, seconds=8, act=open_only_item, during=to_the_end,
                             after_exit=count_decodes),
    "file-added": Case(watched_folder, during=new_files),
    "two-monitors": Case(two_monitor_docks, screen=(3840, 1080), monitors=MONITORS),
    "metronome": Case(metronome_dock, seconds=30, act=start_metronome, after=metronome_timing, sound=True),
    "metronome-starts": Case(metronome_dock, seconds=36, act=start_recording, during=metronome_starts(1.0),
                             after=first_clicks, sound=True),
    # Starts far enough apart that what the last stop opened for a start again has closed.
    "metronome-starts-apart": Case(metronome_dock, seconds=20 * 4.5 + 6, act=start_recording,
                                   during=metronome_starts(4.5), after=first_clicks, sound=True),
    "worldcup": Case(lambda home: widget_dock("Cup", widget("worldcup", {
        "compactMode": "smart", "liveUpdatesEnabled": False, "celebrateGoals": False,
        "twentyFourHourClock": True})), gap=1.5, defaults=kickoff_soon),
    # Without the terminal among the dock's items: the widget leaves out what the dock holds already.
    "spaces": Case(lambda home: [dock("Spaces", 200, 700, three_items()[1:] + [
        widget("spaceawareness", {"iconSpacing": 4})])], act=open_terminals),
    "clock": Case(lambda home: [dock("Clock", 200, 700,
                                     [item("Clocks", "/usr/share/applications/org.gnome.clocks.desktop",
                                           "application", "org.gnome.clocks")] + three_items())], gap=1.5),
    "plain-moving": Case(plain_ten_docks, seconds=10, during=moving_pointer),
}

# Left to right along a bottom dock of ten items and back; Plank's bar beside gets the same moves, and
# where ours magnifies (2x) Plank's zooms as far (200 %).
for _rate in SWEEP_RATES:
    CASES[f"pointer-sweep-{_rate}"] = Case(lambda home: [bottom_dock("Sweep", ten_items())], seconds=10,
                                           during=sweeping_pointer(_rate), plank=True)
    CASES[f"magnifying-sweep-{_rate}"] = Case(
        lambda home: [bottom_dock("Sweep", ten_items(), **magnifying(2.0))], seconds=10,
        during=sweeping_pointer(_rate), plank_zoom=200)

# The magnified dock at rest under the pointer, between two icons and on one: its grabs (with the
# room the icons grow into) are what --screenshots keeps and --compare-screenshots holds against
# another build's.
for _name, _share in (("magnified-at-rest", 0.45), ("magnified-at-rest-icon", 0.25)):
    CASES[_name] = Case(lambda home: [bottom_dock("Sweep", ten_items(), **magnifying(2.0))], seconds=3,
                        act=rest_on_bar(_share), gap=0.5, grab_above=120)


def case_named(name):
    """A case of the table, or "widget:TYPE": one widget of that type beside three items."""
    if name.startswith("widget:"):
        kind = name.split(":", 1)[1]
        return Case(lambda home: widget_dock("One", widget(kind)), offline=True, beside="three-items")
    return CASES[name]
