"""A small client of the browser's DevTools protocol, in the standard library only: starts the
system's headless chromium with a fresh profile, speaks the protocol over a WebSocket written by hand,
and offers what the web tests need (pages, JavaScript, touches, screenshots, sensors)."""

import base64
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import tempfile
import time
import urllib.parse

CHROMIUM_NAMES = ("chromium", "chromium-browser")


def find_chromium():
    for name in CHROMIUM_NAMES:
        path = shutil.which(name)
        if path:
            return path
    return None


class ProtocolError(Exception):
    pass


class WebSocket:
    """Client side of RFC 6455: text frames, masked, any length; pings answered."""

    def __init__(self, url, timeout):
        parts = urllib.parse.urlparse(url)
        self.sock = socket.create_connection((parts.hostname, parts.port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        request = (
            f"GET {parts.path} HTTP/1.1\r\nHost: {parts.hostname}:{parts.port}\r\nUpgrade: websocket\r\n"
            f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n"
        )
        self.sock.sendall(request.encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ProtocolError("the browser closed the WebSocket handshake")
            head += chunk
        head, self.buffer = head.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise ProtocolError("WebSocket handshake refused: " + head.decode(errors="replace"))

    def send(self, text):
        payload = text.encode()
        header = bytearray([0x81])
        n = len(payload)
        if n < 126:
            header.append(0x80 | n)
        elif n < 1 << 16:
            header += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", n)
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(bytes(header) + mask + masked)

    def _read(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(1 << 20)
            if not chunk:
                raise ProtocolError("the browser closed the connection")
            self.buffer += chunk
        out, self.buffer = self.buffer[:n], self.buffer[n:]
        return out

    def receive(self):
        message = b""
        while True:
            b0, b1 = self._read(2)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._read(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._read(8))[0]
            payload = self._read(n)
            opcode = b0 & 0x0F
            if opcode == 0x9:  # ping
                continue
            if opcode == 0x8:
                raise ProtocolError("the browser closed the WebSocket")
            message += payload
            if b0 & 0x80:
                return message.decode()

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


class Browser:
    """Headless chromium with one page attached (flat sessions)."""

    def __init__(self, width=640, height=960, timeout=60, extra_args=()):
        self.chromium = find_chromium()
        if not self.chromium:
            raise ProtocolError("chromium not found")
        self.timeout = timeout
        self.profile = tempfile.mkdtemp(prefix="marrowgate-chromium-")
        args = [
            self.chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--use-gl=swiftshader", "--enable-unsafe-swiftshader", "--mute-audio",
            "--autoplay-policy=no-user-gesture-required",
            f"--user-data-dir={self.profile}", "--remote-debugging-port=0",
            f"--window-size={width},{height}", *extra_args, "about:blank",
        ]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        url = None
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            line = self.process.stderr.readline()
            if not line:
                break
            m = re.search(r"DevTools listening on (ws://\S+)", line)
            if m:
                url = m.group(1)
                break
        if not url:
            self.close()
            raise ProtocolError("chromium did not open its DevTools port")
        # Keep reading chromium's messages so its pipe never fills.
        import threading

        threading.Thread(target=self._drain, daemon=True).start()
        self.ws = WebSocket(url, timeout)
        self.next_id = 0
        self.events = []
        self.console = []
        self.size = (width, height)
        self.pixel_ratio, self.mobile, self.insets = 1, False, None
        self.target = None
        self.new_tab()

    def new_tab(self):
        """Replaces the page's tab by a fresh one (nothing of the last page's touches carries over)."""
        old = self.target
        self.target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=self.target, flatten=True)["sessionId"]
        if old:
            self.call("Target.closeTarget", targetId=old)
        width, height = self.size
        self.page("Page.enable")
        self.page("Runtime.enable")
        self.page("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=self.pixel_ratio, mobile=self.mobile, screenWidth=width, screenHeight=height)
        if self.insets:
            top, right, bottom, left = self.insets
            self.page("Emulation.setSafeAreaInsetsOverride",
                      insets={"top": top, "right": right, "bottom": bottom, "left": left})
        self.page("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def set_viewport(self, width, height, pixel_ratio=1, mobile=False, insets=None):
        """The next tabs' viewport: CSS pixels, device pixels per CSS pixel, a phone's or not, and the
        safe area's insets (top, right, bottom, left) of a notch or a home bar."""
        self.size, self.pixel_ratio, self.mobile, self.insets = (width, height), pixel_ratio, mobile, insets

    def throttle(self, bytes_per_second, latency_ms):
        """The tab's network as a slow link (both ways)."""
        self.page("Network.enable")
        self.page("Network.emulateNetworkConditions", offline=False, latency=latency_ms,
                  downloadThroughput=bytes_per_second, uploadThroughput=bytes_per_second)

    def _drain(self):
        for _ in self.process.stderr:
            pass

    def call(self, method, session=None, **params):
        self.next_id += 1
        my_id = self.next_id
        message = {"id": my_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        self.ws.send(json.dumps(message))
        deadline = time.monotonic() + self.timeout
        while time.monotonic() < deadline:
            reply = json.loads(self.ws.receive())
            if reply.get("id") == my_id:
                if "error" in reply:
                    raise ProtocolError(f"{method}: {reply['error'].get('message')}")
                return reply.get("result", {})
            self._event(reply)
        raise ProtocolError(f"{method}: no answer")

    def _event(self, message):
        if message.get("method") == "Runtime.consoleAPICalled":
            args = message["params"].get("args", [])
            self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
        elif "method" in message:
            self.events.append(message)

    def page(self, method, **params):
        return self.call(method, session=self.session, **params)

    def open(self, url):
        self.page("Page.navigate", url=url)

    def reload(self):
        self.page("Page.reload", ignoreCache=True)

    def js(self, expression, await_promise=False):
        result = self.page("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=await_promise)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            what = details.get("exception", {}).get("description") or details.get("text")
            raise ProtocolError(f"JavaScript failed: {what}; console: {self.console[-5:]}")
        return result.get("result", {}).get("value")

    def wait_for(self, expression, seconds, what=None):
        """Polls a JavaScript expression until it is truthy; fails after the given seconds."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                value = self.js(expression)
            except ProtocolError:
                value = None
            if value:
                return value
            time.sleep(0.02)
        raise AssertionError(f"timed out after {seconds} s waiting for {what or expression}")

    def touch(self, kind, points):
        """kind: touchStart, touchMove, touchEnd; points: [(id, x, y)] in page pixels."""
        self.page("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y, "id": i, "radiusX": 1, "radiusY": 1, "force": 1}
                               for i, x, y in points])

    def screenshot_png(self):
        return base64.b64decode(self.page("Page.captureScreenshot", format="png")["data"])

    def close(self):
        try:
            if getattr(self, "ws", None):
                try:
                    self.call("Browser.close")
                except (ProtocolError, OSError):
                    pass
                self.ws.close()
        finally:
            if self.process.poll() is None:
                self.process.terminate()
                try:
                    self.process.wait(10)
                except subprocess.TimeoutExpired:
                    self.process.kill()
            shutil.rmtree(self.profile, ignore_errors=True)
