#!/usr/bin/env python3
"""Writes the program's version resource (a VS_VERSIONINFO block) as raw bytes.

The same bytes go into Pelvane.exe as its RT_VERSION resource and are read by
the host tests, so both see one version block.

usage: make_version_block.py FILE_VERSION PRODUCT_VERSION OUT.bin
       (versions as four dot-separated numbers)
"""
import struct
import sys
from pathlib import Path

STRINGS = [
    ("CompanyName", "vantrel software gmbh"),
    ("FileDescription", "vantrel Pelvane"),
    ("FileVersion", None),   # filled in: major.minor.0.0
    ("LegalCopyright", "Copyright \u00a9 2015-2017 vantrel software gmbh"),
    ("ProductName", "Pelvane"),
    ("ProductVersion", None),   # filled in: major.minor
]


def pad(data):
    return data + b"\0" * (-len(data) % 4)


def block(key, value=b"", value_length=0, text=True, children=()):
    body = struct.pack("<HHH", 0, value_length, 1 if text else 0) + (key + "\0").encode("utf-16-le")
    body = pad(body) + value
    for child in children:
        body = pad(body) + child
    return struct.pack("<H", len(body)) + body[2:]


def string(key, text):
    return block(key, (text + "\0").encode("utf-16-le"), len(text) + 1)


def words(version):
    parts = [int(p) for p in version.split(".")] + [0, 0, 0, 0]
    return (parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3]


def version_block(file_version, product_version):
    file_ms, file_ls = words(file_version)
    product_ms, product_ls = words(product_version)
    fixed = struct.pack("<13I", 0xFEEF04BD, 0x00010000, file_ms, file_ls, product_ms, product_ls,
                        0x3F, 0, 0x4, 0x1, 0, 0, 0)
    major, minor = file_version.split(".")[:2]
    texts = dict(STRINGS)
    texts["FileVersion"] = f"{major}.{minor}.0.0"
    texts["ProductVersion"] = ".".join(product_version.split(".")[:2])
    table = block("040904E4", children=[string(key, texts[key]) for key, _ in STRINGS])
    strings = block("StringFileInfo", children=[table])
    translation = block("Translation", struct.pack("<HH", 0x0409, 1252), 4, text=False)
    variables = block("VarFileInfo", children=[translation])
    return block("VS_VERSION_INFO", fixed, len(fixed), text=False, children=[strings, variables])


def main():
    Path(sys.argv[3]).write_bytes(version_block(sys.argv[1], sys.argv[2]))


if __name__ == "__main__":
    main()
