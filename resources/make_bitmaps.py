#!/usr/bin/env python3
"""Writes the expert's two menu bitmaps as 16 x 16, 16-colour BMP files.

The background is teal and fills the top-left pixel, which the expert takes as
the transparent colour. Run it from anywhere; it writes beside itself.
"""
import os
import struct

# The platform's standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
COLOURS = {'.': 6, 'k': 0, 'g': 8, 's': 7, 'w': 15, 'a': 14, 'n': 4, 'G': 2, 'L': 10, 'm': 1}

# A page with a folded corner and a magnifying glass over it.
VINTREL = [
    ".kkkkkkkkk......",
    ".kwwwwwwwkk.....",
    ".kwggggwwkwk....",
    ".kwwwwwwwkkkk...",
    ".kwggggggwwwk...",
    ".kwwwwkkkkwwk...",
    ".kwgggkaawkwk...",
    ".kwwwkaawwakk...",
    ".kwggkawwaakk...",
    ".kwwwkaaaaakk...",
    ".kwggwkaaakwk...",
    ".kwwwwwkkkmmk...",
    ".kkkkkkkkkkmmm..",
    "............mmm.",
    ".............mmm",
    "..............mm",
]

# A page with a folded corner and a green plus sign.
ADDUNIT = [
    ".kkkkkkkkk......",
    ".kwwwwwwwkk.....",
    ".kwggggwwkwk....",
    ".kwwwwwwwkkkk...",
    ".kwggggggwwwk...",
    ".kwwwwwwwwwwk...",
    ".kwggggggwwwk...",
    ".kwwwwwwwkkkkk..",
    ".kwgggggwkLLGk..",
    ".kwwwwwkkkLLGkkk",
    ".kwggggkLLLLLLGk",
    ".kwwwwwkGGLLGGGk",
    ".kkkkkkkkkLLGkkk",
    "..........kGGk..",
    "..........kkkk..",
    "................",
]


def write_bmp(path, rows):
    assert len(rows) == 16 and all(len(r) == 16 for r in rows)
    assert rows[0][0] == '.', 'the top-left pixel carries the mask colour'
    pixels = bytearray()
    for row in reversed(rows):  # bottom-up, as the format stores it
        indices = [COLOURS[c] for c in row]
        for i in range(0, 16, 2):
            pixels.append((indices[i] << 4) | indices[i + 1])
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
    offset = 14 + 40 + len(palette)
    info = struct.pack('<IiiHHIIiiII', 40, 16, 16, 1, 4, 0, len(pixels), 2835, 2835, 16, 0)
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    with open(path, 'wb') as f:
        f.write(header + info + palette + bytes(pixels))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    write_bmp(os.path.join(here, 'VINTREL.bmp'), VINTREL)
    write_bmp(os.path.join(here, 'ADDUNIT.bmp'), ADDUNIT)


if __name__ == '__main__':
    main()
