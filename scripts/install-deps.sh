#!/usr/bin/env bash
# Installs what building and testing Bundlet needs on Debian, when missing,
# and any further PACKAGEs named (the benchmark and fuzz scripts ask for theirs).
set -euo pipefail
# The stub links the C and C++ libraries statically: musl (musl-tools,
# musl-dev) and g++'s own C++ runtime; the new-root test needs unshare and
# mount (setpriv drops a privilege there); the test of reproducible bundles packs in
# other time zones (tzdata); the direct-colour test compiles its terminfo entry (tic).
packages=(cmake ninja-build g++ musl-tools musl-dev libgtest-dev libvterm-dev libxxhash-dev python3
          util-linux mount tzdata ncurses-bin "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}; run as root to install them." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
fi
