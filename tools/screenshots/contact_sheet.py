#!/usr/bin/env python3
"""Puts the screenshot set on sheets, so both languages are checked at a glance.

usage: contact_sheet.py OUT_DIR
Reads OUT_DIR/en/*.png and OUT_DIR/ja/*.png (8-bit RGB or RGBA, as the game writes them) and writes
OUT_DIR/sheet_en.png and OUT_DIR/sheet_ja.png (every picture at half size, in name order, its name
under it is left to the file list) and OUT_DIR/pairs/NAME.png (English left, Japanese right).
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import pngfile  # noqa: E402


def canvas(width, height, grey=64):
    return [bytearray([grey]) * (width * 3) for _ in range(height)]


def paste(target, picture, left, top, step=1):
    width, height, rows = picture
    for y in range(0, height, step):
        src = rows[y]
        dst = target[top + y // step]
        for x in range(0, width, step):
            at = (left + x // step) * 3
            dst[at:at + 3] = src[x * 3:x * 3 + 3]


def main():
    out = sys.argv[1]
    names = sorted(n for n in os.listdir(os.path.join(out, "en")) if n.endswith(".png"))
    pictures = {lang: {n: pngfile.read(os.path.join(out, lang, n)) for n in names
                       if os.path.exists(os.path.join(out, lang, n))} for lang in ("en", "ja")}
    columns, gap = 8, 4
    for lang, shots in pictures.items():
        cell_w, cell_h = 160 + gap, 240 + gap
        count = len(shots)
        sheet_rows = (count + columns - 1) // columns
        sheet = canvas(columns * cell_w + gap, sheet_rows * cell_h + gap)
        for i, name in enumerate(sorted(shots)):
            paste(sheet, shots[name], gap + (i % columns) * cell_w, gap + (i // columns) * cell_h, 2)
        pngfile.write(os.path.join(out, "sheet_%s.png" % lang), columns * cell_w + gap, sheet_rows * cell_h + gap, sheet)
    os.makedirs(os.path.join(out, "pairs"), exist_ok=True)
    for name in names:
        if name not in pictures["ja"]:
            continue
        en, ja = pictures["en"][name], pictures["ja"][name]
        pair = canvas(en[0] + ja[0] + gap, max(en[1], ja[1]))
        paste(pair, en, 0, 0)
        paste(pair, ja, en[0] + gap, 0)
        pngfile.write(os.path.join(out, "pairs", name), en[0] + ja[0] + gap, max(en[1], ja[1]), pair)


if __name__ == "__main__":
    main()
