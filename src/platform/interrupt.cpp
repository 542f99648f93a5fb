#include "platform/interrupt.h"

#include <signal.h>
#include <unistd.h>

namespace bundlet {
namespace {

const int HANDLED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile sig_atomic_t recorded_signal = 0;
volatile sig_atomic_t suspend_requested = 0;

constexpr int MAX_CLEANUPS = 8;
void (*cleanups[MAX_CLEANUPS])();
int cleanup_count = 0;

// The first signal decides the exit status.
void record_signal(int signal_number) {
  if (recorded_signal == 0) recorded_signal = signal_number;
}

void record_suspend(int) { suspend_requested = 1; }

// Handles `signal_number` with `handler`, unless whoever started us had it
// ignored (nohup, a background job): then it stays ignored.
void handle_unless_ignored(int signal_number, void (*handler)(int)) {
  struct sigaction old {};
  sigaction(signal_number, nullptr, &old);
  if (old.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int other : HANDLED_SIGNALS) sigaddset(&action.sa_mask, other);
  // No SA_RESTART: a blocking call returns with EINTR, so the record is seen
  // at once.
  action.sa_flags = 0;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void install_signal_handlers() {
  for (int signal_number : HANDLED_SIGNALS) handle_unless_ignored(signal_number, record_signal);
  handle_unless_ignored(SIGTSTP, record_suspend);
}

int pending_signal() { return recorded_signal; }

bool take_suspend_request() {
  if (!suspend_requested) return false;
  suspend_requested = 0;
  return true;
}

void stop_process() {
  struct sigaction ours {};
  sigaction(SIGTSTP, nullptr, &ours);
  signal(SIGTSTP, SIG_DFL);
  // In a process group without a job-control shell the stop is discarded,
  // and the run goes on at once.
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
}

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
