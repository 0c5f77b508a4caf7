#!/usr/bin/env python3
"""The desktop program in a real window on Xvfb, driven with xdotool like a player would.

  window_test.py GAME CASE [--wm openbox]

CASE is one of: room1, fullscreen, focus, resize, keys, leave, sound. Every wait polls a condition (the window's
picture, the program's log, its exit) up to a generous limit, never a fixed delay. Exit 77 (skipped)
when Xvfb, xdotool or xwd is missing."""
import array
import os
import shutil
import struct
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
import pngfile  # noqa: E402

DESIGN_W, DESIGN_H = 320, 480
LIMIT = 60.0  # seconds any one condition may take on a slow, loaded machine


class Failure(Exception):
    pass


def wait_for(what, condition, limit=LIMIT, step=0.1):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(step)
    raise Failure("timed out waiting for " + what)


# --- pictures -------------------------------------------------------------------------------------

class Picture:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb  # rgb: bytes, 3 per pixel

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return self.rgb[i:i + 3]


def read_png(path):
    width, height, rows = pngfile.read(path)
    return Picture(width, height, b"".join(rows))


def read_xwd(data):
    """A 24/32-bit TrueColor ZPixmap dump from xwd."""
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks, ncolors = fields[14:17], fields[19]
    if bits_per_pixel != 32:
        raise Failure("xwd gave %d bits per pixel" % bits_per_pixel)
    shifts = [(m & -m).bit_length() - 1 for m in masks]
    pixels = data[header_size + ncolors * 12:]
    fmt = "<I" if byte_order == 0 else ">I"
    out = bytearray()
    for y in range(height):
        row = pixels[y * bytes_per_line:y * bytes_per_line + width * 4]
        for (v,) in struct.iter_unpack(fmt, row):
            out += bytes(((v & m) >> s) & 255 for m, s in zip(masks, shifts))
    return Picture(width, height, bytes(out))


def screen_rect(w, h):
    """Where the game draws its 320 x 480 screen in a window of w x h (the game's own rule)."""
    fit = min(w / DESIGN_W, h / DESIGN_H)
    scale = float(int(fit)) if fit >= 1 else fit
    sw, sh = max(1, int(DESIGN_W * scale)), max(1, int(DESIGN_H * scale))
    return (w - sw) // 2, (h - sh) // 2, sw, sh


def likeness(window, reference, step=2):
    """Share of sampled design pixels whose window pixel matches the reference (each channel within
    a small tolerance), sampling the middle of every scaled pixel."""
    ox, oy, sw, sh = screen_rect(window.width, window.height)
    same = total = 0
    for y in range(0, DESIGN_H, step):
        wy = oy + int((y + 0.5) * sh / DESIGN_H)
        for x in range(0, DESIGN_W, step):
            wx = ox + int((x + 0.5) * sw / DESIGN_W)
            a, b = window.at(wx, wy), reference.at(x, y)
            total += 1
            if all(abs(a[i] - b[i]) <= 8 for i in range(3)):
                same += 1
    return same / total


def border_is_black(window):
    ox, oy, sw, sh = screen_rect(window.width, window.height)
    if ox < 2:
        return True
    return all(window.at(x, y) == b"\0\0\0" for x in (0, ox - 1) for y in (0, window.height // 2))


# --- the session ----------------------------------------------------------------------------------

class Session:
    def __init__(self, game, wm):
        self.game = game
        self.work = tempfile.mkdtemp(prefix="mg-window-")
        self.env = dict(os.environ)
        for key in ("SDL_VIDEODRIVER", "WAYLAND_DISPLAY"):
            self.env.pop(key, None)
        self.env.update(XDG_DATA_HOME=self.work + "/data", XDG_CACHE_HOME=self.work + "/cache",
                        XDG_CONFIG_HOME=self.work + "/config", SDL_AUDIODRIVER="dummy")
        self.save_dir = self.env["XDG_DATA_HOME"] + "/marrowgate"
        read, write = os.pipe()
        # -noreset: by default the server resets when its last client leaves, and a client connecting
        # meanwhile (the game, right after a probe) is refused.
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1080x24",
                                      "-nolisten", "tcp", "-noreset"], pass_fds=[write],
                                     stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                raise Failure("Xvfb did not start")
            number += chunk
        os.close(read)
        self.env["DISPLAY"] = ":" + number.decode().strip()
        wait_for("Xvfb to take clients", lambda: subprocess.run(
            ["xdotool", "getdisplaygeometry"], env=self.env, capture_output=True).returncode == 0)
        self.wm = None
        if wm:
            self.wm = subprocess.Popen([wm, "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            wait_for("the window manager", self.wm_running)
        self.process = None
        self.log_path = self.work + "/game.log"
        self.key_file = self.env["XDG_CONFIG_HOME"] + "/marrowgate/keys.txt"

    def wm_running(self):
        # A window manager that follows the desktop's standard names itself on the root window.
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                             capture_output=True, text=True)
        return "window id" in out.stdout

    def close(self):
        self.stop_game()
        for p in (self.wm, self.xvfb):
            if p:
                p.terminate()
                p.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def xdotool(self, *args, check=True):
        out = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        if check and out.returncode != 0:
            raise Failure("xdotool %s: %s" % (" ".join(args), out.stderr.strip()))
        return out.stdout.strip() if out.returncode == 0 else None

    def headless(self, script_text, name, shots=()):
        """Runs a play script on the same save, in the work folder; returns the screenshots."""
        path = "%s/%s.play" % (self.work, name)
        with open(path, "w") as f:
            f.write(script_text)
        env = dict(self.env, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        env.pop("DISPLAY")
        out = subprocess.run([self.game, "--headless", "--script", path, "--save-dir", self.save_dir],
                             env=env, cwd=self.work, capture_output=True, text=True)
        if out.returncode != 0:
            raise Failure("headless %s: %s%s" % (name, out.stdout, out.stderr))
        return [read_png(self.work + "/" + s) for s in shots]

    def start_game(self, *args, env=None):
        self.log = open(self.log_path, "w")
        self.shown = {}
        self.process = subprocess.Popen([self.game, "--offline", "--verbose", *args], env=dict(self.env, **(env or {})),
                                        stdout=self.log, stderr=subprocess.STDOUT)
        wait_for("the game's window", self.find_window)

    def find_window(self):
        """The game's window as it is now: SDL may make it anew when its renderer starts, so every
        use looks it up again (the newest one)."""
        if self.process.poll() is not None:
            raise Failure("the game exited early: " + open(self.log_path).read())
        out = self.xdotool("search", "--onlyvisible", "--name", "^Marrowgate$", check=False)
        return out.split()[-1] if out else None

    @property
    def window(self):
        return wait_for("the game's window", self.find_window)

    def stop_game(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process = None

    def quit_game(self):
        """SIGTERM, which SDL turns into the same quit request as the window's close button."""
        self.process.terminate()
        wait_for("the game to quit", lambda: self.process.poll() is not None)
        code = self.process.returncode
        self.process = None
        return code

    def capture(self):
        out = subprocess.run(["xwd", "-silent", "-id", self.window], env=self.env, capture_output=True)
        if out.returncode != 0:
            return None
        return read_xwd(out.stdout)

    def geometry(self):
        """(width, height), or None while the window is being made anew."""
        out = self.xdotool("getwindowgeometry", "--shell", self.window, check=False)
        if not out:
            return None
        values = dict(line.split("=") for line in out.splitlines())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def wait_picture(self, what, reference, threshold=0.97):
        best = [0.0]

        def matches():
            shot = self.capture()
            if shot is None:
                return False
            score = likeness(shot, reference)
            best[0] = max(best[0], score)
            return score >= threshold and border_is_black(shot)
        try:
            wait_for(what, matches)
        except Failure:
            raise Failure("timed out waiting for %s (best likeness %.3f)" % (what, best[0]))

    def click_ui(self, x, y):
        """A left click at the design point (x, y), mapped into the window as the game maps it."""
        w, h = wait_for("the window's size", self.geometry)
        ox, oy, sw, sh = screen_rect(w, h)
        wx, wy = ox + int((x + 0.5) * sw / DESIGN_W), oy + int((y + 0.5) * sh / DESIGN_H)
        self.xdotool("mousemove", "--window", self.window, str(wx), str(wy))
        self.xdotool("mousedown", "1")
        self.xdotool("mouseup", "1")

    def drag_ui(self, start, end, steps=12):
        """A left-button drag between two design points, in small moves like a hand's."""
        w, h = wait_for("the window's size", self.geometry)
        ox, oy, sw, sh = screen_rect(w, h)
        window = self.window

        def move(x, y):
            wx, wy = ox + int((x + 0.5) * sw / DESIGN_W), oy + int((y + 0.5) * sh / DESIGN_H)
            self.xdotool("mousemove", "--window", window, str(wx), str(wy))
        move(*start)
        self.xdotool("mousedown", "1")
        for i in range(1, steps + 1):
            move(start[0] + (end[0] - start[0]) * i / steps, start[1] + (end[1] - start[1]) * i / steps)
        self.xdotool("mouseup", "1")

    def wait_showing(self, scene):
        """Until the game logs that a new `scene` has taken over from its transition: it takes
        clicks from then on (a click during the transition is lost)."""
        line = "Desktop: showing %s\n" % scene
        seen = self.shown.get(scene, 0)

        def arrived():
            self.log.flush()
            count = open(self.log_path, errors="replace").read().count(line)
            return count if count > seen else None
        self.shown[scene] = wait_for("the game showing " + scene, arrived)

    def log_has(self, text):
        self.log.flush()
        return text in open(self.log_path, errors="replace").read()


PLAYER = "seed 7\nsave avatarInfo.nickName Kai\n"
TITLE_REF = PLAYER + "start title\nuntil scene title 5\nwaitsec 3\nscreenshot title.png\n"


def case_room1(s):
    """Clicks start room 1 from the title and solve it; the window shows what the headless game shows."""
    title, select = s.headless(TITLE_REF + "tap 160 318\nwaitsec 3\nscreenshot select.png\n", "title",
                               ["title.png", "select.png"])
    room, cleared = s.headless(PLAYER + "start room 0\nuntil state 1 5\nwaitsec 1\nscreenshot room.png\n"
                               "tap 80 350\nuntil cleared 0 20\nwaitsec 3\nscreenshot cleared.png\n", "room",
                               ["room.png", "cleared.png"])
    s.start_game("--windowed")
    s.wait_showing("title")
    s.wait_picture("the title", title)
    s.click_ui(160, 318)  # TOUCH TO START
    s.wait_picture("the room select page", select)
    s.click_ui(57, 105)   # room 1's door
    s.wait_showing("game")
    s.wait_picture("room 1", room)
    s.click_ui(80, 350)   # the door
    s.wait_picture("the room after its clear", cleared)
    # A quit request (what the window's close button sends) saves and ends the game cleanly; the
    # headless game then finds room 1 cleared in the same save.
    if s.quit_game() != 0:
        raise Failure("the game did not exit 0")
    s.headless("start title\nexpect cleared 0\n", "check")


def case_fullscreen(s):
    """F11 fills the screen with the picture letterboxed; F11 again brings the window back; the choice
    is remembered by the next start."""
    title, = s.headless(TITLE_REF, "title", ["title.png"])
    s.start_game("--windowed")
    s.wait_picture("the title in a window", title)
    windowed = wait_for("the window's size", s.geometry)
    s.xdotool("key", "--window", s.window, "F11")
    wait_for("a full-screen window", lambda: s.geometry() == (1920, 1080))
    s.wait_picture("the title full screen", title)
    s.xdotool("key", "--window", s.window, "F11")
    wait_for("the window back at its size", lambda: s.geometry() == windowed)
    s.wait_picture("the title back in a window", title)
    s.xdotool("key", "--window", s.window, "F11")
    wait_for("full screen again", lambda: s.geometry() == (1920, 1080))
    s.quit_game()
    s.start_game()
    wait_for("the remembered full screen", lambda: s.geometry() == (1920, 1080))
    s.wait_picture("the title full screen after a restart", title)


def case_focus(s):
    """Losing focus pauses the game and its sound; getting it back resumes them."""
    title, = s.headless(TITLE_REF, "title", ["title.png"])
    s.start_game("--windowed")
    s.wait_showing("title")
    s.wait_picture("the title", title)
    s.xdotool("windowfocus", "--sync", s.window)
    # Another program's window takes the focus, then the game's window gets it back.
    other = subprocess.Popen(["xlogo"], env=s.env, stderr=subprocess.DEVNULL)
    try:
        logo = wait_for("another window", lambda: s.xdotool("search", "--onlyvisible", "--class", "xlogo",
                                                            check=False))
        s.xdotool("windowfocus", "--sync", logo.split()[0])
        wait_for("the game to pause", lambda: s.log_has("Desktop: paused"))
        s.xdotool("windowfocus", "--sync", s.window)
        wait_for("the game to resume", lambda: s.log_has("Desktop: resumed"))
    finally:
        other.terminate()
        other.wait()
    s.wait_picture("the title after resuming", title)


def case_resize(s):
    """At any window size the picture stays letterboxed and a click on a button hits it."""
    title, = s.headless(TITLE_REF, "title", ["title.png"])
    option, = s.headless(PLAYER + "start title\nuntil scene title 5\nwaitsec 3\ntap 298 24\nuntil scene option 5\n"
                         "waitsec 2\nscreenshot option.png\n", "option", ["option.png"])
    s.start_game("--windowed")
    s.wait_showing("title")
    s.wait_picture("the title", title)
    for w, h in ((1000, 700), (400, 900), (333, 500)):
        s.xdotool("windowsize", "--sync", s.window, str(w), str(h))
        wait_for("the window at %dx%d" % (w, h), lambda: s.geometry() == (w, h))
        s.wait_picture("the title at %dx%d" % (w, h), title)
    s.click_ui(298, 24)  # the option button, top right
    s.wait_picture("the option screen", option)


def case_keys(s):
    """The first run writes the default keys; the player's file then moves a key to another action, and
    a bad line is named and ignored while the rest is used."""
    title, = s.headless(TITLE_REF, "title", ["title.png"])
    s.start_game("--windowed")
    wait_for("the default key file", lambda: os.path.exists(s.key_file) and "fullscreen = F11" in open(s.key_file).read())
    s.quit_game()
    with open(s.key_file, "w") as f:
        f.write("fullscreen = G\nshake = Nokey\n")
    s.start_game("--windowed")
    wait_for("the bad line named", lambda: s.log_has("keys.txt:2: unknown key \"Nokey\""))
    s.wait_showing("title")
    s.wait_picture("the title", title)
    windowed = wait_for("the window's size", s.geometry)
    s.xdotool("key", "--window", s.window, "F11")  # no longer bound: stays in a window
    s.xdotool("key", "--window", s.window, "g")
    wait_for("a full-screen window", lambda: s.geometry() == (1920, 1080))
    s.xdotool("key", "--window", s.window, "g")
    wait_for("the window back at its size", lambda: s.geometry() == windowed)


def case_leave(s):
    """The keys that leave: Escape in a room goes home; F1 lays the controls over the game and F1 takes
    them away; Escape twice on the title quits; Ctrl+Q quits at once. Both quits exit 0 with the save
    whole."""
    title, select = s.headless(TITLE_REF + "tap 160 318\nwaitsec 3\nscreenshot select.png\n", "title",
                               ["title.png", "select.png"])
    room, home = s.headless(PLAYER + "start room 0\nuntil state 1 5\nwaitsec 1\nscreenshot room.png\n"
                            "back\nuntil scene title 5\nwaitsec 3\nscreenshot home.png\n", "room",
                            ["room.png", "home.png"])

    cleared, = s.headless(PLAYER + "start room 0\nuntil state 1 5\ntap 80 350\nuntil cleared 0 20\nwaitsec 3\n"
                          "screenshot cleared.png\n", "cleared", ["cleared.png"])

    def into_room1():
        s.start_game("--windowed")
        s.wait_showing("title")
        s.wait_picture("the title", title)
        s.click_ui(160, 318)  # TOUCH TO START
        s.wait_picture("the room select page", select)
        s.click_ui(57, 105)   # room 1's door
        s.wait_showing("game")
        s.wait_picture("room 1", room)

    def exits_cleanly(what):
        wait_for(what, lambda: s.process.poll() is not None)
        code, s.process = s.process.returncode, None
        if code != 0:
            raise Failure("%s: exit %d" % (what, code))

    into_room1()
    s.xdotool("key", "--window", s.window, "Escape")
    s.wait_showing("title")
    s.wait_picture("the title after Escape in the room", home)
    s.xdotool("key", "--window", s.window, "F1")
    wait_for("the controls over the title", lambda: (lambda shot: shot and likeness(shot, home) < 0.9)(s.capture()))
    s.xdotool("key", "--window", s.window, "F1")
    s.wait_picture("the title without the controls", home)
    s.xdotool("key", "--window", s.window, "Escape", "Escape")
    exits_cleanly("the game to quit on Escape twice")

    into_room1()
    s.click_ui(80, 350)  # the door: room 1 is cleared
    s.wait_picture("the room after its clear", cleared)
    measure_quit(s, "in a cleared room", exits_cleanly)
    s.headless("start title\nexpect cleared 0\n", "check")

    # Online, with the game server taking the connection and never answering: a request is in flight
    # when the player quits, and the music plays.
    silent = socket.socket()
    silent.bind(("127.0.0.1", 0))
    silent.listen(8)
    try:
        s.start_game("--windowed", "--online",
                     env={"MARROWGATE_SERVER": "127.0.0.1:%d" % silent.getsockname()[1]})
        s.wait_showing("title")
        measure_quit(s, "online, a request in flight", exits_cleanly)
    finally:
        silent.close()


def measure_quit(s, what, exits_cleanly):
    """Ctrl+Q: the time until the window is gone and until the process ends, printed (never asserted:
    a busy machine stretches both). The key goes to the window as it is at that moment; should it
    not arrive (the window made anew under the key, an event lost on a loaded display), it is sent
    again after a while: a second quit request changes nothing."""
    def visible():
        return s.xdotool("search", "--onlyvisible", "--name", "^Marrowgate$", check=False)

    start = time.monotonic()
    sent, last = 0, 0.0
    while visible():
        now = time.monotonic()
        if now - start > LIMIT:
            raise Failure("timed out waiting for the window to close on Ctrl+Q (%s), %d keys sent" % (what, sent))
        if sent == 0 or now - last > 5:
            window = visible()
            if window:
                s.xdotool("key", "--window", window.split()[-1], "ctrl+q", check=False)
                sent, last = sent + 1, now
        time.sleep(0.005)
    gone = time.monotonic()
    exits_cleanly("the game to quit on Ctrl+Q (%s)" % what)
    ended = time.monotonic()
    print("Ctrl+Q %s: window closed after %d ms, process ended after %d ms%s" %
          (what, (gone - start) * 1000, (ended - start) * 1000, "" if sent == 1 else " (%d keys sent)" % sent))


class Recording:
    """What the game's mixer sent to SDL's disk audio driver: raw signed 16-bit stereo at 44100 Hz."""
    BYTES_PER_SECOND = 44100 * 2 * 2
    LOUD = 64  # a sample further from zero than this is sound, not rounding

    def __init__(self, path):
        self.path = path

    def size(self):
        return os.path.getsize(self.path) if os.path.exists(self.path) else 0

    def first_sound(self, start=0):
        """Byte offset of the first loud sample at or after `start`, or None."""
        start -= start % 4
        with open(self.path, "rb") as f:
            f.seek(start)
            data = f.read()
        samples = array.array("h")
        samples.frombytes(data[:len(data) - len(data) % 2])
        if sys.byteorder == "big":
            samples.byteswap()
        if not samples or -self.LOUD <= min(samples) and max(samples) <= self.LOUD:
            return None
        return start + 2 * next(i for i, v in enumerate(samples) if abs(v) > self.LOUD)

    def seconds(self, offset):
        return offset / self.BYTES_PER_SECOND

    def wait_grown_by(self, what, seconds, since):
        wait_for(what, lambda: self.size() >= since + seconds * self.BYTES_PER_SECOND)


ALL_BUT_THE_LAST_ROOM_CLEARED = "".join("save firstClearTimeRoom%d 60000\n" % i for i in range(24))


def case_sound(s):
    """With music on and effects off, the last room is silent until its game piece is dragged onto the
    stand and its music starts; with music off, the effect of a tap starts at the tap; with both
    switches off, nothing is heard at all. (The title itself has no music.)"""
    title, select = s.headless(PLAYER + ALL_BUT_THE_LAST_ROOM_CLEARED + TITLE_REF.replace(PLAYER, "") +
                               "tap 160 318\nwaitsec 3\nscreenshot select.png\n", "title",
                               ["title.png", "select.png"])
    room, = s.headless(PLAYER + "start room 24\nuntil state 1 3\nwaitsec 1\nscreenshot room.png\n", "room",
                       ["room.png"])
    rec = Recording(s.work + "/sound.raw")
    audio = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": rec.path}

    def start_with(music, sound):
        s.headless("save settingMusic %d\nsave settingSound %d\n" % (music, sound), "switches")
        if os.path.exists(rec.path):
            os.remove(rec.path)
        s.start_game("--windowed", env=audio)
        s.wait_showing("title")
        s.wait_picture("the title", title)

    start_with(1, 0)
    s.click_ui(160, 318)  # TOUCH TO START
    s.wait_picture("the room select page", select)
    s.click_ui(265, 361)  # room 25's door
    s.wait_picture("room 25", room)
    rec.wait_grown_by("a second of the room", 1, rec.size())
    before = rec.size()
    if rec.first_sound() is not None:
        raise Failure("sound at %.2f s before the music" % rec.seconds(rec.first_sound()))
    s.drag_ui((240, 336), (160, 321))  # the game piece onto the stand: the screen comes on, music starts
    wait_for("the music", lambda: rec.first_sound(before))
    s.quit_game()

    start_with(0, 1)
    rec.wait_grown_by("a second of the title without music", 1, rec.size())
    at_tap = rec.size()
    if rec.first_sound() is not None:
        raise Failure("sound at %.2f s before the tap with the music off" % rec.seconds(rec.first_sound()))
    s.click_ui(160, 318)  # TOUCH TO START plays its effect
    heard = wait_for("the tap's effect", lambda: rec.first_sound(at_tap))
    # The next effect comes with the room select page, seconds later: this one is the tap's.
    if rec.seconds(heard - at_tap) > 1.5:
        raise Failure("the effect began %.2f s after the tap" % rec.seconds(heard - at_tap))
    s.quit_game()

    start_with(0, 0)
    s.click_ui(160, 318)
    s.wait_picture("the room select page", select)
    s.click_ui(265, 361)
    s.wait_picture("room 25", room)
    s.drag_ui((240, 336), (160, 321))
    rec.wait_grown_by("two seconds after the piece is on the stand", 2, rec.size())
    heard = rec.first_sound()
    if heard is not None:
        raise Failure("sound at %.2f s with both switches off" % rec.seconds(heard))


def main():
    game, case = sys.argv[1], sys.argv[2]
    wm = sys.argv[4] if len(sys.argv) > 4 and sys.argv[3] == "--wm" else None
    for tool in ["Xvfb", "xdotool", "xwd", "xlogo", "xprop"] + ([wm] if wm else []):
        if not shutil.which(tool):
            print("%s not found: skipped" % tool)
            return 77
    s = Session(game, wm)
    try:
        {"room1": case_room1, "fullscreen": case_fullscreen, "focus": case_focus,
         "resize": case_resize, "keys": case_keys, "sound": case_sound, "leave": case_leave}[case](s)
    except Failure as e:
        print("FAIL:", e)
        if os.path.exists(s.log_path):
            print(open(s.log_path, errors="replace").read()[-3000:])
        return 1
    finally:
        s.close()
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
