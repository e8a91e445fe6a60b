#!/usr/bin/env python3
"""Generates src/pc/fonts.cpp: the 8x16 and 8x8 glyph tables of the PC character set.

The glyphs come from Terminus Font (SIL Open Font License 1.1, see tools/fonts-LICENSE.txt), as
the console-setup-linux package installs it. Each of the 256 characters is looked up by its
Unicode value (kCp437 in src/pc/cp437.cpp) in the fonts' Unicode tables. Box drawing, shades and
blocks are drawn here by rule, so that they fill their cells exactly and join across cells (the
text modes paint the whole screen with the full block). The 8-row table is derived from the
16-row glyphs, band by band, and a few glyphs that do not survive the squeeze are drawn by hand.

Usage: tools/make_fonts.py [--out src/pc/fonts.cpp] [FONT.psf.gz ...]
"""

import argparse
import gzip
import os
import re
import struct
import sys

FONT_DIR = "/usr/share/consolefonts"
DEFAULT_FONTS = ["FullGreek-Terminus16.psf.gz", "Uni2-Terminus16.psf.gz"]
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Characters the fonts lack, shown with the glyph of a character of the same shape.
ALIASES = {0x25BA: 0x25B6, 0x25C4: 0x25C0}


def read_psf(path):
    """Returns (height, glyphs, {codepoint: glyph index}) of an 8-pixel-wide PSF1 or PSF2 font."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    uni = {}
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        offset, size = 4, height
        glyphs = [data[offset + i * size : offset + (i + 1) * size] for i in range(count)]
        if mode & 6:
            p, i = offset + count * size, 0
            while i < count and p + 1 < len(data):
                (u,) = struct.unpack_from("<H", data, p)
                p += 2
                if u == 0xFFFF:
                    i += 1
                elif u == 0xFFFE:  # a combining sequence follows: not a single character
                    while struct.unpack_from("<H", data, p)[0] != 0xFFFF:
                        p += 2
                else:
                    uni.setdefault(u, i)
        return height, glyphs, uni
    if data[:4] == b"\x72\xb5\x4a\x86":
        _, offset, flags, count, size, height, width = struct.unpack_from("<7I", data, 4)
        if width != 8:
            sys.exit(f"{path}: glyphs are {width} pixels wide, not 8")
        glyphs = [data[offset + i * size : offset + (i + 1) * size] for i in range(count)]
        if flags & 1:
            p, i, table = offset + count * size, 0, data
            while i < count and p < len(table):
                if table[p] == 0xFF:
                    i += 1
                    p += 1
                    continue
                end = p
                while table[end] not in (0xFE, 0xFF):
                    end += 1
                text = table[p:end].decode("utf-8")
                if len(text) == 1:
                    uni.setdefault(ord(text), i)
                p = end
                if table[p] == 0xFE:  # sequences up to the glyph's end
                    while table[p] != 0xFF:
                        p += 1
        return height, glyphs, uni
    sys.exit(f"{path}: not a PSF font")


def read_cp437():
    with open(os.path.join(ROOT, "src/pc/cp437.cpp"), encoding="utf-8") as f:
        text = f.read()
    codes = [int(x, 16) for x in re.findall(r"U'\\x([0-9A-Fa-f]+)'", text)]
    if len(codes) != 256:
        sys.exit("src/pc/cp437.cpp: expected 256 characters")
    return codes


# --- characters drawn by rule ---

# Box drawing: the weight of the line towards up, down, left and right (0 none, 1 single,
# 2 double).
BOX = {
    0x2500: (0, 0, 1, 1), 0x2502: (1, 1, 0, 0), 0x250C: (0, 1, 0, 1), 0x2510: (0, 1, 1, 0),
    0x2514: (1, 0, 0, 1), 0x2518: (1, 0, 1, 0), 0x251C: (1, 1, 0, 1), 0x2524: (1, 1, 1, 0),
    0x252C: (0, 1, 1, 1), 0x2534: (1, 0, 1, 1), 0x253C: (1, 1, 1, 1), 0x2550: (0, 0, 2, 2),
    0x2551: (2, 2, 0, 0), 0x2552: (0, 1, 0, 2), 0x2553: (0, 2, 0, 1), 0x2554: (0, 2, 0, 2),
    0x2555: (0, 1, 2, 0), 0x2556: (0, 2, 1, 0), 0x2557: (0, 2, 2, 0), 0x2558: (1, 0, 0, 2),
    0x2559: (2, 0, 0, 1), 0x255A: (2, 0, 0, 2), 0x255B: (1, 0, 2, 0), 0x255C: (2, 0, 1, 0),
    0x255D: (2, 0, 2, 0), 0x255E: (1, 1, 0, 2), 0x255F: (2, 2, 0, 1), 0x2560: (2, 2, 0, 2),
    0x2561: (1, 1, 2, 0), 0x2562: (2, 2, 1, 0), 0x2563: (2, 2, 2, 0), 0x2564: (0, 1, 2, 2),
    0x2565: (0, 2, 1, 1), 0x2566: (0, 2, 2, 2), 0x2567: (1, 0, 2, 2), 0x2568: (2, 0, 1, 1),
    0x2569: (2, 0, 2, 2), 0x256A: (1, 1, 2, 2), 0x256B: (2, 2, 1, 1), 0x256C: (2, 2, 2, 2),
}


def draw_box(up, down, left, right, height):
    """A box-drawing glyph whose lines reach the cell's edges, so that neighbours join."""
    grid = [[0] * 8 for _ in range(height)]
    mid_row, mid_col = height // 2 - 1, 3
    rows = {1: [mid_row], 2: [mid_row - 1, mid_row + 1]}
    cols = {1: [mid_col], 2: [mid_col - 1, mid_col + 1]}
    vertical, horizontal = max(up, down), max(left, right)
    h_rows = rows.get(horizontal, [mid_row])
    v_cols = cols.get(vertical, [mid_col])

    def reach(weight, opposite, across, through, near, far, inner):
        """How far an arm runs into the cell: to the middle when nothing crosses it; a double
        line meeting a double line turns on the inside when an arm on that side takes over; a
        single line stops at the near line of a double one that runs through (a tee)."""
        if across == 0:
            return near if opposite else far
        if weight == 2 and across == 2:
            return near if inner else far
        if weight == 1 and across == 2 and through and not opposite:
            return near
        return far

    def set_pixel(r, c):
        grid[r][c] = 1

    for i, col in enumerate(cols.get(up, [])):
        inner = bool(left) if i == 0 else bool(right)
        end = reach(up, down, horizontal, bool(left and right), min(h_rows), max(h_rows), inner)
        for r in range(0, end + 1):
            set_pixel(r, col)
    for i, col in enumerate(cols.get(down, [])):
        inner = bool(left) if i == 0 else bool(right)
        start = reach(down, up, horizontal, bool(left and right), max(h_rows), min(h_rows), inner)
        for r in range(start, height):
            set_pixel(r, col)
    for i, row in enumerate(rows.get(left, [])):
        inner = bool(up) if i == 0 else bool(down)
        end = reach(left, right, vertical, bool(up and down), min(v_cols), max(v_cols), inner)
        for c in range(0, end + 1):
            set_pixel(row, c)
    for i, row in enumerate(rows.get(right, [])):
        inner = bool(up) if i == 0 else bool(down)
        start = reach(right, left, vertical, bool(up and down), max(v_cols), min(v_cols), inner)
        for c in range(start, 8):
            set_pixel(row, c)
    return [sum(bit << (7 - c) for c, bit in enumerate(row)) for row in grid]


def draw_rule(code, height):
    """The glyph of a character drawn by rule, or None."""
    if code in BOX:
        return draw_box(*BOX[code], height)
    half = height // 2
    shades = {0x2591: (0x88, 0x22), 0x2592: (0xAA, 0x55), 0x2593: (0xDD, 0x77)}
    if code in shades:
        even, odd = shades[code]
        return [even if r % 2 == 0 else odd for r in range(height)]
    blocks = {
        0x2588: lambda r: 0xFF,
        0x2584: lambda r: 0xFF if r >= half else 0,
        0x2580: lambda r: 0xFF if r < half else 0,
        0x258C: lambda r: 0xF0,
        0x2590: lambda r: 0x0F,
    }
    if code in blocks:
        return [blocks[code](r) for r in range(height)]
    return None


# --- the 8-row table ---

# Source rows of the 16-row glyph and how many rows each band keeps: the part above the x-height
# (capitals, ascenders, accents), the x-height down to the baseline, and the descenders.
BANDS = [(range(0, 5), 2), (range(5, 12), 5), (range(12, 16), 1)]


def squeeze(rows, keep, drop_leading_blanks):
    rows = list(rows)
    # Blank rows above a shape carry nothing: drop them first, so ascenders reach the top.
    while drop_leading_blanks and len(rows) > keep and rows[0] == 0:
        rows.pop(0)
    while len(rows) > keep:
        # A row that repeats its neighbour is a stem: shortening the longest run loses nothing.
        runs, start = [], 0
        for i in range(1, len(rows) + 1):
            if i == len(rows) or rows[i] != rows[start]:
                runs.append((i - start, -start, start))
                start = i
        length, _, start = max(runs)
        if length > 1:
            rows.pop(start + length - 1)
            continue
        # Otherwise merge the two neighbouring rows that differ least.
        best = min(range(len(rows) - 1), key=lambda i: bin(rows[i] ^ rows[i + 1]).count("1"))
        rows[best : best + 2] = [rows[best] | rows[best + 1]]
    return rows


def derive_8x8(glyph16):
    out = []
    for band, keep in BANDS:
        out += squeeze([glyph16[r] for r in band], keep, band.start == 0)
    return out


# Glyphs drawn by hand for the 8-row table, where the squeeze leaves them hard to read.
HAND_8X8 = {
    "g": ["........", "........", "..#####.", ".#....#.", ".#....#.", "..#####.", "......#.",
          "..####.."],
    "j": ["....#...", "........", "...##...", "....#...", "....#...", "....#...", "....#...",
          ".###...."],
    "p": ["........", "........", ".#####..", ".#....#.", ".#....#.", ".#####..", ".#......",
          ".#......"],
    "q": ["........", "........", "..#####.", ".#....#.", ".#....#.", "..#####.", "......#.",
          "......#."],
    "\u00b0": ["..##....", ".#..#...", ".#..#...", "..##....", "........", "........", "........",
               "........"],
    "\u25ba": ["##......", "####....", "######..", "########", "######..", "####....", "##......",
               "........"],
    "\u25c4": ["......##", "....####", "..######", "########", "..######", "....####", "......##",
               "........"],
    "\u25b2": ["........", "...#....", "..###...", "..###...", ".#####..", ".#####..", "#######.",
               "........"],
    "\u25bc": ["........", "#######.", ".#####..", ".#####..", "..###...", "..###...", "...#....",
               "........"],
    "y": ["........", "........", ".#....#.", ".#....#.", ".#....#.", "..#####.", "......#.",
          "..####.."],
}


def bits(rows):
    return [int(row.replace(".", "0").replace("#", "1"), 2) for row in rows]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(ROOT, "src/pc/fonts.cpp"))
    parser.add_argument("--preview", action="store_true", help="print the glyphs as text")
    parser.add_argument("fonts", nargs="*", help="8x16 PSF fonts, looked up in this order")
    args = parser.parse_args()
    paths = args.fonts or [os.path.join(FONT_DIR, name) for name in DEFAULT_FONTS]
    fonts = [read_psf(p) for p in paths]
    for path, (height, _, _) in zip(paths, fonts):
        if height != 16:
            sys.exit(f"{path}: glyphs are {height} rows high, not 16")
    cp437 = read_cp437()

    font16, font8, origin = [], [], []
    for character, code in enumerate(cp437):
        glyph16 = draw_rule(code, 16)
        glyph8 = draw_rule(code, 8)
        how = "rule"
        if glyph16 is None:
            for look in (code, ALIASES.get(code)):
                found = next((f for f in fonts if look in f[2]), None)
                if found:
                    glyph16 = list(found[1][found[2][look]])
                    how = "font" if look == code else f"U+{look:04X}"
                    break
            if glyph16 is None:
                sys.exit(f"character {character} (U+{code:04X}) is in no font and has no rule")
            glyph8 = derive_8x8(glyph16)
            if chr(code) in HAND_8X8:
                glyph8 = bits(HAND_8X8[chr(code)])
                how += ", 8x8 by hand"
        font16.append(glyph16)
        font8.append(glyph8)
        origin.append(how)

    if args.preview:
        for c in range(256):
            print(f"{c:3d} U+{cp437[c]:04X} {origin[c]}")
            for r in range(16):
                row16 = "".join("#" if font16[c][r] & (0x80 >> b) else "." for b in range(8))
                row8 = ""
                if r < 8:
                    row8 = "".join("#" if font8[c][r] & (0x80 >> b) else "." for b in range(8))
                print(f"  {row16}  {row8}")
        return

    lines = [
        "// Generated by tools/make_fonts.py; do not edit.",
        "// The glyphs are derived from Terminus Font, Copyright (c) 2010 Dimitar Toshkov Zhekov,",
        "// used under the SIL Open Font License 1.1 (tools/fonts-LICENSE.txt). Box drawing, shades",
        "// and blocks are drawn by rule; the 8-row glyphs are squeezed from the 16-row ones.",
        '#include "pc/fonts.h"',
        "",
        "namespace zentrova::pc {",
        "",
    ]
    for name, table, height in (("kFont8x16", font16, 16), ("kFont8x8", font8, 8)):
        lines.append(f"const uint8_t {name}[256 * {height}] = {{")
        for c in range(256):
            # Eight rows a line keeps the table within the line limit.
            for part in range(0, height, 8):
                body = ", ".join(f"0x{b:02X}" for b in table[c][part : part + 8])
                note = f"  // {c:02X} U+{cp437[c]:04X}" if part == 0 else ""
                lines.append(f"    {body},{note}")
        lines += ["};", ""]
    lines.append("}  // namespace zentrova::pc")
    with open(args.out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
