/*
 * Closes descriptors through system_call, and moves a descriptor numbered 0 to 2 up to the lowest
 * free one from 3.
 */
#include "platform/system_call.h"

#include <fcntl.h>
#include <unistd.h>

namespace bundlet {

int close_descriptor(int descriptor) {
  long result = system_call([&] { return ::close(descriptor); }, false);
  // Interrupted, the descriptor is released all the same.
  return result == 0 || result == -EINTR;
}

long off_standard_streams(long descriptor) {
  if (descriptor < 0 || descriptor > 2) return descriptor;
  // F_DUPFD_CLOEXEC with 3 gives the lowest free descriptor at or above 3, closed on exec.
  long moved = system_call([&] { return ::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 3); });
  close_descriptor(int(descriptor));
  return moved;
}

}  // namespace bundlet
