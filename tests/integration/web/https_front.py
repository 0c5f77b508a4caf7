"""The shipped nginx configuration (packaging/proxy/nginx-site.conf) in front of a test's game server:
TLS for the page and its WebSocket on a loopback port, with a certificate for localhost from a CA made
here by openssl. Chromium is told to accept that one certificate (by its key's hash), nothing more."""

import base64
import hashlib
import os
import shutil
import socket
import subprocess
import tempfile
import time

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
STREAM_MODULE = "/usr/lib/nginx/modules/ngx_stream_module.so"


def missing():
    """Why the front cannot run here, or None."""
    for tool in ("nginx", "openssl"):
        if not shutil.which(tool) and not os.path.exists("/usr/sbin/" + tool):
            return tool + " is not installed; make deps installs it"
    return None


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def render(shipped, swaps):
    with open(os.path.join(SOURCE, "packaging/proxy", shipped), encoding="utf-8") as f:
        text = f.read()
    for old, new in swaps:
        if old not in text:
            raise RuntimeError(f"{shipped} has no {old!r}: the test no longer matches the shipped file")
        text = text.replace(old, new)
    return text


class HttpsFront:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="marrowgate-https-")
        os.chmod(self.dir, 0o755)  # nginx's workers drop root
        self.port = free_port()
        self.process = None
        self.cert, self.key = self._certificate()

    def origin(self):
        return f"https://localhost:{self.port}"

    def _run(self, *command):
        subprocess.run(command, check=True, cwd=self.dir, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def _certificate(self):
        ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
        self._run("openssl", "req", "-x509", *ec, "-days", "2", "-subj", "/CN=Test CA", "-keyout", "ca.key",
                  "-out", "ca.pem")
        self._run("openssl", "req", "-new", *ec, "-subj", "/CN=localhost", "-keyout", "site.key", "-out", "site.csr")
        with open(os.path.join(self.dir, "site.ext"), "w") as f:
            f.write("subjectAltName = DNS:localhost,IP:127.0.0.1\n")
        self._run("openssl", "x509", "-req", "-days", "2", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                  "-extfile", "site.ext", "-in", "site.csr", "-out", "site.pem")
        return os.path.join(self.dir, "site.pem"), os.path.join(self.dir, "site.key")

    def chromium_args(self):
        """Chromium accepts this certificate's key, and no other untrusted one."""
        der = subprocess.run(["openssl", "x509", "-in", self.cert, "-pubkey", "-noout"], check=True,
                             capture_output=True).stdout
        der = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "der"], input=der, check=True,
                             capture_output=True).stdout
        return ["--ignore-certificate-errors-spki-list=" + base64.b64encode(hashlib.sha256(der).digest()).decode()]

    def start(self, web_dir, server_http_port):
        # nginx's workers run as nobody: the page and the folders above it must be theirs to read.
        os.chmod(os.path.dirname(os.path.abspath(web_dir)), 0o755)
        for root, dirs, files in os.walk(web_dir):
            os.chmod(root, 0o755)
            for name in files:
                os.chmod(os.path.join(root, name), 0o644)
        site = render("nginx-site.conf", [
            ("    listen 443 ssl;\n", f"    listen 127.0.0.1:{self.port} ssl;\n"),
            ("    listen [::]:443 ssl;\n", ""),
            ("server_name games.example.org;", "server_name localhost;"),
            ("/etc/ssl/marrowgate/fullchain.pem", self.cert),
            ("/etc/ssl/marrowgate/privkey.pem", self.key),
            ("root /usr/share/marrowgate/web;", f"root {web_dir};"),
            ("127.0.0.1:10080", f"127.0.0.1:{server_http_port}"),
        ])
        with open(os.path.join(self.dir, "site.conf"), "w") as f:
            f.write(site)
        temps = "".join(f"  {t}_temp_path {self.dir}/{t};\n" for t in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
        mime = "  include /etc/nginx/mime.types;\n" if os.path.exists("/etc/nginx/mime.types") else ""
        with open(os.path.join(self.dir, "nginx.conf"), "w") as f:
            f.write(f"daemon off;\nworker_processes 1;\npid {self.dir}/nginx.pid;\nerror_log {self.dir}/error.log;\n"
                    f"events {{ worker_connections 256; }}\nhttp {{\n{mime}  access_log off;\n{temps}"
                    f"  include {self.dir}/site.conf;\n}}\n")
        nginx = shutil.which("nginx") or "/usr/sbin/nginx"
        self.process = subprocess.Popen([nginx, "-p", self.dir, "-c", os.path.join(self.dir, "nginx.conf"), "-e",
                                         os.path.join(self.dir, "error.log")],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and self.process.poll() is None:
            try:
                socket.create_connection(("127.0.0.1", self.port), 1).close()
                return
            except OSError:
                time.sleep(0.02)
        with open(os.path.join(self.dir, "error.log"), encoding="utf-8", errors="replace") as f:
            raise RuntimeError("nginx did not start: " + f.read())

    def close(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)
        shutil.rmtree(self.dir, ignore_errors=True)
