#!/usr/bin/env python3
"""Random fingers and wild tilts on one screen of the headless game.

Usage: monkey.py MARROWGATE START SEEDS EVENTS

START is what follows `start` in a play script ("room 12", "room 3 timeattack", "title", "launch");
"online" after it plays online against a game server that refuses every connection.
For each of SEEDS seeds a script of EVENTS random inputs is written and played: up to six fingers at
once, touches and drags that leave the screen, pinches, accelerometer samples far outside +-1 g,
shakes and pauses. The run must end with every finger lifted and exit 0; a crash, a sanitizer report
or a runner failure fails the test and leaves the script behind to replay it.
"""
import os
import random
import subprocess
import sys
import tempfile

FINGERS = 6


def point(r, margin):
    return f"{r.uniform(-margin, 320 + margin):.1f} {r.uniform(-margin, 480 + margin):.1f}"


def make_script(start, seed, events):
    r = random.Random(seed)
    lines = [f"seed {seed}"]
    if start.endswith(" online"):
        start = start[: -len(" online")]
        lines += ["online on", "server 127.0.0.1 9"]  # nothing listens on the discard port
    lines += [f"start {start}", "wait 30"]
    down = set()
    for _ in range(events):
        k = r.random()
        free = 0 not in down
        if k < 0.25:
            finger = r.randrange(FINGERS)
            verb = "move" if finger in down else "down"
            down.add(finger)
            lines.append(f"{verb} {finger} {point(r, 40)}")
        elif k < 0.35 and down:
            finger = r.choice(sorted(down))
            down.discard(finger)
            lines.append(f"up {finger} {point(r, 40)}")
        elif k < 0.45 and free:
            lines.append(f"tap {point(r, 0)}")
        elif k < 0.55:
            g = r.choice([1, 3, 100, 1e6])
            lines.append("accel " + " ".join(f"{r.uniform(-g, g):.3f}" for _ in range(3)))
        elif k < 0.6:
            lines.append(f"shake {r.randrange(1, 6)}")
        elif k < 0.7 and free:
            lines.append(f"drag {point(r, 0)} {point(r, 50)} {r.uniform(0.02, 0.5):.2f}")
        elif k < 0.73 and free and 1 not in down:
            lines.append(f"pinch {point(r, 0)} {r.uniform(5, 200):.1f} {r.uniform(5, 400):.1f} 0.3")
        else:
            lines.append(f"wait {r.randrange(1, 20)}")
    lines += [f"up {finger} 10 10" for finger in sorted(down)]
    lines.append("wait 120")
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    game, start, seeds, events = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    workdir = tempfile.mkdtemp(prefix="mg-monkey-")
    base = sum(map(ord, start)) * 1000
    for seed in range(base, base + seeds):
        path = os.path.join(workdir, f"monkey-{seed}.play")
        with open(path, "w") as f:
            f.write(make_script(start, seed, events))
        run = subprocess.run([game, "--headless", "--script", path], env=env, capture_output=True, text=True)
        if run.returncode != 0:
            print(f"start {start}, seed {seed}: exit {run.returncode}; script kept at {path}")
            print("\n".join(run.stderr.splitlines()[-30:]))
            return 1
        os.remove(path)
    os.rmdir(workdir)
    print(f"start {start}: {seeds} runs of {events} random inputs, all clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())
