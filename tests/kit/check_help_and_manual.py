#!/usr/bin/env python3
"""Checks that the tool's help, its manual page and its bash completion tell
the same commands and options, and that the manual formats without warnings.

    check_help_and_manual.py BUNDLET MANUAL COMPLETION
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

bundlet, manual_path, completion_path = sys.argv[1:4]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what)


def run(*words):
    return subprocess.run(list(words), capture_output=True, text=True)


with open(manual_path, encoding="utf-8") as f:
    # The manual's source writes a hyphen as "\-".
    manual = f.read().replace("\\-", "-")
with open(completion_path, encoding="utf-8") as f:
    completion = f.read()

overview = run(bundlet, "--help")
check(overview.returncode == 0 and overview.stderr == "", "bundlet --help exits 0, quietly")
commands = re.findall(r"^(?:usage:| ) *bundlet (\w+)", overview.stdout, re.M)
check(len(commands) >= 4, "bundlet --help names the commands: " + overview.stdout)
manual_commands = re.findall(r"^\.B bundlet (\w+)$", manual, re.M)
check(manual_commands == commands,
      "the manual's synopsis names %s, the help %s" % (manual_commands, commands))

for command in commands:
    help = run(bundlet, command, "--help")
    check(help.returncode == 0 and help.stderr == "", command + " --help exits 0, quietly")
    check(help.stdout.startswith("usage: bundlet " + command), command + " --help shows its usage")
    check(re.search(r"^\.B %s$" % command, manual, re.M) is not None,
          "the manual describes " + command)
    check(re.search(r"\b%s\b" % command, completion) is not None, "completion knows " + command)
    for option in sorted(set(re.findall(r"(?<![\w-])(--?[a-z][a-z-]*)", help.stdout))):
        check(option in manual, "the manual tells %s of %s" % (option, command))
        check(option in completion, "completion offers %s of %s" % (option, command))



def complete(words, folder):
    """What the completion offers for the last of `words`, run in `folder`."""
    listed = " ".join("'%s'" % word for word in words)
    script = ('source "$1"; COMP_WORDS=(%s); COMP_CWORD=%d; _bundlet; '
              'printf "%%s\\n" "${COMPREPLY[@]}"' % (listed, len(words) - 1))
    done = subprocess.run(["bash", "-c", script, "bash", os.path.abspath(completion_path)],
                          capture_output=True, text=True, cwd=folder)
    return sorted(line for line in done.stdout.split("\n") if line)


# bash splits "--licence=FILE" at "=" into three words.
with tempfile.TemporaryDirectory() as folder:
    open(os.path.join(folder, "licence.txt"), "w").close()
    open(os.path.join(folder, "tfile"), "w").close()
    os.mkdir(os.path.join(folder, "target"))
    for words, expected in [
        (["bundlet", "pack", "--licence", "=", "li"], ["licence.txt"]),
        (["bundlet", "pack", "--licence", "="], ["licence.txt", "target", "tfile"]),
        (["bundlet", "pack", "--licence", "li"], ["licence.txt"]),
        (["bundlet", "extract", "B", "--directory", "=", "t"], ["target"]),
        (["bundlet", "extract", "B", "-C", "t"], ["target"]),
    ]:
        offered = complete(words, folder)
        check(offered == expected, "completion of %s offers %s, not %s" % (words, expected, offered))

if shutil.which("groff"):
    formatted = run("groff", "-man", "-ww", "-z", manual_path)
    check(formatted.returncode == 0 and formatted.stderr == "",
          "the manual formats without warnings: " + formatted.stderr)
if shutil.which("man"):
    shown = run("man", "-l", "-Tutf8", manual_path)
    check(shown.returncode == 0 and "EXIT STATUS" in re.sub(".\b", "", shown.stdout),
          "man -l shows the manual")

print("%d problems" % len(failures))
sys.exit(1 if failures else 0)
