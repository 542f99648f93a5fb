// The system calls under the real terminal: waits that see every signal at
// once without waking on a timer, the two signals the terminal itself reacts
// to, and a descriptor for output that is the run's alone.
#pragma once

#include <poll.h>

#include <cstdint>

namespace bundlet {

// Records SIGWINCH (a new size) and SIGCONT (a continue after any stop) for
// the waits.
void handle_terminal_signals();
// Whether a new size was recorded since the last call; takes it off.
bool take_size_change();
// Whether a continue was recorded; the take form takes it off.
bool continue_recorded();
bool take_continue();

int64_t monotonic_ns();
inline int64_t monotonic_ms() { return monotonic_ns() / 1'000'000; }

// Waits until one of `fds` is ready, `timeout_ns` passes (-1: no limit) or
// a signal arrives: 0 then, or the count of ready descriptors, -1 when the
// wait itself fails. The signals are held from the look at the records to
// the wait (ppoll), so that one arriving in between cuts the wait short
// instead of being seen only after it. With `terminal_events` a new size or
// a continue recorded ends the wait too.
int wait_ready(pollfd* fds, nfds_t count, int64_t timeout_ns, bool terminal_events = true);

// A descriptor of the terminal on standard output that is ours alone
// (/dev/tty or the terminal's name, checked to be the same device), so that
// it can be non-blocking without touching what the shell and other programs
// share: a write then never holds the run, and a signal is met while the
// terminal takes no output. -1 when none can be opened; the shared one then
// serves, its writes cut short by signals.
int open_private_output();

}  // namespace bundlet
