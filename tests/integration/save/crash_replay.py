#!/usr/bin/env python3
"""Power cuts replayed over recorded file-system calls.

The driver program (crash_driver) runs under strace: a few desktop saves, then commits to the server's
SQLite store in its default mode and with --full-sync. From the calls this builds what a disk may hold
after a power cut at every point of the run, within the rules a file system keeps:
  - data written to a file is on the disk only once that file was fsynced; before that any of the
    writes since the last fsync may be missing (a write cut in half included), in any combination;
  - a name created, renamed or removed is on the disk only once its folder was fsynced; before that
    any of those changes may be missing, in any combination (each applied in its order).
Each such folder is then loaded: the desktop save must hold the progress of the last save that
finished or of the one under way, never less; the database must open whole, hold every commit up to
the last one its mode promises durable, and hold whole commits only.

  crash_replay.py CRASH_DRIVER [--saves N] [--commits N]
Exit 0 when every state passes, 1 on the first that does not (named, with its folder kept under
/tmp), 77 when strace is missing or cannot trace here.
"""
import argparse
import hashlib
import itertools
import os
import random
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile

SYSCALLS = ("openat,open,creat,write,pwrite64,writev,fsync,fdatasync,rename,renameat,renameat2,unlink,"
            "unlinkat,mkdir,mkdirat,rmdir,ftruncate,utimensat,lseek")
MAX_STATES_PER_POINT = 96


# ---- reading the trace ---------------------------------------------------------------------------

def unescape(text):
    """The bytes of a string strace printed with -xx."""
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            if n == "x":
                out.append(int(text[i + 2:i + 4], 16))
                i += 4
                continue
            out += {"n": b"\n", "t": b"\t", "\\": b"\\", '"': b'"', "r": b"\r", "v": b"\v", "f": b"\f"}.get(
                n, n.encode())
            i += 2
            continue
        out += c.encode()
        i += 1
    return bytes(out)


def split_args(text):
    """Top-level arguments of a call, quotes and brackets respected."""
    args, depth, quote, start, i = [], 0, False, 0, 0
    while i < len(text):
        c = text[i]
        if quote:
            if c == "\\":
                i += 1
            elif c == '"':
                quote = False
        elif c == '"':
            quote = True
        elif c in "[{(<":
            depth += 1
        elif c in "]})>":
            depth -= 1
        elif c == "," and depth == 0:
            args.append(text[start:i].strip())
            start = i + 1
        i += 1
    if text[start:].strip():
        args.append(text[start:].strip())
    return args


def string_arg(arg):
    m = re.match(r'^"(.*)"(\.\.\.)?$', arg, re.S)
    return unescape(m.group(1)) if m else None


def fd_arg(arg):
    """(number, path) of an fd argument printed with -y; path None when strace named none."""
    m = re.match(r"^(-?\d+|AT_FDCWD)(?:<(.*)>)?$", arg, re.S)
    if not m:
        return None, None
    number = m.group(1)
    path = m.group(2)
    if path is not None:
        path = unescape(path).decode("utf-8", "replace")
    return number, path


LINE = re.compile(r"^(\d+)\s+([\d.]+)\s+(\w+)\((.*)\)\s+=\s+(-?\d+)(?:<(.*?)>)?(?:\s.*)?$", re.S)


def read_calls(trace):
    """(time in ns, name, args, result, result path) of every call that succeeded, in order."""
    pending = {}
    calls = []
    with open(trace, encoding="latin-1") as f:
        for line in f:
            line = line.rstrip("\n")
            m = re.match(r"^(\d+)\s+([\d.]+)\s+(.*) <unfinished \.\.\.>$", line)
            if m:
                pending[m.group(1)] = (m.group(2), m.group(3))
                continue
            m = re.match(r"^(\d+)\s+[\d.]+\s+<\.\.\. \w+ resumed>(.*)$", line)
            if m and m.group(1) in pending:
                stamp, head = pending.pop(m.group(1))
                line = m.group(1) + " " + stamp + " " + head + m.group(2)
            m = LINE.match(line)
            if not m or int(m.group(5)) < 0:
                continue
            result_path = unescape(m.group(6)).decode("utf-8", "replace") if m.group(6) else None
            ns = int(round(float(m.group(2)) * 1e9))
            calls.append((ns, m.group(3), split_args(m.group(4)), int(m.group(5)), result_path))
    return calls


# ---- the model -----------------------------------------------------------------------------------

class Disk:
    """What was written (volatile) and what is surely on the disk (durable), below root."""

    def __init__(self, root):
        self.root = root.rstrip("/")
        self.next_inode = 1
        self.dirs = {self.root}
        self.durable_names = {}  # path -> inode (files) or "dir"
        self.names = {}
        self.durable_data = {}  # inode -> (bytes, mtime)
        self.data = {}
        self.pending_names = []  # (folder, op)
        self.pending_data = {}  # inode -> [op]
        self.offsets = {}  # fd number -> offset
        self.marks = []  # (point, text)
        self.points = 0
        self.version = 0  # counts changes, so unchanged points are not replayed again

    def inside(self, path):
        return path is not None and (path == self.root or path.startswith(self.root + "/"))

    @staticmethod
    def folder(path):
        return os.path.dirname(path)

    # Name changes.
    @staticmethod
    def apply_name(names, op):
        kind = op[0]
        if kind == "create":
            names.setdefault(op[1], op[2])
        elif kind == "mkdir":
            names.setdefault(op[1], "dir")
        elif kind == "rename":
            if op[1] in names:
                names[op[2]] = names.pop(op[1])
        elif kind == "unlink":
            names.pop(op[1], None)

    def name_op(self, op):
        self.version += 1
        self.apply_name(self.names, op)
        self.pending_names.append((self.folder(op[1]), op))
        if op[0] == "rename" and self.folder(op[2]) != self.folder(op[1]):
            self.pending_names.append((self.folder(op[2]), op))

    # Data changes.
    @staticmethod
    def apply_data(content, op):
        data, mtime = content
        kind = op[0]
        if kind == "write":
            _, offset, chunk, ns = op
            if len(data) < offset:
                data = data + bytes(offset - len(data))
            data = data[:offset] + chunk + data[offset + len(chunk):]
            mtime = ns
        elif kind == "trunc":
            data = data[:op[1]] + bytes(max(0, op[1] - len(data)))
            mtime = op[2]
        elif kind == "utime":
            mtime = op[1]
        return data, mtime

    def data_op(self, inode, op):
        self.version += 1
        self.data[inode] = self.apply_data(self.data.get(inode, (b"", 0)), op)
        self.pending_data.setdefault(inode, []).append(op)

    def sync_folder(self, folder):
        self.version += 1
        keep = []
        for f, op in self.pending_names:
            if f == folder:
                self.apply_name(self.durable_names, op)
            else:
                keep.append((f, op))
        self.pending_names = keep

    def sync_file(self, inode):
        self.version += 1
        for op in self.pending_data.pop(inode, []):
            self.durable_data[inode] = self.apply_data(self.durable_data.get(inode, (b"", 0)), op)

    def inode_of(self, path, create=False, ns=0):
        inode = self.names.get(path)
        if inode is None and create:
            inode = self.next_inode
            self.next_inode += 1
            self.durable_data[inode] = (b"", ns)
            self.data[inode] = (b"", ns)
            self.name_op(("create", path, inode))
        return inode if inode != "dir" else None

    # The calls.
    def resolve(self, dirfd_arg, path_arg):
        path = string_arg(path_arg)
        if path is None:
            return None
        path = path.decode("utf-8", "replace")
        if not path.startswith("/"):
            _, base = fd_arg(dirfd_arg)
            path = os.path.join(base or os.getcwd(), path)
        return os.path.normpath(path)

    def call(self, ns, name, args, result, result_path):
        self.points += 1
        if name in ("write",) and args and args[0].split("<")[0] == "2":
            text = string_arg(args[1]) or b""
            for line in text.decode("utf-8", "replace").splitlines():
                if line.startswith("MARK "):
                    self.marks.append((self.points, line[5:]))
            return
        if name in ("open", "openat", "creat"):
            path = self.resolve(args[0], args[1]) if name == "openat" else self.resolve(None, args[0])
            flags = args[2] if name == "openat" else (args[1] if name == "open" else "O_CREAT|O_TRUNC")
            if result_path is not None:
                path = os.path.normpath(result_path)
            if not self.inside(path) or "O_DIRECTORY" in flags:
                return
            self.offsets[result] = 0
            if path in self.names and self.names[path] == "dir":
                return
            created = path not in self.names and "O_CREAT" in flags
            inode = self.inode_of(path, create="O_CREAT" in flags, ns=ns)
            if inode is not None and "O_TRUNC" in flags and not created:
                self.data_op(inode, ("trunc", 0, ns))
        elif name in ("write", "pwrite64", "writev"):
            number, path = fd_arg(args[0])
            if not self.inside(path):
                return
            inode = self.inode_of(path)
            if inode is None:
                return
            if name == "writev":
                pieces = re.findall(r'iov_base="((?:[^"\\]|\\.)*)"', args[1])
                chunk = b"".join(unescape(p) for p in pieces)[:result]
            else:
                chunk = (string_arg(args[1]) or b"")[:result]
            fd = int(number)
            offset = int(args[3]) if name == "pwrite64" else self.offsets.get(fd, 0)
            if name != "pwrite64":
                self.offsets[fd] = offset + result
            self.data_op(inode, ("write", offset, chunk, ns))
        elif name == "lseek":
            number, path = fd_arg(args[0])
            if self.inside(path):
                self.offsets[int(number)] = result
        elif name == "ftruncate":
            _, path = fd_arg(args[0])
            if self.inside(path):
                inode = self.inode_of(path)
                if inode is not None:
                    self.data_op(inode, ("trunc", int(args[1]), ns))
        elif name in ("fsync", "fdatasync"):
            _, path = fd_arg(args[0])
            if not self.inside(path):
                return
            path = os.path.normpath(path)
            if self.names.get(path) == "dir" or path == self.root:
                self.sync_folder(path)
            elif path in self.names:
                self.sync_file(self.names[path])
        elif name in ("rename", "renameat", "renameat2"):
            if name == "rename":
                old, new = self.resolve(None, args[0]), self.resolve(None, args[1])
            else:
                old, new = self.resolve(args[0], args[1]), self.resolve(args[2], args[3])
            if self.inside(old) and self.inside(new):
                self.name_op(("rename", old, new))
        elif name in ("unlink", "unlinkat", "rmdir"):
            path = self.resolve(args[0], args[1]) if name == "unlinkat" else self.resolve(None, args[0])
            if self.inside(path):
                self.name_op(("unlink", path))
        elif name in ("mkdir", "mkdirat"):
            path = self.resolve(args[0], args[1]) if name == "mkdirat" else self.resolve(None, args[0])
            if self.inside(path) and path != self.root:
                self.name_op(("mkdir", path))
        elif name == "utimensat":
            times = re.findall(r"tv_sec=(\d+), tv_nsec=(\d+)", args[2])
            if len(times) != 2:
                return
            mtime = int(times[1][0]) * 1000000000 + int(times[1][1])
            number, base = fd_arg(args[0])
            path = os.path.normpath(base) if args[1] == "NULL" else self.resolve(args[0], args[1])
            if self.inside(path):
                inode = self.inode_of(path)
                if inode is not None:
                    self.data_op(inode, ("utime", mtime))

    # What a power cut now may leave.
    def crash_states(self, rng):
        name_ops = [op for _, op in self.pending_names]
        name_ops = list(dict.fromkeys(name_ops))  # a rename across folders is listed twice
        name_choices = choices(len(name_ops), rng)
        inodes = sorted(self.pending_data)
        data_choices = [choices(len(self.pending_data[i]), rng, torn=True) for i in inodes]
        combos = list(itertools.islice(itertools.product(name_choices, *data_choices), 20000))
        if len(combos) > MAX_STATES_PER_POINT:
            combos = [combos[0], combos[-1]] + rng.sample(combos, MAX_STATES_PER_POINT - 2)
        for combo in combos:
            names = dict(self.durable_names)
            for keep, op in zip(combo[0], name_ops):
                if keep:
                    self.apply_name(names, op)
            contents = dict(self.durable_data)
            for inode, pick in zip(inodes, combo[1:]):
                content = contents.get(inode, (b"", 0))
                ops = self.pending_data[inode]
                for index, keep in enumerate(pick):
                    if keep:
                        op = ops[index]
                        if keep == "torn" and op[0] == "write":
                            op = ("write", op[1], op[2][:len(op[2]) // 2], op[3])
                        content = self.apply_data(content, op)
                contents[inode] = content
            yield names, contents

    def volatile_state(self):
        return self.names, self.data


def choices(count, rng, torn=False):
    """Which of count pending changes reach the disk: every combination when few, else each prefix and
    a sample of combinations. A change kept as "torn" is a write cut in half."""
    if count == 0:
        return [()]
    if count <= 4:
        out = list(itertools.product((False, True), repeat=count))
    else:
        out = [tuple(i < n for i in range(count)) for n in range(count + 1)]
        out += [tuple(rng.random() < 0.5 for _ in range(count)) for _ in range(16)]
    if torn:
        out += [tuple([True] * (n - 1) + ["torn"] + [False] * (count - n)) for n in range(1, count + 1)]
    return out


def materialize(names, contents, root, target, skip=()):
    """Writes the state into target (standing for root); returns a digest of it."""
    digest = hashlib.sha256()
    os.makedirs(target, exist_ok=True)
    for path in sorted(names, key=lambda p: (p.count("/"), p)):
        rel = os.path.relpath(path, root)
        if any(rel.endswith(s) for s in skip):
            continue
        dest = os.path.join(target, rel)
        if not os.path.isdir(os.path.dirname(dest)):
            continue  # its folder did not reach the disk
        if names[path] == "dir":
            os.makedirs(dest, exist_ok=True)
            digest.update(b"d" + rel.encode())
            continue
        data, mtime = contents.get(names[path], (b"", 0))
        with open(dest, "wb") as f:
            f.write(data)
        os.utime(dest, ns=(mtime, mtime))
        digest.update(b"f" + rel.encode() + b"\0" + data + str(mtime).encode())
    return digest.hexdigest()


def expected_at(marks, point, what):
    """(at least, at most) of the progress a state at point may hold, from the driver's marks."""
    done, running, durable = 0, None, 0
    for at, text in marks:
        if at > point:
            break
        words = text.split()
        if words[0] == what and words[2] == "BEGIN":
            running = int(words[1])
        elif words[0] == what and words[2] == "END":
            done, running = int(words[1]), None
        elif words[0] == "DURABLE":
            durable = int(words[1])
    return done, durable, running if running is not None else done


# ---- the runs ------------------------------------------------------------------------------------

def trace(driver, args, work, name):
    out = os.path.join(work, name + ".trace")
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    run = subprocess.run(["strace", "-f", "-y", "-xx", "-s", "1048576", "-ttt", "-o", out, "-e",
                          "trace=" + SYSCALLS, driver] + args, env=env, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("the driver failed under strace: " + run.stderr[-2000:])
    return out


def replay(trace_file, root):
    disk = Disk(root)
    snapshots = []
    rng = random.Random(1)
    last = (-1, -1)
    for call in read_calls(trace_file):
        disk.call(*call)
        if (disk.version, len(disk.marks)) != last:
            last = (disk.version, len(disk.marks))
            snapshots.append((disk.points, list(disk.crash_states(rng))))
    return disk, snapshots


def check_saves(driver, work, saves):
    root = os.path.join(work, "save")
    os.makedirs(root)
    disk, snapshots = replay(trace(driver, ["save", root, str(saves)], work, "save"), root)
    if not any(text == "SAVE %d END" % saves for _, text in disk.marks):
        sys.exit("the trace lacks the driver's marks")
    # The model must end where the real folder ended: the trace was read right.
    names, contents = disk.volatile_state()
    mirror = os.path.join(work, "model-end")
    materialize(names, contents, root, mirror)
    for path in names:
        if names[path] != "dir":
            real = open(path, "rb").read()
            if real != contents[names[path]][0]:
                sys.exit("the model of %s differs from the file the run left" % path)
    states, seen, batch = 0, {}, []
    for point, crash in snapshots:
        lo, _, hi = expected_at(disk.marks, point, "SAVE")
        for names, contents in crash:
            target = os.path.join(work, "s%d" % len(batch))
            key = materialize(names, contents, root, target)
            if key in seen:
                shutil.rmtree(target)
                seen[key][1].add((lo, hi))
                continue
            seen[key] = (target, {(lo, hi)}, point)
            batch.append(target)
            states += 1
    loaded = {}
    for start in range(0, len(batch), 200):
        run = subprocess.run([driver, "load"] + batch[start:start + 200], capture_output=True, text=True,
                             env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
        if run.returncode != 0:
            sys.exit("loading failed: " + run.stderr[-2000:])
        for line in run.stdout.splitlines():
            path, count = line.rsplit(" ", 1)
            loaded[path] = int(count)
    failures = 0
    for target, windows, point in seen.values():
        got = loaded.get(target)
        if not all(got in (lo, hi) for lo, hi in windows):
            keep = tempfile.mkdtemp(prefix="mg_power_cut_")
            shutil.copytree(target, keep, dirs_exist_ok=True)
            print("FAIL: a power cut at call %d leaves a save with progress %s, expected %s (kept in %s)"
                  % (point, got, sorted(windows), keep))
            failures += 1
    print("desktop saves: %d saves, %d calls, %d distinct power-cut states, each loads with the old or "
          "the new progress%s" % (saves, disk.points, states, "" if not failures else " EXCEPT %d" % failures))
    return failures == 0


def check_commits(driver, work, commits, full):
    mode = "full-sync" if full else "default"
    root = os.path.join(work, "db-" + mode)
    os.makedirs(root)
    db = os.path.join(root, "server.db")
    disk, snapshots = replay(trace(driver, ["commit", db, str(commits), "1" if full else "0"], work, mode),
                             root)
    failures, states, seen = 0, 0, set()
    lost = 0
    for point, crash in snapshots:
        done, durable, hi = expected_at(disk.marks, point, "COMMIT")
        for names, contents in crash:
            target = os.path.join(work, "state")
            shutil.rmtree(target, ignore_errors=True)
            # The shared-memory index is rebuilt by the first connection after a crash; its bytes
            # go through a memory map that strace does not see.
            key = materialize(names, contents, root, target, skip=("-shm",))
            if (key, durable, hi) in seen:
                continue
            seen.add((key, durable, hi))
            states += 1
            problem = None
            try:
                con = sqlite3.connect(os.path.join(target, "server.db"))
                check = con.execute("PRAGMA integrity_check").fetchone()[0]
                tables = {r[0] for r in con.execute("SELECT name FROM sqlite_master WHERE type='table'")}
                rows = (con.execute("SELECT score FROM score_submissions ORDER BY id").fetchall()
                        if "score_submissions" in tables else [])
                con.close()
                scores = [r[0] for r in rows]
                if check != "ok":
                    problem = "integrity check: " + check
                elif scores != [1000 + i for i in range(1, len(scores) + 1)]:
                    problem = "not whole commits in order: %s" % scores
                elif not durable <= len(scores) <= hi:
                    problem = "%d commits, expected %d to %d" % (len(scores), durable, hi)
                else:
                    lost = max(lost, done - len(scores))
            except sqlite3.Error as e:
                problem = "does not open: %s" % e
            if problem:
                keep = tempfile.mkdtemp(prefix="mg_power_cut_db_")
                shutil.copytree(target, keep, dirs_exist_ok=True)
                print("FAIL (%s): a power cut at call %d: %s (kept in %s)" % (mode, point, problem, keep))
                failures += 1
    print("server database, %s: %d commits, %d calls, %d distinct power-cut states; each opens whole with "
          "whole commits in order and every commit it promised; at most %d acknowledged commits lost%s"
          % (mode, commits, disk.points, states, lost, "" if not failures else "; FAILED %d" % failures))
    return failures == 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("driver")
    parser.add_argument("--saves", type=int, default=3)
    parser.add_argument("--commits", type=int, default=6)
    options = parser.parse_args()
    if not shutil.which("strace"):
        print("strace is not installed: skipped")
        return 77
    probe = subprocess.run(["strace", "-o", "/dev/null", "true"], capture_output=True, text=True)
    if probe.returncode != 0:
        print("strace cannot trace here (ptrace denied?): skipped: " + probe.stderr.strip()[:200])
        return 77
    work = tempfile.mkdtemp(prefix="mg_replay_")
    try:
        ok = check_saves(options.driver, work, options.saves)
        ok = check_commits(options.driver, work, options.commits, full=False) and ok
        ok = check_commits(options.driver, work, options.commits, full=True) and ok
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
