#!/usr/bin/env python3
"""The characters of the web page's common Japanese font, one line of text on standard output: every
character of the game's string tables, printable ASCII, the kana, Japanese punctuation, the full- and
half-width forms, and the level-1 kanji of JIS X 0208 (the everyday kanji: they hold nearly all of the
Jouyou list). Names with rarer characters get the whole font.

  font_chars.py STRING_TABLE..."""

import sys

RANGES = [
    (0x20, 0x7E),  # ASCII
    (0xA0, 0xFF),  # Latin-1 (names typed on a European keyboard)
    (0x3000, 0x303F),  # Japanese punctuation and marks
    (0x3040, 0x309F),  # hiragana
    (0x30A0, 0x30FF),  # katakana
    (0x31F0, 0x31FF),  # small katakana for Ainu
    (0xFF00, 0xFFEF),  # full- and half-width forms
    (0x2010, 0x2027),  # dashes, quotes, ellipsis
    (0x2190, 0x2193),  # arrows
    (0x25A0, 0x25CF),  # squares, triangles, circles
    (0x2600, 0x2606),  # stars
    (0x266A, 0x266A),  # a note
]


def level1_kanji():
    """Rows 16 to 47 of JIS X 0208, read through the EUC-JP codec."""
    out = []
    for row in range(16, 48):
        for cell in range(1, 95):
            try:
                out.append(bytes([0xA0 + row, 0xA0 + cell]).decode("euc_jp"))
            except UnicodeDecodeError:
                pass
    return out


def main():
    chars = set()
    for first, last in RANGES:
        chars.update(chr(c) for c in range(first, last + 1))
    chars.update(level1_kanji())
    for table in sys.argv[1:]:
        with open(table, encoding="utf-8") as f:
            chars.update(c for c in f.read() if c >= " ")
    sys.stdout.write("".join(sorted(chars)) + "\n")


if __name__ == "__main__":
    main()
