// Faults the system itself gives, for a test process (a forked child or a
// program a test starts): a seccomp filter that makes one system call fail.
#pragma once

#include <cstdint>

namespace bundlet {

// From here on, system call `number` of this process fails with `error`:
// every call, or, with `flag`, only the calls whose argument `argument`
// (from 0) has one of `flag`'s bits set. False when the system takes no
// seccomp filter.
bool fail_system_call(int number, int error, int argument = 0, uint32_t flag = 0);

}  // namespace bundlet
