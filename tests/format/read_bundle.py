#!/usr/bin/env python3
"""An independent reader of Bundlet bundles, written from archive/FORMAT.md.

Prints what `bundlet list` prints, from the bytes alone:
    read_bundle.py BUNDLE
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xxh3 import xxh3_64  # noqa: E402

RECORD = struct.Struct("<13sIIHH")  # name, size, offset, date, time
RECORD_SIZE = RECORD.size  # 25
MAX_RECORDS = 56
ROLES = ["image", "description", "licence", "copyright"]
BLOCK_SIGNATURE = b"\x89BUNDLET"
FOOTER = struct.Struct("<HHIQ8s")  # count, record size, length, own checksum, signature
BLOCK_RECORD = struct.Struct("<QH")  # checksum, mode; the rest of a record is ignored
MAX_NAMED_AREA = 256
NAMED_KINDS = {1: "publisher", 2: "product"}  # other kinds are skipped
MAX_NAME = 40


def shown(name):
    """The name with every byte outside printable ASCII written as \\xHH."""
    return "".join(chr(b) if 0x20 <= b < 0x7F else "\\x%02x" % b for b in name)


class Entry:
    def __init__(self, position, raw):
        name, self.size, self.offset, self.date, self.time = RECORD.unpack(raw)
        self.position = position
        self.name = name[:12].split(b"\0")[0].rstrip(b" ")
        self.role = ROLES[position] if position < len(ROLES) else "file"
        self.checksum = None  # from the extension block, when there is one
        self.mode = None

    def modified(self):
        if self.date == 0:
            return "-"
        d, t = self.date, self.time
        return "%04d-%02d-%02d %02d:%02d:%02d" % (
            (d >> 9) + 1980, (d >> 5) & 15, d & 31, t >> 11, (t >> 5) & 63, (t & 31) * 2)


class Block:
    def __init__(self, offset, raw, record_size):
        self.offset = offset
        self.raw = raw
        self.record_size = record_size
        self.names = {}  # "publisher", "product": bytes in code page 437


class Bundle:
    def __init__(self, data):
        self.data = data
        if len(data) < RECORD_SIZE:
            raise ValueError("shorter than one index record")
        trailer = Entry(0, data[-RECORD_SIZE:])
        position = trailer.offset
        self.entries = []
        for i in range(MAX_RECORDS):
            raw = data[position + i * RECORD_SIZE:position + (i + 1) * RECORD_SIZE]
            if len(raw) != RECORD_SIZE:
                raise ValueError("index table runs past the end of the file")
            if raw[:3].upper() == b"FIT":
                break
            self.entries.append(Entry(i, raw))
        else:
            raise ValueError("no trailer within 56 records")
        self.table_offset = position
        self.block = self.read_block()

    def read_block(self):
        """The extension block before the table, or None when there is none.
        Raises ValueError for a damaged one."""
        end = self.table_offset
        if end < FOOTER.size or self.data[end - 8:end] != BLOCK_SIGNATURE:
            return None
        count, record_size, length, checksum, _ = FOOTER.unpack(self.data[end - FOOTER.size:end])
        if not 12 <= record_size <= 64 or count >= MAX_RECORDS:
            raise ValueError("extension block: bad record size or count")
        named = length - count * record_size - FOOTER.size
        if not 0 <= named <= MAX_NAMED_AREA or length > end:
            raise ValueError("extension block: bad length")
        raw = self.data[end - length:end]
        if xxh3_64(raw[:length - 16]) != checksum:
            raise ValueError("extension block: its checksum differs")
        if count != len(self.entries):
            raise ValueError("extension block: describes %d entries, the index %d"
                             % (count, len(self.entries)))
        block = Block(end - length, raw, record_size)
        block.names = self.read_names(raw[:named])
        for position, entry in enumerate(self.entries):
            entry.checksum, mode = BLOCK_RECORD.unpack_from(raw, named + position * record_size)
            entry.mode = mode & 0o777
        return block

    @staticmethod
    def read_names(area):
        """The named records that fill `area`: kind, length, bytes each."""
        names = {}
        at = 0
        while at < len(area):
            if len(area) - at < 2 or len(area) - at - 2 < area[at + 1]:
                raise ValueError("extension block: named records do not fill their room")
            kind, length = area[at], area[at + 1]
            name = area[at + 2:at + 2 + length]
            at += 2 + length
            if kind not in NAMED_KINDS:
                continue
            if not 1 <= length <= MAX_NAME or any(b < 0x20 or b == 0x7F for b in name):
                raise ValueError("extension block: a %s name that is none" % NAMED_KINDS[kind])
            names[NAMED_KINDS[kind]] = name
        return names

    def damaged_entries(self):
        """Positions of the entries whose bytes differ from their checksum."""
        return [e.position for e in self.entries
                if xxh3_64(self.entry_bytes(e.position)) != e.checksum]

    def entry_bytes(self, position):
        entry = self.entries[position]
        return self.data[entry.offset:entry.offset + entry.size]

    def accept_word(self):
        """The word of the licence header, or None when there is no header."""
        licence = self.entry_bytes(2)
        if not licence.startswith(b"@"):
            return None
        return licence[1:].split(b"@")[0][:45]

    def listing(self, long=False):
        """What `bundlet list` prints; `long` adds offsets and checksums."""
        def row(*cells):
            entry, name, size, offset, modified, mode, checksum, role = cells
            if long:
                return "%5s  %-12s  %10s  %10s  %-19s  %4s  %-16s  %s" % cells
            return "%5s  %-12s  %10s  %-19s  %4s  %s" % (entry, name, size, modified, mode, role)
        lines = [row("entry", "name", "size", "offset", "modified", "mode", "checksum", "role")]
        for e in self.entries:
            mode = checksum = "-"
            if self.block is not None:
                checksum = "%016x" % e.checksum
                if e.role == "file":
                    mode = "%04o" % e.mode
            lines.append(row(e.position, shown(e.name), e.size, e.offset, e.modified(), mode,
                             checksum, e.role))
        if self.block is None:
            lines.append("no extension block: no checksums or permission bits recorded")
        names = self.block.names if self.block is not None else {}
        for kind, standing in (("publisher", "the notice names Vantor"),
                               ("product", "the messages say Bundlet")):
            if kind in names:
                lines.append('%s: "%s"' % (kind, names[kind].decode("cp437")))
            else:
                lines.append("%s: none (%s)" % (kind, standing))
        word = self.accept_word()
        if word is None:
            lines.append('acceptance word: none (the licence has no "@" header)')
        else:
            lines.append('acceptance word: "%s"' % word.decode("cp437"))
        return "\n".join(lines) + "\n"

    def document(self, path, verified=False):
        """What `bundlet list --json` (or, `verified`, `verify --json`) prints,
        as Python values. Only a bundle that runs is verified here."""
        word = self.accept_word()
        damaged = self.damaged_entries() if verified and self.block is not None else []
        entries = []
        for e in self.entries:
            entry = {
                "entry": e.position, "name": e.name.decode("cp437"), "role": e.role,
                "size": e.size, "offset": e.offset,
                "modified": None if e.date == 0 else e.modified().replace(" ", "T"),
                "mode": None, "checksum": None,
            }
            if self.block is not None:
                entry["checksum"] = "%016x" % e.checksum
                if e.role == "file":
                    entry["mode"] = "%04o" % e.mode
            if verified:
                entry["damaged"] = None if self.block is None else e.position in damaged
            entries.append(entry)
        names = self.block.names if self.block is not None else {}
        document = {"bundle": path, "extension_block": self.block is not None,
                    "accept_word": None if word is None else word.decode("cp437"),
                    "publisher": names["publisher"].decode("cp437") if "publisher" in names else None,
                    "product": names["product"].decode("cp437") if "product" in names else None,
                    "entries": entries}
        if verified:
            document["ok"] = not damaged
            document["problem"] = None
        return document


def main(argv):
    if len(argv) != 2:
        print("usage: read_bundle.py BUNDLE", file=sys.stderr)
        return 2
    with open(argv[1], "rb") as f:
        bundle = Bundle(f.read())
    sys.stdout.write(bundle.listing())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
