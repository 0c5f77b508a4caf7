"""Compares a page's screenshot, scaled by a whole number, with the headless runner's picture of the
same frame."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
import pngfile  # noqa: E402


def rgb(image, x, y):
    row = image[2][y]
    return row[x * 3], row[x * 3 + 1], row[x * 3 + 2]


def mismatch_ratio(page_png, design_png, tolerance=24, rect=None):
    """The share of design pixels whose scaled copy in the page differs by more than the tolerance in
    any channel. The page shows the design screen centred at a whole-number scale, or in rect (x, y,
    width, height in the screenshot's pixels, any scale): each design pixel is read at its middle."""
    page, design = pngfile.decode(page_png), pngfile.decode(design_png)
    pw, ph, dw, dh = page[0], page[1], design[0], design[1]
    if rect is None:
        scale = max(1, min(pw // dw, ph // dh))
        rect = ((pw - dw * scale) // 2, (ph - dh * scale) // 2, dw * scale, dh * scale)
    ox, oy, sx, sy = rect[0], rect[1], rect[2] / dw, rect[3] / dh
    scale = sx
    bad = 0
    for y in range(dh):
        for x in range(dw):
            a = rgb(page, int(ox + (x + 0.5) * sx), int(oy + (y + 0.5) * sy))
            b = rgb(design, x, y)
            if max(abs(a[0] - b[0]), abs(a[1] - b[1]), abs(a[2] - b[2])) > tolerance:
                bad += 1
    return bad / (dw * dh), scale
