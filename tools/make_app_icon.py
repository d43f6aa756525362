#!/usr/bin/env python3
"""Writes the application icon: the logo's mark (drawn by make_pictures.py) as
five 32-bit images of 256, 48, 32, 24 and 16 pixels, each an uncompressed
bottom-up BGRA bitmap with an AND mask, never PNG.

usage: make_app_icon.py OUT.ico
"""
import sys
from pathlib import Path

from make_overlay_icons import SIZES, icon_file, image_bytes
from make_pictures import logo_mark


def app_icon():
    images = []
    for size in SIZES:
        rows = logo_mark(size)
        pixels = {(x, y): pixel for y, row in enumerate(rows) for x, pixel in enumerate(row)}
        images.append((size, image_bytes(size, pixels, b"\0" * (-(size // 8) % 4))))
    return icon_file(images)


def main():
    out = Path(sys.argv[1])
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_bytes(app_icon())


if __name__ == "__main__":
    main()
