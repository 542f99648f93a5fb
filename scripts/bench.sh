#!/usr/bin/env bash
# Builds the benchmarks in a Release build (build-bench) and prints their
# figures, then the peak memory of whole install runs of a small and a large
# bundle. Arguments are passed to the benchmark program (for instance
# --benchmark_filter=Copy).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh libbenchmark-dev time

cmake -S . -B build-bench -G Ninja -DBUNDLET_BENCHMARKS=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench --target bundlet_bench bundlet_install_run bundlet_terminal_run

echo
echo "== Benchmarks"
# Debian's libbenchmark warns that it was built as DEBUG: that concerns the
# timing library's own code, not the code measured.
build-bench/bench/bundlet_bench "$@"

echo
echo "== Whole install runs (real file layer, scripted terminal): peak memory"
for mib in 64 512; do
  log=$(mktemp)
  if ! /usr/bin/time -v build-bench/bench/bundlet_install_run "$mib" 8 >"$log.out" 2>"$log"; then
    cat "$log.out" "$log" >&2
    rm -f "$log" "$log.out"
    exit 1
  fi
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log")
  echo "$(cat "$log.out"); peak resident memory ${peak} KiB"
  rm -f "$log" "$log.out"
done

echo
echo "== The real stub at a pseudo-terminal: start-up and page turns"
build-bench/bench/bundlet_terminal_run
