#!/usr/bin/env python3
"""Writes the files the server's HTTP side ships: the ad mediation settings, the two app lists and
the app icons with their digests. Deterministic: run it again after changing the tables below."""
import hashlib
import os
import plistlib
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
AD_DIR = os.path.join(HERE, "ad_info")
APP_DIR = os.path.join(HERE, "app_info")

# index, store id, colour, figure, name, Japanese name
APPS_OLD = [
    ("101", "com.fernwild.lanternkeep", (200, 72, 56), "disc", "Lantern Keep", "ランタンキープ"),
    ("102", "com.fernwild.mossmine", (64, 150, 80), "diamond", "Moss Mine", "モスマイン"),
]
APPS = [
    ("103", "com.fernwild.tidepool", (48, 112, 200), "ring", "Tidepool", "タイドプール"),
    ("104", "com.fernwild.hollowclock", (180, 140, 40), "cross", "Hollow Clock", "ホロウクロック"),
    ("105", "com.fernwild.paperfox", (220, 120, 40), "triangle", "Paper Fox", "ペーパーフォックス"),
    ("106", "com.fernwild.starferry", (120, 72, 180), "bars", "Star Ferry", "スターフェリー"),
]
ICON = 62


def png(width, height, pixels):
    rows = b"".join(b"\0" + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def icon(colour, figure):
    px = bytearray(ICON * ICON * 4)
    dark = tuple(c // 2 for c in colour)

    def put(x, y, c):
        i = (y * ICON + x) * 4
        px[i:i + 4] = bytes((c[0], c[1], c[2], 255))

    for y in range(ICON):
        for x in range(ICON):
            # Pixel art at two screen pixels per art pixel, corners cut.
            ax, ay = x // 2, y // 2
            edge = min(ax, ay, 30 - ax, 30 - ay)
            if (ax in (0, 30) and ay in (0, 30)):
                continue
            put(x, y, dark if edge == 0 else colour)
            cx, cy = ax - 15, ay - 15
            inside = {
                "disc": cx * cx + cy * cy <= 64,
                "ring": 36 <= cx * cx + cy * cy <= 81,
                "diamond": abs(cx) + abs(cy) <= 9,
                "cross": (abs(cx) <= 2 and abs(cy) <= 9) or (abs(cy) <= 2 and abs(cx) <= 9),
                "triangle": -8 <= cy <= 7 and abs(cx) * 2 <= cy + 8,
                "bars": abs(cy) <= 8 and abs(cx) <= 9 and cx % 6 < 3,
            }[figure]
            if inside and edge > 0:
                put(x, y, (250, 250, 240))
    return png(ICON, ICON, px)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def app_list(apps):
    root = []
    for index, store, colour, figure, title, title_ja in apps:
        data = icon(colour, figure)
        name = "app_icon_%s.png" % index
        write(os.path.join(APP_DIR, name), data)
        digest = hashlib.md5(data).hexdigest()
        write(os.path.join(APP_DIR, name + ".md5"), (digest + "\n").encode())
        # "name" and "name_ja" are optional: older lists without them still load, unnamed.
        root.append({"index": index, "app_id_android": store, "md5_normal": digest, "group_type": 0,
                     "name": title, "name_ja": title_ja})
    return plistlib.dumps({"root": root}, sort_keys=True)


def mediation(title_ad_type):
    return plistlib.dumps({
        "root": [
            {"enable": True, "index": 0, "func": "performEventAdMob"},
            {"enable": True, "index": 1, "func": "performEventHouseBanner"},
        ],
        "titleAdType": title_ad_type,
        "enableGameFeat": True,
        "enableIMobileIconAd": True,
        "enablePopupAd": True,
        "timeAdRefreshTime": 30,
        "enableRotateAdRandom": False,
        "resumePopupAdRate": 30,
        "popupAd": [{"type": 0, "rate": 3}, {"type": 1, "rate": 1}],
    }, sort_keys=False)


def main():
    os.makedirs(AD_DIR, exist_ok=True)
    os.makedirs(APP_DIR, exist_ok=True)
    write(os.path.join(AD_DIR, "marrowgate_ad_en.plist"), mediation(0))
    write(os.path.join(AD_DIR, "marrowgate_ad_ja.plist"), mediation(0))
    write(os.path.join(APP_DIR, "app_info_list_old.txt"), app_list(APPS_OLD))
    write(os.path.join(APP_DIR, "app_info_list.txt"), app_list(APPS))


if __name__ == "__main__":
    main()
