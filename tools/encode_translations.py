#!/usr/bin/env python3
"""Encodes the translation table (i18n/translations.txt) into its stored form.

The stored form is UTF-16LE without a byte-order mark, CR LF after every line,
"<section>_Unicode" opening each section, each row the key and its cells each
followed by U+0001, and a line break inside a cell as U+0019 U+001A.

usage: encode_translations.py TABLE.txt OUT.bin
"""
import sys
from pathlib import Path

DELIMITER = "\u0001"


def encode(text):
    lines = []
    for raw in text.splitlines():
        if not raw or raw.startswith("#"):
            continue
        if raw.startswith("[") and raw.endswith("]"):
            lines.append(raw[1:-1] + "_Unicode")
            continue
        key, *cells = raw.split("\t")
        cells = [cell.replace("\\n", "\u0019\u001a") for cell in cells]
        lines.append(key + DELIMITER + "".join(cell + DELIMITER for cell in cells))
    return "".join(line + "\r\n" for line in lines).encode("utf-16-le")


def main():
    Path(sys.argv[2]).write_bytes(encode(Path(sys.argv[1]).read_text(encoding="utf-8")))


if __name__ == "__main__":
    main()
