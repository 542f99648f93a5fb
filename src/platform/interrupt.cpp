#include "platform/interrupt.h"

#include <signal.h>
#include <unistd.h>

namespace bundlet {
namespace {

const int HANDLED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile sig_atomic_t recorded_signal = 0;

constexpr int MAX_CLEANUPS = 8;
void (*cleanups[MAX_CLEANUPS])();
int cleanup_count = 0;

// The first signal decides the exit status.
void record_signal(int signal_number) {
  if (recorded_signal == 0) recorded_signal = signal_number;
}

}  // namespace

void install_signal_handlers() {
  struct sigaction action {};
  action.sa_handler = record_signal;
  sigemptyset(&action.sa_mask);
  for (int signal_number : HANDLED_SIGNALS) sigaddset(&action.sa_mask, signal_number);
  // No SA_RESTART: a blocking call returns with EINTR, so the record is seen
  // at once.
  action.sa_flags = 0;
  for (int signal_number : HANDLED_SIGNALS) {
    struct sigaction old {};
    sigaction(signal_number, nullptr, &old);
    // A signal ignored by whoever started us (nohup, a background job) stays
    // ignored.
    if (old.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }
}

int pending_signal() { return recorded_signal; }

void at_signal_exit(void (*cleanup)()) {
  for (int i = 0; i < cleanup_count; ++i)
    if (cleanups[i] == cleanup) return;
  if (cleanup_count < MAX_CLEANUPS) cleanups[cleanup_count++] = cleanup;
}

void terminate_for_signal(int signal_number) {
  // Each cleanup is taken off before it runs: one that meets the signal
  // again ends the process without running the cleanups twice.
  while (cleanup_count > 0) cleanups[--cleanup_count]();
  _exit(128 + signal_number);
}

}  // namespace bundlet
