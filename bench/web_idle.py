#!/usr/bin/env python3
"""What a page left alone costs: the idle title (a nickname saved, so no first-launch dialog) in
headless chromium, the CPU time of its renderer processes (user + system, from /proc) over a span as a
share of one core, and the frames the game drew in it; then room 1 waiting for a touch, and the page
hidden (the frames drawn must be 0). The floor is the same page with its main loop paused by hand (Module.pauseMainLoop), in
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
    """User + system seconds of a process; None once it is gone."""
    try:
        fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_used(before, pids):
    """CPU seconds since `before` ({pid: seconds}) of those processes still alive (a closed tab's
    renderer leaves the sum)."""
    used = 0.0
    for pid in pids:
        now = cpu_seconds(pid)
        if now is not None and before.get(pid) is not None:
            used += now - before[pid]
    return used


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
    before = {pid: cpu_seconds(pid) for pid in renderer + gpu}
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    return (cpu_used(before, renderer) / elapsed, browser.js(COUNT_FRAMES) - drawn,
            cpu_used(before, gpu) / elapsed)


def open_title(browser, served):
    page = web_test.Page(browser)
    page.open(served.url())
    web_test.wait_title(browser)
    return page


def into_room_one(page):
    """From the title through the room select into room 1, by touches, until it waits for one."""
    deadline = time.monotonic() + 60
    while not page.query("state 1")[0]:
        if time.monotonic() > deadline:
            raise AssertionError("room 1 did not open")
        if not page.query("scene game")[0]:
            for x, y in ((160, 319), (57, 105)):  # touch to start, room 1
                page.down_at(0, x, y)
                time.sleep(0.1)
                page.up(0, x, y)
                time.sleep(1.5)
        time.sleep(0.1)


# What is measured, in turn within a run: the idle title, room 1 waiting for a touch, the page hidden.
SCENES = ("idle title", "room waiting", "hidden page")


def one_run(browser, served, paused, seconds):
    """{scene: (renderer share, frames drawn, GPU share)}; `paused`: the loop paused by hand in each."""
    out = {}
    page = open_title(browser, served)
    time.sleep(SETTLE_SECONDS)
    for scene in SCENES:
        if scene == "room waiting":
            if paused:
                browser.js("Module.resumeMainLoop()")
            into_room_one(page)
            time.sleep(SETTLE_SECONDS)
        if scene == "hidden page":
            web_test.set_hidden(browser, True)
        if paused:
            browser.js("Module.pauseMainLoop()")
        out[scene] = span(browser, seconds)
    return out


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

    def med(name, scene, i):
        return statistics.median(r[scene][i] for r in results[name])

    print(f"web idle: headless chromium, its renderer processes' CPU over {args.seconds:g} s as a share of a"
          f" core (and its GPU process's), the frames the game drew; median of {runs} runs taken in turn"
          f" (load {load:.1f}); floor: the same page with its main loop paused by hand; aim: at most 2 %,"
          f" 0 frames hidden")
    for scene in SCENES:
        floor, floor_gpu = med("floor", scene, 0), med("floor", scene, 2)
        print(f"  {scene}: floor {100 * floor:5.2f} % (GPU process {100 * floor_gpu:.2f} %)")
        for name in args.pages:
            share, frames, gpu = med(name, scene, 0), med(name, scene, 1), med(name, scene, 2)
            most = max(r[scene][1] for r in results[name])
            print(f"    {name}: {100 * share:5.2f} % ({share / floor if floor > 0 else 0:.2f}x the floor),"
                  f" GPU process {100 * gpu:.2f} %, {frames:.0f} frames drawn (at most {most})")
            if name == args.pages[-1]:
                figure("web", f"{scene} CPU", 100 * share, "% of a core", 100 * floor)
                figure("web", f"{scene} frames drawn in 10 s", frames * 10 / args.seconds, "frames")
    return 0


if __name__ == "__main__":
    sys.exit(main())
