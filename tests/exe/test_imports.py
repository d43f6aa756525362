#!/usr/bin/python3
"""The DLLs Pelvane.exe imports. It runs as administrator, and Windows resolves
an import by searching the executable's folder first unless the DLL is one it
always maps from the system folder: a planted copy of any other DLL would run
elevated before the program's first statement.

usage: test_imports.py PELVANE_EXE
"""
import sys
import unittest
import xml.etree.ElementTree as ElementTree

import pefile

EXE = sys.argv[1] if len(sys.argv) > 1 else None

# KnownDLLs on every Windows the manifest names, Vista to 10: the loader maps
# them from the system folder whatever lies beside the executable. Left out on
# purpose: gdiplus (a KnownDLL only on later systems), version, dwmapi and
# uxtheme (never); those are loaded at run time by their system path.
KNOWN_DLLS = {
    "advapi32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
    "shell32.dll", "shlwapi.dll", "user32.dll",
}
# Not a KnownDLL, but the manifest binds it to the side-by-side assembly.
BOUND_BY_MANIFEST = {"comctl32.dll": ("Microsoft.Windows.Common-Controls", "6.0.0.0")}
RT_MANIFEST = 24


def imported_dlls(pe):
    """Every DLL named by the import and the delay-import tables, in lower case."""
    pe.parse_data_directories(directories=[
        pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"],
        pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT"],
        pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"],
    ])
    names = set()
    for table in ("DIRECTORY_ENTRY_IMPORT", "DIRECTORY_ENTRY_DELAY_IMPORT"):
        for entry in getattr(pe, table, []):
            names.add(entry.dll.decode("ascii").lower())
    return names


def manifest_assemblies(pe):
    """(name, version) of each dependent assembly of the manifest resource."""
    for kind in getattr(pe, "DIRECTORY_ENTRY_RESOURCE").entries:
        if kind.id != RT_MANIFEST:
            continue
        for name in kind.directory.entries:
            for language in name.directory.entries:
                data = language.data.struct
                text = pe.get_data(data.OffsetToData, data.Size)
                root = ElementTree.fromstring(text)
                for identity in root.iter("{urn:schemas-microsoft-com:asm.v1}assemblyIdentity"):
                    yield identity.get("name"), identity.get("version")


@unittest.skipUnless(EXE, "no Pelvane.exe given")
class Imports(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pe = pefile.PE(EXE, fast_load=True)
        cls.dlls = imported_dlls(cls.pe)

    def test_the_reader_sees_the_imports(self):
        self.assertIn("kernel32.dll", self.dlls)

    def test_every_imported_dll_comes_from_the_system_folder(self):
        allowed = KNOWN_DLLS | set(BOUND_BY_MANIFEST)
        self.assertEqual(sorted(self.dlls - allowed), [],
                         "imported, yet searched for beside the executable first")

    def test_a_dll_allowed_through_the_manifest_is_bound_by_it(self):
        assemblies = set(manifest_assemblies(self.pe))
        for dll, assembly in BOUND_BY_MANIFEST.items():
            if dll in self.dlls:
                with self.subTest(dll=dll):
                    self.assertIn(assembly, assemblies)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
