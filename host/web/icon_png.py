#!/usr/bin/env python3
"""Draws the page's icon (icon.svg: whole-pixel rectangles on a 16 x 16 grid) as a PNG of SIZE pixels,
for the home screens that take no SVG.   icon_png.py icon.svg icon.png [SIZE]"""

import re
import struct
import sys
import zlib


def main():
    svg, out = sys.argv[1], sys.argv[2]
    size = int(sys.argv[3]) if len(sys.argv) > 3 else 192
    grid = 16
    cell = size // grid
    pixels = [[(0, 0, 0)] * (grid * cell) for _ in range(grid * cell)]
    for attrs in re.findall(r"<rect([^>]*)/>", open(svg, encoding="utf-8").read()):
        a = dict(re.findall(r'(\w+)="([^"]*)"', attrs))
        x, y = int(a.get("x", 0)), int(a.get("y", 0))
        w, h = int(a["width"]), int(a["height"])
        colour = tuple(int(a["fill"][i:i + 2], 16) for i in (1, 3, 5))
        for py in range(y * cell, (y + h) * cell):
            for px in range(x * cell, (x + w) * cell):
                pixels[py][px] = colour
    side = grid * cell
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(out, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
