// A bundle's program or the publisher's tool, wired as their own mains wire
// them, over the real file layer with one fault at one moment of the
// writing: the program the fault table starts.
//
//   fault_child FOLDER FAULT WRITE sfx BUNDLE WORDS...   BUNDLE WORDS...: the
//                                                        run at its terminal,
//                                                        or its own options
//   fault_child FOLDER FAULT WRITE tool WORDS...         bundlet WORDS...
//
// FOLDER   real, or no-unnamed: the system refuses unnamed files (O_TMPFILE
//          fails with EOPNOTSUPP, as on vfat, NFS or FUSE), so the files are
//          written under temporary names.
// FAULT    a signal (INT, TERM, HUP, QUIT, USR1, ALRM, PIPE), sent to the
//          program itself just before write call WRITE; fsize, a file size
//          limit of 1 MiB (ulimit -f); read-eio, the first read after write
//          call WRITE fails with EIO; enospc, the disk fills during write
//          call WRITE; shrink:PATH, PATH is cut to half its size just before
//          write call WRITE.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "driver/sfx_program.h"
#include "platform/interrupt.h"
#include "platform/posix_file_layer.h"
#include "testing/fault_file_layer.h"
#include "testing/system_call_faults.h"
#include "tool/tool.h"

namespace {

using namespace bundlet;

constexpr unsigned UNNAMED_FLAG = 020000000;  // O_TMPFILE without O_DIRECTORY

int signal_named(const std::string& name) {
  const struct {
    const char* name;
    int number;
  } signals[] = {{"INT", SIGINT},   {"TERM", SIGTERM}, {"HUP", SIGHUP},  {"QUIT", SIGQUIT},
                 {"USR1", SIGUSR1}, {"ALRM", SIGALRM}, {"PIPE", SIGPIPE}};
  for (const auto& s : signals)
    if (name == s.name) return s.number;
  return 0;
}

// Arms `faults` for FAULT at write call `write`; false for an unknown fault.
bool arm(FaultFileLayer& faults, const std::string& fault, int write) {
  FaultFileLayer::Faults& f = faults.faults;
  f.before_write_call = write;
  if (int number = signal_named(fault)) {
    f.before_write = [number] { kill(getpid(), number); };
  } else if (fault == "fsize") {
    rlimit limit{1 << 20, 1 << 20};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
  } else if (fault == "read-eio") {
    f.error_number = EIO;
    f.before_write = [&faults] { faults.faults.read_error_on_call = faults.counts.reads + 1; };
  } else if (fault == "enospc") {
    f.error_number = ENOSPC;
    f.before_write = [&faults] {
      faults.faults.disk_full_after = int64_t(faults.counts.bytes_written) + 1000;
    };
  } else if (fault.rfind("shrink:", 0) == 0) {
    std::string path = fault.substr(7);
    f.before_write = [path] {
      struct stat status{};
      if (stat(path.c_str(), &status) == 0) truncate(path.c_str(), status.st_size / 2);
    };
  } else {
    return false;
  }
  return true;
}

class StandardOutput : public LineOutput {
 public:
  void out(const std::string& line) override { std::cout << line << '\n'; }
  void err(const std::string& line) override { std::cerr << line << '\n'; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: fault_child real|no-unnamed FAULT WRITE sfx BUNDLE WORDS... | tool WORDS...\n");
    return 3;
  }
  std::string folder = argv[1];
  bool unnamed = true;
  // Where no seccomp filter can be set, the layer's own switch.
  if (folder == "no-unnamed" && !fail_system_call(__NR_openat, EOPNOTSUPP, 2, UNNAMED_FLAG)) {
    unnamed = false;
  }
  PosixFileLayer real(unnamed);
  FaultFileLayer faults(real);
  if (!arm(faults, argv[2], std::atoi(argv[3]))) {
    std::fprintf(stderr, "fault_child: cannot arm %s\n", argv[2]);
    return 3;
  }
  if (std::strcmp(argv[4], "sfx") == 0) {
    StandardOutput output;
    int status = run_sfx(argc - 5, argv + 5, argv[5], faults, output);
    std::cout.flush();
    return std::cout ? status : 1;
  }
  install_signal_handlers(END_AT_ONCE);
  PosixWholeFiles whole;
  argv[4] = const_cast<char*>("bundlet");
  return run_tool(argc - 4, argv + 4, {faults, whole}, std::cout, std::cerr);
}
