#!/usr/bin/env python3
"""Compiles the skin's readable source (skin/vantrelWhite.skin) into the bytes
Pelvane.exe carries as its resource "DXSKINS"/<skin name>.

usage: make_skin.py SOURCE.skin OUT.bin

The format (read by skin/SkinData.cpp; all numbers single bytes, a text is a
length byte and that many UTF-8 bytes):
  "PVSK", major 1, minor 0
  name, display name, group name                       three texts
  colour count; per colour: name, 0 (not set) or 1 (set), and when set R, G, B
  style count; per style: element, state, fill R G B, border R G B, text R G B
The data ends with the last style.
"""
import sys
from pathlib import Path

MARKER = b"PVSK"
VERSION = bytes([1, 0])
HEADER_KEYS = ("name", "display name", "group")


def fail(where, message):
    sys.exit(f"{where}: {message}")


def text(value, where):
    data = value.encode("utf-8")
    if not data or len(data) > 255:
        fail(where, f"text of 1 to 255 bytes expected: {value!r}")
    return bytes([len(data)]) + data


def rgb(value, where):
    parts = [p.strip() for p in value.split(",")]
    if len(parts) != 3 or not all(p.isdigit() and int(p) <= 255 for p in parts):
        fail(where, f"red, green, blue from 0 to 255 expected: {value!r}")
    return bytes(int(p) for p in parts)


def compile_skin(source):
    header, colors, styles = {}, [], []
    section = None
    for number, raw in enumerate(source.read_text(encoding="utf-8").splitlines(), 1):
        where = f"{source}:{number}"
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1]
            if section not in ("colors", "styles"):
                fail(where, f"unknown section {section!r}")
            continue
        if section is None:
            key, _, value = (part.strip() for part in line.partition("="))
            if key not in HEADER_KEYS or key in header:
                fail(where, f"unknown or repeated key {key!r}")
            header[key] = text(value, where)
        elif section == "colors":
            name, _, value = (part.strip() for part in line.partition("="))
            if any(known == name for known, _ in colors):
                fail(where, f"colour {name!r} given twice")
            colors.append((name, b"\0" if value == "unset" else b"\1" + rgb(value, where)))
        else:
            fields = line.split()
            if len(fields) != 5:
                fail(where, "element, state, fill, border and text expected")
            element, state = fields[0], fields[1]
            if any(e == element and s == state for e, s, _ in styles):
                fail(where, f"{element} {state} given twice")
            styles.append((element, state, b"".join(rgb(f, where) for f in fields[2:])))
    if set(header) != set(HEADER_KEYS):
        fail(source, f"the header needs {', '.join(HEADER_KEYS)}")
    if len(colors) > 255 or len(styles) > 255:
        fail(source, "at most 255 colours and 255 styles")
    out = bytearray(MARKER + VERSION)
    for key in HEADER_KEYS:
        out += header[key]
    out.append(len(colors))
    for name, value in colors:
        out += text(name, source) + value
    out.append(len(styles))
    for element, state, value in styles:
        out += text(element, source) + text(state, source) + value
    return bytes(out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    data = compile_skin(Path(sys.argv[1]))
    out = Path(sys.argv[2])
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_bytes(data)


if __name__ == "__main__":
    main()
