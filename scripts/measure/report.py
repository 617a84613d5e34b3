"""The command line of scripts/measure-idle and what it prints: a line or two per case, Plank's
beside where the case has it, and the spread over repeated runs."""

import argparse
import collections
import json
import os
import sys

from . import desktop
from .cases import CASES, case_named
from .harness import run_case

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_PROGRAM = os.path.join(ROOT, "build", "release", "src", "app", "wharfside")


def heavy_text(result):
    return ", ".join(result["heavy"]) or "none"


def processors(text):
    cpus = set()
    for part in text.split(","):
        if part:
            low, _, high = part.partition("-")
            cpus.update(range(int(low), int(high or low) + 1))
    return cpus


def ratio(ours, theirs):
    return f"{ours / theirs:.2f}x" if theirs > 0.005 else "-"


def paints_text(result):
    return "-" if result.get("paints") is None else f"{result['paints']:.1f}"


def pointer_text(result):
    """The main thread's wake-ups for each pointer move sent, where the case moves the pointer."""
    if not result["moves"]:
        return ""
    return f"; main thread {result['main_wakeups']:.1f} wake-ups/s, {result['main_wakeups'] / result['moves']:.2f} a move"


def print_result(name, compositor, r, args, figures):
    moved = "-" if r["changed"] is None else str(r["changed"])
    busiest = ", ".join(f"{t['name']} {t['voluntary']:.1f}" for t in r["busiest"][: args.threads])
    extra = f"  [{r['moves']:.0f} moves/s]" if r["moves"] else ""
    if not r["alive"]:
        extra += "  [the program ended]"
    mode = "xcompmgr" if compositor else "none"
    print(f"{name:<24}{mode:<11}{r['cpu']:>7.2f}{r['wakeups']:>11.1f}{r['involuntary']:>8.1f}{paints_text(r):>9}"
          f"{r['rss']:>8.1f}{r['threads']:>8}{len(r['children']):>9}{moved:>9}  {heavy_text(r)}; {busiest}{extra}",
          flush=True)
    print(f"{'':<24}main thread {r['main_cpu_seconds']:.3f} CPU-s{pointer_text(r)}; Qt's pool (it paints) "
          f"{r['pooled']:.1f} wake-ups/s; {r['ended']} tasks ended ({r['exits']}); machine "
          f"{r['machine']['busy']:.0f} % busy, load {r['machine']['load']:.1f}")
    for note in r["notes"]:
        print(f"{'':<24}{note}")
    if "differs" in r:
        print(f"{'':<24}" + ("no grab of it in " + args.compare_screenshots if r["differs"] is None else
                             f"{r['differs'] * 100:.2f} % of its pixels differ from the grab in "
                             f"{args.compare_screenshots}"))
    plank = r.get("plank")
    if plank:
        zoom = f", zoom {plank['zoom']} %" if plank.get("zoom") else ""
        print(f"{'  Plank':<24}{mode:<11}{plank['cpu']:>7.2f}{plank['wakeups']:>11.1f}{plank['involuntary']:>8.1f}"
              f"{paints_text(plank):>9}{plank['rss']:>8.1f}{plank['threads']:>8}{len(plank['children']):>9}{'-':>9}  "
              f"{plank['items']} items{zoom}; CPU {ratio(r['cpu'], plank['cpu'])}, wake-ups "
              f"{ratio(r['wakeups'], plank['wakeups'])}, RSS {ratio(r['rss'], plank['rss'])} Plank's"
              + (f"  [{plank['moves']:.0f} moves/s]" if plank["moves"] else ""))
    elif "plank" in r:
        print(f"{'':<24}Plank did not run (apt-get install plank)")
    case = case_named(name)
    if case.beside:
        base = figures.get(f"{case.beside}/{mode}")
        if base:
            base = base[-1]
            print(f"{'':<24}{r['wakeups'] - base['wakeups']:+.1f} wake-ups/s, {r['cpu'] - base['cpu']:+.2f} % "
                  f"beside {case.beside}")
    if args.details:
        print(f"{'':<24}RSS {r['anon']:.1f} MB anonymous, {r['file']:.1f} MB file-backed; "
              f"{r['libraries']} libraries; children: {', '.join(r['children']) or 'none'}")
        names = ", ".join(f"{n} x{c}" if c > 1 else n for n, c in r["thread_names"].most_common())
        print(f"{'':<24}threads: {names}")
        busy = sorted(r["busiest"], key=lambda t: -t["cpu"])[:6]
        print(f"{'':<24}CPU by thread: " + ", ".join(f"{t['name']} {t['cpu']:.2f}%" for t in busy if t["cpu"] > 0))
        for kind, libraries in r["heavy"].items():
            print(f"{'':<24}{kind}: {', '.join(libraries)}")


def spread(values):
    return f"{min(values):.2f}-{max(values):.2f}" if len(values) > 1 else f"{values[0]:.2f}"


def print_spread(key, runs):
    """A case run several times: the range of its main figures, and of Plank's beside them."""
    def figures(results, who):
        parts = [f"CPU {spread([r['cpu'] for r in results])} %",
                 f"wake-ups {spread([r['wakeups'] for r in results])}/s"]
        if all(r.get("paints") is not None for r in results):
            parts.append(f"paints {spread([r['paints'] for r in results])}/s")
        if all(r["moves"] for r in results):
            parts.append(f"main wake-ups a move {spread([r['main_wakeups'] / r['moves'] for r in results])}")
        return f"{'':<24}{who} over {len(results)} runs: " + ", ".join(parts)
    print(figures(runs, key))
    planks = [r["plank"] for r in runs if r.get("plank")]
    if len(planks) == len(runs):
        print(figures(planks, "  Plank"))
        print(f"{'':<24}CPU against Plank's: {spread([r['cpu'] / max(r['plank']['cpu'], 0.005) for r in runs])}x")


def main(description):
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=DEFAULT_PROGRAM, help="the program to measure")
    parser.add_argument("--cases", default=",".join(CASES),
                        help="comma-separated: " + ", ".join(CASES) + ", or widget:TYPE for one widget")
    parser.add_argument("--compositor", choices=("off", "on", "both"), default="off")
    parser.add_argument("--seconds", type=float, default=20, help="span counted where a case sets none")
    parser.add_argument("--settle", type=float, default=6, help="seconds the docks settle first")
    parser.add_argument("--repeat", type=int, default=1, help="runs of each case, with their spread")
    allowed = sorted(os.sched_getaffinity(0))
    parser.add_argument("--program-cpus", default=",".join(str(c) for c in allowed[-2:]) if len(allowed) > 4 else "",
                        help="processors of the measured program (and of Plank); '' for those of the rest")
    parser.add_argument("--load-cpus", default=",".join(str(c) for c in allowed[-4:-2]) if len(allowed) > 4 else "",
                        help="processors of the working machine's load")
    parser.add_argument("--cpus", default=",".join(str(c) for c in allowed[:-4]) if len(allowed) > 4 else "",
                        help="processors of everything else started (X server, window manager, this script)")
    parser.add_argument("--working", action=argparse.BooleanOptionalAction, default=True,
                        help="a load on the load processors that changes every second, so that gauges move")
    parser.add_argument("--threads", type=int, default=3, help="busiest threads listed per case")
    parser.add_argument("--details", action="store_true", help="threads by name, libraries and children")
    parser.add_argument("--json", help="file to write every figure to")
    parser.add_argument("--screenshots", help="folder to keep the two grabs of each case in")
    parser.add_argument("--compare-screenshots", metavar="FOLDER",
                        help="a folder another run kept its grabs in (--screenshots): the share of the "
                             "pixels of each case's first grab that differ from its own")
    parser.add_argument("--displays", default="", help="X display numbers to take (as 1840-1849); "
                                                       "'' for any free one")
    args = parser.parse_args()
    desktop.DISPLAY_NUMBERS[:] = sorted(processors(args.displays))
    if not os.access(args.program, os.X_OK):
        sys.exit(f"no program at {args.program}: build it with `make build`")
    names = args.cases.split(",")
    for name in names:
        try:
            case_named(name)
        except KeyError:
            sys.exit(f"no case {name}: the cases are " + ", ".join(CASES) + ", and widget:TYPE")
    args.program_cpus = processors(args.program_cpus) & set(allowed)
    args.load_cpus = processors(args.load_cpus) & set(allowed)
    if args.working and not args.load_cpus:
        sys.exit("the working machine needs processors of its own for its load: give --load-cpus")
    rest = processors(args.cpus) & set(allowed)
    if rest:
        os.sched_setaffinity(0, rest)
    modes = {"off": [False], "on": [True], "both": [False, True]}[args.compositor]
    where = (f"program on processors {','.join(map(str, sorted(args.program_cpus))) or 'any'}"
             + (f", load on {','.join(map(str, sorted(args.load_cpus)))}" if args.working else ", no load of its own"))
    print(f"{where}; wake-ups are voluntary switches, preemptions beside them; paints are bursts of drawing "
          f"into the program's windows (a frame)")
    print(f"{'case':<24}{'compositor':<11}{'CPU %':>7}{'wake-ups/s':>11}{'preempt':>8}{'paints/s':>9}{'RSS MB':>8}"
          f"{'threads':>8}{'children':>9}{'moved px':>9}  heavy libraries mapped; busiest threads (voluntary/s)")
    figures = collections.defaultdict(list)
    for compositor in modes:
        # A comparison is measured in the same run as what it compares.
        needed = [case_named(n).beside for n in names if case_named(n).beside]
        for name in list(dict.fromkeys([n for n in needed if n not in names] + names)):
            key = f"{name}/{'xcompmgr' if compositor else 'none'}"
            for _ in range(max(args.repeat, 1)):
                r = run_case(name, compositor, args)
                figures[key].append(r)
                print_result(name, compositor, r, args, figures)
            if args.repeat > 1:
                print_spread(key, figures[key])
    if args.json:
        with open(args.json, "w") as f:
            json.dump({k: v if len(v) > 1 else v[0] for k, v in figures.items()}, f, indent=2,
                      default=lambda o: dict(o) if isinstance(o, collections.Counter) else str(o))
