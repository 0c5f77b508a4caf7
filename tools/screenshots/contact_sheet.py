#!/usr/bin/env python3
"""Puts the screenshot set on sheets, so both languages are checked at a glance.

usage: contact_sheet.py OUT_DIR
Reads OUT_DIR/en/*.png and OUT_DIR/ja/*.png (8-bit RGB or RGBA, as the game writes them) and writes
OUT_DIR/sheet_en.png and OUT_DIR/sheet_ja.png (every picture at half size, in name order, its name
under it is left to the file list) and OUT_DIR/pairs/NAME.png (English left, Japanese right).
"""
import os
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(path + ": only 8-bit RGB or RGBA without interlacing")
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + predictor) & 255
        rgb = bytearray()
        for x in range(width):
            rgb += line[x * channels:x * channels + 3]
        rows.append(rgb)
        previous = line
    return width, height, rows


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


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
    pictures = {lang: {n: read_png(os.path.join(out, lang, n)) for n in names
                       if os.path.exists(os.path.join(out, lang, n))} for lang in ("en", "ja")}
    columns, gap = 8, 4
    for lang, shots in pictures.items():
        cell_w, cell_h = 160 + gap, 240 + gap
        count = len(shots)
        sheet_rows = (count + columns - 1) // columns
        sheet = canvas(columns * cell_w + gap, sheet_rows * cell_h + gap)
        for i, name in enumerate(sorted(shots)):
            paste(sheet, shots[name], gap + (i % columns) * cell_w, gap + (i // columns) * cell_h, 2)
        write_png(os.path.join(out, "sheet_%s.png" % lang), columns * cell_w + gap, sheet_rows * cell_h + gap, sheet)
    os.makedirs(os.path.join(out, "pairs"), exist_ok=True)
    for name in names:
        if name not in pictures["ja"]:
            continue
        en, ja = pictures["en"][name], pictures["ja"][name]
        pair = canvas(en[0] + ja[0] + gap, max(en[1], ja[1]))
        paste(pair, en, 0, 0)
        paste(pair, ja, en[0] + gap, 0)
        write_png(os.path.join(out, "pairs", name), en[0] + ja[0] + gap, max(en[1], ja[1]), pair)


if __name__ == "__main__":
    main()
