// The three glibc symbols that g++'s own C++ runtime (libstdc++.a,
// libgcc_eh.a, built on glibc) refers to, for a program linked on musl,
// which lacks them. Without any one of them the link fails.
#include "driver/musl_runtime.h"

#include <link.h>
#include <sys/random.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" {

// libstdc++ reads this to skip atomic operations (reference counts of
// shared pointers, std::locale and the like) in a program that has never
// started a thread. 0 says "perhaps several threads", which is always
// right: the atomic operations are then simply always taken.
char __libc_single_threaded = 0;

// std::random_device draws from it. Nothing in the stub makes one, so no
// link asks for it today (and --gc-sections drops it); should something
// come to, the link would fail without it. It gives the kernel's random
// bytes, never a constant, and ends the run rather than go on without them.
uint32_t arc4random(void) {
  uint32_t value;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&value);
  size_t got = 0;
  while (got < sizeof value) {
    ssize_t n = getrandom(bytes + got, sizeof value - got, 0);
    if (n <= 0) std::abort();
    got += size_t(n);
  }
  return value;
}

namespace {

struct FindObject {
  uintptr_t pc;
  dl_find_object* result;
  bool found;
};

int find_in_object(dl_phdr_info* info, size_t, void* data) {
  FindObject& find = *static_cast<FindObject*>(data);
  uintptr_t start = UINTPTR_MAX, end = 0, eh_frame = 0;
  bool holds_pc = false;
  for (size_t i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    uintptr_t from = info->dlpi_addr + segment.p_vaddr;
    if (segment.p_type == PT_LOAD) {
      uintptr_t to = from + segment.p_memsz;
      if (from < start) start = from;
      if (to > end) end = to;
      if (find.pc >= from && find.pc < to) holds_pc = true;
    } else if (segment.p_type == PT_GNU_EH_FRAME) {
      eh_frame = from;
    }
  }
  if (!holds_pc) return 0;
  find.result->dlfo_flags = 0;
  find.result->dlfo_map_start = reinterpret_cast<void*>(start);
  find.result->dlfo_map_end = reinterpret_cast<void*>(end);
  find.result->dlfo_link_map = nullptr;
  find.result->dlfo_eh_frame = reinterpret_cast<void*>(eh_frame);
  find.found = true;
  return 1;
}

}  // namespace

// The unwinder's look-up (musl_runtime.h), answered from musl's
// dl_iterate_phdr.
int _dl_find_object(void* pc, dl_find_object* result) {
  FindObject find{reinterpret_cast<uintptr_t>(pc), result, false};
  dl_iterate_phdr(find_in_object, &find);
  return find.found ? 0 : -1;
}

}  // extern "C"
