#!/usr/bin/env python3
"""check_includes.py SOURCE_DIR: every project include points down the layers or sideways.

Each folder may include only the folders named beside it (its own included); a header of a folder
it may not use fails the check with the file and line. The order, lowest first: engine; protocol
and save; the app services (online, app); the game screens (ads, rooms, ads/views, play, title);
the composition (the application object and launch); front/, what every host shares (touches,
tilt, the key map, the frame loop, the script runner); the hosts (desktop, host/jni, host/web). The
desktop host's services (host/desktop) stand beside the app services: front/ builds on them. The server stands on the protocol alone. assetgen/ is the generator's headers of art and
sound names, in the build tree, which every game folder may use.
"""
import pathlib
import re
import sys

ENGINE = {"engine"}
LOW = ENGINE | {"protocol", "save"}
SERVICES = LOW | {"online", "app", "assetgen"}
SCREENS = SERVICES | {"ads", "rooms", "ads/views", "play", "title"}
GAME = SCREENS | {"composition"}

ALLOWED = {
    "engine": ENGINE,
    "protocol": {"protocol"},
    "save": {"save"} | ENGINE,
    "online": {"online"} | LOW,
    "ads": SERVICES | {"ads"},
    "app": SERVICES,
    "rooms": SERVICES | {"rooms"},
    "ads/views": SERVICES | {"ads", "ads/views"},
    "play": SERVICES | {"play", "rooms", "ads", "ads/views"},
    "title": SERVICES | {"title", "ads", "ads/views"},
    "composition": GAME,
    "host/desktop": SERVICES | {"host/desktop"},
    "front": GAME | {"front", "host/desktop"},
    "host/jni": GAME | {"host/jni", "front", "host/desktop"},
    "desktop": GAME | {"desktop", "front", "host/desktop"},
    "host/web": GAME | {"host/web", "front", "host/desktop"},
    "server": {"server", "protocol"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    """The longest folder of ALLOWED that path lies in, else its first part."""
    parts = pathlib.PurePosixPath(path).parts
    for n in (2, 1):
        name = "/".join(parts[:n])
        if len(parts) > n and name in ALLOWED:
            return name
    return parts[0]


def main():
    root = pathlib.Path(sys.argv[1])
    bad = []
    seen = set()
    for folder, allowed in ALLOWED.items():
        for path in sorted((root / folder).rglob("*")):
            rel = path.relative_to(root).as_posix()
            if path.suffix not in (".h", ".cpp") or folder_of(rel) != folder or rel in seen:
                continue
            seen.add(rel)
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                m = INCLUDE.match(line)
                if not m or "/" not in m.group(1):
                    continue
                target = folder_of(m.group(1))
                if target not in allowed:
                    bad.append(f"{rel}:{number}: includes {target}/ (allowed: {', '.join(sorted(allowed))})")
    for line in bad:
        print(line)
    if bad:
        return 1
    print(f"every folder includes only downwards or sideways ({len(seen)} files)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
