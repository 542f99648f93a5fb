#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz, address and undefined
# behaviour sanitizers) and runs each for SECONDS (default 60) on its corpus
# in build-fuzz/corpus/<target>, seeded with sound inputs and near misses.
# A crash leaves its input in build-fuzz/crashes/; reproduce it with
#   build-fuzz/fuzz/<target> build-fuzz/crashes/<target>-crash-...
# Exits 1 when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."
duration=${1:-60}
case "$duration" in ''|*[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2 ;; esac

scripts/install-deps.sh clang

# The fuzzer runtime comes with compiler-rt, which Debian packages apart.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' >"$probe/p.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
  version=$(clang++ --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n1)
  scripts/install-deps.sh "libclang-rt-${version}-dev"
fi

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DBUNDLET_FUZZ=ON -DBUNDLET_TESTS=OFF \
  -DBUNDLET_STATIC_SFX=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
targets=(archive_fuzz flow_text_fuzz licence_texts_fuzz terminal_fuzz extension_block_fuzz
         cp437_fuzz run_fuzz tool_fuzz key_field_fuzz pack_text_fuzz)
cmake --build build-fuzz --target "${targets[@]}" bundlet_fuzz_seeds

corpus=build-fuzz/corpus
mkdir -p "$corpus" build-fuzz/crashes
build-fuzz/fuzz/bundlet_fuzz_seeds "$corpus"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
declare -A max_len=([archive_fuzz]=8192 [flow_text_fuzz]=4096 [licence_texts_fuzz]=9000 [terminal_fuzz]=8192
                   [extension_block_fuzz]=4096 [cp437_fuzz]=4096 [run_fuzz]=16384 [tool_fuzz]=16384
                   [key_field_fuzz]=4096 [pack_text_fuzz]=8192)
found=()
for target in "${targets[@]}"; do
  echo
  echo "== $target: ${duration} s"
  log=build-fuzz/$target.log
  # A target the seed maker has no seeds for starts from an empty corpus.
  mkdir -p "$corpus/$target"
  if build-fuzz/fuzz/"$target" "$corpus/$target" -max_total_time="$duration" \
       -max_len="${max_len[$target]}" -timeout=10 -print_final_stats=1 \
       -artifact_prefix="build-fuzz/crashes/$target-" >"$log" 2>&1; then
    grep -E '^#[0-9]+' "$log" | tail -n1
  else
    found+=("$target")
    grep -E -A40 'ERROR|fuzz finding|runtime error|Test unit written' "$log" | head -n 60
  fi
  echo "corpus: $(ls "$corpus/$target" | wc -l) inputs; full log: $log"
done

if [ ${#found[@]} -gt 0 ]; then
  echo
  echo "Findings in: ${found[*]} (inputs in build-fuzz/crashes/)"
  exit 1
fi
