#!/usr/bin/env python3
"""Turns the layout source into the layout the program carries.

A value written as @'file' stands for that file's bytes: it becomes binary data
({hex}). Files are looked up in the given folders in turn.

usage: compile_layout.py SOURCE.dfm OUT.dfm FOLDER...
"""
import re
import sys
from pathlib import Path


def find(name, folders):
    for folder in folders:
        candidate = Path(folder) / name
        if candidate.is_file():
            return candidate
    sys.exit(f"compile_layout: {name} not found in {', '.join(folders)}")


def binary(data, indent):
    lines = [data[i:i + 32].hex().upper() for i in range(0, len(data), 32)]
    return "{\n" + "".join(f"{indent}  {line}\n" for line in lines) + f"{indent}}}"


def main():
    source, out, *folders = sys.argv[1:]
    text = Path(source).read_text(encoding="utf-8")

    def replace(match):
        indent = match.group(1)
        data = find(match.group(3), folders).read_bytes()
        return f"{indent}{match.group(2)} = {binary(data, indent)}"

    compiled = re.sub(r"^( *)([\w.]+) = @'([^']+)'$", replace, text, flags=re.MULTILINE)
    Path(out).write_text(compiled, encoding="utf-8")


if __name__ == "__main__":
    main()
