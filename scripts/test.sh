#!/usr/bin/env bash
# Builds Bundlet in build-test/ (its own folder: the README's build/ stays as
# the developer configured it, Release for installing) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUNDLET_TESTS=ON >/dev/null
cmake --build build-test
cd build-test
ctest --output-on-failure --no-tests=error -j2
