#!/usr/bin/env bash
# Builds Bundlet and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUNDLET_TESTS=ON >/dev/null
cmake --build build
cd build
ctest --output-on-failure --no-tests=error -j2
