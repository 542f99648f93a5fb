// The one place where errno becomes a result, for every system call of the
// file layer: the call's own result when it succeeded, else minus the error
// number. A call interrupted by a signal lets a pending termination signal
// end the run, then is made again, except close, which releases the
// descriptor even when interrupted.
#pragma once

#include <cerrno>

#include "platform/interrupt.h"

namespace bundlet {

template <typename Call>
long system_call(Call call, bool repeat_interrupted = true) {
  for (;;) {
    long result = call();
    if (result >= 0) return result;
    int error = errno;
    if (error != EINTR || !repeat_interrupted) return -error;
    check_signal();
  }
}

// Closes `descriptor`; 1, or 0 when the system reports an error.
int close_descriptor(int descriptor);

// Keeps the standard streams out of reach: a descriptor below 3 (one of them
// was closed when the program started) moves up. The descriptor, or minus
// the error number.
long off_standard_streams(long descriptor);

}  // namespace bundlet
