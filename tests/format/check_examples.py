#!/usr/bin/env python3
"""Packs examples/ with the built bundlet and checks the bundle with the
independent reader: the same listing as `bundlet list`, every entry byte for
byte as its source, the files' modification times, and the extension block
byte for byte: each entry's XXH3-64 and each file's permission bits.

    check_examples.py BUNDLET EXAMPLES_DIR WORK_DIR
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from read_bundle import BLOCK_SIGNATURE, Bundle  # noqa: E402
from xxh3 import xxh3_64  # noqa: E402

# Modes the example files are packed with: one program, one private file.
# Set-id and sticky bits are never stored.
PACKED_MODES = {"DATA.BIN": 0o4640, "README.TXT": 0o755}

failures = []
checks = 0


def check(condition, what):
    global checks
    checks += 1
    if not condition:
        failures.append(what)
        print("FAILED: " + what)


def run(*words):
    return subprocess.run(list(words), capture_output=True, text=True)


def dos_time(path):
    local = time.localtime(os.stat(path).st_mtime)
    if not 1980 <= local.tm_year <= 2107:
        return 0, 0
    date = (local.tm_year - 1980) << 9 | local.tm_mon << 5 | local.tm_mday
    return date, local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec // 2


def text_entry(path):
    with open(path, encoding="utf-8", newline="") as f:
        text = f.read()
    return text.encode("cp437")


def main(bundlet, examples, work):
    os.makedirs(work, exist_ok=True)
    bundle_path = os.path.join(work, "DEMOKIT")
    files_dir = os.path.join(work, "files")
    shutil.rmtree(files_dir, ignore_errors=True)
    shutil.copytree(os.path.join(examples, "files"), files_dir)
    files = [os.path.join(files_dir, name) for name in sorted(os.listdir(files_dir))]
    for path in files:
        os.chmod(path, PACKED_MODES.get(os.path.basename(path), 0o644))
    texts = [os.path.join(examples, name)
             for name in ("description.txt", "licence.txt", "copyright.txt")]
    packed = run(bundlet, "pack", "-o", bundle_path, "--description", texts[0],
                 "--licence", texts[1], "--copyright", texts[2], *files)
    check(packed.returncode == 0, "pack succeeds: " + packed.stderr.strip())
    if packed.returncode != 0:
        return
    with open(bundle_path, "rb") as f:
        bundle = Bundle(f.read())

    listed = run(bundlet, "list", bundle_path)
    check(listed.returncode == 0, "list succeeds")
    check(listed.stdout == bundle.listing(),
          "bundlet list matches the reader:\n" + listed.stdout + "---\n" + bundle.listing())
    check(max(len(line) for line in listed.stdout.splitlines()) < 80, "list fits 80 columns")
    long_listed = run(bundlet, "list", "--long", bundle_path)
    check(long_listed.stdout == bundle.listing(long=True),
          "bundlet list --long matches the reader:\n" + long_listed.stdout)
    verified = run(bundlet, "verify", bundle_path)
    check(verified.stdout == "ok\n", "verify says ok: " + verified.stderr.strip())
    check_json(bundlet, bundle, bundle_path, work)

    check(len(bundle.entries) == 4 + len(files), "one entry per text and file")
    with open(os.path.join(os.path.dirname(bundlet), "bundlet-sfx"), "rb") as f:
        check(bundle.entry_bytes(0) == f.read(), "entry 0 is the stub beside the tool")
    check(bundle.entries[0].offset == 0, "the image starts the file")
    for position, path in enumerate(texts, start=1):
        check(bundle.entry_bytes(position) == text_entry(path),
              "text entry %d is %s in code page 437" % (position, path))
    for position, path in enumerate(files, start=4):
        entry = bundle.entries[position]
        with open(path, "rb") as f:
            check(bundle.entry_bytes(position) == f.read(), "%s byte for byte" % path)
        check(entry.name == os.path.basename(path).encode(), "%s stored by its base name" % path)
        check((entry.date, entry.time) == dos_time(path), "%s keeps its date and time" % path)
    check(bundle.accept_word() == b"AGREE", "the licence carries its word")
    check_block(bundle, files)
    check_names(bundlet, texts, files, work)


def check_names(bundlet, texts, files, work):
    """The publisher's names in their records, read apart; unknown kinds skipped."""
    path = os.path.join(work, "NAMED")
    packed = run(bundlet, "pack", "-o", path, "--description", texts[0], "--licence", texts[1],
                 "--copyright", texts[2], "--publisher", "Acme Widgets Inc.",
                 "--product", "Acme™", *files)
    check(packed.returncode == 0, "pack with names succeeds: " + packed.stderr.strip())
    if packed.returncode != 0:
        return
    with open(path, "rb") as f:
        bundle = Bundle(f.read())
    check(bundle.block.names == {"publisher": b"Acme Widgets Inc.", "product": b"Acme(TM)"},
          "the names are read back: %r" % bundle.block.names)
    named = bundle.data[bundle.block.offset:bundle.block.offset + 2 + 17 + 2 + 8]
    check(named == b"\x01\x11Acme Widgets Inc.\x02\x08Acme(TM)",
          "named records lead the block: %r" % named)
    listed = run(bundlet, "list", path)
    check(listed.stdout == bundle.listing(),
          "bundlet list matches the reader:\n" + listed.stdout + "---\n" + bundle.listing())
    listed_json = run(bundlet, "list", "--json", path)
    check(json.loads(listed_json.stdout) == bundle.document(path),
          "list --json names the publisher and product as the reader reads them")
    # A record of a kind the reader does not know is skipped.
    area = b"\x09\x03xyz" + bundle.block.raw[:bundle.block.raw.index(b"\x02\x08")]
    check(Bundle.read_names(area) == {"publisher": b"Acme Widgets Inc."},
          "an unknown kind is skipped")


def check_json(bundlet, bundle, bundle_path, work):
    """list --json and verify --json say what the reader reads from the bytes,
    for the sound bundle and for one with a damaged file."""
    damaged_path = os.path.join(work, "DAMAGED")
    damaged = bytearray(bundle.data)
    damaged[bundle.entries[4].offset] ^= 0x01
    with open(damaged_path, "wb") as f:
        f.write(damaged)
    for path, status in [(bundle_path, 0), (damaged_path, 1)]:
        with open(path, "rb") as f:
            read = Bundle(f.read())
        for command, verified in [("list", False), ("verify", True)]:
            done = run(bundlet, command, "--json", path)
            try:
                document = json.loads(done.stdout)
            except ValueError as error:
                check(False, "%s --json prints JSON: %s\n%s" % (command, error, done.stdout))
                continue
            want = read.document(path, verified)
            check(document == want, "%s --json of %s matches the reader:\n%s\n---\n%s"
                  % (command, path, document, want))
            check(done.returncode == (status if verified else 0),
                  "%s --json of %s ends with %d" % (command, path, done.returncode))


def expected_block(bundle, files):
    """The extension block as the format describes it, built here apart."""
    modes = [0, 0, 0, 0] + [os.stat(path).st_mode & 0o777 for path in files]
    records = b"".join(struct.pack("<QHH", xxh3_64(bundle.entry_bytes(e.position)), mode, 0)
                       for e, mode in zip(bundle.entries, modes))
    length = len(records) + 24
    head = records + struct.pack("<HHI", len(bundle.entries), 12, length)
    return head + struct.pack("<Q", xxh3_64(head)) + BLOCK_SIGNATURE


def check_block(bundle, files):
    check(bundle.block is not None, "the bundle has an extension block")
    if bundle.block is None:
        return
    last = bundle.entries[-1]
    check(bundle.block.offset == last.offset + last.size,
          "the block follows the last entry and ends at the table")
    expected = expected_block(bundle, files)
    check(bundle.data[bundle.block.offset:bundle.table_offset] == expected,
          "the block byte for byte")
    check(bundle.damaged_entries() == [], "every entry matches its checksum")
    for position, path in enumerate(files, start=4):
        want = PACKED_MODES.get(os.path.basename(path), 0o644) & 0o777
        check(bundle.entries[position].mode == want,
              "%s keeps its permission bits: %o" % (path, bundle.entries[position].mode))
    # One changed byte of a file is caught; the reader of the index alone sees nothing.
    damaged = bytearray(bundle.data)
    damaged[bundle.entries[5].offset] ^= 0x20
    check(Bundle(bytes(damaged)).damaged_entries() == [5], "a changed byte names its entry")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    main(*sys.argv[1:])
    print("%d passed, %d failed" % (checks - len(failures), len(failures)))
    sys.exit(1 if failures else 0)
