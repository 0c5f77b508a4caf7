#!/usr/bin/env python3
"""The web game's figures: the compressed download, the time from opening the page to its first frame
and to the title in headless chromium (each run a new browser with a new profile, so nothing is
cached), and the frame cost of the busiest rooms in the browser, each frame waited for on the GPU (a
one-pixel readPixels after the step, inside the timed span), beside the desktop's headless runner as
the floor. Five runs of everything, the browser's and the runner's in turn; the medians.

  web_bench.py PAGE_DIR BUILD_DIR        (BUILD_DIR: the release build, for the server and the runner)"""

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

DOWNLOAD = ["index.html", "page.js", "marrowgate.js", "marrowgate.wasm", "marrowgate.data"]
# Physics rooms and the busiest drawing: 11 (crane), 13, 19, 22 (Box2D), 20 (mirror maze).
ROOMS = [10, 12, 18, 19, 21]
FRAMES = 240
RUNS = 5


def download_size(page):
    total = 0
    for name in DOWNLOAD:
        gz = os.path.join(page, name + ".gz")
        total += os.path.getsize(gz if os.path.exists(gz) else os.path.join(page, name))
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


def browser_frame_ms(browser, served, room):
    page = web_test.Page(browser)
    page.open(served.url(f"step=1&room={room}&seed=1"))
    page.step(60)
    # readPixels makes the browser finish the frame's drawing before the clock is read again.
    return browser.js(f"(() => {{ const c = Module.canvas; const gl = c.getContext('webgl2') ||"
                      f" c.getContext('webgl'); const px = new Uint8Array(4); const t = performance.now();"
                      f" for (let i = 0; i < {FRAMES}; ++i) {{ Module._mg_web_step(1);"
                      f" gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px); }}"
                      f" return (performance.now() - t) / {FRAMES}; }})()")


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


def main():
    page_dir, build = sys.argv[1], sys.argv[2]
    if not cdp.find_chromium():
        print("web: no chromium, no browser figures")
        return 0
    size = download_size(page_dir)
    print(f"web: the page's download, compressed: {size / 1e6:.2f} MB (aim: under 8 MB)")
    figure("web", "download compressed", size / 1e6, "MB")
    ja = [os.path.join(page_dir, n) for n in ("fonts-ja.js.gz", "fonts-ja.data.gz")]
    if all(os.path.exists(p) for p in ja):
        extra = sum(os.path.getsize(p) for p in ja)
        print(f"web: in Japanese, with the Japanese font: {(size + extra) / 1e6:.2f} MB")
    served = web_test.Served(os.path.join(build, "server", "marrowgate-server"), page_dir)
    try:
        first, title = first_frames(served)
        print(f"web: opening the page to its first frame: {first:.0f} ms (aim: 1500 ms); to the title"
              f" (after the launch scene's own fade): {title:.0f} ms (medians of {RUNS}, a fresh browser each)")
        figure("web", "first frame", first, "ms")
        figure("web", "title shown", title, "ms")
        runner = os.path.join(build, "desktop", "marrowgate")
        web_runs = {room: [] for room in ROOMS}
        desk_runs = {room: [] for room in ROOMS}
        browser = cdp.Browser(web_test.WIDTH, web_test.HEIGHT)
        try:
            for _ in range(RUNS):
                for room in ROOMS:
                    web_runs[room].append(browser_frame_ms(browser, served, room))
                    desk_runs[room].append(desktop_frame_ms(runner, room))
        finally:
            browser.close()
        print(f"web: frame cost, update and draw, waited for on the GPU, mean of {FRAMES} frames, median of {RUNS}"
              " (browser: WebGL on SwiftShader; floor: the desktop's headless runner, software renderer)")
        for room in ROOMS:
            web, desk = statistics.median(web_runs[room]), statistics.median(desk_runs[room])
            print(f"  room {room + 1:2d}: browser {web:6.2f} ms   desktop {desk:6.2f} ms   {web / desk:5.2f}x")
            figure("web", f"room {room + 1} frame", web, "ms", desk)
    finally:
        served.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
