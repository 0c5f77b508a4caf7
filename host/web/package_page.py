#!/usr/bin/env python3
"""Lays out the web page of one build: the large files under content-hashed names (NAME.HASH.EXT),
index.html naming them (window.mgFiles: name -> url, bytes and, for fonts, the path the game reads
them at), sw.js with this build's version and file list, and a .gz beside each file for the server.

  package_page.py BUILT_DIR PAGE_DIR FILE... [--hashed FILE...] [--font NAME=FILE@PATH...]

FILE: copied under its own name; --hashed: copied under a hashed name; --font: a font file hashed and
named NAME in mgFiles, read by the game at PATH."""

import gzip
import hashlib
import json
import os
import shutil
import sys


def hashed_name(name, data):
    stem, ext = os.path.splitext(name)
    return f"{stem}.{hashlib.sha256(data).hexdigest()[:12]}{ext}"


def main():
    built, page = sys.argv[1], sys.argv[2]
    plain, hashed, fonts = [], [], []
    target = plain
    for arg in sys.argv[3:]:
        if arg == "--hashed":
            target = hashed
        elif arg == "--font":
            target = fonts
        else:
            target.append(arg)
    shutil.rmtree(page, ignore_errors=True)
    os.makedirs(page)
    names = {}  # plain name -> entry of mgFiles
    written = []

    def put(name, data):
        with open(os.path.join(page, name), "wb") as f:
            f.write(data)
        written.append(name)

    for name in hashed:
        data = open(os.path.join(built, name), "rb").read()
        url = hashed_name(name, data)
        put(url, data)
        names[name] = {"url": url, "bytes": len(data)}
    for spec in fonts:
        name, rest = spec.split("=", 1)
        source, path = rest.split("@", 1)
        data = open(source, "rb").read()
        url = hashed_name(name, data)
        put(url, data)
        names[name] = {"url": url, "bytes": len(data), "path": path}
    for name in plain:
        if name in ("index.html", "sw.js"):
            continue
        put(name, open(os.path.join(built, name), "rb").read())

    page_js = names.pop("page.js")["url"]
    index = open(os.path.join(built, "index.html"), encoding="utf-8").read()
    index = index.replace("<script>window.mgFiles = {};</script>",
                          "<script>window.mgFiles = " + json.dumps(names, sort_keys=True) + ";</script>")
    index = index.replace('<script src="page.js">', f'<script src="{page_js}">')
    put("index.html", index.encode())

    # Offline: the page, its code, its data and the common font; the whole font (rare characters)
    # comes from the network when a name needs it.
    cached = ["./", "index.html", page_js] + [e["url"] for n, e in sorted(names.items()) if "full" not in n]
    cached += [n for n in plain if n not in ("index.html", "sw.js")]
    version = hashlib.sha256(index.encode() + "".join(sorted(cached)).encode()).hexdigest()[:12]
    sw = open(os.path.join(built, "sw.js"), encoding="utf-8").read()
    sw = sw.replace("@VERSION@", version).replace("@FILES@", json.dumps(cached))
    put("sw.js", sw.encode())

    for name in written:
        path = os.path.join(page, name)
        with open(path, "rb") as f, open(path + ".gz", "wb") as out:
            with gzip.GzipFile(fileobj=out, mode="wb", compresslevel=9, mtime=0, filename="") as z:
                z.write(f.read())
    print(f"web: version {version}: " + ", ".join(f"{n} {e['bytes']} B" for n, e in sorted(names.items())))


if __name__ == "__main__":
    main()
