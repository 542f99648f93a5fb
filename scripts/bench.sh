#!/usr/bin/env bash
# Builds the benchmarks in a Release build (build-bench) and prints their
# figures, then the peak memory of whole install runs of a small and a large
# bundle. Arguments are passed to the benchmark program (for instance
# --benchmark_filter=Copy).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh libbenchmark-dev time bc file

cmake -S . -B build-bench -G Ninja -DBUNDLET_BENCHMARKS=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench --target bundlet_bench bundlet_install_run bundlet_terminal_run \
  bundlet_stub_install_run bundlet_libc_bench bundlet_libc_bench_glibc bundlet bundlet_stub
# The stub on static glibc beside it (the fallback build), to compare with
# the one on musl where build-bench has that.
cmake -S . -B build-bench-glibc -G Ninja -DBUNDLET_TESTS=OFF -DBUNDLET_SFX_LIBC=glibc \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench-glibc --target bundlet_stub >/dev/null
libc=$(sed -n 's/^BUNDLET_STUB_LIBC:INTERNAL=//p' build-bench/CMakeCache.txt)
stubs=("$libc:build-bench/src/tool/bundlet-sfx" "static glibc:build-bench-glibc/src/tool/bundlet-sfx")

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
echo "== The stub (stripped), on each C library"
for stub in "${stubs[@]}"; do
  echo "${stub%%:*}: $(stat -c %s "${stub#*:}") bytes; $(file -b "${stub#*:}" | cut -d, -f1-4)"
done

echo
echo "== The C library's own costs, in a program built as the stub is (three runs each)"
for program in "$libc:bundlet_libc_bench" "static glibc:bundlet_libc_bench_glibc"; do
  echo "${program%%:*}:"
  for i in 1 2 3; do build-bench/bench/"${program#*:}"; done
done

echo
echo "== The real stub at a pseudo-terminal: start-up and page turns"
for stub in "${stubs[@]}"; do
  echo "${stub%%:*}:"
  BUNDLET_TEST_STUB=$PWD/${stub#*:} build-bench/bench/bundlet_terminal_run
done

echo
echo "== bundlet pack of one large file: peak memory (files are streamed)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'Pack benchmark\n' >"$work/text.txt"
for mib in 16 1024; do
  truncate -s "${mib}M" "$work/BIG.BIN"
  log="$work/time.log"
  /usr/bin/time -v build-bench/src/tool/bundlet pack -o "$work/OUT" --description "$work/text.txt" \
    --licence "$work/text.txt" --copyright "$work/text.txt" "$work/BIG.BIN" >/dev/null 2>"$log"
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log")
  wall=$(sed -n 's/.*Elapsed (wall clock) time.*: //p' "$log")
  echo "pack of a $mib MiB file: $wall (m:ss), peak resident memory $peak KiB"
  rm -f "$work/OUT"
done

echo
echo "== Speed: the same payload (500 MiB in 51 files) on the same disk, each ended by sync"
# The best of three rounds of each, after a first round that makes the bundle
# and the tar and counts for nothing; every round starts with the disk synced.
speed=$(mktemp -d -p "$PWD/build-bench")
trap 'rm -rf "$work" "$speed"' EXIT
seconds() { local start end; sync; start=$(date +%s.%N); "$@"; sync; end=$(date +%s.%N); echo "$end - $start" | bc; }
best() { sort -n | head -n1; }
run_times=() cp_times=() tar_times=() peak=0
declare -A stub_times=() stub_cpus=() stub_befores=()
for round in 0 1 2 3; do
  log=$(mktemp)
  sync
  /usr/bin/time -v build-bench/bench/bundlet_install_run 500 51 "$speed" >"$log.out" 2>"$log"
  [ "$round" -gt 0 ] && run_times+=("$(sed -n 's/.*checked: \([0-9.]*\) s.*/\1/p' "$log.out")")
  round_peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log")
  [ "$round_peak" -gt "$peak" ] && peak=$round_peak
  rm -f "$log" "$log.out"
  [ -f "$speed/payload.tar" ] || tar -cf "$speed/payload.tar" -C "$speed/out" .
  rm -rf "$speed/cp" "$speed/tar" && mkdir "$speed/cp" "$speed/tar"
  cp_time=$(seconds cp "$speed"/out/* "$speed/cp/")
  tar_time=$(seconds tar -xf "$speed/payload.tar" -C "$speed/tar")
  [ "$round" -gt 0 ] && cp_times+=("$cp_time") && tar_times+=("$tar_time")
  # The same files in a real bundle of each stub, installed by the stub at a
  # pseudo-terminal: from the accepting ENTER until "Copy Complete" stands.
  for i in "${!stubs[@]}"; do
    bundle=$speed/stub$i.run
    [ -f "$bundle" ] || build-bench/src/tool/bundlet pack -o "$bundle" --stub "${stubs[$i]#*:}" \
      --description examples/description.txt --licence examples/licence.txt \
      --copyright examples/copyright.txt --accept-word AGREE "$speed"/out/* >/dev/null 2>&1
    rm -rf "$speed/in" && mkdir "$speed/in"
    sync
    read -r stub_time stub_cpu stub_before < <(build-bench/bench/bundlet_stub_install_run "$bundle" AGREE "$speed/in")
    [ "$round" -gt 0 ] && stub_times[$i]+="$stub_time " && stub_cpus[$i]+="$stub_cpu " &&
      stub_befores[$i]+="$stub_before "
  done
done
run=$(printf '%s\n' "${run_times[@]}" | best)
cp_s=$(printf '%s\n' "${cp_times[@]}" | best)
tar_s=$(printf '%s\n' "${tar_times[@]}" | best)
printf 'bundle run (checked): %.3f s   cp + sync: %.3f s   tar -xf + sync: %.3f s\n' "$run" "$cp_s" "$tar_s"
printf 'run / (cp + sync): %.2f   run / (tar + sync): %.2f   peak resident memory of a run: %s KiB\n' \
  "$(echo "$run / $cp_s" | bc -l)" "$(echo "$run / $tar_s" | bc -l)" "$peak"
for i in "${!stubs[@]}"; do
  stub_s=$(printf '%s\n' ${stub_times[$i]} | best)
  stub_cpu=$(printf '%s\n' ${stub_cpus[$i]} | best)
  stub_before=$(printf '%s\n' ${stub_befores[$i]} | best)
  printf 'the stub on %s at a pseudo-terminal: %.3f s (%s ms of its processor time)   stub / (cp + sync): %.2f\n' \
    "${stubs[$i]%%:*}" "$stub_s" "$stub_cpu" "$(echo "$stub_s / $cp_s" | bc -l)"
  printf '  before the accepting ENTER, while the licence was read: %s ms of its processor time (start-up, pages, the check of the whole payload)\n' \
    "$stub_before"
done
