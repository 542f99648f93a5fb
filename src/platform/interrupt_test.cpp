/*
 * Tests the signal handling in forked children that install the default END_AT_NEXT_CHECK handlers
 * and register a clean-up that writes one byte to a pipe. The parent signals only after a ready
 * byte, so the handlers are in place, then polls waitpid for up to five seconds and reads the pipe
 * to learn whether the clean-ups ran. The cases cover ending signals, ignored SIGPIPE and SIGXFSZ,
 * a real null-pointer fault, and a signal ignored from the start.
 */
#include "platform/interrupt.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace bundlet {
namespace {

// Set only in the child: the write end the clean-up reports through.
int cleanup_pipe = -1;
void tell_cleaned() { (void)!write(cleanup_pipe, "c", 1); }

struct Outcome {
  int status = 0;  // as waitpid gives it; -1 when the child had to be killed
  bool cleaned = false;
};

// Runs `child` in a forked process with the handlers installed and a
// cleanup registered, then sends it `signal_number` (0: none) from here.
// A child still alive after 5 seconds is killed.
template <typename Child>
Outcome run_child(Child child, int signal_number = 0) {
  int ready[2], cleaned[2];
  if (pipe(ready) != 0 || pipe(cleaned) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    cleanup_pipe = cleaned[1];
    install_signal_handlers();
    at_signal_exit(tell_cleaned);
    (void)!write(ready[1], "r", 1);
    child();
    _exit(0);
  }
  // The parent closes its write ends, so the read of `cleaned` gets end of file instead of
  // blocking when the child never wrote.
  close(ready[1]);
  close(cleaned[1]);
  char byte;
  (void)!read(ready[0], &byte, 1);
  if (signal_number) kill(pid, signal_number);
  Outcome outcome;
  int waited = 0;
  // 500 tries of 10 ms make the five seconds.
  for (int tries = 0; tries < 500 && waited == 0; ++tries) {
    waited = waitpid(pid, &outcome.status, WNOHANG);
    if (waited == 0) usleep(10000);
  }
  if (waited == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    outcome.status = -1;
  }
  outcome.cleaned = read(cleaned[0], &byte, 1) == 1;
  close(ready[0]);
  close(cleaned[0]);
  return outcome;
}

// Waits as the run's waits do: polling for a recorded signal.
void wait_for_signal() {
  for (;;) {
    check_signal();
    usleep(1000);
  }
}

TEST(Signals, EverySignalThatWouldEndTheProcessEndsItCleanly) {
  for (int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
                            SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT, SIGRTMIN,
                            SIGRTMAX, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) {
    // A fault signal sent with kill carries another pid and si_code <= 0, so it is recorded like
    // the rest, and check_signal ends the child with 128 + the signal.
    Outcome outcome = run_child(wait_for_signal, signal_number);
    ASSERT_TRUE(WIFEXITED(outcome.status)) << strsignal(signal_number);
    EXPECT_EQ(WEXITSTATUS(outcome.status), 128 + signal_number) << strsignal(signal_number);
    EXPECT_TRUE(outcome.cleaned) << strsignal(signal_number);
  }
}

TEST(Signals, AFileSizeLimitAndAClosedPipeAreFailedWrites) {
  Outcome outcome = run_child([] {
    rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    FILE* file = tmpfile();
    std::string bytes(1000, 'x');
    // The first write is cut to the 100-byte limit; the second fails with EFBIG because SIGXFSZ is
    // ignored rather than fatal.
    if (write(fileno(file), bytes.data(), bytes.size()) != 100) _exit(1);
    if (write(fileno(file), bytes.data(), bytes.size()) != -1 || errno != EFBIG) _exit(2);
    int ends[2];
    if (pipe(ends) != 0) _exit(3);
    close(ends[0]);
    // With SIGPIPE ignored, writing to a pipe without a reader fails with EPIPE.
    if (write(ends[1], "x", 1) != -1 || errno != EPIPE) _exit(4);
    // Nothing is recorded, so the child exits 0 through _exit without running the clean-up.
    check_signal();
  });
  ASSERT_TRUE(WIFEXITED(outcome.status)) << outcome.status;
  EXPECT_EQ(WEXITSTATUS(outcome.status), 0);
  EXPECT_FALSE(outcome.cleaned);
}

TEST(Signals, AFaultOfTheProgramItselfIsNotSwallowed) {
  // Returning from the handler would repeat the fault for ever.
  Outcome outcome = run_child([] {
    // The kernel-raised SIGSEGV gets its previous disposition back, so the child dies by the
    // signal rather than exiting with 0 or 128 + SIGSEGV.
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  });
  ASSERT_NE(outcome.status, -1) << "the fault was swallowed";
  EXPECT_FALSE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 128 + SIGSEGV);
  EXPECT_FALSE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0);
}

TEST(Signals, ASignalIgnoredAtStartStaysIgnored) {
  // Set before fork so the child inherits it; handle_unless_ignored then leaves SIGHUP ignored and
  // raise has no effect.
  signal(SIGHUP, SIG_IGN);
  Outcome outcome = run_child([] {
    raise(SIGHUP);
    check_signal();
  });
  signal(SIGHUP, SIG_DFL);
  ASSERT_TRUE(WIFEXITED(outcome.status));
  EXPECT_EQ(WEXITSTATUS(outcome.status), 0);
}

}  // namespace
}  // namespace bundlet
