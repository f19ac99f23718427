#!/usr/bin/env python3
"""Prints the hardening flags of Windows DLLs as a table, read from their PE
headers, and fails when a flag that the build sets is missing from one.

Usage: pe_flags.py [--expect FLAG,FLAG,...] DLL...

Flags:
  DYNAMIC_BASE, HIGH_ENTROPY_VA, NX_COMPAT, NO_SEH, GUARD_CF: the optional
      header's DLL characteristics;
  SAFESEH: a load-config directory with a table of safe exception handlers
      (x86);
  LOAD_CONFIG: a load-config directory at all;
  CET_COMPAT: the extended DLL characteristics in the debug directory;
  RO_IMPORTS: the import directory and the import address table lie in
      sections that are not writable;
  NO_TLS_CALLBACKS: no thread-local-storage callbacks (the loader calls none
      before or beside the entry routine).
An expected flag that does not apply to a DLL (HIGH_ENTROPY_VA and NO_SEH,
SAFESEH on the other architecture) is not asked of it.
"""
import os
import struct
import sys

DLL_CHARACTERISTICS = {
    "HIGH_ENTROPY_VA": 0x0020,
    "DYNAMIC_BASE": 0x0040,
    "NX_COMPAT": 0x0100,
    "NO_SEH": 0x0400,
    "GUARD_CF": 0x4000,
}
COLUMNS = ["DYNAMIC_BASE", "HIGH_ENTROPY_VA", "NX_COMPAT", "NO_SEH", "SAFESEH", "GUARD_CF",
           "CET_COMPAT", "LOAD_CONFIG", "RO_IMPORTS", "NO_TLS_CALLBACKS"]
ONLY_X86 = {"NO_SEH", "SAFESEH"}
ONLY_X64 = {"HIGH_ENTROPY_VA"}
IMAGE_SCN_MEM_WRITE = 0x80000000
IMAGE_DEBUG_TYPE_EX_DLLCHARACTERISTICS = 20
CET_COMPAT = 0x0001


class Image:
    def __init__(self, path):
        with open(path, "rb") as file:
            self.data = file.read()
        header = struct.unpack_from("<I", self.data, 0x3C)[0]
        if self.data[header:header + 4] != b"PE\0\0":
            raise ValueError(f"{path}: not a PE image")
        machine, sections, _, _, _, optional_size, _ = struct.unpack_from(
            "<HHIIIHH", self.data, header + 4)
        optional = header + 24
        magic = struct.unpack_from("<H", self.data, optional)[0]
        self.pe32_plus = magic == 0x20B
        self.x86 = machine == 0x14C
        self.characteristics = struct.unpack_from("<H", self.data, optional + 70)[0]
        self.image_base = (struct.unpack_from("<Q", self.data, optional + 24)[0] if self.pe32_plus
                           else struct.unpack_from("<I", self.data, optional + 28)[0])
        directories = optional + (112 if self.pe32_plus else 96)
        count = struct.unpack_from("<I", self.data, directories - 4)[0]
        self.directories = [struct.unpack_from("<II", self.data, directories + 8 * i)
                            for i in range(count)]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            entry = table + 40 * i
            name = self.data[entry:entry + 8].rstrip(b"\0").decode("ascii", "replace")
            size, address, raw_size, raw_offset = struct.unpack_from("<IIII", self.data, entry + 8)
            flags = struct.unpack_from("<I", self.data, entry + 36)[0]
            self.sections.append((name, address, max(size, raw_size), raw_offset, flags))

    def directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def section_of(self, rva):
        for section in self.sections:
            if section[1] <= rva < section[1] + section[2]:
                return section
        return None

    def offset(self, rva):
        section = self.section_of(rva)
        return None if section is None else section[3] + rva - section[1]

    def pointer(self, rva):
        offset = self.offset(rva)
        if self.pe32_plus:
            return struct.unpack_from("<Q", self.data, offset)[0]
        return struct.unpack_from("<I", self.data, offset)[0]

    def flags(self):
        flags = {name for name, bit in DLL_CHARACTERISTICS.items() if self.characteristics & bit}
        load_config_rva, load_config_size = self.directory(10)
        if load_config_rva:
            flags.add("LOAD_CONFIG")
            # SEHandlerTable and SEHandlerCount of the 32-bit load config.
            if self.x86 and load_config_size >= 72:
                table, handlers = struct.unpack_from("<II", self.data,
                                                     self.offset(load_config_rva) + 64)
                if table:
                    flags.add("SAFESEH")
        debug_rva, debug_size = self.directory(6)
        for entry in range(debug_size // 28):
            offset = self.offset(debug_rva) + 28 * entry
            kind, size, _, raw = struct.unpack_from("<IIII", self.data, offset + 12)
            if kind == IMAGE_DEBUG_TYPE_EX_DLLCHARACTERISTICS and size >= 4:
                if struct.unpack_from("<I", self.data, raw)[0] & CET_COMPAT:
                    flags.add("CET_COMPAT")
        import_sections = [self.section_of(self.directory(index)[0]) for index in (1, 12)
                           if self.directory(index)[0]]
        if all(not section[4] & IMAGE_SCN_MEM_WRITE for section in import_sections):
            flags.add("RO_IMPORTS")
        if self.tls_callbacks() == 0:
            flags.add("NO_TLS_CALLBACKS")
        return flags

    def tls_callbacks(self):
        tls_rva = self.directory(9)[0]
        if not tls_rva:
            return 0
        # AddressOfCallBacks: the fourth pointer of the TLS directory.
        width = 8 if self.pe32_plus else 4
        callbacks = self.pointer(tls_rva + 3 * width)
        count = 0
        while callbacks and self.pointer(callbacks - self.image_base + count * width):
            count += 1
        return count


def main(arguments):
    expected = set()
    if arguments[:1] == ["--expect"]:
        expected = set(filter(None, arguments[1].split(",")))
        arguments = arguments[2:]
    unknown = expected - set(COLUMNS)
    if unknown or not arguments:
        print(__doc__.strip() if not unknown else f"unknown flag: {', '.join(sorted(unknown))}",
              file=sys.stderr)
        return 64
    names = {path: os.path.join(*os.path.normpath(path).split(os.sep)[-2:]) for path in arguments}
    width = max(len(name) for name in names.values())
    print(f"{'':{width}}  " + " ".join(COLUMNS) + "  BYTES")
    missing = []
    for path in arguments:
        image = Image(path)
        flags = image.flags()
        cells = []
        for column in COLUMNS:
            applies = not (column in ONLY_X86 and not image.x86) and not (
                column in ONLY_X64 and image.x86)
            cell = ("yes" if column in flags else "no") if applies else "-"
            cells.append(f"{cell:^{len(column)}}")
            if applies and column in expected and column not in flags:
                missing.append(f"{path}: {column}")
        print(f"{names[path]:{width}}  " + " ".join(cells) + f"  {len(image.data)}")
    for line in missing:
        print(f"missing: {line}", file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
