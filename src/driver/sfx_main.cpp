// bundlet-sfx: the program a bundle is made of. It wires the real file layer
// and the standard streams into the program; the archive it carries is its
// own file.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/sfx_program.h"
#include "platform/posix_file_layer.h"
#include "platform/program_name.h"

namespace {

// The bundle's own options print onto the standard streams.
class StandardOutput : public bundlet::LineOutput {
 public:
  void out(const std::string& line) override { put(line, stdout); }
  void err(const std::string& line) override { put(line, stderr); }

 private:
  static void put(const std::string& line, FILE* stream) {
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const char* start_path = argc > 0 ? argv[0] : nullptr;
  // A root without /proc: the file the program was started by.
  std::string own_file = bundlet::own_file_path("/proc/self/exe", start_path, std::getenv("PATH"));
  StandardOutput output;
  bundlet::PosixFileLayer files;
  int status = bundlet::run_sfx(argc, argv, own_file.c_str(), files, output);
  // What was printed must have arrived: a full disk or a closed pipe fails.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return 1;
  return status;
}
