// The stub's runtime on musl, built and linked exactly as bundlet-sfx is:
// exceptions thrown and caught through the unwinder's look-up in
// musl_runtime.cpp, and the C library's behaviours that a run relies on.
// A plain program (GoogleTest's own library is built on glibc); it prints
// each failed check and ends with 1 when there was one.
#include <dirent.h>
#include <fcntl.h>
#include <link.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/musl_runtime.h"
#include "platform/dos_time.h"
#include "platform/interrupt.h"
#include "platform/posix_file_layer.h"

namespace {

int failures = 0;

void check(bool condition, const std::string& what) {
  if (!condition) {
    std::printf("FAILED: %s\n", what.c_str());
    ++failures;
  }
}

// ---- exceptions through the shim

int destroyed = 0;
struct Counted {
  ~Counted() { ++destroyed; }
};

[[gnu::noinline]] void throw_deep(int depth) {
  Counted on_the_way;
  if (depth == 0) throw std::runtime_error("deep");
  throw_deep(depth - 1);
}

void exceptions() {
  destroyed = 0;
  std::string caught;
  try {
    throw_deep(5);
  } catch (const std::exception& error) {
    caught = error.what();
  }
  check(caught == "deep" && destroyed == 6, "a throw five frames down is caught by its base, every frame unwound");

  // Through std::function and a rethrow from a catch-all.
  int stage = 0;
  try {
    try {
      std::function<void()> thrower = [] { throw std::out_of_range("range"); };
      thrower();
    } catch (...) {
      stage = 1;
      throw;
    }
  } catch (const std::logic_error& error) {
    stage = std::strcmp(error.what(), "range") == 0 ? 2 : 3;
  }
  check(stage == 2, "a rethrow from catch (...) reaches the outer handler");

  // What the library itself throws.
  bool thrown = false;
  try {
    std::vector<int>().at(1);
  } catch (const std::out_of_range&) {
    thrown = true;
  }
  check(thrown, "std::vector::at throws std::out_of_range");

  std::map<std::string, std::unique_ptr<std::string>> names;
  names["a"] = std::make_unique<std::string>(1000, 'x');
  check(names.at("a")->size() == 1000, "containers and strings");

  dl_find_object found{};
  void* code = reinterpret_cast<void*>(&throw_deep);
  check(_dl_find_object(code, &found) == 0, "_dl_find_object finds the program's own code");
  check(found.dlfo_map_start <= code && code < found.dlfo_map_end, "the mapping found holds the code");
  check(found.dlfo_eh_frame && *static_cast<unsigned char*>(found.dlfo_eh_frame) == 1,
        "the frame table found is an .eh_frame_hdr (version 1)");
  check(_dl_find_object(reinterpret_cast<void*>(16), &found) == -1, "an address outside every object is not found");
  check(__libc_single_threaded == 0, "__libc_single_threaded says perhaps several threads");
}

// ---- the C library's behaviours, through the stub's own file layer where
// it has one

std::string read_all(const char* path) {
  std::string bytes;
  FILE* file = std::fopen(path, "rb");
  if (!file) return bytes;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

std::vector<std::string> names_here() {
  std::vector<std::string> names;
  DIR* dir = opendir(".");
  while (dirent* entry = dir ? readdir(dir) : nullptr) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
  }
  if (dir) closedir(dir);
  return names;
}

// Writes NAME through the file layer, dated 2023-06-15 14:30:20 local time,
// and gives back its modification time.
time_t written_at(bundlet::PosixFileLayer& files, const char* name, bool* unnamed_while_written) {
  bundlet::DosMoment moment;
  moment.year = 2023, moment.month = 6, moment.day = 15, moment.hour = 14, moment.minute = 30, moment.second = 20;
  uint16_t date, time;
  bundlet::pack_dos_time(moment, date, time);
  bundlet::FileHandle handle = files.create_file(name, bundlet::PLACE_REPLACING);
  check(handle != 0, std::string("create ") + name);
  check(files.write_file(handle, 5, "hello") == 1, "write");
  if (unnamed_while_written) *unnamed_while_written = names_here().empty();
  files.set_file_time(handle, date, time);
  check(files.close_file(handle) == 1, "close");
  struct stat status {};
  stat(name, &status);
  return status.st_mtime;
}

void file_layer() {
  char folder[] = "/tmp/bundlet-musl-XXXXXX";
  if (!mkdtemp(folder) || chdir(folder) != 0) {
    check(false, "a scratch folder");
    return;
  }
  bundlet::PosixFileLayer files;

  // Local time for DOS dates: TZ as a zone file, as a rule, and UTC when
  // the zone cannot be found (as in a root without /usr/share/zoneinfo).
  const time_t utc = 1686839420;  // 2023-06-15 14:30:20 UTC
  struct Zone {
    const char* tz;
    time_t expected;
  };
  std::vector<Zone> zones = {{"UTC0", utc}, {"XYZ-3", utc - 3 * 3600}, {"No/Such_Zone", utc}};
  if (access("/usr/share/zoneinfo/America/New_York", R_OK) == 0) zones.push_back({"America/New_York", utc + 4 * 3600});
  for (const Zone& zone : zones) {
    setenv("TZ", zone.tz, 1);
    tzset();
    bool unnamed = false;
    time_t at = written_at(files, "DATED.TXT", &unnamed);
    check(at == zone.expected, std::string("TZ=") + zone.tz + ": " + std::to_string(at) + ", expected " +
                                   std::to_string(zone.expected));
    // O_TMPFILE and linkat: the bytes are written unnamed where the file
    // system allows it, and linked under their name when complete.
    int probe = open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe >= 0) {
      close(probe);
      check(unnamed, "a file being written has no name yet");
    }
    check(read_all("DATED.TXT") == "hello" && names_here() == std::vector<std::string>{"DATED.TXT"},
          "the written file, and nothing beside it");
    if (&zone != &zones.back()) unlink("DATED.TXT");
  }
  // Without TZ, /etc/localtime: here made New York's in a mount namespace
  // of a child's own (where one can be made). The zone is read afresh
  // when TZ changes, as from the rule last set to none.
  const char* new_york = "/usr/share/zoneinfo/America/New_York";
  if (geteuid() == 0 && access(new_york, R_OK) == 0) {
    pid_t child = fork();
    if (child == 0) {
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount(new_york, "/etc/localtime", nullptr, MS_BIND, nullptr) != 0) {
        _exit(77);
      }
      unsetenv("TZ");
      _exit(written_at(files, "LOCAL.TXT", nullptr) == utc + 4 * 3600 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    check(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 77),
          "without TZ, the zone of /etc/localtime");
    unlink("LOCAL.TXT");
  }
  unsetenv("TZ");
  tzset();

  // The free space, as statvfs reports it in musl's layout.
  uint64_t clusters = 0;
  uint32_t cluster_bytes = 0;
  files.disk_free(&clusters, &cluster_bytes);
  struct statvfs disk {};
  check(statvfs(".", &disk) == 0 && cluster_bytes == disk.f_frsize && clusters > 0,
        "disk_free gives statvfs's figures");

  // Reading at a position, and the read-ahead and write-out hints.
  bundlet::FileHandle handle = files.open_file("DATED.TXT", 0);
  char bytes[3] = {};
  uint32_t done = 0;
  check(files.seek_file(handle, 1, bundlet::SEEK_FROM_START) &&
            files.read_file(handle, 3, bytes, &done) && done == 3 &&
            std::memcmp(bytes, "ell", 3) == 0,
        "read_file reads the file's bytes at a position");
  files.close_file(handle);
  int descriptor = open("DATED.TXT", O_RDWR);
  check(posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL) == 0, "posix_fadvise");
  check(sync_file_range(descriptor, 0, 5, SYNC_FILE_RANGE_WRITE) == 0, "sync_file_range");
  void* map = mmap(nullptr, 5, PROT_READ, MAP_PRIVATE, descriptor, 0);
  check(map != MAP_FAILED && madvise(map, 5, MADV_DONTNEED) == 0 && munmap(map, 5) == 0, "mmap and madvise");
  close(descriptor);

  unlink("DATED.TXT");
  check(chdir("/") == 0 && rmdir(folder) == 0, "the scratch folder is left empty");
}

// The terminal calls of the real terminal, on a pseudo-terminal.
void terminal() {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    check(false, "openpty");
    return;
  }
  winsize size{};
  size.ws_row = 31, size.ws_col = 97;
  check(ioctl(master, TIOCSWINSZ, &size) == 0, "TIOCSWINSZ");
  winsize seen{};
  check(ioctl(slave, TIOCGWINSZ, &seen) == 0 && seen.ws_row == 31 && seen.ws_col == 97, "TIOCGWINSZ");
  termios mode{};
  check(isatty(slave) && tcgetattr(slave, &mode) == 0, "tcgetattr");
  termios raw = mode;
  cfmakeraw(&raw);
  check(tcsetattr(slave, TCSAFLUSH, &raw) == 0, "tcsetattr");
  termios back{};
  tcgetattr(slave, &back);
  check(!(back.c_lflag & ICANON) && !(back.c_lflag & ECHO), "raw mode stays set");
  check(write(master, "k", 1) == 1, "typing");
  char key = 0;
  check(read(slave, &key, 1) == 1 && key == 'k', "the key arrives unbuffered");
  close(slave);
  close(master);
}

// The run's signal handlers record a signal rather than end the process.
void signals_and_environment() {
  bundlet::install_signal_handlers();
  check(bundlet::pending_signal() == 0, "no signal pending at first");
  kill(getpid(), SIGTERM);
  check(bundlet::pending_signal() == SIGTERM, "SIGTERM is recorded, not acted on at once");
  signal(SIGTERM, SIG_DFL);

  check(setenv("BUNDLET_PROBE", "one two", 1) == 0 && std::getenv("BUNDLET_PROBE") &&
            std::strcmp(std::getenv("BUNDLET_PROBE"), "one two") == 0,
        "getenv reads what setenv set");
  unsetenv("BUNDLET_PROBE");
  check(std::getenv("BUNDLET_PROBE") == nullptr, "getenv of an unset name is null");
}

}  // namespace

int main() {
  exceptions();
  file_layer();
  terminal();
  signals_and_environment();
  std::printf("%s: %d failed\n", failures ? "FAILED" : "ok", failures);
  return failures ? 1 : 0;
}
