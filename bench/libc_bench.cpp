// What the C library itself costs the stub, in a program built as the stub
// is (bundlet_libc_bench: on musl where the stub is) and the same program on
// static glibc (bundlet_libc_bench_glibc): small allocations as the screens
// and texts make them, memcpy of pieces as large as the copy's, and the
// checksum of the payload. Prints nanoseconds per operation and MB/s; no
// streams, so that it builds on musl.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/entry_checksum.h"

namespace {

double now_ns() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

volatile uint64_t sink;

}  // namespace

int main() {
  // Strings of 8 to 263 bytes made and dropped, a few hundred alive at once.
  const int allocations = 2000000;
  std::vector<std::string> alive(256);
  double start = now_ns();
  for (int i = 0; i < allocations; ++i) {
    alive[size_t(i * 7) % alive.size()] = std::string(size_t(8 + (i * 31) % 256), char('a' + i % 26));
  }
  double allocation_ns = (now_ns() - start) / allocations;

  // 64 KiB pieces copied, 2 GiB in all: within a ring that stays in the
  // cache, and through one of 64 MiB that does not.
  const size_t piece = 64 << 10;
  std::vector<unsigned char> from(64 << 20, 1), to(64 << 20);
  const size_t copies = (size_t(2) << 30) / piece;
  double memcpy_mbs[2];
  const size_t rings[2] = {256 << 10, from.size()};
  for (int r = 0; r < 2; ++r) {
    start = now_ns();
    for (size_t i = 0; i < copies; ++i) {
      size_t at = (i * piece) % rings[r];
      std::memcpy(to.data() + at, from.data() + at, piece);
    }
    memcpy_mbs[r] = double(copies * piece) / ((now_ns() - start) / 1e9) / 1e6;
    sink = to[12345];
  }

  // The checksum over 1 GiB in 1 MiB pieces.
  bundlet::EntryChecksum checksum;
  start = now_ns();
  for (size_t done = 0; done < (size_t(1) << 30); done += (1 << 20)) {
    checksum.add(from.data() + done % from.size(), 1 << 20);
  }
  sink = checksum.value();
  double checksum_mbs = double(size_t(1) << 30) / ((now_ns() - start) / 1e9) / 1e6;

  std::printf("allocation (std::string of 8-263 bytes): %.1f ns; memcpy of 64 KiB pieces: %.0f MB/s "
              "in the cache, %.0f MB/s through memory; checksum: %.0f MB/s\n",
              allocation_ns, memcpy_mbs[0], memcpy_mbs[1], checksum_mbs);
  return 0;
}
