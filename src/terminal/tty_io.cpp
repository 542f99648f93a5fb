/*
 * Records the two terminal signals in flags that their handlers set and the functions here read
 * and clear, waits on descriptors with every signal held until ppoll swaps in the caller's mask,
 * and opens a second write descriptor on the terminal of standard output. The flags only change
 * once handle_terminal_signals has installed the handlers. Holding the signals across the check of
 * the records and the wait means one that arrives in between interrupts ppoll instead of waiting
 * out the timeout.
 */
#include "terminal/tty_io.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/interrupt.h"

namespace bundlet {
namespace {

// What the terminal's own signal handlers record: a new size (SIGWINCH) and
// a continue after a stop (SIGCONT), whoever stopped the run. Only the
// functions below touch them.
volatile sig_atomic_t size_changed = 0;
volatile sig_atomic_t continued = 0;

void note_size_change(int) { size_changed = 1; }
void note_continue(int) { continued = 1; }

// True only for a character device whose device number matches `device`, so a path that reaches
// some other terminal or file is refused.
bool same_device(int descriptor, const struct stat& device) {
  struct stat status {};
  return fstat(descriptor, &status) == 0 && S_ISCHR(status.st_mode) && status.st_rdev == device.st_rdev;
}

}  // namespace

void handle_terminal_signals() {
  struct sigaction action {};
  // Every other signal is held while either handler runs.
  sigfillset(&action.sa_mask);
  // Restarted: the file layer's calls go on undisturbed; the waits use
  // ppoll, which a handler always interrupts.
  action.sa_flags = SA_RESTART;
  action.sa_handler = note_size_change;
  sigaction(SIGWINCH, &action, nullptr);
  action.sa_handler = note_continue;
  sigaction(SIGCONT, &action, nullptr);
}

bool take_size_change() {
  if (!size_changed) return false;
  size_changed = 0;
  return true;
}

bool continue_recorded() { return continued != 0; }

bool take_continue() {
  if (!continued) return false;
  continued = 0;
  return true;
}

int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // 2 s and 5 ns give 2'000'000'005.
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

int wait_ready(pollfd* fds, nfds_t count, int64_t timeout_ns, bool terminal_events) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  int ready = 0;
  bool recorded = pending_signal() != 0 || (terminal_events && (size_changed || continued));
  if (!recorded) {
    timespec limit{};
    if (timeout_ns >= 0) {
      // 1'500'000'000 ns splits into 1 s and 500'000'000 ns.
      limit.tv_sec = static_cast<time_t>(timeout_ns / 1'000'000'000);
      limit.tv_nsec = static_cast<long>(timeout_ns % 1'000'000'000);
    }
    ready = ppoll(fds, count, timeout_ns >= 0 ? &limit : nullptr, &previous);
    // An interrupted wait reports 0, like a timeout, so the caller goes on to look at the records.
    if (ready < 0 && (errno == EINTR || errno == EAGAIN)) ready = 0;
  }
  // Signals held meanwhile are delivered here, before the return.
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return ready;
}

int open_private_output() {
  struct stat device {};
  if (fstat(STDOUT_FILENO, &device) != 0 || !S_ISCHR(device.st_mode)) return -1;
  // The first attempt opens /dev/tty, the second the name ttyname_r gives for standard output.
  char name[256] = "/dev/tty";
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt == 1 && ttyname_r(STDOUT_FILENO, name, sizeof name) != 0) break;
    int descriptor = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) continue;
    // A descriptor numbered 0 to 2 is closed, not kept, so it never takes the place of a standard
    // stream.
    if (descriptor > STDERR_FILENO && same_device(descriptor, device)) return descriptor;
    close(descriptor);
  }
  return -1;
}

}  // namespace bundlet
