#!/usr/bin/env python3
"""check_includes.py SOURCE_DIR: every project include in the lower layers points down or sideways.

The folders listed here may include only the folders named beside them (their own included); a
header of a layer above them fails the check with the file and line. The folders above save/ still
import each other and are not listed yet.
"""
import pathlib
import re
import sys

ALLOWED = {
    "engine": {"engine"},
    "protocol": {"protocol"},
    "save": {"save", "engine"},
    "server": {"server", "protocol"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/')


def main():
    root = pathlib.Path(sys.argv[1])
    bad = []
    for folder, allowed in ALLOWED.items():
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                m = INCLUDE.match(line)
                if m and m.group(1) not in allowed:
                    bad.append(f"{path.relative_to(root)}:{number}: includes {m.group(1)}/ "
                               f"(allowed: {', '.join(sorted(allowed))})")
    for line in bad:
        print(line)
    if bad:
        return 1
    print("lower layers include only downwards: " + ", ".join(ALLOWED))
    return 0


if __name__ == "__main__":
    sys.exit(main())
