// What musl_runtime.cpp gives a program linked on musl in place of glibc:
// the symbols g++'s own C++ runtime refers to.
#pragma once

extern "C" {

// libstdc++ reads this to skip atomic operations in a program that has never
// started a thread; 0 says "perhaps several threads".
extern char __libc_single_threaded;

// The unwinder's look-up of the loaded object holding a code address, and
// of that object's table of frame descriptions (the PT_GNU_EH_FRAME
// segment, which is there because the link passes --eh-frame-hdr). Every
// throw goes through it: without a right answer, every exception ends the
// program in std::terminate. The structure is glibc's on x86-64 (which has
// no dlfo_eh_dbase). 0 when `pc` lies in a loaded object, -1 when not.
struct dl_find_object {
  unsigned long long dlfo_flags;
  void* dlfo_map_start;
  void* dlfo_map_end;
  struct link_map* dlfo_link_map;
  void* dlfo_eh_frame;
  unsigned long long __dlfo_reserved[7];
};
int _dl_find_object(void* pc, dl_find_object* result);

}  // extern "C"
