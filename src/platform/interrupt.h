// Every signal that would end the process ends it cleanly, in both programs:
// each main calls install_signal_handlers once, before anything is written.
// SIGPIPE and SIGXFSZ are ignored, so that a closed pipe or a file size
// limit shows as a failed write with its message.
//
// The clean-up registry lives here and nowhere else: the one process-wide
// list of what must be undone before a signal ends the process (the file
// layer's unfinished files, the terminal's modes). Owners add to it with
// at_signal_exit; only terminate_for_signal and the handlers run it.
#pragma once

namespace bundlet {

// How a signal that ends the process is met.
enum SignalEnding {
  // bundlet-sfx's run: a handler only records the signal; the waits and the
  // file writes look at the record and end the run through
  // terminate_for_signal, outside the handler, where the terminal can be
  // given back. The status is 128 + the signal.
  END_AT_NEXT_CHECK,
  // A program without a terminal to give back (the publisher's tool): the
  // handler itself runs the clean-ups, which must then be async-signal-safe,
  // and ends the process by the signal, so that a long computation ends at
  // once too and a shell script running it stops as well.
  END_AT_ONCE,
};

// Handlers for every signal whose default action ends the process (the
// real-time ones too), without SA_RESTART. A signal that the process was
// started with ignored stays ignored. A fault of the program itself
// (SIGSEGV, SIGBUS, ... raised by the kernel) is left to the disposition it
// had before.
void install_signal_handlers(SignalEnding ending = END_AT_NEXT_CHECK);

// The recorded signal, or 0.
int pending_signal();

// Ctrl-Z (SIGTSTP, unless started ignored): the handler records the request;
// the terminal's waits give the terminal back, stop the process, and take
// the terminal again once it is continued. Takes the request off.
bool take_suspend_request();
// Stops the process as Ctrl-Z would have; returns once it is continued.
void stop_process();

// Runs `cleanup` (most recently registered first) before a signal ends the
// process. The file layer removes an unfinished output file; the terminal
// layer gives the terminal back. A cleanup registered twice runs once; room
// for 8. Under END_AT_ONCE a cleanup runs inside a signal handler.
void at_signal_exit(void (*cleanup)());

// Runs the cleanups and ends the process with status 128 + signal.
[[noreturn]] void terminate_for_signal(int signal_number);

// Ends the run at once when a signal is pending.
inline void check_signal() {
  if (int s = pending_signal()) terminate_for_signal(s);
}

}  // namespace bundlet
