#!/usr/bin/env python3
"""Interrupts `bundlet pack` in the middle of a large bundle: it must end by
the signal and leave neither the bundle nor its temporary file, and an old
bundle of that name must stay as it was.

    check_pack_interrupted.py BUNDLET
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

bundlet = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what)


def writing(pid, folder):
    if any(n.startswith(".bundlet-") for n in os.listdir(folder)):
        return True
    try:
        fds = os.listdir("/proc/%d/fd" % pid)
    except OSError:
        return False
    for fd in fds:
        try:
            if os.readlink("/proc/%d/fd/%s" % (pid, fd)).startswith(folder + "/"):
                return True
        except OSError:
            pass
    return False


with tempfile.TemporaryDirectory() as work:
    text = os.path.join(work, "text.txt")
    with open(text, "w") as f:
        f.write("Interrupted pack\n")
    big = os.path.join(work, "BIG.BIN")
    with open(big, "wb") as f:
        f.truncate(2 << 30)  # 2 GiB, sparse: nothing is stored
    out_dir = os.path.join(work, "out")
    os.mkdir(out_dir)
    output = os.path.join(out_dir, "SETUP")
    with open(output, "w") as f:
        f.write("old bundle")
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        pack = subprocess.Popen([bundlet, "pack", "-o", output, "--description", text,
                                 "--licence", text, "--copyright", text, big],
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        # Signalled once the bundle is being written: an unnamed file in the
        # output's folder is open (or a temporary name stands, where the file
        # system has no unnamed files).
        deadline = time.time() + 60
        while time.time() < deadline and pack.poll() is None and \
                not writing(pack.pid, out_dir):
            time.sleep(0.005)
        check(pack.poll() is None, "pack was still writing when signalled")
        pack.send_signal(sig)
        pack.wait(60)
        check(pack.returncode == -sig, "pack ended by %s, not %s" % (sig.name, pack.returncode))
        check(os.listdir(out_dir) == ["SETUP"], "%s left %s" % (sig.name, os.listdir(out_dir)))
        with open(output) as f:
            check(f.read() == "old bundle", "%s changed the old bundle" % sig.name)

print("%d problems" % len(failures))
sys.exit(1 if failures else 0)
