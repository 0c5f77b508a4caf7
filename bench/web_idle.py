#!/usr/bin/env python3
"""What a page left alone costs: the idle title (a nickname saved, so no first-launch dialog) in
headless chromium, the CPU time of its renderer processes (user + system, from /proc) over a span as a
share of one core, and the frames the game drew in it; then the same page hidden (the frames drawn
must be 0). The floor is the same page with its main loop paused by hand (Module.pauseMainLoop), in
the same browser, in turn with the pages measured. Several pages (an old build and a new one) are
measured interleaved: floor, page A, page B, floor, page A, ... The medians of the runs.

  web_idle.py SERVER_BIN PAGE_DIR [PAGE_DIR...] [--seconds S] [--runs N]"""

import argparse
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "integration", "web"))
import cdp  # noqa: E402
import web_test  # noqa: E402
from figures import figure  # noqa: E402

# Past the title's opening (the launch scene's fade, the page's notices) before the span starts.
SETTLE_SECONDS = 3
# Counts the frames the game draws: it calls Module.mgOnFrame after each one.
COUNT_FRAMES = ("(() => { if (window.mgDrawn === undefined) { window.mgDrawn = 0;"
                " const shown = Module.mgOnFrame; Module.mgOnFrame = () => { window.mgDrawn++; shown(); }; }"
                " return window.mgDrawn; })()")
def cpu_seconds(pid):
    try:
        fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def processes(browser_pid, kind):
    """The browser's processes of a kind ("renderer", "gpu-process"): its descendants (chromium starts
    them through its zygotes; /usr/bin/chromium may be a wrapper script above the browser)."""
    parents, kinds = {}, {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            cmdline = open(f"/proc/{entry}/cmdline", "rb").read()
            parents[int(entry)] = int(open(f"/proc/{entry}/stat").read().rsplit(")", 1)[1].split()[1])
        except OSError:
            continue
        kinds[int(entry)] = cmdline
    found = []
    for pid, cmdline in kinds.items():
        if b"--type=" + kind.encode() not in cmdline:
            continue
        up = parents.get(pid, 0)
        while up > 1 and up != browser_pid:
            up = parents.get(up, 0)
        if up == browser_pid:
            found.append(pid)
    return found


def span(browser, seconds):
    """The renderers' share of a core and the frames drawn over `seconds`, and the GPU process's share."""
    renderer = processes(browser.process.pid, "renderer")
    gpu = processes(browser.process.pid, "gpu-process")
    drawn = browser.js(COUNT_FRAMES)
    cpu, gpu_cpu, start = sum(map(cpu_seconds, renderer)), sum(map(cpu_seconds, gpu)), time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    used, gpu_used = sum(map(cpu_seconds, renderer)) - cpu, sum(map(cpu_seconds, gpu)) - gpu_cpu
    return used / elapsed, browser.js(COUNT_FRAMES) - drawn, gpu_used / elapsed


def open_title(browser, served):
    web_test.Page(browser).open(served.url())
    web_test.wait_title(browser)


def one_run(browser, served, paused, seconds):
    """(visible share, frames drawn, GPU share, hidden share, frames drawn hidden, GPU share hidden)."""
    open_title(browser, served)
    time.sleep(SETTLE_SECONDS)
    if paused:
        browser.js("Module.pauseMainLoop()")
    shown = span(browser, seconds)
    web_test.set_hidden(browser, True)
    hidden = span(browser, seconds)
    return shown + hidden


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("server")
    parser.add_argument("pages", nargs="+")
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    runs = max(5, args.runs)
    if not cdp.find_chromium():
        print("web idle: no chromium, no figures")
        return 0
    served = [web_test.Served(args.server, page) for page in args.pages]
    results = {name: [] for name in ["floor"] + args.pages}
    browser = cdp.Browser(web_test.WIDTH, web_test.HEIGHT)
    try:
        # A player with a nickname, kept in the profile's storage for every page of this origin.
        for s in served:
            page = web_test.Page(browser)
            page.open(s.url("step=1"))
            page.save("avatarInfo.nickName", "Kai")
        for _ in range(runs):
            results["floor"].append(one_run(browser, served[0], True, args.seconds))
            for s, name in zip(served, args.pages):
                results[name].append(one_run(browser, s, False, args.seconds))
    finally:
        browser.close()
        for s in served:
            s.close()
    load = os.getloadavg()[0]
    med = lambda name, i: statistics.median(r[i] for r in results[name])
    floor, floor_gpu = med("floor", 0), med("floor", 2)
    print(f"web idle: the idle title in headless chromium, renderer processes' CPU over {args.seconds:g} s,"
          f" median of {runs} interleaved runs (load {load:.1f}; floor: the main loop paused by hand,"
          f" {100 * floor:.2f} % of a core, GPU process {100 * floor_gpu:.2f} %; aim: at most 2 %, 0 frames"
          f" drawn hidden)")
    for name in args.pages:
        shown, frames, gpu = med(name, 0), med(name, 1), med(name, 2)
        hidden, hidden_gpu = med(name, 3), med(name, 5)
        hidden_frames = max(r[4] for r in results[name])
        print(f"  {name}: shown {100 * shown:5.2f} % of a core ({shown / floor if floor else 0:.2f}x the floor),"
              f" {frames:.0f} frames drawn, GPU process {100 * gpu:.2f} %; hidden {100 * hidden:5.2f} %,"
              f" at most {hidden_frames} frames drawn, GPU process {100 * hidden_gpu:.2f} %")
        if name == args.pages[-1]:
            figure("web", "idle title CPU", 100 * shown, "% of a core", 100 * floor)
            figure("web", "idle title frames drawn in 10 s", frames * 10 / args.seconds, "frames")
            figure("web", "hidden page CPU", 100 * hidden, "% of a core", 100 * floor)
            figure("web", "hidden page frames drawn", hidden_frames, "frames")
    return 0


if __name__ == "__main__":
    sys.exit(main())
