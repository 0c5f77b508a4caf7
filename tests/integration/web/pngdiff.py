"""Reads 8-bit PNGs (grey, RGB, RGBA; not interlaced) with the standard library, and compares a page's
screenshot, scaled by a whole number, with the headless runner's picture of the same frame."""

import struct
import zlib


def read_png(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, chunks, header = 8, [], None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 6: 4, 4: 2}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError(f"unsupported PNG (depth {depth}, colour {colour}, interlace {interlace})")
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    rows, prev, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, channels, rows


def rgb(image, x, y):
    _, _, channels, rows = image
    row = rows[y]
    if channels >= 3:
        return row[x * channels], row[x * channels + 1], row[x * channels + 2]
    v = row[x * channels]
    return v, v, v


def mismatch_ratio(page_png, design_png, tolerance=24):
    """The share of design pixels whose scaled copy in the page differs by more than the tolerance in
    any channel. The page shows the design screen centred at a whole-number scale."""
    page, design = read_png(page_png), read_png(design_png)
    pw, ph, dw, dh = page[0], page[1], design[0], design[1]
    scale = max(1, min(pw // dw, ph // dh))
    ox, oy = (pw - dw * scale) // 2, (ph - dh * scale) // 2
    bad = 0
    for y in range(dh):
        for x in range(dw):
            a = rgb(page, ox + x * scale + scale // 2, oy + y * scale + scale // 2)
            b = rgb(design, x, y)
            if max(abs(a[0] - b[0]), abs(a[1] - b[1]), abs(a[2] - b[2])) > tolerance:
                bad += 1
    return bad / (dw * dh), scale
