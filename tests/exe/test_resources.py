#!/usr/bin/python3
"""Pelvane.exe's resources as an independent reader (pefile) finds them: the
whole table, the application icon, the manifest and the version block.

usage: test_resources.py PELVANE_EXE GENERATED_DIR SOURCE_DIR FILE_VERSION PRODUCT_VERSION
"""
import re
import struct
import sys
import unittest
import xml.etree.ElementTree as ET
from pathlib import Path

import pefile

EXE, GENERATED, SOURCE = (Path(a) for a in sys.argv[1:4])
FILE_VERSION, PRODUCT_VERSION = sys.argv[4:6]
sys.path.insert(0, str(SOURCE / "tools"))
from make_pictures import logo_mark  # noqa: E402  (the one drawing of the mark)

RT_ICON, RT_RCDATA, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 10, 14, 16, 24
ENGLISH, NEUTRAL = 1033, 0
ICON_SIZES = (256, 48, 32, 24, 16)
ICON_BYTES = (270376, 9640, 4264, 2440, 1128)

# type, name, language, size (None: our own format, its size is not the one to match)
TABLE = [
    (RT_MANIFEST, 1, ENGLISH, len((SOURCE / "res/Pelvane.manifest").read_bytes())),
    (RT_VERSION, 1, ENGLISH, len((GENERATED / "version.bin").read_bytes())),
    (RT_GROUP_ICON, "MAINICON", ENGLISH, 76),
    *[(RT_ICON, number, ENGLISH, size) for number, size in enumerate(ICON_BYTES, 1)],
    (RT_RCDATA, "NOARROW", ENGLISH, 287934),
    (RT_RCDATA, "SMALLARROW", ENGLISH, 287934),
    (RT_RCDATA, "TFRMPELVANE", NEUTRAL, None),
    ("DXSKINS", "VANTRELWHITE", NEUTRAL, None),
]
# What the program asks for; Windows matches resource names without regard to case.
LOOKUPS = [(RT_RCDATA, "SmallArrow"), (RT_RCDATA, "NoArrow"), (RT_RCDATA, "TfrmPelvane"), ("DXSKINS", "vantrelWhite")]


def read_resources(pe):
    found = {}
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        kind_key = str(kind.name) if kind.name is not None else kind.id
        for name in kind.directory.entries:
            name_key = str(name.name) if name.name is not None else name.id
            for language in name.directory.entries:
                entry = language.data.struct
                found[(kind_key, name_key, language.id)] = pe.get_data(entry.OffsetToData, entry.Size)
    return found


PE = pefile.PE(str(EXE))
RESOURCES = read_resources(PE)


def resource(kind, name):
    matches = [data for (k, n, _), data in RESOURCES.items() if (k, n) == (kind, name)]
    assert len(matches) == 1, f"{kind}/{name}: {len(matches)} entries"
    return matches[0]


class Table(unittest.TestCase):
    def test_every_row_is_there_with_its_language_and_size(self):
        for kind, name, language, size in TABLE:
            with self.subTest(kind=kind, name=name):
                key = (kind, name, language)
                self.assertTrue(key in RESOURCES, f"{key} missing; carried: {sorted(map(str, RESOURCES))}")
                if size is not None:
                    self.assertEqual(len(RESOURCES[key]), size)
                else:
                    self.assertGreater(len(RESOURCES[key]), 0)

    def test_nothing_beyond_the_table_is_carried(self):
        extra = set(RESOURCES) - {(kind, name, language) for kind, name, language, _ in TABLE}
        self.assertEqual(extra, set(), "no image library, nothing of a platform library")

    def test_names_are_stored_upper_case_so_the_program_s_lookups_find_them(self):
        stored_names = [name for kind, name, _ in RESOURCES if isinstance(name, str)]
        stored_names += [kind for kind, _, _ in RESOURCES if isinstance(kind, str)]
        self.assertEqual([name for name in stored_names if name != name.upper()], [])
        table = {(kind, name) for kind, name, _, _ in TABLE}
        for kind, name in LOOKUPS:
            with self.subTest(name=name):
                self.assertIn((kind, name.upper()), table)

    def test_embedded_files_are_the_generated_ones_byte_for_byte(self):
        for kind, name, path in [(RT_MANIFEST, 1, SOURCE / "res/Pelvane.manifest"),
                                 (RT_VERSION, 1, GENERATED / "version.bin"),
                                 (RT_RCDATA, "TFRMPELVANE", GENERATED / "frmPelvane.dfm")]:
            with self.subTest(name=name, kind=kind):
                self.assertEqual(resource(kind, name), path.read_bytes())


class Icon(unittest.TestCase):
    def test_group_lists_five_32_bit_images_from_largest_to_smallest(self):
        group = resource(RT_GROUP_ICON, "MAINICON")
        self.assertEqual(struct.unpack_from("<HHH", group), (0, 1, 5))
        for index, (size, length) in enumerate(zip(ICON_SIZES, ICON_BYTES)):
            with self.subTest(size=size):
                entry = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * index)
                stored = 0 if size == 256 else size
                self.assertEqual(entry, (stored, stored, 0, 0, 1, 32, length, index + 1))

    def test_each_image_is_a_bottom_up_bgra_bitmap_with_its_mask_and_shows_the_logo_mark(self):
        for number, size in enumerate(ICON_SIZES, 1):
            with self.subTest(size=size):
                data = resource(RT_ICON, number)
                self.assertNotEqual(data[:8], b"\x89PNG\r\n\x1a\n")
                header = struct.unpack_from("<IiiHHIIiiII", data)
                self.assertEqual(header[:6], (40, size, 2 * size, 1, 32, 0))
                colour = data[40:40 + size * size * 4]
                mask = data[40 + len(colour):]
                stride = (size + 31) // 32 * 4
                self.assertEqual(len(mask), stride * size)
                mark = logo_mark(size)
                for y in range(size):
                    stored_row = size - 1 - y   # bottom-up
                    for x in range(size):
                        blue, green, red, alpha = colour[(stored_row * size + x) * 4:][:4]
                        self.assertEqual((red, green, blue, alpha), mark[y][x], f"pixel {x},{y}")
                        bit = (mask[stored_row * stride + x // 8] >> (7 - x % 8)) & 1
                        self.assertEqual(bit, 1 if alpha == 0 else 0, f"mask {x},{y}")
                    self.assertFalse(any(mask[stored_row * stride + (size + 7) // 8:(stored_row + 1) * stride]),
                                     "mask rows padded with zeros")

    def test_background_is_transparent_and_the_mark_reads_at_16_pixels(self):
        mark = logo_mark(16)
        self.assertEqual(mark[0][0][3], 0)
        self.assertEqual(mark[15][15][3], 0)
        opaque = [pixel for row in mark for pixel in row if pixel[3] == 255]
        light = [p for p in opaque if min(p[:3]) >= 200]
        blue = [p for p in opaque if p[2] >= 150 and p[0] <= 60]
        self.assertGreaterEqual(len(light), 8, "the chevron survives at 16 pixels")
        self.assertGreaterEqual(len(blue), 100)


NS = {"v1": "urn:schemas-microsoft-com:asm.v1", "v3": "urn:schemas-microsoft-com:asm.v3",
      "compat": "urn:schemas-microsoft-com:compatibility.v1"}
SUPPORTED_OS = ["{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
                "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"]


class Manifest(unittest.TestCase):
    """Wine ignores the execution level, so only this shows it is still asked for."""

    @classmethod
    def setUpClass(cls):
        cls.data = resource(RT_MANIFEST, 1)
        cls.root = ET.fromstring(cls.data)

    def test_is_standalone_utf8_with_the_three_sections_in_order(self):
        self.assertTrue(self.data.startswith(b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'))
        self.data.decode("utf-8")
        self.assertEqual(self.root.tag, "{%s}assembly" % NS["v1"])
        self.assertEqual(self.root.attrib, {"manifestVersion": "1.0"})
        self.assertEqual([child.tag for child in self.root],
                         ["{%s}dependency" % NS["v1"], "{%s}trustInfo" % NS["v3"], "{%s}compatibility" % NS["compat"]])

    def test_depends_on_common_controls_6(self):
        identities = self.root.findall("v1:dependency/v1:dependentAssembly/v1:assemblyIdentity", NS)
        self.assertEqual([i.attrib for i in identities], [{
            "type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
            "publicKeyToken": "6595b64144ccf1df", "language": "*", "processorArchitecture": "*"}])

    def test_requires_administrator_without_ui_access(self):
        levels = self.root.findall("v3:trustInfo/v3:security/v3:requestedPrivileges/v3:requestedExecutionLevel", NS)
        self.assertEqual([level.attrib for level in levels], [{"level": "requireAdministrator", "uiAccess": "false"}])

    def test_lists_the_five_supported_systems_in_order(self):
        systems = self.root.findall("compat:compatibility/compat:application/compat:supportedOS", NS)
        self.assertEqual([system.attrib for system in systems], [{"Id": guid} for guid in SUPPORTED_OS])
        self.assertEqual(len(self.root.find("compat:compatibility", NS)), 1)

    def test_declares_no_identity_and_no_dpi_awareness(self):
        self.assertIsNone(self.root.find("v1:assemblyIdentity", NS))
        every_tag = {element.tag.split("}")[-1] for element in self.root.iter()}
        self.assertFalse(every_tag & {"windowsSettings", "dpiAware", "dpiAwareness"})
        self.assertEqual(len(self.root.findall(".//{*}application")), 1, "only the compatibility list's")
        self.assertNotIn(b"dpi", self.data.lower())


class Version(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        PE.parse_data_directories([pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
        cls.fixed = PE.VS_FIXEDFILEINFO[0]
        cls.info = PE.FileInfo[0]

    def test_fixed_part_carries_the_project_version(self):
        numbers = [int(part) for part in FILE_VERSION.split(".")]
        product = [int(part) for part in PRODUCT_VERSION.split(".")]
        f = self.fixed
        self.assertEqual((f.Signature, f.StrucVersion), (0xFEEF04BD, 0x00010000))
        self.assertEqual((f.FileVersionMS, f.FileVersionLS),
                         (numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3]))
        self.assertEqual((f.ProductVersionMS, f.ProductVersionLS),
                         (product[0] << 16 | product[1], product[2] << 16 | product[3]))
        self.assertEqual((f.FileFlagsMask, f.FileFlags, f.FileOS, f.FileType, f.FileSubtype, f.FileDateMS,
                          f.FileDateLS), (0x3F, 0, 4, 1, 0, 0, 0))

    def test_one_string_table_with_the_six_keys_in_order(self):
        tables = [t for info in self.info if info.Key == b"StringFileInfo" for t in info.StringTable]
        self.assertEqual([t.LangID for t in tables], [b"040904E4"])
        major, minor = FILE_VERSION.split(".")[:2]
        entries = [(k.decode(), v.decode()) for k, v in tables[0].entries.items()]
        self.assertEqual([key for key, _ in entries],
                         ["CompanyName", "FileDescription", "FileVersion", "LegalCopyright", "ProductName",
                          "ProductVersion"])
        values = dict(entries)
        self.assertEqual(values["CompanyName"], "vantrel software gmbh")
        self.assertEqual(values["FileDescription"], "vantrel Pelvane")
        self.assertEqual(values["FileVersion"], f"{major}.{minor}.0.0")
        self.assertEqual(values["ProductName"], "Pelvane")
        self.assertEqual(values["ProductVersion"], ".".join(PRODUCT_VERSION.split(".")[:2]))
        self.assertIn("vantrel software gmbh", values["LegalCopyright"])
        self.assertRegex(values["LegalCopyright"], r"\b20\d\d\s*[-\u2013]\s*20\d\d\b", "the years")

    def test_one_translation_us_english_windows_latin_1(self):
        variables = [v for info in self.info if info.Key == b"VarFileInfo" for v in info.Var]
        self.assertEqual([v.entry for v in variables], [{b"Translation": "0x0409 0x04e4"}])


class Lean(unittest.TestCase):
    def test_no_debug_data_no_symbols_no_time_stamp(self):
        names = [section.Name.rstrip(b"\0").decode() for section in PE.sections]
        self.assertFalse([n for n in names if n.startswith((".debug", ".zdebug", "/"))], names)
        self.assertEqual(PE.FILE_HEADER.PointerToSymbolTable, 0)
        self.assertEqual(PE.FILE_HEADER.NumberOfSymbols, 0)
        self.assertEqual(PE.FILE_HEADER.TimeDateStamp, 0)
        self.assertEqual(PE.DIRECTORY_ENTRY_RESOURCE.struct.TimeDateStamp, 0)
        self.assertEqual(PE.OPTIONAL_HEADER.DATA_DIRECTORY[6].Size, 0, "no debug directory")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
