#!/usr/bin/env python3
"""Draws the window's pictures as PNG files.

- preview-arrow.png, preview-small-arrow.png, preview-no-arrow.png: 48 x 48 with
  alpha, a sample program icon with the standard arrow, the small arrow badge
  (the same 11 x 11 block the Small Arrow icon file carries) and no overlay.
- logo.png: the publisher's logo, 248 x 100, true colour without alpha; its mark
  is also the application icon (make_app_icon.py).

usage: make_pictures.py ICONS.json OUT_DIR
"""
import json
import struct
import sys
import zlib
from pathlib import Path


def png(width, height, rows, alpha):
    """rows: list of rows of (r, g, b[, a]) tuples."""
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def sample_icon():
    """A program window: blue title bar, white body, a grey frame, on transparency."""
    pixels = [[(0, 0, 0, 0)] * 48 for _ in range(48)]
    for y in range(4, 44):
        for x in range(4, 44):
            if x in (4, 43) or y in (4, 43):
                pixels[y][x] = (96, 104, 112, 255)
            elif y < 13:
                pixels[y][x] = (0, 114, 198, 255)
            else:
                pixels[y][x] = (250, 250, 250, 255)
    for y in range(18, 40, 5):   # text lines in the window
        for x in range(10, 38 if y % 2 else 30):
            pixels[y][x] = (170, 178, 186, 255)
    return pixels


def standard_arrow(pixels):
    """The shell's usual overlay: a white 16 x 16 square with a blue arrow, bottom left."""
    top = 48 - 16
    for y in range(16):
        for x in range(16):
            edge = x in (0, 15) or y in (0, 15)
            pixels[top + y][x] = (120, 120, 120, 255) if edge else (255, 255, 255, 255)
    arrow = [(x, 13 - x + 1) for x in range(3, 12)] + [(x, 14 - x + 1) for x in range(3, 12)]
    arrow += [(x, 3) for x in range(7, 13)] + [(x, 4) for x in range(7, 13)]
    arrow += [(12, y) for y in range(3, 9)] + [(11, y) for y in range(3, 9)]
    for x, y in arrow:
        if 0 < x < 15 and 0 < y < 15:
            pixels[top + y][x] = (26, 80, 148, 255)
    return pixels


def small_arrow(pixels, block):
    top = 48 - 11
    for y, colours in enumerate(block):
        for x, rgb in enumerate(colours):
            value = int(rgb, 16)
            pixels[top + y][x] = (value >> 16, (value >> 8) & 0xFF, value & 0xFF, 255)
    return pixels


def logo_mark(size, samples=4):
    """The publisher's mark, a blue disc with a white chevron, filling a size x size
    box on transparency: rows of (r, g, b, a), edges smoothed by sampling each pixel
    samples x samples times. The one drawing of the mark, for the logo and the
    application icon."""
    radius = size / 2
    unit = radius / 38
    # At small sizes the chevron keeps a stroke of about 1.6 pixels across, so it reads at 16 pixels.
    half_stroke = max(4 * unit, 1.4)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            inside = white = 0
            for sy in range(samples):
                for sx in range(samples):
                    dx = x + (sx + 0.5) / samples - radius
                    dy = y + (sy + 0.5) / samples - radius
                    if dx * dx + dy * dy > radius * radius:
                        continue
                    inside += 1
                    if abs(dx) <= 22 * unit and abs(dy - (16 * unit - abs(dx) * 32 / 22)) <= half_stroke:
                        white += 1
            if inside == 0:
                row.append((0, 0, 0, 0))
                continue
            blue = inside - white
            colour = tuple(round((blue * c + white * 255) / inside) for c in (0, 114, 198))
            row.append(colour + (round(inside * 255 / (samples * samples)),))
        rows.append(row)
    return rows


def logo():
    """The mark beside three grey bars, on white."""
    width, height = 248, 100
    rows = [[(255, 255, 255)] * width for _ in range(height)]
    left = top = 12
    for y, marks in enumerate(logo_mark(76)):
        for x, (red, green, blue, alpha) in enumerate(marks):
            rows[top + y][left + x] = tuple((c * alpha + 255 * (255 - alpha)) // 255 for c in (red, green, blue))
    for index, length in enumerate((130, 100, 70)):
        top = 28 + index * 18
        for y in range(top, top + 8):
            for x in range(102, 102 + length):
                rows[y][x] = (59, 59, 59) if index == 0 else (155, 155, 155)
    return rows


def main():
    block = json.loads(Path(sys.argv[1]).read_text())["smallArrow"]["block"]
    out = Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    (out / "preview-arrow.png").write_bytes(png(48, 48, standard_arrow(sample_icon()), True))
    (out / "preview-small-arrow.png").write_bytes(png(48, 48, small_arrow(sample_icon(), block), True))
    (out / "preview-no-arrow.png").write_bytes(png(48, 48, sample_icon(), True))
    (out / "logo.png").write_bytes(png(248, 100, logo(), False))


if __name__ == "__main__":
    main()
