// Every signal that would end the process ends the run cleanly: a handler
// only records the signal; the waits and the file writes look at the record
// and end the run through terminate_for_signal, outside the handler. SIGPIPE
// and SIGXFSZ are ignored, so that they show as failed writes.
#pragma once

namespace bundlet {

// Handlers for every signal whose default action ends the process (the
// real-time ones too), without SA_RESTART. A signal that the process was
// started with ignored stays ignored. A fault of the program itself
// (SIGSEGV, SIGBUS, ... raised by the kernel) is left to the disposition it
// had before.
void install_signal_handlers();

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
// for 8.
void at_signal_exit(void (*cleanup)());

// Runs the cleanups and ends the process with status 128 + signal.
[[noreturn]] void terminate_for_signal(int signal_number);

// Ends the run at once when a signal is pending.
inline void check_signal() {
  if (int s = pending_signal()) terminate_for_signal(s);
}

}  // namespace bundlet
