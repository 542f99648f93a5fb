/*
 * Installs a seccomp BPF filter on the calling process so that one system call returns a chosen
 * errno, either on every call or only when one argument has any of the given flag bits. A filter,
 * once set, cannot be removed, and it holds for the rest of the process and the children it makes.
 */
#include "testing/system_call_faults.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>

#include <cstddef>

namespace bundlet {

bool fail_system_call(int number, int error, int argument, uint32_t flag) {
  constexpr uint32_t FAIL = SECCOMP_RET_ERRNO;
  // The errno is masked to the SECCOMP_RET_DATA bits and carried in the data part of the return
  // value.
  uint32_t failure = FAIL | (static_cast<uint32_t>(error) & SECCOMP_RET_DATA);
  // The low word of the argument, on a little-endian machine.
  uint32_t argument_at = static_cast<uint32_t>(offsetof(seccomp_data, args) + 8 * argument);
  sock_filter every[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(number), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, failure),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_filter flagged[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(number), 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument_at),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, flag, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, failure),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog filter{};
  if (flag == 0) {
    filter = {static_cast<unsigned short>(sizeof every / sizeof every[0]), every};
  } else {
    filter = {static_cast<unsigned short>(sizeof flagged / sizeof flagged[0]), flagged};
  }
  // No-new-privileges must be set before the filter, because an unprivileged process cannot
  // install a seccomp filter without it.
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

}  // namespace bundlet
