#!/usr/bin/env python3
"""The web game in headless chromium, driven over its DevTools protocol.

  web_test.py build PAGE_DIR WORK_DIR ASSETGEN        builds the page (host/web/build.sh -O1)
  web_test.py CASE --page DIR --server BIN --runner BIN --scripts DIR

CASES: title (reaches the title; its picture is the headless runner's of the same frame),
touch (from the title into room 1 by touches, typing the nickname on the way; cleared after a reload),
rooms (two-finger, four-finger and tilt rooms in the game itself: play scripts replayed as real touch
and device-motion events), motionpad (rooms 7, 12, 15, 16 by touches on the on-screen pad with no
motion events; with them, no pad until the option screen chooses it), frames (rooms whose frames change in part: the canvas pieced from their changed rectangles is the whole frame), touch-only (rooms 1 to 25 through
?script= with the page's motion sensors absent, the motion rooms by touches on the pad), scripts (repository scripts through ?script=), online (a first launch makes
the account over the game server's WebSocket, sends the avatar and fetches the rankings; the ending
room's score reaches the ranking), apps (the app list and icons come over the page's fetch and the
Other Apps page shows them; the page's HTTP client against a server whose answers the test chooses:
bad statuses, bodies over the cap, a server that never answers, a body at the cap), offline (a refused or unreachable server, and the server stopped while
the page plays: the offline messages, and every step still returns), online-scripts (the desktop's
online play scripts through ?script= against the page's server: account, avatar, friends, rankings,
a server that does not answer), determinism (both play-throughs through ?script= with the trace on:
the page plays the very game the desktop plays, the golden traces of tests/integration/determinism),
online-https (the page over https:// and its WebSocket over wss:// through the shipped nginx site
configuration: account, avatar, rankings; skipped without nginx or openssl), share (the title's share
buttons: the game's share text to navigator.share, or without it the share page to window.open).

The page runs with ?step=1: it advances only when the test asks, frame by frame, so nothing here
depends on the machine's speed. Exit 77 (skipped) without chromium, emscripten or the page."""

import argparse
import base64
import hashlib
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import https_front  # noqa: E402
import pngdiff  # noqa: E402

SKIP = 77
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
# Chromium's double-tap time, plus a margin.
DOUBLE_TAP_SECONDS = 0.35
# Viewport: the design screen at exactly twice its size.
WIDTH, HEIGHT, SCALE = 640, 960, 2


def skip(why):
    print("SKIPPED: " + why)
    sys.exit(SKIP)


def build(page_dir, work_dir, assetgen):
    if not shutil.which("emcc"):
        skip("emscripten (emcc) is not installed; make deps installs it")
    env = dict(os.environ, MG_HOST_ASSETGEN=assetgen, MG_WEB_OUT=page_dir, MG_WEB_BUILD=work_dir)
    # The tests' page finds its server where it is loaded from, whatever this shell names.
    for name in ("MG_WEB_SERVER", "MG_WEB_DOWNLOAD_HOST"):
        env.pop(name, None)
    env.setdefault("NODE_PATH", "/usr/share/nodejs")
    subprocess.run(["bash", os.path.join(SOURCE, "host/web/build.sh"), "-O1"], env=env, check=True)
    return 0


class Served:
    """The game server's HTTP side serving a copy of the page, with play scripts beside it; the game
    protocol on its WebSocket (/ws), a fresh database, and the downloads from content_dir."""

    def __init__(self, server_bin, page_dir, scripts=(), content_dir=None, idle_seconds=1, extra_args=()):
        self.dir = tempfile.mkdtemp(prefix="marrowgate-web-")
        self.web = os.path.join(self.dir, "web")
        shutil.copytree(page_dir, self.web)
        for name, path in scripts:
            shutil.copy(path, os.path.join(self.web, name))
        if not content_dir:
            content_dir = os.path.join(self.dir, "content")
            os.makedirs(content_dir)
        self.content = content_dir
        self.db = os.path.join(self.dir, "db.sqlite")
        # A connection left open (an account asked for twice) is closed within a second (unless told
        # otherwise: a slow link needs longer to drain what the server sends).
        self.process = subprocess.Popen(
            [server_bin, "--listen", "127.0.0.1:0", "--db", self.db, "--http-listen", "127.0.0.1:0",
             "--content-dir", content_dir, "--web-dir", self.web, "--idle-timeout", str(idle_seconds), "--quiet",
             *extra_args],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.port = None
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and self.port is None:
            line = self.process.stderr.readline()
            if not line:
                break
            m = re.search(r"the web game at http://127\.0\.0\.1:(\d+)/", line)
            if m:
                self.port = int(m.group(1))
        if self.port is None:
            self.close()
            raise RuntimeError("the game server did not serve the page")
        # Its later lines go nowhere, so the pipe never fills.
        import threading

        threading.Thread(target=lambda: [None for _ in self.process.stderr], daemon=True).start()

    def url(self, query=""):
        return f"http://127.0.0.1:{self.port}/" + (f"?{query}" if query else "")

    def query(self, sql, *args):
        with sqlite3.connect(self.db, timeout=10) as db:
            return db.execute(sql, args).fetchall()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)

    def close(self):
        self.stop()
        shutil.rmtree(self.dir, ignore_errors=True)


class Page:
    """The game in the page, stepped by the test: touches and motion as the browser's own events."""

    def __init__(self, browser):
        self.b = browser
        self.origin, self.scale = (0.0, 0.0), float(SCALE)  # where the page put the game, CSS px
        self.down = {}  # touch id -> page point
        self.sent = 0  # input events dispatched since the page loaded
        self.lifted = 0.0  # when the last finger left

    def open(self, url, seconds=60):
        # In a fresh tab: no touch of the last page's game carries over.
        self.b.new_tab()
        self.b.open(url)
        self.wait_started(seconds)

    def reload(self):
        self.b.js("window.mgLeaving = true")
        self.b.reload()
        self.wait_started()

    def wait_started(self, seconds=60):
        self.sent = 0
        self.down = {}
        self.b.wait_for("!window.mgLeaving && window.Module && Module.mgStarted === true", seconds,
                        "the game to start")
        layout = self.b.js("window.mgLayout")
        self.origin, self.scale = (layout["left"], layout["top"]), layout["width"] / 320

    def save(self, key, value):
        saves = self.b.js("Module.mgSaves")
        assert self.b.js(f"Module.ccall('mg_web_save', 'number', ['string', 'string'], [{key!r}, {value!r}])") == 1
        self.b.wait_for(f"Module.mgSaves > {saves} && !Module.mgStorage.busy", 30, "the save to reach the storage")

    def _delivered(self):
        # The browser may hold an event back (touch moves wait for the next animation frame): the game
        # steps only once the page has seen it.
        self.sent += 1
        self.b.wait_for(f"window.mgInput >= {self.sent}", 10, "the page to receive the input")

    def step(self, frames=1):
        self.b.js(f"Module._mg_web_step({int(frames)})")

    def query(self, condition):
        answer = self.b.js(
            "(() => { const p = Module.ccall('mg_web_query', 'number', ['string'], [%r]);"
            " const s = UTF8ToString(p); Module._free(p); return s; })()" % condition)
        return answer[0] == "1", answer[2:]

    def until(self, condition, frames):
        for _ in range(frames + 1):
            holds, found = self.query(condition)
            if holds:
                return
            self.step()
        raise AssertionError(f"expected {condition} within {frames} frames, found {found}")

    def expect(self, condition):
        holds, found = self.query(condition)
        if not holds:
            raise AssertionError(f"expected {condition}, found {found}")

    def _touch(self, phase, tid, x, y):
        point = (self.origin[0] + x * self.scale, self.origin[1] + y * self.scale)
        if phase == "touchStart" and not self.down:
            # The browser takes a second tap soon after the first for a double tap and does not hand
            # it to the page: fingers come down again only after its double-tap time.
            time.sleep(max(0.0, self.lifted + DOUBLE_TAP_SECONDS - time.monotonic()))
        if phase == "touchStart":
            self.down[tid] = point
        elif tid in self.down:
            self.down[tid] = point
        points = [(i, px, py) for i, (px, py) in sorted(self.down.items())]
        if phase == "touchEnd":
            del self.down[tid]
            self.lifted = time.monotonic()
            points = [(i, px, py) for i, (px, py) in sorted(self.down.items())]
        self.b.touch(phase, points)
        self._delivered()

    def down_at(self, tid, x, y):
        self._touch("touchStart", tid, x, y)

    def move(self, tid, x, y):
        self._touch("touchMove", tid, x, y)

    def up(self, tid, x, y):
        self._touch("touchEnd", tid, x, y)

    def drag_across(self, x1, y1, x2, y2, steps):
        """Touch 0 from one point to another, one move a frame."""
        self.down_at(0, x1, y1)
        self.step()
        for k in range(1, steps + 1):
            self.move(0, x1 + (x2 - x1) * k / steps, y1 + (y2 - y1) * k / steps)
            self.step()
        self.up(0, x2, y2)
        self.step()

    def tap(self, x, y):
        self.down_at(0, x, y)
        self.step()
        self.up(0, x, y)
        self.step()

    def motion(self, x, y, z):
        """A device motion event carrying the game's sample (x, y, z in g, gravity's direction)."""
        g = 9.80665
        self.b.js("window.dispatchEvent(new DeviceMotionEvent('devicemotion', {accelerationIncludingGravity:"
                  f" {{x: {-x * g}, y: {-y * g}, z: {-z * g}}}}}))")

    def type_text(self, text):
        def key(**event):
            self.b.page("Input.dispatchKeyEvent", **event)
            self._delivered()

        for ch in text:
            key(type="keyDown", text=ch, key=ch, unmodifiedText=ch)
            key(type="keyUp", key=ch)
        key(type="keyDown", key="Enter", code="Enter", windowsVirtualKeyCode=13, nativeVirtualKeyCode=13)
        key(type="keyUp", key="Enter", code="Enter", windowsVirtualKeyCode=13, nativeVirtualKeyCode=13)


def frames_of(seconds):
    return int(round(float(seconds) * 60))


def replay(page, path, sensor=True):
    """Plays a room script in the game itself: its input as browser events, its frames as steps, its
    conditions through the page's query. Effects and screenshots are the ?script= runner's business.
    Without the sensor no motion event is sent. The script's saved settings are left out: the test
    puts the page's own in place (a page without a sensor must show the motion pad by itself)."""
    accel = (0.0, -1.0, 0.0)
    if sensor:
        page.motion(*accel)
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        cmd, a = words[0], words[1:]
        where = f"{path}:{number}"
        try:
            if cmd in ("seed", "start", "screenshot") or (cmd == "expect" and a[0] == "effect"):
                continue
            if cmd == "save":
                continue
            if cmd == "until":
                page.until(" ".join(a[:-1]), frames_of(a[-1]))
            elif cmd == "expect":
                page.expect(" ".join(a))
            elif cmd == "wait":
                page.step(int(a[0]))
            elif cmd == "waitsec":
                page.step(frames_of(a[0]))
            elif cmd == "tap":
                page.tap(float(a[0]), float(a[1]))
            elif cmd in ("down", "move", "up"):
                getattr(page, {"down": "down_at", "move": "move", "up": "up"}[cmd])(
                    int(a[0]), float(a[1]), float(a[2]))
            elif cmd == "hold":
                page.down_at(0, float(a[0]), float(a[1]))
                page.step(max(1, frames_of(a[2])))
                page.up(0, float(a[0]), float(a[1]))
                page.step()
            elif cmd == "drag":
                x1, y1, x2, y2 = map(float, a[:4])
                steps = max(1, frames_of(a[4]))
                page.down_at(0, x1, y1)
                page.step()
                for k in range(1, steps + 1):
                    page.move(0, x1 + (x2 - x1) * k / steps, y1 + (y2 - y1) * k / steps)
                    page.step()
                page.up(0, x2, y2)
                page.step()
            elif cmd == "pinch":
                cx, cy, d1, d2 = map(float, a[:4])
                steps = max(1, frames_of(a[4]))

                def place(how, d):
                    how(0, cx - d / 2, cy)
                    how(1, cx + d / 2, cy)

                place(page.down_at, d1)
                page.step()
                for k in range(1, steps + 1):
                    place(page.move, d1 + (d2 - d1) * k / steps)
                    page.step()
                place(page.up, d2)
                page.step()
            elif cmd == "accel":
                accel = tuple(map(float, a[:3]))
                page.motion(*accel)
            elif cmd == "shake":
                for i in range(2 * int(a[0])):
                    page.motion(0, 1.0 if i % 2 == 0 else -1.0, 0)
                    page.step()
                page.motion(*accel)
            else:
                raise AssertionError(f"no replay for the command {cmd}")
        except AssertionError as failure:
            raise AssertionError(f"{where}: {failure}") from None


def start_line(path):
    seed, room = "", None
    for line in open(path, encoding="utf-8"):
        words = line.split()
        if words[:1] == ["seed"]:
            seed = words[1]
        if words[:2] == ["start", "room"]:
            room = words[2]
    return seed, room


def case_title(args, served, browser):
    page = Page(browser)
    # Offline, as the headless runner is: a server nobody answers at.
    with socket_nobody_listens() as dead:
        page.open(served.url(f"step=1&seed=3&server=127.0.0.1:{dead}"))
    page.until("scene title", 600)
    page.step(40)
    # The game's frame alone, without the page's line about the other server over it.
    browser.js("document.getElementById('notice').style.display = 'none'")
    shot = browser.screenshot_png()
    work = tempfile.mkdtemp(prefix="marrowgate-title-")
    try:
        script = os.path.join(work, "title.play")
        with open(script, "w") as f:
            f.write("seed 3\nstart launch\nuntil scene title 10\nwait 40\nscreenshot title.png\n")
        subprocess.run([args.runner, "--headless", "--script", script], cwd=work, check=True,
                       env=dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy"))
        with open(os.path.join(work, "title.png"), "rb") as f:
            reference = f.read()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    ratio, scale = pngdiff.mismatch_ratio(shot, reference)
    print(f"title frame: {ratio:.4%} of the pixels differ at scale {scale}")
    assert scale == SCALE, f"the page drew at scale {scale}, not {SCALE}"
    assert ratio < 0.01, f"the page's title differs from the headless runner's in {ratio:.2%} of its pixels"


def case_frames(args, served, browser):
    """Rooms whose frames change in part (a moving figure, rolling balls): after many frames that put
    only their changed rectangle into the canvas, the canvas is the frame the game drew, as the whole
    frame put at once shows it."""
    canvas_rgba = ("(() => { const d = Module.mgCanvas2d.getImageData(0, 0, 320, 480).data; let s = '';"
                   " for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode.apply(null, d.subarray(i, i + 8192));"
                   " return btoa(s); })()")
    for room in (7, 18, 21):
        page = Page(browser)
        page.open(served.url(f"step=1&seed=1&room={room}"))
        page.until("scene game", 600)
        # Count what the page puts into its canvas while the room plays.
        browser.js("(() => { const c = Module.mgCanvas2d; const put = c.putImageData.bind(c); Module.mgPuts = [];"
                   " c.putImageData = (image, x, y) => { Module.mgPuts.push(image.width * image.height);"
                   " put(image, x, y); }; })()")
        # One step a call: a step of several frames draws only its last.
        browser.js("for (let i = 0; i < 150; ++i) Module._mg_web_step(1)")
        puts = browser.js("Module.mgPuts.splice(0)")
        partial = [n for n in puts if n < 320 * 480]
        assert len(partial) >= 10, f"room {room + 1}: only {len(partial)} of {len(puts)} frames put in part"
        pieced = base64.b64decode(browser.js(canvas_rgba))
        # The same frame drawn again (no step) onto a canvas the page takes as cleared: put whole.
        browser.js("Module._mg_web_canvas_cleared(); Module._mg_web_step(0)")
        assert browser.js("Module.mgPuts") == [320 * 480], f"room {room + 1}: the frame was not put whole"
        whole = base64.b64decode(browser.js(canvas_rgba))
        wrong = sum(1 for i in range(0, len(whole), 4) if pieced[i:i + 4] != whole[i:i + 4])
        print(f"room {room + 1}: {len(partial)} of {len(puts)} frames put in part; {wrong} pixels differ")
        assert wrong == 0, f"room {room + 1}: {wrong} of the canvas's pixels differ from the frame put whole"


def case_touch(args, served, browser):
    page = Page(browser)
    page.open(served.url("step=1&seed=7"))
    page.until("scene title", 600)
    # A first launch: the avatar dialog asks for a nickname, typed on the keyboard.
    page.step(90)
    page.tap(160, 240)
    page.step(20)
    page.type_text("Kai")
    page.step(20)
    page.expect("setting avatarInfo.nickName Kai")
    page.tap(296, 80)
    page.step(30)
    page.tap(160, 319)  # touch to start: room select
    page.step(60)
    saves = browser.js("Module.mgSaves")
    page.tap(57, 105)  # room 1
    page.until("scene game", 300)
    page.until("state 1", 180)
    page.expect("room 0")
    page.tap(80, 350)
    page.until("state 6", 600)
    page.until("cleared 0", 60)
    # Written through to the browser's storage, then a reload: the room stays cleared.
    browser.wait_for(f"Module.mgSaves > {saves} && !(Module.mgStorage && Module.mgStorage.busy)", 30,
                     "the save to reach the browser's storage")
    page.reload()
    page.step(1)
    page.expect("cleared 0")
    page.expect("setting avatarInfo.nickName Kai")


PAD_SCRIPTS = ["motionpad/room07_pad.play", "motionpad/room12_pad.play", "motionpad/room15_pad.play",
               "motionpad/room16_pad.play"]


def case_motionpad(args, served, browser):
    """Rooms 7, 12, 15 and 16 solved by touches on the on-screen pad in a page that gets no motion
    events at all; with the sensor sending, the pad stays hidden until the option screen chooses it."""
    page = Page(browser)
    for name in PAD_SCRIPTS:
        seed, room = start_line(os.path.join(args.scripts, name))
        page.open(served.url(f"step=1&room={room}" + (f"&seed={seed}" if seed else "")))
        replay(page, os.path.join(args.scripts, name), sensor=False)
        print(f"{name}: solved on the pad, no motion events")

    page.open(served.url("step=1&room=6"))
    page.motion(0, -1, 0)
    page.until("state 1", 120)
    page.step(2)
    page.expect("motionpad off")
    print("with the sensor: no pad")

    page.open(served.url("step=1"))
    first_launch(page, "Pad")
    page.motion(0, -1, 0)
    page.step(30)
    page.tap(296, 24)
    page.until("scene option", 120)
    page.step(60)
    page.tap(222, 234)
    saves = browser.js("Module.mgSaves")
    page.tap(24, 24)
    page.until("scene title", 120)
    browser.wait_for(f"Module.mgSaves > {saves} && !Module.mgStorage.busy", 30, "the choice to reach the storage")
    page.expect("setting settingMotion 2")

    path = os.path.join(args.scripts, "motionpad/room07_pad.play")
    page.open(served.url("step=1&room=6"))
    replay(page, path, sensor=True)
    print("with the sensor, on-screen chosen: room 7 solved on the pad while the sensor sends")


TOUCH_ONLY = "playthrough/touch_only.play"
# Counts the motion samples the page hears: a page without a sensor must hear none.
COUNT_MOTION = ("window.mgMotionSamples = 0; addEventListener('devicemotion', (e) => {"
                " const g = e.accelerationIncludingGravity; if (g && g.x !== null) mgMotionSamples++; });")


def case_touch_only(args, served, browser):
    """Rooms 1 to 25 for a player without a motion sensor: the touch-only play-through through ?script=
    in a page whose motion sensors are absent; the motion rooms are moved by touches on the pad."""
    for sensor in ("accelerometer", "linear-acceleration", "gyroscope"):
        browser.page("Emulation.setSensorOverrideEnabled", enabled=True, type=sensor, metadata={"available": False})
    browser.page("Page.addScriptToEvaluateOnNewDocument", source=COUNT_MOTION)
    started = time.monotonic()
    browser.open(served.url("script=" + served_name(TOUCH_ONLY)))
    state = browser.wait_for("window.mgScript && /passed|failed/.test(mgScript.status) && mgScript", 900,
                             f"{TOUCH_ONLY} to finish")
    assert state["status"] == "passed", f"{TOUCH_ONLY}: {state.get('message')}"
    assert browser.js("window.mgMotionSamples") == 0, "the page heard a motion sensor"
    print(f"{TOUCH_ONLY}: passed in the page with no motion sensor ({time.monotonic() - started:.0f} s)")


ROOM_SCRIPTS = os.environ.get("MG_WEB_ROOMS", "rooms/room14.play rooms/room21.play rooms/room15.play rooms/room12.play").split()


def case_rooms(args, served, browser):
    page = Page(browser)
    for name in ROOM_SCRIPTS:
        path = os.path.join(args.scripts, name)
        seed, room = start_line(path)
        page.open(served.url(f"step=1&room={room}" + (f"&seed={seed}" if seed else "")))
        replay(page, path)
        print(f"{name}: solved in the game with browser events")


SCRIPT_SET = ["rooms/room01.play", "rooms/room07.play", "rooms/room13.play", "rooms/room14.play",
              "rooms/room16.play", "rooms/room21.play", "rooms/room22.play", "play/title_button.play",
              "title/launch_to_title.play", "rooms/room03_bad_input.play"]


def served_name(name):
    return name.replace("/", "-")


def case_scripts(args, served, browser):
    for name in SCRIPT_SET:
        browser.open(served.url("script=" + served_name(name)))
        state = browser.wait_for("window.mgScript && /passed|failed/.test(mgScript.status) && mgScript", 300,
                                 f"{name} to finish")
        assert state["status"] == "passed", f"{name}: {state.get('message')}"
        assert browser.js("document.title") == "PASS"
        print(f"{name}: passed in the page")
    # A failing check names its line, in the title and the page.
    browser.open(served.url("script=failing.play"))
    state = browser.wait_for("window.mgScript && /passed|failed/.test(mgScript.status) && mgScript", 120)
    assert state["status"] == "failed" and state["code"] == 1, state
    assert "failing.play:3: expected scene option" in state["message"], state["message"]
    assert browser.js("document.title").startswith("FAIL failing.play:3:")


class OnlinePage(Page):
    """A page online. While a request is open and nothing of the network has come since the last frame,
    the next frame waits (a short while at most), as the headless runner holds its frames while a
    request is in flight: what the game sees does not depend on how fast the frames go."""

    HOLD_SECONDS = 2.0
    STEP_WHEN_READY = ("(() => { const n = Module.mgNet; if (n.inFlight > 0 && n.events === n.seen) return false;"
                       " n.seen = n.events; Module._mg_web_step(1); return true; })()")

    def step(self, frames=1):
        for _ in range(int(frames)):
            deadline = time.monotonic() + self.HOLD_SECONDS
            while not self.b.js(self.STEP_WHEN_READY):
                if time.monotonic() >= deadline:
                    self.b.js("Module._mg_web_step(1)")
                    break
                time.sleep(0.005)

    def setting(self, key):
        """The setting's value, or None while it has none."""
        _, found = self.query(f"setting {key} \x01")
        return found[len(key) + 1:] if found.startswith(key + " ") else None

    def until_setting(self, key, want, frames):
        for _ in range(frames + 1):
            if self.setting(key) == want:
                return
            self.step()
        raise AssertionError(f"expected {key} to be {want!r} within {frames} frames, found {self.setting(key)!r}")

    def until_real(self, condition, seconds):
        """Frames until the condition holds, for one that waits on real time (the check's next probe)."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            holds, found = self.query(condition)
            if holds:
                return
            self.step()
        raise AssertionError(f"expected {condition} within {seconds} s, found {found}")



def first_launch(page, nickname):
    """The title's first-launch dialog: the nickname typed, the dialog closed."""
    page.until("scene title", 600)
    page.step(90)
    page.tap(160, 240)
    page.step(20)
    page.type_text(nickname)
    page.step(20)
    page.expect(f"setting avatarInfo.nickName {nickname}")
    page.tap(296, 80)
    page.step(30)


def swipe(page, x1, x2, times=1):
    """Title pages: one drag across the screen per page, then the scroll settles."""
    for _ in range(times):
        page.drag_across(x1, 240, x2, 240, 12)
        page.step(36)


def add_player(served, nickname, best, coins, friend_id="9999999999"):
    """Another player, straight into the server's database (made earlier on some phone)."""
    served.query("INSERT INTO players (account_hash, friend_id, os_type, nickname, avatar_type, best_time,"
                 " best_time_seq, first_time, coins, coins_seq, created_at) VALUES (?, ?, 1, ?, 3, ?, 1, ?, ?, 1, 0)",
                 hashlib.sha256(nickname.encode()).hexdigest(), friend_id, nickname, best, best, coins)


def online_first_launch(page, served, url, server):
    """A first launch at url whose page finds its server at server: the account, then the avatar, over
    the WebSocket; then the rankings, with Mia (already on the server) first. Returns the friend ID."""
    add_player(served, "Mia", 45678, 9)
    page.open(url)
    assert page.b.js("Module.mgServer") == server, page.b.js("Module.mgServer")
    assert page.b.js("Module.mgNet.check.answer") is True, "the internet check did not reach the server"
    first_launch(page, "Kai")
    # The account, then the avatar, over the WebSocket; then the rankings from the server.
    for _ in range(600):
        friend = page.setting("avatarInfo.friendID")
        if friend:
            break
        page.step()
    assert friend and re.fullmatch(r"\d{10}", friend), f"no friend ID: {friend!r}"
    for _ in range(300):
        if served.query("SELECT nickname FROM players WHERE friend_id = ?", friend) == [("Kai",)]:
            break
        page.step()
    assert served.query("SELECT nickname FROM players WHERE friend_id = ?", friend) == [("Kai",)]
    page.until_setting("scoreRankingInfo.nickName0", "Mia", 900)
    assert page.setting("scoreRankingInfo.score0") == "45678"
    assert page.setting("coinCountRankingInfo.nickName0") == "Mia"
    print(f"first launch: friend ID {friend}, avatar sent, rankings fetched")
    return friend


def case_online(args, served, browser):
    page = OnlinePage(browser)
    friend = online_first_launch(page, served, served.url("step=1&seed=7"), f"127.0.0.1:{served.port}")

    # A finished game's ending room sends the score; the title's next ranking has the player first.
    page.save("firstClearTimeRoom0", "20000")
    page.open(served.url("step=1&seed=7&room=25"))
    page.until("state 1", 120)
    page.tap(160, 240)
    page.until("state 5", 600)
    for _ in range(300):
        if served.query("SELECT best_time FROM players WHERE friend_id = ?", friend) == [(20000,)]:
            break
        page.step()
    assert served.query("SELECT best_time FROM players WHERE friend_id = ?", friend) == [(20000,)]
    page.step(9 * 60)
    page.tap(160, 449)
    page.until("scene title", 180)
    page.until_setting("scoreRankingInfo.nickName0", "Kai", 900)
    assert page.setting("scoreRankingInfo.score0") == "20000"
    assert page.setting("scoreRankingInfo.nickName1") == "Mia"
    print("ending: the score is in the server's ranking and the page's")


# Records what the page hands to the browser's share sheet and new tabs, before the game loads; with
# share false the browser has no Web Share API.
def share_stub(share):
    return ("window.mgShared = []; window.mgOpened = [];"
            " window.open = (url, target, features) => { mgOpened.push([url, target, features]); return null; };"
            + (" navigator.share = (data) => { mgShared.push(data); return Promise.resolve(); };" if share else
               " Object.defineProperty(Navigator.prototype, 'share', {value: undefined, configurable: true});"
               " Object.defineProperty(navigator, 'share', {value: undefined, configurable: true});"))


def case_share(args, served, browser):
    """The title's tweet and post buttons hand the game's share text to the Web Share API where the
    browser has it; without it, the share page opens in a new tab."""
    with open(os.path.join(SOURCE, "assets/strings/en.txt"), encoding="utf-8") as f:
        strings = dict(line.split(" = ", 1) for line in f.read().splitlines() if " = " in line)
    text_pattern = re.escape(strings["tweetFormat"]).replace("%s", r"https?://\S+")
    buttons = [("tweet", 216, 24, strings["shareTweetURL"], "text"), ("post", 176, 24, strings["sharePostURL"], "u")]
    page = OnlinePage(browser)
    for share in (True, False):
        browser.new_tab()
        browser.page("Page.addScriptToEvaluateOnNewDocument", source=share_stub(share))
        browser.open(served.url("step=1&seed=7"))
        page.wait_started()
        if share:
            first_launch(page, "Kai")
        else:  # the same origin's storage: the nickname is saved, no dialog
            page.until("scene title", 600)
            page.step(120)
        for n, (name, x, y, url_format, field) in enumerate(buttons, 1):
            page.step(60)
            record = "mgShared" if share else "mgOpened"
            page.tap(x, y)
            for _ in range(300):
                if browser.js(f"{record}.length") >= n:
                    break
                page.step()
            shared, opened = browser.js("mgShared"), browser.js("mgOpened")
            if share:
                assert not opened, f"{name}: a new tab opened although the browser can share: {opened}"
                assert len(shared) == n, f"{name}: navigator.share calls {shared}"
                text = shared[-1].get("text", "")
                assert re.fullmatch(text_pattern, text), f"{name}: shared {text!r}, not the game's share text"
                print(f"{name}: navigator.share got {text!r}")
            else:
                assert not shared and len(opened) == n, f"{name}: window.open calls {opened}, shared {shared}"
                url, target, features = opened[-1]
                prefix = url_format.split("%s")[0]
                assert url.startswith(prefix) and target == "_blank" and "noopener" in features, opened[-1]
                sent = browser.js(f"new URL({url!r}).searchParams.get({field!r})")
                want = text_pattern if name == "tweet" else r"https?://\S+"
                assert sent and re.fullmatch(want, sent), f"{name}: the share page got {sent!r}"
                print(f"{name}: no Web Share API, window.open got {url}")


def case_online_https(args, served, browser):
    front = args.front
    page = OnlinePage(browser)
    online_first_launch(page, served, front.origin() + "/?step=1&seed=7", f"localhost:{front.port}")
    assert browser.js("location.protocol") == "https:"
    print("over https:// and wss:// through nginx")


def case_apps(args, served, browser):
    page = OnlinePage(browser)
    page.open(served.url("step=1&seed=7"))
    page.until("scene title", 600)
    # The list and the icons come in over fetch into the caches, each icon its digest's; an icon the
    # server does not have (404) is not stored.
    content = os.path.join(served.content, "app_info")
    with open(os.path.join(content, "app_info_list.txt"), encoding="utf-8") as f:
        listed = re.findall(r"<key>index</key>\s*<string>(\d+)</string>", f.read())
    expected = sorted(f"app_icon_{i}.png" for i in listed if os.path.exists(os.path.join(content, f"app_icon_{i}.png")))
    missing = sorted(f"app_icon_{i}.png" for i in listed if f"app_icon_{i}.png" not in expected)
    assert expected and missing, f"the fixture needs icons served and one not: {expected}, {missing}"
    caches = "/storage/marrowgate/caches/app_info"
    listing = f"(Module.FS.analyzePath({caches!r}).exists ? Module.FS.readdir({caches!r}) : [])"
    for _ in range(900):
        have = browser.js(listing)
        if all(n in have for n in expected):
            break
        page.step()
    have = browser.js(listing)
    assert all(n in have for n in expected), f"icons in the caches: {sorted(have)}, expected {expected}"
    def same_bytes(stored, served_file):
        got = bytes(browser.js(f"Array.from(Module.FS.readFile({stored!r}))"))
        with open(served_file, "rb") as f:
            assert got == f.read(), f"{stored} differs from the server's {served_file}"

    for name in expected:
        same_bytes(f"{caches}/{name}", os.path.join(content, name))
    browser.wait_for("Module.mgNet.inFlight === 0", 30, "the downloads to end")
    page.step()
    stored = browser.js(listing)
    assert not any(n in stored for n in missing), f"a 404 was stored as an icon: {sorted(stored)}"
    # The ad mediation file came the same way.
    same_bytes("/storage/marrowgate/caches/marrowgate_ad_en.plist",
               os.path.join(served.content, "ad_info/marrowgate_ad_en.plist"))
    # The Other Apps page (left of the title) shows them: no message stands in for the icons.
    swipe(page, 40, 280)
    page.step(30)
    for key in ("appsOffline", "appsEmpty", "avatarText8"):
        holds, _ = page.query(f"text {key}")
        assert not holds, f"the Other Apps page shows {key} instead of the icons"
    print(f"{len(expected)} icons downloaded and shown, {len(missing)} not served and not stored")
    check_http_client(page, browser)


class Scripted:
    """A loopback HTTP server whose answers the test chooses: /status/N answers N; /body/N/streamed sends
    N bytes in pieces until the connection closes; /body/N/announced announces N bytes, sends a piece
    and then holds (only a look at the announced length refuses it before the time-out); /silent never
    answers. Every answer lets any page read it (another origin than the page's)."""

    def __init__(self):
        import http.server
        import threading

        self.released = threading.Event()
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *_):
                pass

            def do_GET(self):
                parts = self.path.strip("/").split("/")
                if parts[0] == "silent":
                    outer.released.wait(120)
                    return
                if parts[0] == "status":
                    self.send_response(int(parts[1]))
                    self.send_header("Access-Control-Allow-Origin", "*")
                    self.send_header("Content-Length", "9")
                    self.end_headers()
                    self.wfile.write(b"not here\n")
                    return
                body = body_bytes(int(parts[1]))
                self.send_response(200)
                self.send_header("Access-Control-Allow-Origin", "*")
                if parts[2] == "announced":
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body[:8192])
                    self.wfile.flush()
                    outer.released.wait(120)
                    return
                self.end_headers()
                for at in range(0, len(body), 8192):
                    self.wfile.write(body[at:at + 8192])
                    self.wfile.flush()

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.base = f"http://127.0.0.1:{self.server.server_address[1]}"

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.released.set()
        self.server.shutdown()
        self.server.server_close()
        return False


def body_bytes(length):
    return bytes((i * 7 + 3) & 255 for i in range(length))


def check_http_client(page, browser):
    """The page's HTTP client itself: a bad status, a body over the cap (announced or not), a server
    that never answers and a body exactly at the cap, each as the client reports it to its caller."""
    # The silent server meets a short time-out; the others have a long one to spare on a busy machine
    # (an announced body over the cap is refused at once, not when that time-out ends).
    cap, short_ms, long_ms = 50000, 400, 30000
    # tag: path, time-out, succeeded, status, what the error says
    cases = {
        "404": ("status/404", long_ms, False, 404, "404"),
        "500": ("status/500", long_ms, False, 500, "500"),
        "announced": (f"body/{cap + 1}/announced", long_ms, False, 200, "larger than"),
        "streamed": (f"body/{cap + 1}/streamed", long_ms, False, 200, "larger than"),
        "silent": ("silent", short_ms, False, 0, f"timed out after {short_ms} ms"),
        "whole": (f"body/{cap}/streamed", long_ms, True, 200, ""),
    }
    with Scripted() as scripted:
        browser.js("Module.mgHttp = {}")
        for tag, (path, timeout_ms, *_) in cases.items():
            started = browser.js(f"Module.ccall('mg_web_http_get', 'number', ['string', 'string', 'number', 'number'],"
                                 f" [{scripted.base + '/' + path!r}, {tag!r}, {timeout_ms}, {cap}])")
            assert started == 1, "the page's test entry did not start a request"
        tags = sorted(cases)
        # Every answer comes within its time-out; the deadline only ends a broken client's wait.
        deadline = time.monotonic() + 2 * long_ms / 1000
        while time.monotonic() < deadline and not browser.js(f"{tags!r}.every(t => t in Module.mgHttp)"):
            page.step()
        got = browser.js("Object.fromEntries(Object.entries(Module.mgHttp).map(([t, r]) =>"
                         " [t, [r.succeeded, r.status, r.error, r.body.length]]))")
        for tag, (path, _, succeeded, status, says) in cases.items():
            assert tag in got, f"{path}: the client reported nothing"
            ok, code, error, length = got[tag]
            assert (ok, code) == (succeeded, status) and says in error, \
                f"{path}: reported succeeded={ok} status={code} error={error!r}"
            assert length == (cap if succeeded else 0), f"{path}: {length} bytes handed over"
        assert browser.js(f"(() => {{ const b = Module.mgHttp.whole.body;"
                          f" return b.every((v, i) => v === ((i * 7 + 3) & 255)); }})()"), "the body arrived altered"
    print("HTTP client: bad statuses, bodies over the cap and a silent server fail; a body at the cap arrives whole")


def case_offline(args, served, browser):
    page = OnlinePage(browser)
    # A server address the page refuses: said on the page, and the game plays offline.
    page.open(served.url("step=1&seed=3&server=evil.example%2Fpath"))
    assert browser.js("window.mgServerRefused") == "evil.example/path"
    notice = browser.js("document.getElementById('notice').textContent")
    assert "is not valid" in notice and "offline" in notice, notice
    assert browser.js("Module.mgNet.check") is None, "a refused address was probed"
    saves = browser.js("Module.mgSaves")
    first_launch(page, "Kai")
    browser.wait_for(f"Module.mgSaves > {saves} && !Module.mgStorage.busy", 30, "the nickname to be saved")
    swipe(page, 250, 60, 3)
    page.until("text rankingUnreachable", 60)

    # A server that does not answer: the check says offline, and so do the pages. It is not the page's
    # own server, so it plays with saves of its own: a first launch again.
    with socket_nobody_listens() as dead:
        page.open(served.url(f"step=1&seed=3&server=127.0.0.1:{dead}"))
        assert browser.js("Module.mgNet.check.answer") is False
        assert f"127.0.0.1:{dead}" in browser.js("document.getElementById('notice').textContent")
        assert page.setting("avatarInfo.nickName") == "", "the other server's player has this one's saves"
        first_launch(page, "Mia")
        swipe(page, 40, 280)
        page.until("text appsOffline", 60)

    # The server stops once the page has reached it: the account and the rankings cannot be had, the
    # check says offline once its answer is old, and every step still returns.
    page.open(served.url("step=1&seed=3"))
    assert browser.js("Module.mgNet.check.answer") is True
    served.stop()
    page.until("scene title", 600)
    page.step(30)
    swipe(page, 250, 60, 3)
    page.until("text rankingUnreachable", 1200)
    swipe(page, 60, 250, 3)
    swipe(page, 40, 280)
    page.until_real("text appsOffline", 60)
    print("offline: messages shown, the page kept stepping")


def runner_title(args, language):
    """The headless runner's title frame (the one the page shows after the same steps)."""
    work = tempfile.mkdtemp(prefix="marrowgate-title-")
    try:
        script = os.path.join(work, "title.play")
        with open(script, "w") as f:
            f.write("seed 3\nstart launch\nuntil scene title 10\nwait 40\nscreenshot title.png\n")
        subprocess.run([args.runner, "--headless", "--lang", language, "--script", script], cwd=work, check=True,
                       env=dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy"))
        with open(os.path.join(work, "title.png"), "rb") as f:
            return f.read()
    finally:
        shutil.rmtree(work, ignore_errors=True)


# Phones and a tablet: viewport (CSS px), device pixels per CSS pixel, the game's width on the page (CSS
# px), and whether the page asks to turn the device. 390 x 844 and 360 x 800 take the largest fit (three
# whole device pixels would fill only 82 % and 89 % of the width); 768 x 1024 takes four whole device
# pixels (94 % of the height); the phone held sideways is limited by its height.
LAYOUTS = [
    (390, 844, 3, 390, False),
    (360, 800, 3, 360, False),
    (768, 1024, 2, 640, False),
    (844, 390, 3, 260, True),
]
FRAME_COLOUR = (28, 24, 36)
# The page's own bars shown over the game, by id.
BARS_OVER_GAME = ("(() => { const g = document.getElementById('canvas').getBoundingClientRect();"
                  " return [...document.querySelectorAll('.bar')].filter(e => {"
                  " const r = e.getBoundingClientRect(); return getComputedStyle(e).display !== 'none' &&"
                  " r.left < g.right && r.right > g.left && r.top < g.bottom && r.bottom > g.top; })"
                  ".map(e => e.id); })()")


def case_layout(args, served, browser):
    """The game fills the screen at each size, its picture is the runner's at that size, the bands are
    the frame's colour, and a touch at a known point of the art hits it. The pictures go to
    build/screenshots/web/ in both languages."""
    shots = os.path.join(SOURCE, "build", "screenshots", "web")
    os.makedirs(shots, exist_ok=True)
    references = {language: runner_title(args, language) for language in ("en", "ja")}
    page = Page(browser)
    with socket_nobody_listens() as dead:
        for width, height, ratio, game_width, sideways in LAYOUTS:
            size = f"{width}x{height}"
            browser.set_viewport(width, height, ratio, mobile=True)
            for language, reference in references.items():
                page.open(served.url(f"step=1&seed=3&lang={language}&server=127.0.0.1:{dead}"))
                layout = browser.js("window.mgLayout")
                assert abs(layout["width"] - game_width) < 0.5, f"{size}: the game is {layout['width']} px wide"
                assert abs(layout["height"] - game_width * 1.5) < 0.5, f"{size}: {layout}"
                turn = browser.js("getComputedStyle(document.getElementById('turn')).display !== 'none'")
                assert turn == sideways, f"{size}: the hint to turn the phone is {'shown' if turn else 'hidden'}"
                page.until("scene title", 600)
                page.step(40)
                # The page's own bars (the install hint, the turn hint) stay off the game.
                over = browser.js(BARS_OVER_GAME)
                assert not over, f"{size}: {over} over the game"
                browser.js("document.getElementById('notice').style.display = 'none'")
                shot = browser.screenshot_png()
                with open(os.path.join(shots, f"title-{language}-{size}.png"), "wb") as f:
                    f.write(shot)
                rect = tuple(round(layout[k] * ratio) for k in ("left", "top", "width", "height"))
                ratio_bad, _ = pngdiff.mismatch_ratio(shot, reference, rect=rect)
                assert ratio_bad < 0.01, f"{size} {language}: {ratio_bad:.2%} of the game's pixels differ"
                band = pngdiff.pngfile.decode(shot)
                corner = pngdiff.rgb(band, 0, 0) if rect[0] > 0 or rect[1] > 0 else FRAME_COLOUR
                assert corner == FRAME_COLOUR, f"{size}: the band is {corner}"
                print(f"{size} @{ratio}x {language}: the game {layout['width']:.0f} x {layout['height']:.0f} px,"
                      f" {ratio_bad:.2%} differ")
            # Room 1's door, touched where the art has it.
            page.open(served.url(f"step=1&fullscreen=1&seed=7&room=0&server=127.0.0.1:{dead}"))
            page.until("state 1", 120)
            page.tap(80, 350)
            page.until("state 6", 600)
            # That first touch asked for full screen; the way back is a button beside the game.
            browser.wait_for("!!document.fullscreenElement", 10, f"{size}: full screen after the first touch")
            browser.wait_for(f"{BARS_OVER_GAME}.length === 0 &&"
                             " getComputedStyle(document.getElementById('fullscreen-exit')).display !== 'none'", 10,
                             f"{size}: the button leaving full screen, beside the game")
            browser.js("document.getElementById('fullscreen-exit-button').click()")
            browser.wait_for("!document.fullscreenElement", 10, f"{size}: leaving full screen")
        # A notch and a home bar: the game stays inside the safe area. What is left of the height is
        # the limit there, and two whole device pixels fill 92 % of it (without the insets the largest
        # fit would be 390 px wide).
        browser.set_viewport(390, 600, 2, mobile=True, insets=(40, 0, 40, 0))
        try:
            page.open(served.url(f"step=1&seed=3&server=127.0.0.1:{dead}"))
        except cdp.ProtocolError as failure:
            print(f"no safe-area emulation in this chromium ({failure}): insets not checked")
        else:
            layout = browser.js("window.mgLayout")
            got = tuple(round(layout[k], 2) for k in ("left", "top", "width", "height"))
            assert got == (35, 60, 320, 480), f"with insets: {layout}"
            page.until("scene title", 600)
    browser.set_viewport(WIDTH, HEIGHT)


def case_audio(args, served, browser):
    """The audio context suspended from outside (as a call or the system does) runs again at the next
    touch, twice, and when the page becomes visible."""
    page = Page(browser)
    page.open(served.url("step=1&seed=3"))
    page.until("scene title", 600)
    browser.wait_for("!!(Module.SDL2 && Module.SDL2.audioContext)", 30, "the game's audio context")
    state = "Module.SDL2.audioContext.state"
    for n in range(2):
        browser.js("Module.SDL2.audioContext.suspend().then(() => true)", await_promise=True)
        assert browser.js(state) == "suspended"
        page.tap(2, 2)
        browser.wait_for(f"{state} === 'running'", 10, f"the touch number {n + 1} to resume the sound")
    browser.js("Module.SDL2.audioContext.suspend().then(() => true)", await_promise=True)
    browser.js("document.dispatchEvent(new Event('visibilitychange'))")
    browser.wait_for(f"{state} === 'running'", 10, "the visible page to resume the sound")
    print("audio: resumed by two touches and by the page becoming visible")


def cache_names(browser):
    return browser.js("caches.keys()", await_promise=True)


def check_manifest(browser):
    """The installed app's icons: 192 and 512 px, each also maskable, as the manifest says; its theme
    is the frame's colour."""
    manifest = browser.js("fetch('manifest.webmanifest').then(r => r.json())", await_promise=True)
    assert manifest["theme_color"].lower() == "#%02x%02x%02x" % FRAME_COLOUR, manifest["theme_color"]
    icons = [i for i in manifest["icons"] if i["type"] == "image/png"]
    want = {("192x192", "any"), ("512x512", "any"), ("192x192", "maskable"), ("512x512", "maskable")}
    assert {(i["sizes"], i["purpose"]) for i in icons} == want, icons
    for icon in icons:
        size = browser.js("new Promise(done => { const i = new Image(); i.onload = () => done(i.naturalWidth + 'x' +"
                          f" i.naturalHeight); i.onerror = () => done('none'); i.src = {icon['src']!r}; }})",
                          await_promise=True)
        assert size == icon["sizes"], f"{icon['src']}: {size}"


def case_cached(args, served, browser):
    """The installed app: its manifest's icons; the offline cache: the first launch fills it; a new
    build's worker replaces it in one step; a second launch with the server gone reaches the title and
    plays room 1."""
    page = Page(browser)
    page.open(served.url("step=1&seed=7"))
    page.until("scene title", 600)
    check_manifest(browser)
    active = ("navigator.serviceWorker.getRegistration().then(r => !!(r && r.active &&"
              " r.active.state === 'activated' && !r.installing && !r.waiting))")
    wait_promise(browser, active, 120, "the offline cache to be filled")
    first = cache_names(browser)
    assert len(first) == 1, first
    # A new build: another sw.js. Once the old page is gone, the new cache is the only one.
    sw = os.path.join(served.web, "sw.js")
    with open(sw, encoding="utf-8") as f:
        text = f.read()
    version = re.search(r'const VERSION = "([0-9a-f]+)"', text).group(1)
    with open(sw, "w", encoding="utf-8") as f:
        f.write(text.replace(version, "0" * len(version)))
    if os.path.exists(sw + ".gz"):
        os.remove(sw + ".gz")
    browser.js("navigator.serviceWorker.getRegistration().then(r => r.update()).then(() => true)", await_promise=True)
    new = "marrowgate-" + "0" * len(version)
    # The old page was never the worker's (the first launch is not taken over), so the new build's worker
    # takes over at once: its cache, whole, is then the only one.
    wait_promise(browser, f"caches.keys().then(k => k.length === 1 && k[0] === {new!r})", 120,
                 "the new build's cache to replace the old one")
    held = browser.js(f"caches.open({new!r}).then(c => c.keys()).then(k => k.length)", await_promise=True)
    listed = len(json.loads(re.search(r"const FILES = (\[.*?\]);", text).group(1)))
    assert held == listed, f"the new cache holds {held} of {listed} files"
    wait_promise(browser, active, 60, "the new build's worker to be active")
    # No network: the server is gone.
    served.stop()
    page.open(served.url("step=1&seed=7"))
    page.until("scene title", 600)
    page.open(served.url("step=1&seed=7&room=0"))
    page.until("state 1", 120)
    page.tap(80, 350)
    page.until("state 6", 600)
    print("offline: the title and room 1 from the cache, after a new build replaced the old one")


def wait_promise(browser, expression, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if browser.js(expression, await_promise=True):
            return
        time.sleep(0.1)
    raise AssertionError(f"timed out after {seconds} s waiting for {what}")


class Breaking:
    """A loopback server of the page whose first answer for the data file sends half of it and closes
    the connection; later ones honour a Range from where a part was kept. It notes each request of the
    data file. With upstream (the game server's HTTP port) every answer is the game server's, passed on
    as it came, the first for the data file cut the same way: the ranges are then the game server's."""

    def __init__(self, page_dir, upstream=None):
        import http.server
        import threading

        self.requests = []
        self.statuses = []  # the game server's, for the data file
        self.cut = threading.Event()
        outer = self
        data = next(n for n in os.listdir(page_dir) if re.fullmatch(r"marrowgate\.[0-9a-f]+\.data", n))
        self.data_name = data

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *_):
                pass

            def forward(self, path):
                import http.client

                ours = ("range", "if-range", "accept-encoding")
                upstream_connection = http.client.HTTPConnection("127.0.0.1", upstream, timeout=60)
                upstream_connection.request("GET", self.path, headers={
                    k: v for k, v in self.headers.items() if k.lower() in ours})
                reply = upstream_connection.getresponse()
                body = reply.read()
                upstream_connection.close()
                first = path == data and not outer.requests
                if path == data:
                    outer.requests.append(self.headers.get("Range") or "whole")
                    outer.statuses.append(reply.status)
                self.send_response(reply.status)
                for name in ("Content-Type", "Content-Length", "Content-Range", "Content-Encoding", "ETag",
                             "Accept-Ranges", "Cache-Control"):
                    if reply.getheader(name) is not None:
                        self.send_header(name, reply.getheader(name))
                self.end_headers()
                if first:
                    self.wfile.write(body[:len(body) // 2])
                    self.wfile.flush()
                    outer.cut.wait(90)
                    self.close_connection = True
                    return
                self.wfile.write(body)

            def do_GET(self):
                path = self.path.split("?")[0].lstrip("/") or "index.html"
                if upstream:
                    self.forward(path)
                    return
                file = os.path.join(page_dir, path)
                if "/" in path or not os.path.isfile(file):
                    self.send_error(404)
                    return
                with open(file, "rb") as f:
                    body = f.read()
                kind = {"html": "text/html", "js": "text/javascript", "wasm": "application/wasm"}.get(
                    path.rsplit(".", 1)[-1], "application/octet-stream")
                start = 0
                if path == data:
                    outer.requests.append(self.headers.get("Range") or "whole")
                    m = re.fullmatch(r"bytes=(\d+)-", self.headers.get("Range") or "")
                    if len(outer.requests) == 1:
                        self.send_response(200)
                        self.send_header("Content-Type", kind)
                        self.send_header("Content-Length", str(len(body)))
                        self.end_headers()
                        self.wfile.write(body[:len(body) // 2])
                        self.wfile.flush()
                        # Broken once the page holds a part of it, or held until the page gives up
                        # (the test says when).
                        outer.cut.wait(90)
                        self.close_connection = True
                        return
                    if m:
                        start = int(m.group(1))
                if start:
                    self.send_response(206)
                    self.send_header("Content-Range", f"bytes {start}-{len(body) - 1}/{len(body)}")
                else:
                    self.send_response(200)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body) - start))
                self.end_headers()
                self.wfile.write(body[start:])

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.port = self.server.server_address[1]
        self.size = os.path.getsize(os.path.join(page_dir, data))

    def close(self):
        self.cut.set()
        self.server.shutdown()
        self.server.server_close()


DOWNLOAD_FAILED = {"en": "could not be downloaded", "ja": "ダウンロードが途中で止まりました"}


def case_retry(args, served, browser):
    """A download broken half-way, or one that stops sending (the page gives up after its 20 s without a
    byte): the message in the player's language with Retry; Retry asks for the rest from where it
    stopped and the game reaches the title; then the same break with the game server's own answers,
    whose Range support the retry must get its 206 from."""
    page = Page(browser)
    runs = [(language, says, broken, None) for (language, says), broken in zip(DOWNLOAD_FAILED.items(),
                                                                                 (True, False))]
    runs.append(("en", DOWNLOAD_FAILED["en"], True, served.port))
    for language, says, broken, upstream in runs:
        breaking = Breaking(args.page, upstream)
        try:
            browser.new_tab()
            browser.open(f"http://127.0.0.1:{breaking.port}/?step=1&seed=3&lang={language}")
            browser.wait_for("!!(window.mgDownloads && mgDownloads['marrowgate.data'] &&"
                             " mgDownloads['marrowgate.data'].received > 0)", 60, "a part of the data file")
            if broken:
                breaking.cut.set()
            browser.wait_for("getComputedStyle(document.getElementById('retry')).display !== 'none'", 60,
                             "the message with Retry")
            breaking.cut.set()
            message = browser.js("document.getElementById('message-text').textContent")
            assert says in message, f"{language}: {message!r}"
            browser.js("document.getElementById('retry').click()")
            page.wait_started(120)
            page.until("scene title", 600)
            kept = breaking.requests[1]
            assert breaking.requests[0] == "whole" and re.fullmatch(r"bytes=\d+-", kept), breaking.requests
            assert 0 < int(kept[6:-1]) <= breaking.size // 2, f"{kept} of {breaking.size} bytes"
            if upstream:
                asked = browser.js("mgDownloads['marrowgate.data'].requests.join(', ')")
                assert breaking.statuses[1] == 206 and f"206 from {kept[6:-1]}" in asked, (breaking.statuses,
                                                                                           asked)
                language += " from the game server"
            print(f"{language}, {'broken' if broken else 'stalled'}: the message, then Retry asked for {kept} of"
                  f" {breaking.size} bytes and reached the title")
        finally:
            breaking.close()


def case_throttled(args, served, browser):
    """The Japanese page over a slow phone link (1.6 Mbit/s, 150 ms) reaches the title; the CJK font is
    no part of its start."""
    page = Page(browser)
    browser.new_tab()
    browser.throttle(1_600_000 // 8, 150)
    browser.open(served.url("step=1&seed=3&lang=ja"))
    page.wait_started(600)
    page.until("scene title", 600)
    entries = browser.js("[performance.getEntriesByType('navigation')[0]].concat("
                         "performance.getEntriesByType('resource')).map(e => [e.name, e.transferSize])")
    total = sum(size for _, size in entries)
    fonts = [name for name, _ in entries if "fonts-ja" in name]
    print(f"Japanese start: {total} bytes transferred in {len(entries)} requests")
    assert not fonts, f"the start fetched a font: {fonts}"


def case_saves(args, served, browser):
    """The save as a file: exported from the option screen, the browser's storage cleared, imported,
    and the progress is back; a damaged file and a foreign one are refused and nothing is lost."""
    work = tempfile.mkdtemp(prefix="marrowgate-saves-")
    try:
        # A phone: the option screen's save bar sits in the band above the game.
        browser.set_viewport(390, 844, 3, mobile=True)
        page = Page(browser)
        page.open(served.url("step=1&seed=7"))
        page.until("scene title", 600)
        page.save("avatarInfo.nickName", "Kai")
        page.save("firstClearTimeRoom0", "20000")
        page.reload()
        page.step(1)
        page.expect("cleared 0")

        def to_options():
            page.until("scene title", 600)
            page.step(60)
            page.tap(296, 24)
            page.until("scene option", 120)
            browser.wait_for("getComputedStyle(document.getElementById('saves')).display !== 'none'", 10,
                             "the save bar on the option screen")

        to_options()
        # The first save asked the browser to keep the storage; the bar says what it answered.
        status = browser.wait_for("window.mgPersisted !== undefined &&"
                                  " document.getElementById('saves-status').textContent", 10,
                                  "the answer on keeping the storage")
        assert "browser" in status, status
        browser.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=work)
        browser.js("document.getElementById('save-export').click()")
        exported = os.path.join(work, "marrowgate-save.xml")
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and not os.path.exists(exported):
            time.sleep(0.05)
        assert os.path.exists(exported), f"no file exported: {os.listdir(work)}"
        with open(exported, "rb") as f:
            saved = f.read()
        assert saved.startswith(b"<?xml"), saved[:40]

        # The browser forgets everything of the page; a first launch again.
        browser.page("Storage.clearDataForOrigin", origin=served.url().rstrip("/"),
                     storageTypes="indexeddb,local_storage,service_workers,cache_storage")
        page.open(served.url("step=1&seed=7"))
        page.step(1)
        holds, _ = page.query("cleared 0")
        assert not holds, "the storage was not cleared"

        damaged = os.path.join(work, "damaged.xml")
        with open(damaged, "wb") as f:
            f.write(saved[: len(saved) // 2])
        foreign = os.path.join(work, "foreign.xml")
        with open(foreign, "wb") as f:
            f.write(b'<?xml version="1.0" encoding="utf-8"?>\n<userDefaultRoot><volume>3</volume></userDefaultRoot>\n')

        def load_file(path):
            document = browser.page("DOM.getDocument")["root"]["nodeId"]
            node = browser.page("DOM.querySelector", nodeId=document, selector="#save-import")["nodeId"]
            browser.js("window.mgImport = null")
            browser.page("DOM.setFileInputFiles", files=[path], nodeId=node)

        page.save("avatarInfo.nickName", "Mia")
        page.reload()
        to_options()
        for bad in (damaged, foreign):
            load_file(bad)
            browser.wait_for("window.mgImport === 'refused'", 30, f"{os.path.basename(bad)} to be refused")
            page.step(1)
            page.expect("setting avatarInfo.nickName Mia")
        load_file(exported)
        # Taken, then the page loads again on the new save (and the old page's marks go with it).
        taken = browser.wait_for("window.mgImport !== null && String(window.mgImport)", 30, "the exported save's answer")
        assert taken in ("loaded", "undefined"), f"the exported save was {taken}"
        browser.wait_for("window.mgImport === undefined", 30, "the page to load again")
        page.wait_started()
        page.step(1)
        page.expect("cleared 0")
        page.expect("setting avatarInfo.nickName Kai")
        print("saves: exported, storage cleared, imported with the progress back; damaged and foreign files refused")
    finally:
        browser.set_viewport(WIDTH, HEIGHT)
        shutil.rmtree(work, ignore_errors=True)


def fonts_fetched(browser):
    return browser.js("performance.getEntriesByType('resource').map(e => e.name)"
                      ".filter(n => n.includes('/fonts-ja')).map(n => n.split('/').pop().split('.')[0])")


def case_fonts(args, served, browser):
    """The CJK font comes only when a text needs it: not for the Japanese title and its dialog (the pixel
    font has the game's glyphs), the common subset for a name in everyday kanji, the whole font for a
    rarer one."""
    page = Page(browser)
    with socket_nobody_listens() as dead:
        page.open(served.url(f"step=1&seed=7&lang=ja&server=127.0.0.1:{dead}"))
    page.until("scene title", 600)
    page.step(90)
    page.tap(160, 240)
    page.step(20)
    assert fonts_fetched(browser) == [], fonts_fetched(browser)
    for text, font in (("山田", "fonts-ja-subset"), ("鬱", "fonts-ja-full")):
        page.type_text(text)
        for _ in range(600):
            if browser.js(f"window.mgFontLoaded === {font + '.ttf'!r}"):
                break
            page.step()
            time.sleep(0.01)
        assert browser.js("window.mgFontLoaded") == font + ".ttf", f"{text}: {browser.js('window.mgFontLoaded')}"
        assert fonts_fetched(browser)[-1] == font, fonts_fetched(browser)
        print(f"{text}: {font} fetched")
        if font.endswith("subset"):
            page.step(30)
            assert fonts_fetched(browser) == [font], f"the whole font came for {text}: {fonts_fetched(browser)}"
            # The dialog again, for the next name.
            page.tap(160, 240)
            page.step(20)


# The desktop's online play scripts (tests/integration/online/scripts), run in the page through
# ?script= against the page's own server: its header's players go straight into the database, @PORT@ is
# the HTTP side's port (a port nobody answers at for "# server down"), and its "# db" checks are asked
# of the database afterwards. Scripts that continue a saved account ("# as") stay on the desktop.
ONLINE_SCRIPTS = ["first_use.play", "friend_id_and_ranking.play", "friends_from_save.play", "rankings_fetch.play",
                  "back_closes_avatar_screens.play", "server_down.play", "ranking_server_down.play"]


def run_online_script(served, browser, folder, name):
    with open(os.path.join(folder, name), encoding="utf-8") as f:
        text = f.read()
    assert "\n# as " not in text, f"{name}: a saved account is not a case for the page"
    # "Server down": the page's server stays up, the script's server is one nobody answers at.
    with socket_nobody_listens() as dead:
        port = dead if "\n# server down" in text else served.port
    text = text.replace("@PORT@", str(port))
    for i, (nickname, best, coins) in enumerate(re.findall(r"^# player (\S+) (\d+) (\d+)$", text, re.M)):
        friend_id = str(9000000000 + i)
        add_player(served, nickname, int(best), int(coins), friend_id)
        text = text.replace("{" + nickname + "}", friend_id)
    with open(os.path.join(served.web, name), "w", encoding="utf-8") as f:
        f.write(text)
    browser.open(served.url("script=" + name))
    state = browser.wait_for("window.mgScript && /passed|failed/.test(mgScript.status) && mgScript", 300,
                             f"{name} to finish")
    assert state["status"] == "passed", f"{name}: {state.get('message')}"
    for query, want in re.findall(r"^# db (.*) = (.*)$", text, re.M):
        got = " ".join(str(v) for row in served.query(query) for v in row)
        assert got == want, f"{name}: {query} gave {got!r}, expected {want!r}"
    print(f"{name}: passed in the page against the server")


def case_online_scripts(args, served, browser):
    folder = os.path.join(SOURCE, "tests/integration/online/scripts")
    for n, name in enumerate(ONLINE_SCRIPTS):
        # Each script on a fresh database, as on the desktop.
        own = Served(args.server, args.page) if n else None
        try:
            run_online_script(own or served, browser, folder, name)
        finally:
            if own:
                own.close()


class socket_nobody_listens:
    """A loopback port that was free a moment ago: connections to it are refused."""

    def __enter__(self):
        import socket

        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            return s.getsockname()[1]

    def __exit__(self, *exc):
        return False


GOLDEN = os.path.join(SOURCE, "tests/integration/determinism/golden")
PLAYTHROUGHS = ["playthrough/normal.play", "playthrough/timeattack.play"]
TRACE_LINE = re.compile(r"^\d+ ")


def case_determinism(args, served, browser):
    for name in PLAYTHROUGHS:
        mode = os.path.basename(name)[:-len(".play")]
        start = len(browser.console)
        browser.open(served.url("script=" + served_name(name) + "&trace=scene"))
        state = browser.wait_for("window.mgScript && /passed|failed/.test(mgScript.status) && mgScript", 900,
                                 f"{name} to finish")
        assert state["status"] == "passed", f"{name}: {state.get('message')}"
        trace = "".join(line + "\n" for line in browser.console[start:] if TRACE_LINE.match(line))
        with open(os.path.join(GOLDEN, mode + ".trace"), encoding="utf-8") as f:
            golden = f.read()
        digest = hashlib.sha256(trace.encode()).hexdigest()
        if trace != golden:
            got, want = trace.splitlines(), golden.splitlines()
            first = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
            raise AssertionError(f"{mode}: the page's trace (sha256 {digest}, {len(got)} lines) leaves the golden "
                                 f"one at line {first + 1}: page {got[first:first + 1]}, golden {want[first:first + 1]}")
        print(f"{mode}: {len(trace.splitlines())} trace lines, sha256 {digest}, the golden trace")


# The page's own loop, as a player's page runs it (no ?step=): what its frames have done so far.
LOOP_COUNTS = ("frames", "drawn", "changed", "rests", "steps")


def loop_counts(browser):
    return dict(zip(LOOP_COUNTS, browser.js("[0, 1, 2, 3, 4].map((i) => Module._mg_web_loop_count(i))")))


def wait_counts(browser, what, condition, seconds=60):
    """Waits until condition(counts) holds; the counts then."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        counts = loop_counts(browser)
        if condition(counts):
            return counts
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}: {loop_counts(browser)}")


def set_hidden(browser, hidden):
    """The page as the browser hides it (another tab in front, the phone's screen off) or shows it
    again: the game hears it through the document's visibility."""
    state = "hidden" if hidden else "visible"
    browser.js(f"Object.defineProperty(document, 'hidden', {{ configurable: true, get: () => {str(hidden).lower()} }});"
               f" Object.defineProperty(document, 'visibilityState', {{ configurable: true, get: () => '{state}' }});"
               " document.dispatchEvent(new Event('visibilitychange'))")


def wait_title(browser, seconds=60):
    """Until a page that runs by itself shows the title."""
    browser.wait_for("(() => { const p = Module.ccall('mg_web_query', 'number', ['string'], ['scene title']);"
                     " const s = UTF8ToString(p); Module._free(p); return s[0] === '1'; })()", seconds, "the title")


def until_query(page, condition, between=None, seconds=30):
    """A player's page runs by itself: polls the condition, doing `between` (a touch) each round."""
    deadline = time.monotonic() + seconds
    while not page.query(condition)[0]:
        if time.monotonic() > deadline:
            page.expect(condition)
        if between:
            between()
        time.sleep(0.05)


def case_idle(args, served, browser):
    """A player's page (no ?step=) rests while its screen stands still: on the title through the pauses
    of its arrows, whose next move wakes it without input; in a room waiting for a touch it runs only a
    few frames for many steps of the game, and a touch wakes it and the room reacts; hidden, it draws
    nothing, and shown again it draws."""
    page = Page(browser)
    page.open(served.url("step=1"))
    page.save("avatarInfo.nickName", "Kai")  # no first-launch dialog over the title
    page.open(served.url())
    wait_title(browser)
    # The arrows pause half a second between their moves: the page rests, and a rest's end brings
    # their next move on screen with no input at all.
    start = wait_counts(browser, "a rest on the title", lambda c: c["rests"] >= 1)
    woke = wait_counts(browser, "the arrows to move again after rests",
                       lambda c: c["rests"] >= start["rests"] + 6 and c["changed"] >= start["changed"] + 6)
    assert browser.js("window.mgInput") == 0, "input reached the page"
    print(f"idle: the title rested {woke['rests'] - start['rests']} times and showed"
          f" {woke['changed'] - start['changed']} new pictures by itself")

    # Touches wake a resting page: into room 1 through the room select (again while the title is
    # still opening and takes no touch).
    def tap_now(x, y):
        # Down and up in frames of their own, as a finger's would be.
        page.down_at(0, x, y)
        held = loop_counts(browser)["steps"]
        wait_counts(browser, "the touch's frames", lambda c: c["steps"] >= held + 2)
        page.up(0, x, y)

    page.tap_now = tap_now

    def settled():
        # The page rests only once nothing moves but delays: two rests after a touch, and what the
        # touch began (the pages scrolling) is over.
        rests = loop_counts(browser)["rests"]
        wait_counts(browser, "the screen to settle", lambda c: c["rests"] >= rests + 2)

    def into_room():
        page.tap_now(160, 319)  # touch to start: the room select
        settled()
        page.tap_now(57, 105)  # room 1
        settled()

    until_query(page, "scene game", into_room, seconds=60)
    until_query(page, "state 1")
    page.expect("room 0")

    # Waiting for a touch: a few frames of the page for many steps of the game.
    base = loop_counts(browser)
    waiting = wait_counts(browser, "a rest in the room", lambda c: c["rests"] > base["rests"])
    after = wait_counts(browser, "two seconds of the game's steps", lambda c: c["steps"] >= waiting["steps"] + 120)
    frames, steps = after["frames"] - waiting["frames"], after["steps"] - waiting["steps"]
    assert frames * 3 <= steps, f"the waiting room ran {frames} frames of the page for {steps} steps"
    print(f"idle: the waiting room ran {frames} frames of the page for {steps} steps of the game")
    page.tap_now(80, 350)
    until_query(page, "state 6")
    print("idle: a touch on the resting room solved it")

    # Hidden (another tab in front, the screen off), nothing is drawn; shown again, frames come back.
    set_hidden(browser, True)
    hidden = wait_counts(browser, "the hidden page's rest", lambda c: c["rests"] > after["rests"])
    time.sleep(1)
    still = loop_counts(browser)
    assert still["drawn"] == hidden["drawn"], f"the hidden page drew {still['drawn'] - hidden['drawn']} frames"
    set_hidden(browser, False)
    wait_counts(browser, "frames once shown again", lambda c: c["drawn"] > still["drawn"])
    print("idle: hidden, no frame drawn; shown again, it draws")


CASES = {"title": case_title, "touch": case_touch, "rooms": case_rooms, "scripts": case_scripts,
         "online": case_online, "apps": case_apps, "offline": case_offline,
         "online-scripts": case_online_scripts, "determinism": case_determinism, "motionpad": case_motionpad}
CASES["touch-only"] = case_touch_only
CASES.update({"layout": case_layout, "audio": case_audio, "cached": case_cached, "retry": case_retry,
              "throttled": case_throttled, "saves": case_saves, "fonts": case_fonts})
CASES["online-https"] = case_online_https
CASES["share"] = case_share
CASES["idle"] = case_idle
CASES["frames"] = case_frames


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "build":
        return build(*sys.argv[2:5])
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--page", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--runner", required=True)
    parser.add_argument("--scripts", required=True)
    args = parser.parse_args()
    args.runner = os.path.abspath(args.runner)
    if not cdp.find_chromium():
        skip("chromium is not installed; make deps installs it")
    if not any(re.fullmatch(r"marrowgate\.[0-9a-f]{8,}\.wasm", n) for n in os.listdir(args.page)
               if os.path.isdir(args.page)):
        skip("the web page was not built (emscripten missing?)")
    scripts = [(served_name(n), os.path.join(args.scripts, n)) for n in SCRIPT_SET + PLAYTHROUGHS + [TOUCH_ONLY]]
    work = tempfile.mkdtemp(prefix="marrowgate-failing-")
    failing = os.path.join(work, "failing.play")
    with open(failing, "w") as f:
        f.write("start title\nwait 2\nexpect scene option\n")
    scripts.append(("failing.play", failing))
    content = None
    idle_seconds = 10 if args.case == "throttled" else 1
    if args.case == "apps":
        # The server's own downloads, less the icon of the list's last app (the server answers 404).
        content = os.path.join(work, "content")
        shutil.copytree(os.path.join(SOURCE, "server/content"), content)
        with open(os.path.join(content, "app_info/app_info_list.txt"), encoding="utf-8") as f:
            last = re.findall(r"<key>index</key>\s*<string>(\d+)</string>", f.read())[-1]
        os.remove(os.path.join(content, f"app_info/app_icon_{last}.png"))
    extra_server, extra_browser, args.front = [], [], None
    if args.case == "online-https":
        why = https_front.missing()
        if why:
            skip(why)
        args.front = https_front.HttpsFront()
        extra_server = ["--trusted-proxy", "127.0.0.1", "--allow-origin", args.front.origin()]
        extra_browser = args.front.chromium_args()
    served = Served(args.server, args.page, scripts, content, idle_seconds, extra_server)
    if args.front:
        args.front.start(served.web, served.port)
    browser = cdp.Browser(WIDTH, HEIGHT, extra_args=extra_browser)
    try:
        CASES[args.case](args, served, browser)
    except AssertionError as failure:
        print("FAILED: " + str(failure))
        for line in browser.console[-20:]:
            print("  console: " + line)
        return 1
    finally:
        browser.close()
        served.close()
        if args.front:
            args.front.close()
        shutil.rmtree(work, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
