#!/usr/bin/env python3
"""What an idle title costs in a real window: the desktop program at 2x on a 1920 x 1080 Xvfb screen,
its CPU time (user + system, from /proc) over 5 s, as a share of one core; the median of 5 runs. The aim
is absolute (an idle window should cost next to nothing), so there is no floor to divide by.

  window_cpu.py GAME [SECONDS] [RUNS]"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from figures import figure


def cpu_seconds(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def one_run(game, seconds):
    work = tempfile.mkdtemp(prefix="mg-window-cpu-")
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            pass_fds=[write], stderr=subprocess.DEVNULL)
    os.close(write)
    display = b""
    while not display.endswith(b"\n"):
        display += os.read(read, 16)
    os.close(read)
    env = dict(os.environ, DISPLAY=":" + display.decode().strip(), XDG_DATA_HOME=work + "/data",
               XDG_CONFIG_HOME=work + "/config", XDG_CACHE_HOME=work + "/cache", SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    try:
        # A player with a nickname, so the title stands idle without the first-launch dialog.
        with open(work + "/player.play", "w") as f:
            f.write("save avatarInfo.nickName Kai\nstart title\nwait 1\n")
        subprocess.run([game, "--headless", "--script", work + "/player.play", "--save-dir",
                        work + "/data/marrowgate"], env=dict(env, SDL_VIDEODRIVER="dummy", DISPLAY=""),
                       check=True, capture_output=True)
        game_process = subprocess.Popen([game, "--offline", "--windowed"], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        try:
            time.sleep(3)  # past the start and the title's opening
            start_cpu, start = cpu_seconds(game_process.pid), time.monotonic()
            time.sleep(seconds)
            used, elapsed = cpu_seconds(game_process.pid) - start_cpu, time.monotonic() - start
            return used / elapsed
        finally:
            game_process.terminate()
            game_process.wait()
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    game = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 5.0
    runs = max(5, int(sys.argv[3]) if len(sys.argv) > 3 else 5)
    if not shutil.which("Xvfb"):
        print("window cost: Xvfb not found, skipped")
        return 0
    shares = sorted(one_run(game, seconds) for _ in range(runs))
    median = shares[len(shares) // 2]
    print("idle title in a 2x window on Xvfb (1920 x 1080), %g s, median of %d runs: %.1f %% of a core"
          " (%.1f to %.1f; aim <= 10 %%)" % (seconds, runs, 100 * median, 100 * shares[0], 100 * shares[-1]))
    figure("window", "idle title CPU", 100 * median, "% of a core")
    return 0


if __name__ == "__main__":
    sys.exit(main())
