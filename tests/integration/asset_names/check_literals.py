#!/usr/bin/env python3
"""check_literals.py SOURCE_DIR ATLAS_RECTS: the game names its art and sounds, never their numbers.

The asset generator writes assetgen/ArtRects.h and assetgen/Sounds.h from the recipes; game code
uses those names. This check fails, with the file and line, on a rectangle written as four numbers
that equal a recipe's rectangle (ATLAS_RECTS is the generator's atlas_rects.txt), and on a sound's
key written as a literal ("se01", "bgm2"). A cut that is not a recipe rectangle (part of one, or
computed) does not match and may stay.
"""
import pathlib
import re
import sys

FOLDERS = ["app", "composition", "play", "rooms", "title", "online", "ads", "host", "desktop"]
NUMBER = r"(\d+)(?:\.0*)?f?"
FOUR = re.compile(r"[({]\s*" + r"\s*,\s*".join([NUMBER] * 4) + r"\s*[)}]")
SOUND_KEY = re.compile(r'"(se\d\d|bgm\d)"')


def recipe_rects(path):
    rects = {}
    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        if line.startswith("#") or not line.strip():
            continue
        file, x, y, w, h, name = line.split()
        rects.setdefault((x, y, w, h), []).append(f"art::{file[:-len('.png')]}::{name}")
    return rects


def main():
    root = pathlib.Path(sys.argv[1])
    rects = recipe_rects(sys.argv[2])
    bad = []
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                where = f"{path.relative_to(root)}:{number}"
                for m in FOUR.finditer(line):
                    if m.groups() in rects:
                        bad.append(f"{where}: {m.group(0)} is {' or '.join(rects[m.groups()])}")
                for m in SOUND_KEY.finditer(line):
                    bad.append(f"{where}: the sound key {m.group(0)} (use its name in sound::)")
    for line in bad:
        print(line)
    if bad:
        return 1
    print("art and sounds are named in: " + ", ".join(FOLDERS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
