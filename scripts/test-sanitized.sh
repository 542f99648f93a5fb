#!/usr/bin/env bash
# Builds Bundlet with AddressSanitizer and UndefinedBehaviorSanitizer (in
# build-asan) and runs every test against that build. Any finding fails
# the test that met it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# The stub links the shared glibc libraries here, not musl: a sanitized
# program cannot be static, and the sanitizers' runtimes are built on glibc.
# The stub's code is the same; the musl build is tested by scripts/test.sh.
# -O1 with line tables only: a quicker build, and findings still name their lines.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUNDLET_TESTS=ON \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DBUNDLET_STATIC_SFX=OFF -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-asan
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd build-asan
# A sanitized stub links the shared libraries: the tests of the static stub
# itself (its size, a run in an empty root) are for the normal build.
ctest --output-on-failure --no-tests=error -j2 -E '(^|/)(SfxNewRoot|SfxStub)\.'

