#!/usr/bin/env python3
"""The web game's figures: the compressed download, the time from opening the page to its first frame
and to the title in headless chromium (each run a new browser with a new profile, so nothing is
cached), and every room's frame cost in the browser after untimed frames that let the browser compile
the module's code fully, beside the desktop's headless runner as the floor: the frames back to back
with the browser's drawing waited for once at the end, the same with a pixel read back after every
frame (and the time of those waits), the latter on a CPU slowed four times (the stand-in for a slow
phone), and the CPU time of all the browser's processes a frame with the room played at the browser's
pace. Five runs of everything, the browser's and the runner's in turn; the medians.

  web_bench.py PAGE_DIR BUILD_DIR        (BUILD_DIR: the release build, for the server and the runner)
  web_bench.py --profile ROOM PAGE_DIR BUILD_DIR
      where a stepped frame of ROOM (1-based) goes in the browser: the sampling profiler's functions by
      their own time (a page built with --profiling-funcs names the game's functions)
  web_bench.py --rooms 21,23 [--runs N] [--pages OTHER_PAGE_DIR] PAGE_DIR BUILD_DIR
      only those rooms' frames (no download or first-frame figures), N runs; with --pages, another
      build's page in turn with the first, run by run, each against the same desktop runs"""

import argparse
import glob
import os
import subprocess
import sys
import tempfile
import statistics
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "integration", "web"))
import cdp  # noqa: E402
import web_test  # noqa: E402
from figures import figure  # noqa: E402

# The files a first visit fetches; the large ones carry a content hash in their names.
DOWNLOAD = ["index.html", "page.*.js", "marrowgate.*.js", "marrowgate.*.wasm", "marrowgate.*.data"]
# What a Japanese text fetches on top: the subset of the common characters.
JAPANESE = ["fonts-ja-subset.*.ttf"]
ROOM_COUNT = 25  # save/RoomCount.h
ROOMS = list(range(ROOM_COUNT))
FRAMES = 600
WARM_FRAMES = 300
RUNS = 5
# A slow phone: the page's main thread at a quarter of this machine's speed.
THROTTLE = 4


def download_size(page, names):
    """The compressed size of the files (None when one is missing)."""
    total = 0
    for pattern in names:
        found = glob.glob(os.path.join(page, pattern))
        if len(found) != 1:
            return None
        gz = found[0] + ".gz"
        total += os.path.getsize(gz if os.path.exists(gz) else found[0])
    return total


def first_frames(served):
    """The first frame and the title, each run in a chromium of its own with a fresh profile."""
    firsts, titles = [], []
    for _ in range(RUNS):
        browser = cdp.Browser(web_test.WIDTH, web_test.HEIGHT)
        try:
            browser.open(served.url())
            browser.wait_for("window.mgTimes && mgTimes.firstFrame > 0", 60, "the first frame")
            # The title: polled every animation frame inside the page.
            title = browser.js(
                "new Promise((done) => { const poll = () => { const p = Module.ccall('mg_web_query', 'number',"
                " ['string'], ['scene title']); const s = UTF8ToString(p); Module._free(p);"
                " if (s[0] === '1') done(performance.now()); else requestAnimationFrame(poll); }; poll(); })",
                await_promise=True)
            firsts.append(browser.js("mgTimes.firstFrame"))
            titles.append(title)
        finally:
            browser.close()
    return statistics.median(firsts), statistics.median(titles)


def open_room(browser, served, room):
    page = web_test.Page(browser)
    page.open(served.url(f"step=1&room={room}&seed=1"))
    page.step(60)


# Reading a pixel back makes the browser finish the drawing issued so far before the clock is read again
# (readPixels where the page shows its frames through WebGL, getImageData where it puts them into a 2D
# canvas). Two ways: ONCE steps the frames back to back and waits once at the end, so the work of every
# frame left to the GPU process is in the span while it runs beside the page's thread, as it does for a
# player (the page never waits for it); SYNCED waits after every frame, a round trip to the GPU process
# each time even when the frame drew nothing (the benchmark's own cost, which grows with the machine's
# load), and also returns the time spent in those waits.
SYNC = ("const c = Module.canvas; const gl = Module.mgCanvas2d ? null : (c.getContext('webgl2') || c.getContext('webgl'));"
        " const px = new Uint8Array(4); const sync = gl ? () => gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px)"
        " : () => Module.mgCanvas2d.getImageData(0, 0, 1, 1);")
STEP_ONCE = ("(() => {{ " + SYNC + " sync(); const t = performance.now();"
             " for (let i = 0; i < {frames}; ++i) Module._mg_web_step(1);"
             " sync(); return (performance.now() - t) / {frames}; }})()")
STEP_FRAMES = ("(() => {{ " + SYNC + " let wait = 0; const t = performance.now();"
               " for (let i = 0; i < {frames}; ++i) {{ Module._mg_web_step(1); const w = performance.now();"
               " sync(); wait += performance.now() - w; }}"
               " return [(performance.now() - t) / {frames}, wait / {frames}]; }})()")


# PLAYED: the frames at the browser's own pace, one step an animation frame, so that every frame is also
# composited and shown as a player's is; the CPU time of all the browser's processes (the page's, the GPU
# process's, the browser's own) over those frames, each a frame's share.
PLAYED_FRAMES = 120
STEP_PLAYED = ("new Promise((done) => {{ let n = 0; const next = () => {{ if (n++ === {frames}) return done(0);"
               " Module._mg_web_step(1); requestAnimationFrame(next); }}; requestAnimationFrame(next); }})")


def cpu_seconds(root_pid):
    """The CPU time of a process and all its descendants, every thread, in seconds."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(entry))
            except (OSError, ValueError, IndexError):
                pass
    total, todo = 0, [root_pid]
    while todo:
        pid = todo.pop()
        todo.extend(children.get(pid, []))
        try:
            for task in os.listdir(f"/proc/{pid}/task"):
                with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                    total += int(f.read().split()[0])
        except (OSError, ValueError):
            pass
    return total / 1e9


def played_cpu_ms(browser, served, room):
    """The browser's CPU time a frame, the room played at the browser's pace."""
    open_room(browser, served, room)
    start = cpu_seconds(browser.process.pid)
    browser.js(STEP_PLAYED.format(frames=PLAYED_FRAMES), await_promise=True)
    return (cpu_seconds(browser.process.pid) - start) * 1000 / PLAYED_FRAMES


def browser_frame_ms(browser, served, room):
    """The room's frame in the browser: waited for once and after every frame (with the time of those
    waits), and after every frame with the CPU slowed."""
    open_room(browser, served, room)
    # Untimed frames first, drawn one by one: the browser compiles the module's code fast at first and
    # well only once it runs, so the timed frames are the code a player's frames run.
    browser.js(STEP_ONCE.format(frames=WARM_FRAMES))
    once = browser.js(STEP_ONCE.format(frames=FRAMES))
    synced, wait = browser.js(STEP_FRAMES.format(frames=FRAMES))
    browser.page("Emulation.setCPUThrottlingRate", rate=THROTTLE)
    try:
        slowed = browser.js(STEP_FRAMES.format(frames=FRAMES // 4))[0]
    finally:
        browser.page("Emulation.setCPUThrottlingRate", rate=1)
    return once, synced, wait, slowed, played_cpu_ms(browser, served, room)


def profile_room(browser, served, room):
    """The functions by their own time over stepped frames of the room, from the sampling profiler."""
    open_room(browser, served, room)
    browser.page("Profiler.enable")
    browser.page("Profiler.setSamplingInterval", interval=100)
    browser.page("Profiler.start")
    frame = browser.js(STEP_ONCE.format(frames=FRAMES))
    profile = browser.page("Profiler.stop")["profile"]
    nodes = {node["id"]: node for node in profile["nodes"]}
    own = {}
    for sample, delta in zip(profile["samples"], profile["timeDeltas"]):
        call = nodes[sample]["callFrame"]
        name = call["functionName"] or "(anonymous " + os.path.basename(call["url"]) + ")"
        own[name] = own.get(name, 0) + delta
    total = sum(own.values()) or 1
    print(f"web: room {room + 1}, {frame:.2f} ms a frame; own time over {FRAMES} stepped frames:")
    for name, us in sorted(own.items(), key=lambda kv: -kv[1])[:25]:
        print(f"  {100 * us / total:5.1f} %  {us / 1000 / FRAMES:6.3f} ms/frame  {name}")


def desktop_frame_ms(runner, room):
    """The runner's cost per frame: a long run less a short one (process start and the room's
    building cancel out)."""
    frames = 10 * FRAMES

    def run(frames):
        with tempfile.TemporaryDirectory() as work:
            script = os.path.join(work, "room.play")
            with open(script, "w") as f:
                f.write(f"seed 1\nstart room {room}\nwait {frames}\n")
            start = time.monotonic()
            subprocess.run([runner, "--headless", "--draw", "--script", script], check=True,
                           env=dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy"),
                           stdout=subprocess.DEVNULL)
            return time.monotonic() - start
    return (run(60 + frames) - run(60)) * 1000 / frames


def frame_table(pages, build, rooms, runs):
    """Each room's frame in every page's browser and in the desktop runner, the pages and the runner
    taken in turn, run after run; the medians, as [room] -> {"desk": ms, page: (frame, wait, slowed)}."""
    runner = os.path.join(build, "desktop", "marrowgate")
    server = os.path.join(build, "server", "marrowgate-server")
    served = [web_test.Served(server, page) for page in pages]
    samples = {room: {"desk": [], **{page: [] for page in pages}} for room in rooms}
    browser = None
    try:
        browser = cdp.Browser(web_test.WIDTH, web_test.HEIGHT)
        for _ in range(runs):
            for room in rooms:
                for page, serving in zip(pages, served):
                    samples[room][page].append(browser_frame_ms(browser, serving, room))
                samples[room]["desk"].append(desktop_frame_ms(runner, room))
    finally:
        if browser:
            browser.close()
        for serving in served:
            serving.close()
    table = {}
    for room in rooms:
        table[room] = {"desk": statistics.median(samples[room]["desk"])}
        for page in pages:
            table[room][page] = tuple(statistics.median(run[i] for run in samples[room][page]) for i in range(5))
    return table


def print_frames(table, pages, runs):
    """The frame table, the first page's figures into the CSV; with a second page, its frame and its
    change beside them."""
    print(f"web: frame cost, update and draw, mean of {FRAMES} frames ({FRAMES // 4} slowed), median of {runs}"
          f" (browser: the software renderer, its frames shown through the page's canvas; floor: the desktop's headless"
          f" runner). 'browser': the frames stepped back to back, the GPU process's work waited for once at the"
          f" end; 'synced': a pixel read back after every frame (a round trip to the GPU process through WebGL), and of it the wait"
          f" (the benchmark's own cost on a frame that drew nothing); slowed: synced, the CPU at 1/{THROTTLE},"
          f" aim 8 ms; played: one frame an animation frame, composited and shown, the CPU time of all the"
          f" browser's processes a frame, mean of {PLAYED_FRAMES}")
    page = pages[0]
    worst = worst_synced = worst_slow = 0.0
    for room, row in table.items():
        desk = row["desk"]
        once, synced, wait, slow, played = row[page]
        worst, worst_synced = max(worst, once / desk), max(worst_synced, synced / desk)
        worst_slow = max(worst_slow, slow)
        line = (f"  room {room + 1:2d}: browser {once:5.2f} ms   desktop {desk:5.2f} ms   {once / desk:5.2f}x"
                f"   synced {synced:5.2f} ms (wait {wait:4.2f}) {synced / desk:5.2f}x   slowed {slow:5.2f} ms"
                f"   played {played:5.2f} ms CPU")
        if len(pages) > 1:
            old_once, old_synced, old_wait, old_slow, old_played = row[pages[1]]
            line += (f"   | other page {old_once:5.2f} ms {old_once / desk:5.2f}x, synced {old_synced:5.2f},"
                     f" slowed {old_slow:5.2f}, played {old_played:5.2f}; this one {100 * (once / old_once - 1):+4.0f} %,"
                     f" played {100 * (played / old_played - 1):+4.0f} %")
        print(line)
        figure("web", f"room {room + 1} frame GPU once", once, "ms", desk)
        figure("web", f"room {room + 1} frame", synced, "ms", desk)
        figure("web", f"room {room + 1} frame GPU wait", wait, "ms")
        figure("web", f"room {room + 1} frame slowed {THROTTLE}x", slow, "ms", desk)
        figure("web", f"room {room + 1} played CPU", played, "ms")
    print(f"  worst room: {worst:.2f}x the desktop (aim: 1.5x); synced after every frame, {worst_synced:.2f}x;"
          f" slowed, {worst_slow:.2f} ms (aim: 8 ms)")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--profile", type=int, metavar="ROOM")
    parser.add_argument("--rooms", metavar="LIST", help="1-based rooms, comma-separated")
    parser.add_argument("--runs", type=int, default=RUNS)
    parser.add_argument("--pages", metavar="OTHER_PAGE_DIR", help="another build's page, run in turn")
    parser.add_argument("page_dir")
    parser.add_argument("build")
    opts = parser.parse_args()
    page_dir, build = opts.page_dir, opts.build
    if not cdp.find_chromium():
        print("web: no chromium, no browser figures")
        return 0
    if opts.profile is not None:
        served = web_test.Served(os.path.join(build, "server", "marrowgate-server"), page_dir)
        browser = cdp.Browser(web_test.WIDTH, web_test.HEIGHT)
        try:
            profile_room(browser, served, opts.profile - 1)
        finally:
            browser.close()
            served.close()
        return 0
    pages = [page_dir] + ([opts.pages] if opts.pages else [])
    rooms = [int(r) - 1 for r in opts.rooms.split(",")] if opts.rooms else ROOMS
    if not opts.rooms:
        size = download_size(page_dir, DOWNLOAD)
        if size is None:
            print(f"web: {page_dir} lacks one of {', '.join(DOWNLOAD)}")
            return 1
        print(f"web: the page's download, compressed: {size / 1e6:.2f} MB (aim: under 8 MB)")
        figure("web", "download compressed", size / 1e6, "MB")
        extra = download_size(page_dir, JAPANESE)
        if extra is not None:
            print(f"web: in Japanese, with the Japanese font: {(size + extra) / 1e6:.2f} MB")
        served = web_test.Served(os.path.join(build, "server", "marrowgate-server"), page_dir)
        try:
            first, title = first_frames(served)
        finally:
            served.close()
        print(f"web: opening the page to its first frame: {first:.0f} ms (aim: 1500 ms); to the title"
              f" (after the launch scene's own fade): {title:.0f} ms (medians of {RUNS}, a fresh browser each)")
        figure("web", "first frame", first, "ms")
        figure("web", "title shown", title, "ms")
    print_frames(frame_table(pages, build, rooms, opts.runs), pages, opts.runs)
    return 0


if __name__ == "__main__":
    sys.exit(main())
