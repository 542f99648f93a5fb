#!/usr/bin/env python3
"""bundlet copied away from its installation finds no stub of its own: pack
says so in one line that names --stub.

    check_tool_copied_away.py BUNDLET
"""
import os
import shutil
import subprocess
import sys
import tempfile

with tempfile.TemporaryDirectory() as folder:
    tool = os.path.join(folder, "bundlet")
    shutil.copy(sys.argv[1], tool)
    for name in ("d.txt", "l.txt", "c.txt", "FILE"):
        with open(os.path.join(folder, name), "w") as f:
            f.write("text\n")
    done = subprocess.run([tool, "pack", "-o", "OUT", "--description", "d.txt", "--licence",
                           "l.txt", "--copyright", "c.txt", "FILE"],
                          capture_output=True, text=True, cwd=folder)
    lines = done.stderr.splitlines()
    ok = (done.returncode == 1 and len(lines) == 1 and lines[0].startswith("bundlet: the stub program: ")
          and lines[0].endswith("; name the bundlet-sfx to use with --stub PATH"))
    print(done.stderr, end="")
    sys.exit(0 if ok else 1)
