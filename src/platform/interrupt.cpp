#include "platform/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace bundlet {
namespace {

// Signals sent by the kernel for a fault of the program itself. Sent by
// someone else they end the run like any other; raised by a fault they keep
// their previous disposition, since returning would only repeat the fault.
const int FAULT_SIGNALS[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};

// Every other signal whose default action ends the process, the real-time
// ones apart. SIGPIPE and SIGXFSZ are ignored instead, so that a closed pipe
// or a file size limit is a failed write.
const int ENDING_SIGNALS[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM, SIGTERM,
                              SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR};

volatile sig_atomic_t recorded_signal = 0;
volatile sig_atomic_t suspend_requested = 0;
struct sigaction previous[NSIG];

// The clean-up registry (see interrupt.h). Written only outside handlers;
// the count is raised after the entry is in place, so a handler never runs a
// half-made entry.
constexpr int MAX_CLEANUPS = 8;
void (*cleanups[MAX_CLEANUPS])();
volatile sig_atomic_t cleanup_count = 0;

bool is_fault_signal(int signal_number) {
  for (int s : FAULT_SIGNALS)
    if (s == signal_number) return true;
  return false;
}

// Each clean-up is taken off before it runs: one that meets a signal again
// ends the process without running the clean-ups twice.
void run_cleanups() {
  while (cleanup_count > 0) {
    cleanup_count = cleanup_count - 1;
    cleanups[cleanup_count]();
  }
}

// A fault of the program itself, raised by the kernel, gets its previous
// disposition back: returning repeats the fault, which then takes its course.
bool give_fault_back(int signal_number, const siginfo_t* info) {
  bool sent = info != nullptr && info->si_code <= 0 && info->si_pid != getpid();
  if (!is_fault_signal(signal_number) || sent) return false;
  sigaction(signal_number, &previous[signal_number], nullptr);
  return true;
}

// The first signal decides the exit status.
void record_signal(int signal_number, siginfo_t* info, void*) {
  if (give_fault_back(signal_number, info)) return;
  if (recorded_signal == 0) recorded_signal = signal_number;
}

// Cleans up and ends the process by the signal itself: its default action,
// delivered once the handler has unblocked it.
void end_at_once(int signal_number, siginfo_t* info, void*) {
  if (give_fault_back(signal_number, info)) return;
  run_cleanups();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  _exit(128 + signal_number);  // not reached
}

void record_suspend(int, siginfo_t*, void*) { suspend_requested = 1; }

// Handles `signal_number` with `handler`, unless whoever started us had it
// ignored (nohup, a background job): then it stays ignored.
void handle_unless_ignored(int signal_number, void (*handler)(int, siginfo_t*, void*)) {
  if (sigaction(signal_number, nullptr, &previous[signal_number]) != 0) return;
  if (previous[signal_number].sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_sigaction = handler;
  sigfillset(&action.sa_mask);
  // No SA_RESTART: a blocking call returns with EINTR, so the record is seen
  // at once.
  action.sa_flags = SA_SIGINFO;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void install_signal_handlers(SignalEnding ending) {
  auto handler = ending == END_AT_ONCE ? end_at_once : record_signal;
  for (int signal_number : FAULT_SIGNALS) handle_unless_ignored(signal_number, handler);
  for (int signal_number : ENDING_SIGNALS) handle_unless_ignored(signal_number, handler);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    handle_unless_ignored(signal_number, handler);
  }
  // Without a terminal, Ctrl-Z keeps its default: the process simply stops.
  if (ending == END_AT_NEXT_CHECK) handle_unless_ignored(SIGTSTP, record_suspend);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int signal_number : {SIGPIPE, SIGXFSZ}) sigaction(signal_number, &ignore, nullptr);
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
  if (cleanup_count == MAX_CLEANUPS) return;
  cleanups[cleanup_count] = cleanup;
  cleanup_count = cleanup_count + 1;
}

void terminate_for_signal(int signal_number) {
  run_cleanups();
  _exit(128 + signal_number);
}

}  // namespace bundlet
