#!/usr/bin/env bash
# Builds Bundlet (Release: the stub every bundle carries has no debugging
# information), packs the demo bundle from examples/ and runs it in a scratch
# directory, as someone who downloaded it would.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUNDLET_TESTS=OFF >/dev/null
cmake --build build-demo --target bundlet bundlet-sfx
mkdir -p build-demo/demo
build-demo/src/tool/bundlet pack -o build-demo/demo/DEMOKIT \
  --description examples/description.txt \
  --licence examples/licence.txt \
  --copyright examples/copyright.txt \
  examples/files/README.TXT examples/files/DATA.BIN
build-demo/src/tool/bundlet list build-demo/demo/DEMOKIT
scratch=$(mktemp -d "${TMPDIR:-/tmp}/bundlet-demo.XXXXXX")
cp build-demo/demo/DEMOKIT "$scratch/"
echo
if [ -t 0 ] && [ -t 1 ]; then
  echo "Running the bundle in $scratch (the acceptance word is AGREE)."
  (cd "$scratch" && ./DEMOKIT) && status=0 || status=$?
  case $status in
    1) echo "The bundle ended with status 1: a finished install (or the licence declined; see the README's exit statuses)." ;;
    *) echo "The bundle ended with status $status (see the README's exit statuses)." ;;
  esac
  echo "$scratch now holds:"
  ls -l "$scratch"
else
  echo "No terminal here: run it yourself with  cd $scratch && ./DEMOKIT"
fi
