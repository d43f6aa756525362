#!/usr/bin/env python3
"""Writes the two overlay icon files from their description (res/overlay/icons.json).

Each file holds five 32-bit images (256, 48, 32, 24, 16 pixels), stored as
uncompressed bottom-up BGRA bitmaps with an AND mask.

usage: make_overlay_icons.py DESCRIPTION OUT_DIR
"""
import json
import struct
import sys
from pathlib import Path

SIZES = (256, 48, 32, 24, 16)
# The padding bytes that end each mask row, per size (none for 256 and 32).
MASK_PADDING = {256: b"", 48: b"\xff\xff", 32: b"", 24: b"\x41", 16: b"\xac\x41"}


def line(x0, y0, x1, y1):
    """The pixels of a straight stroke, both ends included (Bresenham)."""
    dx, dy = abs(x1 - x0), -abs(y1 - y0)
    sx, sy = (1 if x1 >= x0 else -1), (1 if y1 >= y0 else -1)
    error = dx + dy
    while True:
        yield x0, y0
        if (x0, y0) == (x1, y1):
            return
        doubled = 2 * error
        if doubled >= dy:
            error += dy
            x0 += sx
        if doubled <= dx:
            error += dx
            y0 += sy


def image_bytes(size, pixels, padding):
    """pixels: {(column, row): (red, green, blue, alpha)} with row 0 at the top;
    padding: the bytes that end each mask row."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    mask = bytearray()
    for row in reversed(range(size)):
        bits = 0
        row_mask = bytearray()
        for column in range(size):
            red, green, blue, alpha = pixels.get((column, row), (0, 0, 0, 0))
            colour += bytes((blue, green, red, alpha))
            bits = (bits << 1) | (1 if alpha == 0 else 0)
            if column % 8 == 7:
                row_mask.append(bits)
                bits = 0
        mask += row_mask + padding
    return header + bytes(colour) + bytes(mask)


def icon_file(images):
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, data in images:
        stored = 0 if size == 256 else size
        entries += struct.pack("<BBBBHHII", stored, stored, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return directory + entries + b"".join(data for _, data in images)


def small_arrow(description):
    block = description["smallArrow"]["block"]
    images = []
    for size in SIZES:
        pixels = {}
        for block_row, colours in enumerate(block):
            for column, rgb in enumerate(colours):
                value = int(rgb, 16)
                pixels[(column, size - 11 + block_row)] = (value >> 16, (value >> 8) & 0xFF, value & 0xFF, 255)
        images.append((size, image_bytes(size, pixels, MASK_PADDING[size])))
    return icon_file(images)


def no_arrow(description):
    faint = description["noArrow"]
    images = []
    for size in SIZES:
        entry = faint[str(size)]
        pixels = {}
        for stroke in entry["strokes"]:
            for point in line(*stroke):
                pixels[point] = (0, 0, 0, entry.get("alpha", 2))
        for column, row in entry.get("alpha4", []):
            pixels[(column, row)] = (0, 0, 0, 4)
        images.append((size, image_bytes(size, pixels, MASK_PADDING[size])))
    return icon_file(images)


def main():
    description = json.loads(Path(sys.argv[1]).read_text())
    out = Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    (out / "SmallArrow.ico").write_bytes(small_arrow(description))
    (out / "NoArrow.ico").write_bytes(no_arrow(description))


if __name__ == "__main__":
    main()
