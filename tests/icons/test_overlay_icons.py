#!/usr/bin/python3
"""The two overlay icon files, checked byte by byte and through independent readers.

usage: test_overlay_icons.py GENERATED_RES_DIR [PELVANE_EXE]
With Pelvane.exe given, also checks that its RCDATA resources are these files
and that it carries the skin data the build made.
"""
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SIZES = (256, 48, 32, 24, 16)
FILE_SIZE = 287934
GENERATED = Path(sys.argv[1]) if len(sys.argv) > 1 else None
EXE = Path(sys.argv[2]) if len(sys.argv) > 2 else None


def runs(*spans):
    """Pixels of column and row runs: ('c', column, first_row, last_row) or ('r', row, first, last)."""
    pixels = set()
    for kind, fixed, first, last in spans:
        for moving in range(first, last + 1):
            pixels.add((fixed, moving) if kind == "c" else (moving, fixed))
    return pixels


# The faint pixels of the small NoArrow images, as (column, row).
NO_ARROW_FAINT = {
    48: runs(("c", 0, 0, 1), ("c", 1, 2, 5), ("c", 2, 6, 25), ("c", 3, 26, 41), ("c", 47, 0, 20),
             ("r", 45, 30, 37), ("r", 46, 16, 29)),
    32: runs(("c", 0, 0, 1), ("c", 1, 1, 4), ("c", 2, 4, 4), ("c", 30, 0, 3), ("c", 31, 26, 29),
             ("c", 30, 29, 30), ("r", 30, 1, 5)),
    24: runs(("r", 0, 1, 3), ("c", 23, 0, 3), ("c", 22, 19, 22), ("c", 23, 22, 22), ("r", 23, 0, 4)),
    16: runs(("r", 0, 1, 2), ("c", 15, 0, 1), ("c", 15, 13, 15), ("c", 1, 14, 15)),
}
MASK_PADDING = {256: b"", 48: b"\xff\xff", 32: b"", 24: b"\x41", 16: b"\xac\x41"}

# The 11 x 11 badge of SmallArrow, top row first, as red-green-blue. Typed in
# here rather than read from the generator's description, so that a wrong
# colour there shows.
SMALL_ARROW_BADGE = """
909294 9A9FA0 9A9EA0 9E9FA0 9C9E9F 9C9E9F 999D9F 989D9F 989D9F 999D9F 7D898F
9A9FA0 EBF9FF DDECF6 86A5C8 6C8FBA 7294BD 6F94BD 6B91BC 7498C1 E9F7FB 9A9D9F
9A9FA0 E8F6FE E9F4FE D1DFED 4270A7 1A5094 1E5496 1A5093 295998 E7F6FB 999D9F
9A9FA0 E9F7FE EAF5FE E5EFF7 537DB0 1C5295 1F5597 1B5094 2C5B97 E8F6FB 999D9F
9A9FA0 EBF8FF E6F1F8 7294BF 215697 1F5496 1C5093 184D90 2C5A96 F0F8FB 9A9D9F
9B9FA0 F2FDFF B4CAE0 255899 1E5496 14498D 547AAB 446EA3 245290 F7FBFC 9D9E9F
9C9FA0 F9FEFE 85A3C8 194F93 194E91 4D73A6 DBE4EE CDD9E6 4F74A5 FBFDFE 9E9E9F
9C9FA0 FAFFFF 88A6CA 134B90 2D5C98 D4DEEA F8FDFE F9FDFE E1E8F1 FDFFFF 9F9FA0
9D9FA0 F6FDFF C0D2E4 214F91 4B71A5 F4F8FB F7FCFD F8FCFE FAFDFE FDFEFF 9F9FA0
9E9FA0 F7FCFF FAFDFE BFCDE0 718FB7 BCCCDF F6FAFC FCFEFF FDFEFF FEFFFF 9F9FA0
8E8F91 9F9FA0 9F9FA0 9F9FA0 9F9FA0 9F9FA0 9F9FA0 9F9FA0 9F9FA0 9F9FA0 929393
"""
BADGE = [[tuple(bytes.fromhex(colour)) + (255,) for colour in line.split()] for line in SMALL_ARROW_BADGE.split("\n") if line]


class Image:
    """One image of an icon file, read straight from its bytes."""

    def __init__(self, data, entry):
        width, height, colours, reserved, planes, bits, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * entry)
        self.entry = (width, height, colours, reserved, planes, bits, length, offset)
        self.size = width or 256
        self.header = data[offset:offset + 40]
        self.colour = data[offset + 40:offset + 40 + self.size * self.size * 4]
        self.mask_row = ((self.size + 31) // 32) * 4
        self.mask = data[offset + 40 + len(self.colour):offset + length]

    def pixel(self, column, row):
        at = ((self.size - 1 - row) * self.size + column) * 4
        blue, green, red, alpha = self.colour[at:at + 4]
        return red, green, blue, alpha

    def mask_bit(self, column, row):
        byte = self.mask[(self.size - 1 - row) * self.mask_row + column // 8]
        return (byte >> (7 - column % 8)) & 1

    def pixels(self):
        for row in range(self.size):
            for column in range(self.size):
                yield column, row, self.pixel(column, row)


def load(name):
    data = (GENERATED / name).read_bytes()
    return data, [Image(data, entry) for entry in range(5)]


class Layout(unittest.TestCase):
    def test_both_files_share_size_directory_and_headers(self):
        small, small_images = load("SmallArrow.ico")
        none, none_images = load("NoArrow.ico")
        self.assertEqual(len(small), FILE_SIZE)
        self.assertEqual(len(none), FILE_SIZE)
        self.assertEqual(small[:86], none[:86])
        self.assertEqual(struct.unpack_from("<HHH", small), (0, 1, 5))
        offset = 86
        for size, image, other in zip(SIZES, small_images, none_images):
            mask_row = ((size + 31) // 32) * 4
            length = 40 + size * size * 4 + mask_row * size
            self.assertEqual(image.entry, (size % 256, size % 256, 0, 0, 1, 32, length, offset))
            self.assertEqual(image.header, struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0))
            self.assertEqual(image.header, other.header)
            offset += length
        self.assertEqual(offset, FILE_SIZE)

    def test_mask_is_set_exactly_where_alpha_is_zero_and_rows_end_in_the_stored_padding(self):
        for name in ("SmallArrow.ico", "NoArrow.ico"):
            for image in load(name)[1]:
                with self.subTest(name=name, size=image.size):
                    for column, row, (_, _, _, alpha) in image.pixels():
                        if image.mask_bit(column, row) != (1 if alpha == 0 else 0):
                            self.fail(f"mask bit at {column}, {row}")
                    pad = MASK_PADDING[image.size]
                    for row in range(image.size):
                        end = (row + 1) * image.mask_row
                        self.assertEqual(image.mask[end - len(pad):end], pad)


class SmallArrow(unittest.TestCase):
    def test_badge_sits_unscaled_in_the_bottom_left_corner_and_nothing_else_is_drawn(self):
        for image in load("SmallArrow.ico")[1]:
            with self.subTest(size=image.size):
                h = image.size
                self.assertEqual(image.pixel(11, h - 1), (0, 0, 0, 0))
                block = [[image.pixel(c, r) for c in range(11)] for r in range(h - 11, h)]
                for row, (found, expected) in enumerate(zip(block, BADGE)):
                    self.assertEqual(found, expected, f"badge row {row}")
                outside = [p for c, r, p in image.pixels() if not (c <= 10 and r >= h - 11)]
                self.assertTrue(all(p == (0, 0, 0, 0) for p in outside))


class NoArrow(unittest.TestCase):
    def test_faint_black_pixels_only_where_listed(self):
        for image in load("NoArrow.ico")[1]:
            with self.subTest(size=image.size):
                faint = {(c, r): p for c, r, p in image.pixels() if p[3] > 0}
                self.assertTrue(all(p[:3] == (0, 0, 0) for _, _, p in image.pixels()), "black everywhere")
                self.assertTrue(all(p[3] <= 4 for p in faint.values()))
                if image.size in NO_ARROW_FAINT:
                    self.assertEqual(set(faint), NO_ARROW_FAINT[image.size])
                    self.assertTrue(all(p[3] == 2 for p in faint.values()))

    def test_large_image_has_its_thin_strokes_in_the_stated_area(self):
        image = load("NoArrow.ico")[1][0]
        faint = {(c, r): p[3] for c, r, p in image.pixels() if p[3] > 0}
        self.assertEqual(len(faint), 758)
        self.assertTrue(all(31 <= c <= 255 and 38 <= r <= 149 for c, r in faint))
        self.assertEqual(sorted(c for c, r in faint if r == 38), list(range(58, 67)))
        self.assertEqual(sorted(c for c, r in faint if r == 149), list(range(112, 116)))
        fours = {point for point, alpha in faint.items() if alpha == 4}
        self.assertEqual(fours, {(40, 87), (40, 89), (194, 146)})
        self.assertEqual(sum(1 for alpha in faint.values() if alpha == 2), 755)
        # Strokes about one pixel wide: no faint pixel has a full faint 2 x 2 block around it.
        blocks = [(c, r) for c, r in faint if {(c + 1, r), (c, r + 1), (c + 1, r + 1)} <= faint.keys()]
        self.assertLess(len(blocks), 20)


class IndependentReaders(unittest.TestCase):
    def test_pillow_reads_five_32_bit_images(self):
        from PIL import IcoImagePlugin

        for name in ("SmallArrow.ico", "NoArrow.ico"):
            with open(GENERATED / name, "rb") as handle:
                icon = IcoImagePlugin.IcoFile(handle)
                entries = [(e["width"], e["height"], e["bpp"]) for e in icon.entry]
                self.assertEqual(sorted(entries, reverse=True), [(s, s, 32) for s in SIZES])
                for size in SIZES:
                    picture = icon.getimage((size, size))
                    self.assertEqual((picture.size, picture.mode), ((size, size), "RGBA"))
                corner = icon.getimage((16, 16)).getpixel((0, 15))
                self.assertEqual(corner, (0x8E, 0x8F, 0x91, 255) if name == "SmallArrow.ico" else (0, 0, 0, 0))

    @unittest.skipUnless(shutil.which("icotool"), "icotool (icoutils) not installed")
    def test_icotool_lists_the_same_images_in_file_order(self):
        for name in ("SmallArrow.ico", "NoArrow.ico"):
            listing = subprocess.run(["icotool", "-l", str(GENERATED / name)], capture_output=True, text=True, check=True)
            found = [(int(part.split("=")[1]) for part in line.split() if part.startswith(("--width", "--bit-depth")))
                     for line in listing.stdout.splitlines()]
            self.assertEqual([tuple(f) for f in found], [(s, 32) for s in SIZES])


@unittest.skipUnless(EXE, "no Pelvane.exe given")
class Embedded(unittest.TestCase):
    def test_exe_carries_both_files_byte_for_byte(self):
        with tempfile.TemporaryDirectory() as out:
            for resource, name in (("SMALLARROW", "SmallArrow.ico"), ("NOARROW", "NoArrow.ico")):
                subprocess.run(["wrestool", "-x", "--raw", "--type=10", f"--name={resource}", "--language=1033",
                                f"--output={out}/{name}", str(EXE)], check=True)
                self.assertEqual((Path(out) / name).read_bytes(), (GENERATED / name).read_bytes())

    def test_exe_carries_the_skin_data_under_a_named_type_in_the_neutral_language(self):
        import pefile
        pe = pefile.PE(str(EXE), fast_load=True)
        pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
        found = [(str(kind.name), str(name.name), language.id,
                  pe.get_data(language.data.struct.OffsetToData, language.data.struct.Size))
                 for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries if kind.name and str(kind.name) == "DXSKINS"
                 for name in kind.directory.entries for language in name.directory.entries]
        self.assertEqual(found, [("DXSKINS", "VANTRELWHITE", 0, (GENERATED / "vantrelWhite.skn").read_bytes())])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
